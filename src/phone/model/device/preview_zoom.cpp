// preview_zoom.cpp - Zoom and pan of the job path preview.
#include "phone/model/device/preview_zoom.h"

#include <algorithm>
#include <cmath>

#include "platform/checked_cast.h"

namespace pelkor {

namespace {
// Keeps a zoom factor and a pan offset that the buttons, a pinch and a drag all change. A pinch
// and a drag each store the values they began with on their first step and work from these until
// they end, so each gesture needs its end call before the next one starts. At a zoom of 1.01 or
// less the pan is dropped.
constexpr double kFitSnap = 1.01;
}

int PreviewZoom::percent() const {
    return clampedRound<int>(scale_ * 100);
}

void PreviewZoom::snapWhenFit() {
    if (scale_ <= kFitSnap) {
        reset();
    }
}

void PreviewZoom::zoomOut() {
    scale_ = std::max(scale_ / kStep, kMin);
    snapWhenFit();
}

void PreviewZoom::zoomIn() {
    scale_ = std::min(scale_ * kStep, kMax);
}

void PreviewZoom::reset() {
    scale_ = 1;
    offsetX_ = 0;
    offsetY_ = 0;
}

void PreviewZoom::pinch(double magnification, double cx, double cy) {
    if (!std::isfinite(magnification)) {
        return;
    }
    if (pinchStart_ < 0) {
        pinchStart_ = scale_;
        pinchOriginX_ = offsetX_;
        pinchOriginY_ = offsetY_;
    }
    const double base = std::max(0.01, pinchStart_);
    const double s = std::clamp(magnification * base, kMin, kMax);
    scale_ = s;
    if (s <= kFitSnap) {
        offsetX_ = 0;
        offsetY_ = 0;
        return;
    }
    // Keeps the content under (cx, cy) in place: from zoom 1 without pan to zoom 2 about cx 100,
    // the offset is 100 + 2 * (0 - 100) = -100.
    offsetX_ = cx + (s / base) * (pinchOriginX_ - cx);
    offsetY_ = cy + (s / base) * (pinchOriginY_ - cy);
}

void PreviewZoom::pinchEnded() {
    pinchStart_ = -1;
    snapWhenFit();
}

void PreviewZoom::drag(double dx, double dy) {
    if (!dragging_) {
        if (!dragEnabled()) {
            return;
        }
        dragging_ = true;
        dragBaseX_ = offsetX_;
        dragBaseY_ = offsetY_;
    }
    offsetX_ = dragBaseX_ + dx;
    offsetY_ = dragBaseY_ + dy;
}

void PreviewZoom::dragEnded() {
    dragging_ = false;
}

}  // namespace pelkor
