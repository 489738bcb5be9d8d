// canvas_damage.cpp - Comparing the overlay parts of two frames.
#include "desktop/canvas/canvas_damage.h"

#include <QRectF>

#include "desktop/model/select/overlay_bounds.h"

namespace pelkor {

namespace {

// A null box means nothing is drawn and adds nothing to a region. Other boxes are rounded
// outwards: x 1.2 with width 2 ends at 3.2 and becomes 1 to 4.
QRect aligned(const Rect& r) {
    if (r.isNull()) {
        return {};
    }
    return QRectF(r.x, r.y, r.width, r.height).toAlignedRect();
}

// Each line on its own: a cross or the line cursor's two lines cover little of their box.
void addSegments(QRegion& region, const std::vector<ViewSegment>& segments, double width) {
    for (const ViewSegment& s : segments) {
        region += aligned(overlayBounds(std::vector<ViewSegment>{s}, width));
    }
}

void addFigures(QRegion& region, const std::vector<SceneFigure>* figures) {
    if (figures == nullptr) {
        return;
    }
    for (const SceneFigure& f : *figures) {
        addSegments(region, f.segments, f.width);
        // The copy without segments gives the box of the figure's remaining parts; with them, the
        // large box that addSegments() avoids would come back.
        SceneFigure rest = f;
        rest.segments.clear();
        region += aligned(overlayBounds(rest));
    }
}

// Leaves out the pointer mark, which canvasOverlayDamage() compares by itself so that a moving
// pointer does not repaint everything.
bool sameScale(const RulerDrawing& a, const RulerDrawing& b) {
    return a.bands == b.bands && a.labels == b.labels && a.ticks == b.ticks &&
           a.corners == b.corners && a.step == b.step && a.band == b.band && a.tick == b.tick &&
           a.label == b.label;
}

template <class T>
void addIfChanged(QRegion& region, const T& before, const T& after) {
    // The old box has to be cleared and the new one drawn, so both count.
    if (!(before == after)) {
        region += aligned(overlayBounds(before));
        region += aligned(overlayBounds(after));
    }
}

}  // namespace

QRegion canvasLayerDamage(const SceneLayer* was, const SceneLayer* is) {
    const bool same =
        (was == nullptr && is == nullptr) || (was != nullptr && is != nullptr && *was == *is);
    QRegion region;
    // One differing figure puts the boxes of all figures of both layers into the region; they are
    // not matched one by one.
    if (!same) {
        addFigures(region, was != nullptr ? &was->figures : nullptr);
        addFigures(region, is != nullptr ? &is->figures : nullptr);
    }
    return region;
}

QRegion canvasOverlayDamage(const CanvasScene& was, const CanvasScene& is,
                            const CanvasDrawings& before, const CanvasDrawings& after,
                            const QRect& everything) {
    // Past this test either both scenes have rulers or neither has, so was.rulers may be read
    // wherever is.rulers holds.
    if (was.rulers.has_value() != is.rulers.has_value() ||
        (is.rulers && !sameScale(*was.rulers, *is.rulers))) {
        return everything;
    }
    QRegion region;
    if (is.rulers && was.rulers->pointer != is.rulers->pointer) {
        addSegments(region, was.rulers->pointer, 1.0);
        addSegments(region, is.rulers->pointer, 1.0);
    }
    addIfChanged(region, was.selection, is.selection);
    // Steps through the enum by number, so the values from Marquee up to Rulers have to be
    // consecutive; a step placed between them is compared without a change here.
    for (SceneStep step = SceneStep::Marquee; step < SceneStep::Rulers;
         step = static_cast<SceneStep>(static_cast<int>(step) + 1)) {
        region += canvasLayerDamage(sceneLayer(was, step), sceneLayer(is, step));
    }
    addIfChanged(region, before.tool, after.tool);
    addIfChanged(region, before.frame, after.frame);
    addIfChanged(region, before.measure, after.measure);
    return region & everything;
}

}  // namespace pelkor
