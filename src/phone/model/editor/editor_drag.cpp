// editor_drag.cpp - The editor canvas's one drag: selecting, moving, panning and new shapes.
#include <cmath>
#include <numbers>

#include "app/store/app_store.h"
#include "phone/model/editor/editor_model.h"
#include "phone/model/editor/element_box.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// Turns one touch of the canvas into a LiveDrag held in `live`. The first change picks the kind
// from the tool and from what lies under the start point, later changes go to dragChanged, and the
// end commits the draft or acts on a tap. Moves and resizes are worked out from values stored at
// touch-down, so errors do not add up from step to step. The undo snapshot is pushed before the
// drag first alters the list of elements or one of them.
constexpr double kDeadZoneMm = 0.15;
constexpr double kTextTapPoints = 8;
constexpr double kHitPoints = 4;
constexpr double kMinShapeMm = 4;

LiveDrag newDrag(LiveDrag::Kind kind, Millis now, std::optional<std::string> elId = {}) {
    LiveDrag drag;
    drag.kind = kind;
    drag.started = now;
    drag.elId = std::move(elId);
    return drag;
}

}  // namespace

void EditorModel::canvasDragChanged(const DragValue& value) {
    // The first change begins the drag and also runs as its first step, so a touch that has
    // already travelled past a threshold counts at once. With no draft, a new shape or stroke
    // leaves `live` empty and the step is skipped.
    if (!live) {
        dragBegan(value);
    }
    if (live) {
        // The step works on a copy that then replaces `live`, so helpers must write to the drag
        // they are given: what they set in `live` itself would be overwritten.
        LiveDrag drag = *live;
        dragChanged(drag, value);
        live = std::move(drag);
    }
    notify();
}

void EditorModel::canvasDragEnded(const DragValue& value) {
    // Emptied before anything else, so that the actions and notifications below find no drag under
    // way.
    std::optional<LiveDrag> drag = std::exchange(live, std::nullopt);
    if (!drag) {
        return;
    }
    switch (drag->kind) {
        // The kind is still TextMaybe when no change went past kTextTapPoints; otherwise
        // dragChanged has made it a pan.
        case LiveDrag::Kind::TextMaybe:
            beginTextAt(screenToMm(value.start));
            break;
        case LiveDrag::Kind::Handle:
            // The end can lie farther out than the last change did, so the distance is checked
            // again. The time since touch-down tells a long press from a tap.
            if (length(value.translation()) <= kTapPoints) {
                handleTapped(drag->handle, store_.executor().now() - drag->started >= kLongPress);
            }
            break;
        case LiveDrag::Kind::Draw:
            finishStroke(drag->elId);
            break;
        case LiveDrag::Kind::Erase:
            eraserAt.reset();
            if (!drag->mutated) {
                // Nothing was cut: the snapshot of the touch-down goes again, nothing is stored.
                if (!undoStack.empty()) {
                    undoStack.pop_back();
                }
            } else {
                commit();
            }
            break;
        // Pans and plain selections commit too, because the touch-down may have changed the
        // draft's selectedId.
        default:
            commit();
            break;
    }
    notify();
}

void EditorModel::dragBegan(const DragValue& value) {
    const Point m = screenToMm(value.start);
    if (tool == "text") {
        live = newDrag(LiveDrag::Kind::TextMaybe, store_.executor().now());
    } else if (tool == "rect" || tool == "ellipse") {
        startShape(tool, m);
    } else if (tool == "draw") {
        startStroke(m);
    } else if (tool == "eraser") {
        // Must come before eraseTo, which can cut at the touch-down point already.
        pushUndo();
        LiveDrag erase = newDrag(LiveDrag::Kind::Erase, store_.executor().now());
        erase.startMm = m;
        eraseTo(erase, m);
        live = std::move(erase);
    } else {
        beginSelectDrag(value, m);
    }
}

// Tries the selected element's handles first, then its corners, then the elements under the
// finger, so a handle wins where it lies over another element.
void EditorModel::beginSelectDrag(const DragValue& value, Point m) {
    const Millis now = store_.executor().now();
    if (const DesignElement* selected = selectedElement()) {
        const std::optional<SelectionHandle> h = handleAt(*selected, value.start);
        if (h && (*h == SelectionHandle::Lock || !selected->locked)) {
            beginHandleDrag(value, *selected, *h);
            return;
        }
        // A locked element offers no corners, so a touch there goes on to the hit test.
        const std::optional<std::string> corner =
            selected->locked ? std::nullopt : resizeCornerAt(*selected, value.start);
        if (corner) {
            const Rect b = editorElementBox(*selected);
            LiveDrag resize = newDrag(LiveDrag::Kind::Resize, now, selected->id);
            resize.corner = *corner;
            resize.baseX = b.x;
            resize.baseY = b.y;
            resize.baseW = b.width;
            resize.baseH = b.height;
            resize.baseFont = selected->fontSize;
            resize.baseRot = selected->rotation;
            resize.basePoints = selected->points;
            // The corner across from the grabbed one, taken before anything changes; every resize
            // step places the element so that this point stays put.
            const Point fixed = oppositeCornerPoint(*selected, *corner);
            resize.fixedX = fixed.x;
            resize.fixedY = fixed.y;
            live = std::move(resize);
            return;
        }
    }
    // Screen points into millimetres, so the slack around an element looks the same when zoomed:
    // scale 2 gives 2 mm. The floor of 0.2 caps it at 20 mm.
    const double tolerance = kHitPoints / std::max(scale, 0.2);
    const std::optional<DesignElement> hit = hitTestElement(m, tolerance);
    if (!hit) {
        if (draft) {
            draft->selectedId.reset();
        }
        live = newDrag(LiveDrag::Kind::Pan, now);
        return;
    }
    // A hit implies a draft, since hitTestElement finds nothing without one.
    draft->selectedId = hit->id;
    // A locked element can be selected but not moved: SelectOnly ignores the changes that follow.
    if (hit->locked) {
        live = newDrag(LiveDrag::Kind::SelectOnly, now, hit->id);
        return;
    }
    LiveDrag move = newDrag(LiveDrag::Kind::Move, now, hit->id);
    move.startMm = m;
    move.baseX = hit->x;
    move.baseY = hit->y;
    move.basePoints = hit->points;
    live = std::move(move);
}

std::optional<DesignElement> EditorModel::hitTestElement(Point m, double t) const {
    if (!draft) {
        return std::nullopt;
    }
    // Runs from the back of the list, so where elements overlap the one added later is hit.
    for (auto it = draft->elements.rbegin(); it != draft->elements.rend(); ++it) {
        const DesignElement& e = *it;
        if (!e.visible) {
            continue;
        }
        const Rect b = editorElementBox(e);
        const Point c = b.center();
        Point p = m;
        // The touch is brought into the element's upright frame, rather than the box being turned:
        // it is rotated back about the centre, then mirrored. At rotation 90 a touch 10 to the
        // right of the centre, (10, 0), becomes (0, -10).
        if (e.rotation != 0) {
            const double a = -e.rotation * std::numbers::pi / 180;
            const Point d = p - c;
            p = {c.x + d.x * std::cos(a) - d.y * std::sin(a),
                 c.y + d.x * std::sin(a) + d.y * std::cos(a)};
        }
        if (e.flipH) {
            p.x = 2 * c.x - p.x;
        }
        if (e.flipV) {
            p.y = 2 * c.y - p.y;
        }
        if (p.x >= b.x - t && p.x <= b.x + b.width + t && p.y >= b.y - t &&
            p.y <= b.y + b.height + t) {
            return e;
        }
    }
    return std::nullopt;
}

// The pointer leads into draft->elements and holds until that list changes, so callers that take a
// snapshot look the element up after it.
DesignElement* EditorModel::draftElement(const std::optional<std::string>& id) {
    if (!draft || !id) {
        return nullptr;
    }
    for (DesignElement& e : draft->elements) {
        if (e.id == *id) {
            return &e;
        }
    }
    return nullptr;
}

// Gives a drag one undo step however many changes it has; call it before altering the element. An
// erase uses `mutated` differently: its snapshot is pushed at touch-down, and the flag says that
// something was cut.
void EditorModel::snapshotOnce(LiveDrag& drag) {
    if (!drag.mutated) {
        pushUndo();
        drag.mutated = true;
    }
}

void EditorModel::dragChanged(LiveDrag& drag, const DragValue& value) {
    const Point translation = value.translation();
    switch (drag.kind) {
        case LiveDrag::Kind::Pan:
            // Adds what is new since the last change: a translation of 30 after one of 20 moves
            // the view by 10.
            origin = origin + (translation - drag.lastTranslation);
            drag.lastTranslation = translation;
            break;
        case LiveDrag::Kind::Move: {
            if (!drag.elId) {
                break;
            }
            const Point d = screenToMm(value.location) - drag.startMm;
            // A finger that hardly moves only selects: below 0.15 mm on both axes there is no
            // snapshot and no change.
            if (std::abs(d.x) < kDeadZoneMm && std::abs(d.y) < kDeadZoneMm) {
                break;
            }
            snapshotOnce(drag);
            DesignElement* e = draftElement(drag.elId);
            if (e == nullptr) {
                break;
            }
            const Rect before = editorElementBox(*e);
            // Point kinds keep their shape in the points, so these are moved from their places at
            // touch-down and the frame is fitted to them again. Other kinds move by their frame
            // alone.
            if (isPointKind(*e) && drag.basePoints) {
                std::vector<PointF> moved;
                moved.reserve(drag.basePoints->size());
                for (const PointF& p : *drag.basePoints) {
                    moved.push_back(PointF{p.x + d.x, p.y + d.y, {}, {}, {}, {}});
                }
                e->points = std::move(moved);
                refitPointBounds(*e);
            } else {
                e->x = drag.baseX + d.x;
                e->y = drag.baseY + d.y;
            }
            // Takes the box from before this step, not from touch-down, because the sub-paths are
            // not reset to a base the way the points are.
            carrySubPathsWithBox(*e, before);
            break;
        }
        case LiveDrag::Kind::Create: {
            DesignElement* e = draftElement(drag.elId);
            if (e == nullptr) {
                break;
            }
            const Point m = screenToMm(value.location);
            // Lets the finger go any way from the start: from (50, 50) to (30, 70) gives x 30, y
            // 50 and a size of 20 by 20.
            e->x = std::min(m.x, drag.startMm.x);
            e->y = std::min(m.y, drag.startMm.y);
            e->w = std::max(std::abs(m.x - drag.startMm.x), kMinShapeMm);
            e->h = std::max(std::abs(m.y - drag.startMm.y), kMinShapeMm);
            break;
        }
        case LiveDrag::Kind::Draw: {
            if (!drag.elId) {
                break;
            }
            const Point m = screenToMm(value.location);
            // Drops points closer than kStrokeStepMm to the last one kept. A finger that stays
            // still thus leaves a single point, which finishStroke takes as a tap.
            if (!liveStroke.empty() &&
                length(m - Point{liveStroke.back().x, liveStroke.back().y}) < kStrokeStepMm) {
                break;
            }
            liveStroke.push_back(PointF{m.x, m.y, {}, {}, {}, {}});
            break;
        }
        case LiveDrag::Kind::Erase:
            eraseTo(drag, screenToMm(value.location));
            break;
        case LiveDrag::Kind::Handle:
            // Past the tap distance the handle becomes a drag of its own kind and does not turn
            // back into a tap, even if the finger returns.
            if (length(translation) > kTapPoints) {
                if (drag.handle == SelectionHandle::Scale) {
                    drag.kind = LiveDrag::Kind::Scale;
                    scaleDrag(drag, value);
                } else if (drag.handle == SelectionHandle::Rotate) {
                    drag.kind = LiveDrag::Kind::Rotate;
                    rotateDrag(drag, value);
                } else {
                    // Sliding off Delete, Duplicate or Lock cancels it: the end of a SelectOnly
                    // drag does not call handleTapped.
                    drag.kind = LiveDrag::Kind::SelectOnly;
                }
            }
            break;
        case LiveDrag::Kind::Rotate:
            if (drag.elId && draft) {
                rotateDrag(drag, value);
            }
            break;
        case LiveDrag::Kind::Scale:
            scaleDrag(drag, value);
            break;
        case LiveDrag::Kind::Resize: {
            if (!drag.elId) {
                break;
            }
            snapshotOnce(drag);
            if (DesignElement* e = draftElement(drag.elId)) {
                resizeByCorner(*e, drag.corner, drag, screenToMm(value.location));
            }
            break;
        }
        case LiveDrag::Kind::TextMaybe:
            if (length(translation) > kTextTapPoints) {
                // The view moves from the next change on.
                drag.kind = LiveDrag::Kind::Pan;
                // With 9 points already travelled, a next change of 12 pans by 3 instead of
                // jumping by 12.
                drag.lastTranslation = translation;
            }
            break;
        default:
            // Selecting only.
            break;
    }
}

// Adds no element: the place and a sample text wait in pendingText and textDraft while the dialog
// is shown.
void EditorModel::beginTextAt(Point mm) {
    pendingText = mm;
    textDraft = text("defaultTextSample");
    textDlgCreate = true;
    if (draft) {
        draft->selectedId.reset();
    }
    showTextDlg = true;
    notify();
}

// Needs a draft, which the callers check. Takes the snapshot before the element goes in, so
// undoing removes it, and leaves the commit to the end of the drag. The reference holds until the
// list of elements changes.
DesignElement& EditorModel::addElementAt(std::string_view type, Point m) {
    pushUndo();
    DesignElement e;
    e.id = makeId("el");
    e.type = std::string(type);
    e.x = m.x;
    e.y = m.y;
    e.w = 1;
    e.h = 1;
    e.fontSize = 16;
    e.fontFamily = "sans";
    e.mode = "engrave";
    e.visible = true;
    draft->selectedId = e.id;
    return draft->elements.emplace_back(std::move(e));
}

void EditorModel::startShape(std::string_view type, Point m) {
    if (!draft) {
        return;
    }
    const DesignElement& e = addElementAt(type, m);
    LiveDrag create = newDrag(LiveDrag::Kind::Create, store_.executor().now(), e.id);
    create.startMm = m;
    create.mutated = true;  // the snapshot above
    live = std::move(create);
}

}  // namespace pelkor
