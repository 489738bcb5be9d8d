// editor_freehand.cpp - The editor's draw and eraser tools: strokes and their cuts.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "phone/model/editor/editor_model.h"
#include "phone/model/editor/element_box.h"
#include "phone/model/editor/freehand.h"
#include "platform/key_value_store.h"

namespace pelkor {

// Runs the draw and eraser tools on the draft. A stroke starts as an element with one point,
// gathers the rest in liveStroke and receives them, smoothed if that is enabled, in finishStroke;
// a mere tap restores the snapshot instead. The eraser cuts along the way from its last place to
// the new one and marks the drag once something was cut, which decides at the end between a commit
// and dropping the snapshot. A radius that is NaN, which clamp would pass through, becomes the
// smallest one.
double EditorModel::eraserRadiusMm() const {
    const double mm = eraserMm();
    return std::isnan(mm) ? kMinEraserMm : std::clamp(mm, kMinEraserMm, kMaxEraserMm);
}

std::string EditorModel::eraserSizeText() const {
    return fillPlaceholders(text("eraserSize"),
                            {{"%d", std::to_string(std::lround(eraserRadiusMm()))}});
}

void EditorModel::startStroke(Point m) {
    if (!draft) {
        return;
    }
    DesignElement& e = addElementAt("draw", m);
    e.name = "Draw";
    const PointF first{m.x, m.y, {}, {}, {}, {}};
    e.points = std::vector{first};
    liveStroke = {first};
    LiveDrag stroke;
    stroke.kind = LiveDrag::Kind::Draw;
    stroke.started = store_.executor().now();
    stroke.elId = e.id;
    stroke.startMm = m;
    stroke.mutated = true;  // the snapshot above
    live = std::move(stroke);
}

void EditorModel::finishStroke(const std::optional<std::string>& elId) {
    std::vector<PointF> pts = std::exchange(liveStroke, {});
    if (!elId) {
        return;
    }
    if (pts.size() > 1) {
        const std::size_t raw = pts.size();
        SmoothedStroke done =
            smoothStroke(std::move(pts), smoothDrawEnabled(store_.keyValueStore()));
        // A debug line that outside tools read.
        std::printf("PKDraw stroke raw=%zu final=%zu closed=%s\n", raw, done.points.size(),
                    done.closed ? "true" : "false");
        std::fflush(stdout);
        if (DesignElement* e = draftElement(elId)) {
            e->points = std::move(done.points);
            if (done.closed) {
                e->type = "polyline";
            }
            refitPointBounds(*e);
        }
        commit();
        return;
    }
    // A tap: the element goes with the snapshot taken at touch-down.
    if (!undoStack.empty()) {
        // Both parts come from one snapshot and are read before pop_back destroys it.
        draft = undoStack.back().project();
        frozen_ = undoStack.back().elements;
        undoStack.pop_back();
        commit();
    }
}

void EditorModel::eraseTo(LiveDrag& drag, Point m) {
    eraserAt = m;
    if (!draft) {
        return;
    }
    const double radius = eraserRadiusMm();
    const Point from = drag.erasedOnce ? drag.startMm : m;
    const double span = length(m - from);
    // Cuts at most half a radius apart, so a fast move leaves no gaps: radius 2 and a span of 5
    // give 5 cuts, 1 mm apart. A span of 0 still gives one.
    const int n = std::max(1, static_cast<int>(std::ceil(span / (radius / 2))));
    bool cut = false;
    for (int i = 1; i <= n; ++i) {
        const Point p = from + (m - from) * (static_cast<double>(i) / n);
        // The call stands left of ||, so it runs at each place even after an earlier cut.
        cut = eraseStrokesAt(draft->elements, p.x, p.y, radius) || cut;
    }
    drag.startMm = m;
    drag.erasedOnce = true;
    if (!cut) {
        return;
    }
    drag.mutated = true;
    // The cut may have removed the selected element, so an id that no longer finds one is cleared.
    if (draft->selectedId && selectedElement() == nullptr) {
        draft->selectedId.reset();
    }
}

}  // namespace pelkor
