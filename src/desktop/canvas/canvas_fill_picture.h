// canvas_fill_picture.h - An element's translucent fill kept as a small picture at the view's
// scale and sub-pixel offset.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSizeF>
#include <QTransform>

class QPainter;
class QPainterPath;

namespace pelkor {

// Qt hands every translucent path fill of more than a few dozen spans to its worker threads,
// which costs far more than the pixels of a small shape. The fill is drawn once into a clear
// picture and copied from then on: a copy blends each pixel exactly as the fill does, as long as
// the picture was drawn at the same scale and the same fraction of a pixel.
struct FillPicture {
    QImage image;
    QTransform at;  // the scale and the sub-pixel part of the offset it was drawn with
    QColor color;
    bool antialias = true;
    QPoint origin;  // its top left, in device pixels from the whole-pixel part of the offset
    // The scale of the last fill. Drawn on one thread, a picture is made only at a scale met
    // twice in a row: frames at ever new scales would pay for pictures never copied.
    double seenScaleX = 0;
    double seenScaleY = 0;
    // Set when a frame finds the picture fitting or makes it; the path cache counts it.
    bool drawn = false;
};

// Fills the path as painter.fillPath does, through `kept` (drawn again when it no longer fits).
void fillThroughPicture(QPainter& painter, const QPainterPath& path, const QColor& color,
                        FillPicture& kept);

// When a picture is drawn for a scale it does not fit.
enum class FillPictureAt {
    ScaleSeenTwice,  // a first scale fills directly
    AnyScale,        // the frame after a zoom rests: the scale is kept from then on
};

// The two halves of fillThroughPicture, for painters on several threads drawing parts of one
// frame: `keepFillPicture` brings `kept` up to a fill through `device` (the painter's device
// transform) on a device of `pixels` device pixels, once per frame; `fillFromPicture` then copies
// it where it fits the painter and fills directly where it does not, changing nothing.
void keepFillPicture(const QTransform& device, QSizeF pixels, double dpr, bool antialias,
                     const QPainterPath& path, const QColor& color, FillPicture& kept,
                     FillPictureAt when);
void fillFromPicture(QPainter& painter, const QPainterPath& path, const QColor& color,
                     const FillPicture& kept);

}  // namespace pelkor
