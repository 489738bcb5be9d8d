// canvas_layer_pixels.h - What the canvas's element picture and its parts share: their pixels'
// format, copies between them, and when two draws of an element look alike.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "desktop/model/canvas/canvas_scene.h"

namespace pelkor {

// A picture of what a drag moves reaches this share of the canvas past each of its sides, so
// that what moves in from outside has its pixels; a move past it draws the picture again.
inline constexpr int kMovedPictureReach = 4;
// Moves add up step by step: shifts closer than this (millimetres, view points) are one.
inline constexpr double kSameShift = 1e-6;

// A picture of the canvas's pixels at `dpr`, not cleared.
QImage layerPicture(QSize pixels, double dpr);

// Copies a rectangle of device pixels between two pictures of the same size and format.
void copyPixels(QImage& to, const QImage& from, const QRect& r);

// Whether two draws of an element take the same colours, width, fill and photo.
bool sameLook(const ElementDraw& a, const ElementDraw& b);

}  // namespace pelkor
