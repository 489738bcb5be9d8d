// preview_zoom.h - Zoom and pan of the job path preview: buttons, pinch about its centre, drag.
#pragma once

namespace pelkor {

// Zoom 0.75…8 about the centre, then a pan offset in points. At zoom 1 (within 1 %) the view
// snaps back to no pan.
class PreviewZoom {
  public:
    static constexpr double kMin = 0.75;
    static constexpr double kMax = 8;
    static constexpr double kStep = 1.25;

    double scale() const { return scale_; }
    double offsetX() const { return offsetX_; }
    double offsetY() const { return offsetY_; }
    bool panned() const { return offsetX_ != 0 || offsetY_ != 0; }
    // The zoom hint shows while zoomed or panned.
    bool showsHint() const { return scale_ > 1.05 || panned(); }
    // Drags pan only above this zoom.
    bool dragEnabled() const { return scale_ > 1.02; }
    // The reset button's text: the zoom in whole percent.
    int percent() const;

    void zoomOut();
    void zoomIn();
    void reset();
    // One step of a pinch: `magnification` against its start, centred at (cx, cy) relative to
    // the view's centre.
    void pinch(double magnification, double cx, double cy);
    void pinchEnded();
    // One step of a drag by its whole translation so far.
    void drag(double dx, double dy);
    void dragEnded();

  private:
    void snapWhenFit();

    double scale_ = 1;
    double offsetX_ = 0;
    double offsetY_ = 0;
    double pinchStart_ = -1;
    double pinchOriginX_ = 0;
    double pinchOriginY_ = 0;
    bool dragging_ = false;
    double dragBaseX_ = 0;
    double dragBaseY_ = 0;
};

}  // namespace pelkor
