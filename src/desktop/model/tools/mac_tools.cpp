// mac_tools.cpp - The state of the editing tools, and the tool modes, dialogs and lookups they
// share.
#include "desktop/model/tools/mac_tools.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/canvas/stroke_eraser.h"
#include "desktop/model/nodes/node_edit_begin.h"
#include "desktop/model/select/handle_cursor.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/select/xform_drag.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/text/make_font.h"

namespace pelkor {

// Keeps the state shared by the editing tools and handles entering, leaving and querying them.
// State changes here go through update(), which works on a copy of shown_ and announces only real
// differences. The workspace's toolLeft signal, connected here, runs leaveToolMode(), so what a
// tool owned is dropped when the signal names it. The transform, group and eraser methods forward
// to free functions, adding state such as the handle scale, the frame memo or the entered group.
// The functions at the end look up elements, place the text editor's box and time screenshots.
MacTools::MacTools(MacWS& ws, const MacArrange& arrange) : ws_(ws), arrange_(arrange) {
    toolConnection_ =
        ws.toolLeft().connect([this](const std::string& previous) { leaveToolMode(previous); });
}

MacTools::~MacTools() = default;

// The callback edits a copy, so shown_ still has the old values while it runs. The signal goes out
// after the copy is stored, so listeners read the new state; a callback that changes nothing stays
// silent.
void MacTools::update(const std::function<void(ToolsShown&)>& change) {
    ToolsShown next = shown_;
    change(next);
    if (next == shown_) {
        return;
    }
    shown_ = std::move(next);
    changed_.emit();
}

double MacTools::handleScale() const {
    return handleScaleOf(ws_);
}

// All fields of the left tool are cleared in one update, giving at most one announcement. nodeMode
// returns to "select" so that the node tool does not reopen in "insert" or "delete".
void MacTools::leaveToolMode(const std::string& previousTool) {
    update([&](ToolsShown& s) {
        if (previousTool == "nodes") {
            s.nodeElId.reset();
            s.nodeSel.reset();
            s.nodeSeg.reset();
            s.nodeMulti.clear();
            s.nodeMode = "select";
        } else if (previousTool == "trim") {
            s.trimHover.clear();
        } else if (previousTool == "tabs") {
            s.tabHover.reset();
            s.tabSel.reset();
        }
    });
}

// Each call leaves one layer: an open measure panel is closed and the tool stays, so a second call
// is needed to return to "select".
void MacTools::exitTool() {
    if (measure_ != nullptr && measure_->isOpen()) {
        measure_->reset();
        return;
    }
    if (ws_.tool() == "nodes") {
        // Copied before the switch, because leaving "nodes" resets nodeElId through
        // leaveToolMode(). The copy then lets the edited shape become the selection.
        const std::optional<std::string> edited = shown_.nodeElId;
        ws_.setTool("select");
        if (edited) {
            ws_.setSel({*edited});
        }
    } else if (ws_.tool() != "select") {
        ws_.setTool("select");
    }
}

std::optional<int> MacTools::pickMeasuredSegment(Point model) const {
    if (measure_ == nullptr || !measure_->isOpen()) {
        return std::nullopt;
    }
    return measure_->pickSegment(model);
}

void MacTools::setMeasuredSegment(int index) {
    if (measure_ != nullptr) {
        measure_->setSegIndex(index);
    }
}

// Running text editing blocks the command even while the measure panel is open. exitTool() does
// not repeat this check.
bool MacTools::canExitTool() const {
    if (ws_.textEdit()) {
        return false;
    }
    return (measure_ != nullptr && measure_->isOpen()) || ws_.tool() != "select";
}

void MacTools::clearNodeEdit() {
    update([](ToolsShown& s) {
        s.nodeElId.reset();
        s.nodeSel.reset();
        s.nodeSeg.reset();
    });
}

void MacTools::beginNodeEdit(const DesignElement& element) {
    if (element.locked) {
        macFlash(ws_, "图形已锁定", "Shape is locked");
        return;
    }
    const std::optional<DesignElement> converted = nodeEditForm(element);
    if (!converted) {
        macFlash(ws_, "此对象没有可编辑的节点", "This object has no editable nodes");
        return;
    }
    // An element that is already in its editable form is not written back, so entering node
    // editing then adds no undo step.
    if (*converted != element) {
        ws_.edit(true, [&](Project& p) { replaceElementById(p, *converted); });
    }
    // Node references are plain list and node indices, so those picked on an earlier element would
    // point at unrelated nodes of this one.
    update([&](ToolsShown& s) {
        s.nodeElId = element.id;
        s.nodeSel.reset();
        s.nodeSeg.reset();
        s.nodeMulti.clear();
    });
    ws_.setSel({element.id});
}

void MacTools::eraseNearPoint(Point model) {
    pelkor::eraseNearPoint(ws_, model);
}

void MacTools::openToolDialog(const std::string& toolId) {
    if (toolId == "trace" || toolId == "adjustImg") {
        // Both dialogs work on exactly one image, and a missing source counts as empty. A refusal
        // returns before the dialog field is touched, so a dialog already shown stays.
        const std::vector<DesignElement> selected = ws_.selectedElements();
        if (selected.size() != 1 || selected.front().type != "image" ||
            selected.front().src.value_or("").empty()) {
            macFlash(ws_, "请先选择一张图片", "Select one image first");
            return;
        }
    } else if (toolId == "offset") {
        if (selectedVectorElements(ws_).empty()) {
            macFlash(ws_, "请先选择矢量图形", "Select vector shapes first");
            return;
        }
    } else if (toolId == "circArray") {
        const std::optional<Rect> bounds = ws_.selectionBounds();
        if (!bounds) {
            macFlash(ws_, "请先选择图形", "Select shapes first");
            return;
        }
        // Places the centre one radius below the selection, so the shapes sit at the top of the
        // circle: bounds centred at (100, 80) with radius 30 give the centre (100, 50). With
        // caUseCenter set, the stored centre is kept.
        if (!shown_.caUseCenter) {
            update([&](ToolsShown& s) {
                s.caCX = bounds->midX();
                s.caCY = bounds->midY() - s.caRadius;
            });
        }
    }
    update([&](ToolsShown& s) { s.dialog = toolId; });
}

std::optional<int> MacTools::transformHandleAt(Point view) const {
    return pelkor::transformHandleAt(ws_, view, handleScale(), frameMemo_.get(ws_));
}

std::string MacTools::cursorNameAt(Point view) const {
    if (ws_.tool() == "nodes") {
        return nodeCursorName(ws_.toModel(view));
    }
    return pelkor::cursorNameAt(ws_, view, handleScale(), frameMemo_.get(ws_));
}

void MacTools::beginTransformDrag(int handle, Point model) {
    pelkor::beginTransformDrag(ws_, handle, model);
}

void MacTools::dragTransformHandle(Point model, bool shift, bool option) {
    pelkor::dragTransformHandle(ws_, arrange_, shift, option, model);
}

void MacTools::endTransformDrag() {
    pelkor::endTransformDrag(ws_);
}

// The point is turned back into the frame's own axes, so a plain box test also works for a rotated
// frame. Without a frame the answer is false.
bool MacTools::insideSelectionFrame(Point model) const {
    const std::optional<XFrame> frame = selectionFrame(ws_);
    return frame && frame->box.contains(frame->unrotatePoint(model));
}

std::vector<std::string> MacTools::groupMemberIds(const DesignElement& element) const {
    return pelkor::groupMemberIds(ws_, element, shown_.enteredGroup);
}

void MacTools::setEnteredGroup(std::optional<std::string> groupId) {
    update([&](ToolsShown& s) { s.enteredGroup = std::move(groupId); });
}

std::set<std::string> MacTools::expandToGroups(std::set<std::string> ids) const {
    return pelkor::expandToGroups(ws_, std::move(ids), shown_.enteredGroup);
}

std::vector<DesignElement> selectedVectorElements(const MacWS& ws) {
    std::vector<DesignElement> out = ws.selectedElements();
    std::erase_if(out, [](const DesignElement& e) {
        return e.type == "image" || e.type == "barcode" || e.locked;
    });
    return out;
}

// Returns a copy, which stays valid after later edits but does not follow them.
std::optional<DesignElement> activeElementById(const MacWS& ws,
                                               const std::optional<std::string>& id) {
    const Project* p = ws.project();
    if (!id || p == nullptr) {
        return std::nullopt;
    }
    for (const DesignElement& e : p->elements) {
        if (e.id == *id) {
            return e;
        }
    }
    return std::nullopt;
}

std::optional<TextOverlayGeo> textOverlayGeometry(const MacWS& ws) {
    const std::optional<DesignElement> e = ws.editingElement();
    if (!e) {
        return std::nullopt;
    }
    // The font size follows the zoom but never drops below 1, so a far zoomed-out view still gets
    // a usable font.
    const double fs = std::max(e->fontSize * ws.scale(), 1.0);
    TextOverlayGeo geo;
    geo.font = Gcode::makeFont(*e, fs);
    // The side margin is three font sizes with a floor of 40: size 10 gives 40, size 20 gives 60.
    const double margin = std::max(3 * fs, 40.0);
    // One line height serves as the margin above and below. Negative leading is ignored so that it
    // cannot shrink it.
    geo.pad = geo.font.ascent() - geo.font.descent() + std::max(geo.font.leading(), 0.0);
    // Model y grows upwards, so the top edge is at y + h. The frame is the unrotated box; its turn
    // is carried separately in geo.angle.
    const Point topLeft = ws.toView({e->x, e->y + e->h});
    geo.frame = {topLeft.x - margin, topLeft.y - geo.pad, e->w * ws.scale() + 2 * margin,
                 e->h * ws.scale() + 2 * geo.pad};
    Point left{e->x, e->y + e->h};
    Point right{e->x + e->w, e->y + e->h};
    if (e->rotation != 0) {
        const Point centre{e->x + e->w / 2, e->y + e->h / 2};
        left = rotateAbout(left, centre, e->rotation);
        right = rotateAbout(right, centre, e->rotation);
    }
    // Measuring the turned top edge after conversion to view points gives the angle in the view's
    // own y direction, which e->rotation alone would not.
    const Point edge = ws.toView(right) - ws.toView(left);
    geo.angle = std::atan2(edge.y, edge.x);
    return geo;
}

// Tests the point in the box's own axes, borders included. For example, with an angle of 90
// degrees a point 50 straight below the centre has along = 50 and across = 0, so it is checked
// against half the width, not half the height.
bool textEditorContains(const TextOverlayGeo& geo, Point view) {
    const Point d = view - geo.frame.center();
    const double c = std::cos(geo.angle);
    const double s = std::sin(geo.angle);
    // Turned back by the box's angle (view y points down, as the angle was measured).
    const double along = d.x * c + d.y * s;
    const double across = -d.x * s + d.y * c;
    return std::abs(along) <= geo.frame.width / 2 && std::abs(across) <= geo.frame.height / 2;
}

bool MacTools::insideTextEditor(Point view) const {
    const std::optional<TextOverlayGeo> geo = textOverlayGeometry(ws_);
    return geo && textEditorContains(*geo, view);
}

TimerHandle screenshotAfter(Executor& executor, std::string name, Millis delay,
                            std::function<void(const std::string&)> shoot,
                            std::function<void()> done) {
    // The name and both callbacks are moved into the timer's closure, so the caller's copies may
    // go away before it fires. Either callback may be empty, and done runs even when there is
    // nothing to shoot.
    return executor.after(
        delay, [name = std::move(name), shoot = std::move(shoot), done = std::move(done)] {
            if (shoot) {
                shoot(name);
            }
            if (done) {
                done();
            }
        });
}

}  // namespace pelkor
