// mac_pointer.cpp - The press step, release and clicks of the canvas pointer.
#include "desktop/model/select/mac_pointer.h"

#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/model/canvas/live_drawing.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {

namespace {

// Turns presses, releases and clicks on the canvas into selection changes, new shapes, text edits
// and calls to the editing tools. A press builds a drag state whose kind, at first the current
// tool's name and often replaced, decides what later steps and the release do. Presses that start
// a move or a trim take an undo snapshot up front, and the release drops it when nothing came of
// them. Real and simulated gestures meet in the same event type and differ only in where their
// modifier keys come from and in a flag that later steps can read.
DragEvent eventOf(const CanvasDrag& drag) {
    return {drag.location, drag.startLocation, drag.translation, false, drag.shift, drag.option};
}

// A shape of a drawing tool at the press point, 1 × 1 mm until the drag gives it a size.
DesignElement pressedShape(const std::string& type, Point p) {
    DesignElement e;
    e.type = type;
    e.x = p.x;
    e.y = p.y;
    e.w = 1;
    e.h = 1;
    return e;
}

PointF plainPoint(Point p) {
    // Only the coordinates are set; the four optional members stay empty.
    return {p.x, p.y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

bool containsWhole(const Rect& outer, const Rect& inner) {
    // Touching edges count as inside, so a box equal to the outer one is contained.
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

MacPointer::MacPointer(MacWS& ws, const Executor& clock, MacPrefs* prefs)
    : ws_(ws), clock_(clock), prefs_(prefs) {}

void MacPointer::dragChanged(const CanvasDrag& drag) {
    dragChanged(eventOf(drag));
}

void MacPointer::dragEnded(const CanvasDrag& drag) {
    dragEnded(eventOf(drag));
}

void MacPointer::simulateClick(Point at) {
    // A drag left over from before would make the next event a further step instead of a press.
    drag_.reset();
    const DragEvent event{at, at, {0, 0}, true};
    dragChanged(event);
    dragEnded(event);
}

void MacPointer::simulateDrag(int steps, Point from, Point to) {
    const int n = std::max(steps, 1);
    drag_.reset();
    // The press is sent on its own with no travel, so the steps that follow start from a drag that
    // exists.
    dragChanged(DragEvent{from, from, {0, 0}, true});
    for (int i = 1; i <= n; ++i) {
        // Each position is computed from the start, not from the previous step, so rounding does
        // not add up. From (0, 0) to (10, 0) in 4 steps the pointer visits x = 2.5, 5, 7.5 and 10.
        const Point p = from + (to - from) * (static_cast<double>(i) / n);
        dragChanged(DragEvent{p, from, p - from, true});
    }
    dragEnded(DragEvent{to, from, to - from, true});
}

void MacPointer::setCursorName(std::string name) {
    cursorName_ = std::move(name);
}

MacPointer::Modifiers MacPointer::flagsOf(const DragEvent& event) const {
    if (!event.synthetic) {
        return {event.shift, event.option};
    }
    return keyboard_ ? keyboard_() : Modifiers{};
}

bool MacPointer::eventShift(const DragEvent& event) const {
    // The test override replaces both the event's flags and the keyboard, even when it says that
    // no key is held.
    return testModifiers_ ? testModifiers_->shift : flagsOf(event).shift;
}

bool MacPointer::eventOption(const DragEvent& event) const {
    return testModifiers_ ? testModifiers_->option : flagsOf(event).option;
}

bool MacPointer::selectionShift(const DragEvent& event) const {
    // Shift reported through hovering counts as well, and the test override cannot switch it off.
    return hoverShiftHeld_ || eventShift(event);
}

// ---- Press

void MacPointer::dragBegan(const DragEvent& event) {
    const Point s = event.startLocation;
    const Point p = ws_.toModel(s);
    DragState d;
    d.kind = ws_.tool();
    d.start = p;
    d.last = p;
    d.lastScreen = s;

    // An open text edit takes the press before any tool does. Kind "none" matches no branch of the
    // step or the release, so the rest of the gesture draws and moves nothing.
    if (ws_.textEdit()) {
        // A press inside the editor leaves the edit open; any other commits it.
        if (!tools_->insideTextEditor(s)) {
            ws_.commitTextEdit();
        }
        d.kind = "none";
    } else if (const std::optional<int> segment = tools_->pickMeasuredSegment(p)) {
        tools_->setMeasuredSegment(*segment);
        d.kind = "none";
    } else {
        const std::string tool = ws_.tool();
        if (tool == "select") {
            pressSelect(event, p, d);
        } else if (tool == "nodes" || tool == "tabs" || tool == "trim" || tool == "eraser") {
            // The kind starts as the tool's name, so it has to be replaced here, or later steps
            // would still call a tool that is not handled.
            if (!tools_->handlesTool(tool)) {
                d.kind = "none";
            } else if (tool == "nodes") {
                d.kind = tools_->nodePress(p, ws_.scale(), selectionShift(event));
            } else if (tool == "tabs") {
                d.kind = tools_->tabPress(p);
            } else {
                // Trim and eraser keep their tool name as the kind; the snapshot comes before
                // their first change.
                ws_.pushUndo();
            }
        } else if (tool == "rect" || tool == "ellipse" || tool == "line" || tool == "polygon" ||
                   tool == "draw") {
            addShape(tool, p, d);
        } else if (tool == "text") {
            const std::optional<DesignElement> e = ws_.hitTest(p);
            if (e && e->type == "text") {
                ws_.beginTextEdit(e->id);
            } else {
                ws_.beginTextAt(p);
            }
            d.kind = "none";
        }
    }
    // The state is stored on every path, as the caller dereferences it straight after this call.
    drag_ = std::move(d);
}

void MacPointer::pressSelect(const DragEvent& event, Point p, DragState& d) {
    const bool shift = selectionShift(event);
    // With Shift held the handles are passed over, so a press on one still adds to or takes from
    // the selection.
    if (!shift) {
        if (const std::optional<int> h = tools_->transformHandleAt(event.startLocation)) {
            // The centre handle moves the whole selection. No element id is recorded, so a
            // double-click on it opens nothing.
            if (*h == 4) {
                d.kind = "move";
                ws_.pushUndo();
                setCursorName("move");
            } else {
                d.kind = "xsize";
                tools_->beginTransformDrag(*h, p);
                setCursorName(tools_->cursorNameAt(event.startLocation));
            }
            return;
        }
    }
    const std::optional<DesignElement> e = ws_.hitTest(p);
    if (!e) {
        // Shift keeps the present selection, and the marquee adds to it on release. Without Shift,
        // empty space inside the frame drags the selection, while a press outside clears it and
        // leaves the entered group.
        if (shift) {
            d.kind = "marquee";
        } else if (tools_->insideSelectionFrame(p)) {
            d.kind = "move";
            ws_.pushUndo();
        } else {
            ws_.setSel({});
            tools_->setEnteredGroup(std::nullopt);
            d.kind = "marquee";
        }
        return;
    }
    const std::vector<std::string> ids = tools_->groupMemberIds(*e);
    IdSet sel = ws_.sel();
    if (shift) {
        // Group members are switched together, and the pressed element alone decides the
        // direction: if it is selected, all of them go, otherwise all of them come in.
        if (sel.contains(e->id)) {
            for (const std::string& id : ids) {
                sel.erase(id);
            }
        } else {
            sel.insert(ids.begin(), ids.end());
        }
        ws_.setSel(std::move(sel));
    } else if (!sel.contains(e->id)) {
        // This runs only for an unselected element. Pressing one that is already selected keeps
        // the whole selection, so several elements can be dragged at once.
        ws_.setSel(IdSet(ids.begin(), ids.end()));
    }
    d.kind = "move";
    d.elId = e->id;
    ws_.pushUndo();
}

void MacPointer::addShape(const std::string& tool, Point p, DragState& d) {
    if (tool == "rect" || tool == "ellipse") {
        DesignElement e = pressedShape(tool, p);
        // The id is copied before the element is moved away in the next call.
        d.elId = e.id;
        ws_.addElement(true, std::move(e));
        ws_.setSel({*d.elId});
        return;
    }
    const bool stroke = tool == "draw";
    DesignElement e = pressedShape(stroke ? "draw" : "polyline", p);
    e.name = stroke ? "Draw" : tool == "line" ? "Line" : "Polygon";
    // A line or polygon starts with two points 0.01 mm apart, such as (10, 20) and (10.01, 20). A
    // stroke starts with one, which lets the release tell a click from a drawn stroke.
    e.points = stroke ? std::vector<PointF>{plainPoint(p)}
                      : std::vector<PointF>{plainPoint(p), plainPoint(p + Point{0.01, 0})};
    d.elId = e.id;
    ws_.edit(true, [&](Project& project) { project.elements.push_back(e); });
    if (!stroke) {
        ws_.setSel({*d.elId});
    }
}

// ---- Release

void MacPointer::dragEnded(const DragEvent& event) {
    if (!drag_) {
        return;
    }
    // The state is taken out and cleared first, so the early returns below cannot leave a drag
    // behind.
    const DragState d = std::move(*drag_);
    drag_.reset();
    const Point at = event.location;

    bool doubleClick = false;
    if (!d.moved) {
        // Only releases without movement count as clicks. Two at 1000 and 1300 ms, 4 points apart,
        // make a double-click; a gap of exactly 400 ms or 6 points does not. A double-click clears
        // the stored time, so a third click starts a new pair.
        const Millis now = clock_.now();
        doubleClick = lastTapAt_ && now - *lastTapAt_ < kDoubleClickTime &&
                      distance(at, lastTapPos_) < kDoubleClickDistance;
        lastTapAt_ = doubleClick ? std::nullopt : std::optional<Millis>(now);
        lastTapPos_ = at;
    }

    const std::string& kind = d.kind;
    if (kind == "xsize") {
        tools_->endTransformDrag();
        setCursorName(tools_->cursorNameAt(at));
    } else if (kind == "move") {
        if (!d.moved) {
            // The press snapshot goes before the double-click is handled, so an unmoved press
            // leaves no step of its own.
            ws_.dropLastUndo();
        }
        if (doubleClick && d.elId) {
            doubleClickOn(*d.elId);
        }
    } else if (kind == "node" || kind == "handle") {
        if (!d.moved) {
            ws_.dropLastUndo();
        }
        if (kind == "handle") {
            tools_->clearHandleGrab();
        }
    } else if (kind == "tabmove" || kind == "tabadd") {
        tools_->tabClick(kind, d.moved);
        pointerHover(at);
    } else if (kind == "nodes") {
        if (doubleClick) {
            tools_->insertNodeAt(d.start, ws_.scale());
        }
    } else if (kind == "trim") {
        int hits = d.hits;
        // A click has trimmed nothing during its steps, so the one trim at the press point happens
        // here and counts as a hit.
        if (!d.moved && tools_->trimAt(d.start, false)) {
            ++hits;
        }
        // The press snapshot (which emptied the redo stack) is the trims' one undo step.
        if (hits == 0) {
            ws_.dropLastUndo();
        }
        pointerHover(at);
    } else if (kind == "nodemarq") {
        if (d.moved && ws_.marquee()) {
            tools_->selectNodesInRect(*ws_.marquee(), selectionShift(event));
        } else {
            tools_->nodeEmptyClick(d.start);
        }
        ws_.setMarquee(std::nullopt);
    } else if (kind == "marquee") {
        selectByMarquee();
    } else if (kind == "rect" || kind == "ellipse" || kind == "line" || kind == "polygon") {
        // Without movement the shape still has its tiny starting size, so it is placed as a
        // clicked shape instead.
        if (!d.moved && d.elId) {
            placeClickShapeLive(ws_, *d.elId, kind, d.start);
        }
        if (ws_.prefs().switchToSelect) {
            ws_.setTool("select");
        }
    } else if (kind == "draw" && d.elId) {
        const Project* project = ws_.project();
        // The empty iterator is only a placeholder for a null project; the null test below comes
        // before any comparison with it.
        const auto it = project == nullptr
                            ? std::vector<DesignElement>::const_iterator{}
                            : std::find_if(project->elements.begin(), project->elements.end(),
                                           [&](const DesignElement& e) { return e.id == *d.elId; });
        if (project != nullptr && it != project->elements.end()) {
            if (it->points && it->points->size() > 1) {
                return;
            }
            // A click leaves no stroke and no undo step.
            Project kept = *project;
            std::erase_if(kept.elements, [&](const DesignElement& e) { return e.id == *d.elId; });
            ws_.store()->updateProject(std::move(kept));
            ws_.announceChange(WsChange::Project);
            ws_.dropLastUndo();
        }
    }
}

void MacPointer::selectByMarquee() {
    const std::optional<Rect> r = ws_.marquee();
    ws_.setMarquee(std::nullopt);
    // The marquee is in view points and is ignored only when both sides are 3 or less: 2 × 40
    // still selects.
    if (!r || (r->width <= 3.0 && r->height <= 3.0)) {
        return;
    }
    // The lower left view corner becomes the model origin of the area, since view y runs down and
    // the height must come out positive.
    const Point a = ws_.toModel({r->minX(), r->maxY()});
    const Point b = ws_.toModel({r->maxX(), r->minY()});
    const Rect area{a.x, a.y, b.x - a.x, b.y - a.y};
    const Project* project = ws_.project();
    if (project == nullptr) {
        return;
    }
    IdSet sel = ws_.sel();
    for (const DesignElement& e : project->elements) {
        if (e.visible && containsWhole(area, elementLocalBounds(e))) {
            sel.insert(e.id);
        }
    }
    ws_.setSel(tools_->expandToGroups(std::move(sel)));
}

void MacPointer::doubleClickOn(const std::string& id) {
    const Project* project = ws_.project();
    if (project == nullptr) {
        return;
    }
    const auto it = std::find_if(project->elements.begin(), project->elements.end(),
                                 [&](const DesignElement& e) { return e.id == id; });
    if (it == project->elements.end()) {
        return;
    }
    // A copy is kept because the calls below may change the project that the iterator points into.
    const DesignElement e = *it;
    // Text is tested before groups, so unlocked text inside a group opens for editing at once.
    // Locked text in a group enters the group instead, and outside one it does nothing.
    if (e.type == "text" && !e.locked) {
        if (ws_.prefs().dblClickDialog && prefs_ != nullptr) {
            prefs_->setTextDialogId(e.id);
            prefs_->setTextDialogDraft(e.text.value_or(""));
            ws_.setSheet("textdlg");
        } else {
            ws_.beginTextEdit(e.id);
        }
    } else if (e.groupId) {
        tools_->setEnteredGroup(e.groupId);
        ws_.setSel({e.id});
    } else if (e.type == "image" || e.type == "barcode" || e.locked) {
        return;
    } else {
        ws_.setSel({e.id});
        activateDesktopTool(ws_, "nodes");
    }
}

}  // namespace pelkor
