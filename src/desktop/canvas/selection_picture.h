// selection_picture.h - The selection's outlines kept as a picture while the pointer moves them.
#pragma once

#include <QImage>
#include <QSize>
#include <vector>

#include "desktop/model/canvas/canvas_scene.h"

class QPainter;

namespace pelkor {

// Dashing thousands of outlines again at every step of a drag costs more than the step's
// frame. While the selection moves, outlines that all moved alike since those last drawn are
// placed from a picture of them, by whole device pixels (so within half a pixel of their place,
// as the moved elements are); any other change draws them directly.
class SelectionPicture {
  public:
    // Draws `selection` through `painter` (view points) on a canvas of `pixels` device pixels.
    // Pictures are used only while `moving`.
    void paint(QPainter& painter, const std::vector<SelectionDraw>& selection, QSize pixels,
               double dpr, bool moving);
    // Whether the last paint placed the picture: the canvas then draws its outlines exactly.
    bool placed() const { return placed_; }
    void clear();

  private:
    std::vector<SelectionDraw> drawn_;  // what the picture holds, or what was last drawn
    QImage picture_;                    // at device pixel ratio 1
    QRect place_;                       // its device pixels on the canvas, unmoved
    bool placed_ = false;
};

}  // namespace pelkor
