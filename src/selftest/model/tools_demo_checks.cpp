// tools_demo_checks.cpp - The tools demo's steps and checks on the live workspace.
#include "selftest/model/tools_demo_checks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "app/store/app_store.h"
#include "desktop/model/dock/var_text_advance.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/offset_array_ops.h"
#include "desktop/model/tools/shape_ops.h"
#include "desktop/model/tools/trim_tool.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/check/check_lines.h"
#include "geometry/text/text_measure.h"
#include "library/element_builders.h"
#include "model/text/json_record.h"
#include "platform/ids.h"
#include "selftest/model/self_test_workspace.h"

namespace pelkor {

namespace {

using Lines = std::vector<std::string>;

// Takes the element by value and returns the changed copy. Selection and lookup go by id, so
// fixtures need ids that differ from one another.
DesignElement withNewId(DesignElement element) {
    element.id = makeId("el");
    return element;
}

DesignElement shape(std::string_view type, double x, double y, double w, double h,
                    std::string_view mode) {
    return withNewId(shapeElement(type, x, y, w, h, mode));
}

// The box is passed as 0 by 0 because textBoxOrigin works it out from the text and the font size.
DesignElement measuredText(std::string text, double x, double y, double fontSize) {
    return withNewId(
        Gcode::textBoxOrigin(textElement(std::move(text), x, y, 0, 0, fontSize, "sans", false)));
}

// The box of 40 by 30 is just a start value; refitting after the points are set makes it match
// them. Setting the points without that step would leave the box unrelated to the line.
DesignElement fittedPolyline(std::vector<PointF> points) {
    DesignElement element = shape("polyline", 0, 0, 40, 30, "cut");
    element.points = std::move(points);
    refitIfPathLike(element);
    return element;
}

// The four empty values are the coordinates of the incoming and outgoing handles, so segments
// between such points are straight.
PointF vertex(double x, double y) {
    return {x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

std::size_t elementCount(const MacWS& ws) {
    const Project* project = ws.project();
    return project != nullptr ? project->elements.size() : 0;
}

// selected is a local list, so its first element can be moved out instead of copied.
std::optional<DesignElement> firstSelected(const MacWS& ws) {
    std::vector<DesignElement> selected = ws.selectedElements();
    return selected.empty() ? std::nullopt : std::optional(std::move(selected.front()));
}

bool firstSelectedIs(const MacWS& ws, std::string_view type) {
    const std::optional<DesignElement> first = firstSelected(ws);
    return first && first->type == type;
}

// The first node list of the element, none without the element or a list.
std::optional<std::vector<PointF>> firstNodeList(const MacWS& ws, std::string_view id) {
    const std::optional<DesignElement> element = activeProjectElement(ws, id);
    if (!element) {
        return std::nullopt;
    }
    // The contours are built for this call, which is why the point list can be moved out. The
    // result is a snapshot and has to be fetched again after an edit.
    std::vector<NodeContour> contours = nodeContours(*element);
    if (contours.empty()) {
        return std::nullopt;
    }
    return std::move(contours.front().pts);
}

// Each fixture added as its own undo step, then exactly they are selected.
void addAndSelect(MacWS& ws, std::initializer_list<DesignElement> fixtures) {
    IdSet ids;
    for (const DesignElement& fixture : fixtures) {
        ws.addElement(true, fixture);
        // The selection uses the fixtures' own ids, which relies on addElement keeping them. The
        // later lookups by rect.id and serial.id rest on the same rule.
        ids.insert(fixture.id);
    }
    ws.setSel(std::move(ids));
}

// The shapes have to overlap for the union to be one outline: the rectangle covers x 20 to 60 and
// y 120 to 150, the ellipse x 45 to 75 and y 110 to 140. The count of 1 also needs an empty
// project at the start.
void unionUndoRedo(MacWS& ws, Lines& lines) {
    addAndSelect(ws,
                 {shape("rect", 20, 120, 40, 30, "cut"), shape("ellipse", 45, 110, 30, 30, "cut")});
    booleanOp(ws, "union");
    appendCheckLine(elementCount(ws) == 1 && firstSelectedIs(ws, "path"), "union → 1 path", lines);
    // One undo must take back the union alone and leave the two steps that added the shapes, hence
    // 2 elements and not 1 or 0.
    ws.undo();
    appendCheckLine(elementCount(ws) == 2, "undo union restores 2 shapes", lines);
    // The redo also leaves the project with the single element that the counts in the later steps
    // build on.
    ws.redo();
    appendCheckLine(elementCount(ws) == 1, "redo union", lines);
}

void subtractAndWeld(MacWS& ws, Lines& lines) {
    // The ellipse, x 115 to 135 and y 130 to 150, lies wholly inside the plate, x 100 to 150 and y
    // 120 to 160. The result therefore has an outer contour and a hole, 2 in all; an ellipse
    // across the edge would leave one.
    addAndSelect(
        ws, {shape("rect", 100, 120, 50, 40, "cut"), shape("ellipse", 115, 130, 20, 20, "cut")});
    booleanOp(ws, "subtract");
    const std::optional<DesignElement> cut = firstSelected(ws);
    appendCheckLine(cut && cut->paths && cut->paths->size() == 2,
                    "subtract plate−hole → 2 contours", lines);

    // Six letters give at least six contours, and the holes in P, O and R can add three more,
    // which is why appendWeldCheck asks for a minimum and not an exact number.
    addAndSelect(ws, {measuredText("PELKOR", 175, 135, 18)});
    weldSelection(ws);
    const std::vector<DesignElement> selected = ws.selectedElements();
    appendWeldCheck(selected, lines);
}

// Starts with three elements: the union, the plate and the welded text. The star makes four, the
// outer offset five and the inset six, so the originals must stay in the project.
void offsets(MacWS& ws, Lines& lines) {
    const DesignElement star = fittedPolyline(toolsDemoStarPoints());
    addAndSelect(ws, {star});
    offsetSelection(ws, "round", false, 3);
    const std::optional<DesignElement> grown = firstSelected(ws);
    appendCheckLine(elementCount(ws) == 5 && grown && grown->name == "Offset",
                    "offset +3 round added", lines);
    // The first offset leaves its result selected, so the star has to be selected again; otherwise
    // the inset would be made from the grown copy.
    ws.setSel({star.id});
    offsetSelection(ws, "miter", false, -1.5);
    appendCheckLine(elementCount(ws) == 6, "offset −1.5 inset added", lines);
}

// The array, the group and its move; false when no grouped member is found.
bool arrayAndGroup(MacWS& ws, MacTools& tools, Lines& lines) {
    // The petal is 8 wide and 20 high with its centre at (130, 80), which is 20 above the array's
    // centre at (130, 60). Turning about that point spreads the copies into a ring.
    addAndSelect(ws, {shape("rect", 126, 70, 8, 20, "engrave")});
    ToolsShown params;
    params.caCount = 8;
    params.caTotal = 360;
    params.caUseCenter = true;
    params.caCX = 130;
    params.caCY = 60;
    params.caRotate = true;
    buildCircularArray(ws, params);
    // The original petal is one of the eight, so the array adds seven: 6 elements before the step,
    // 7 with the petal and 14 with the copies.
    appendCheckLine(ws.sel().size() == 8 && elementCount(ws) == 14, "circular array ×8", lines);

    groupSelection(ws);
    // Read again after grouping, because the group id is part of the elements and copies taken
    // earlier would not have it.
    const std::vector<DesignElement> selected = ws.selectedElements();
    appendCheckLine(sharesFirstGroupId(selected), "group 8 petals", lines);

    const std::optional<std::string> group =
        selected.empty() ? std::nullopt : selected.front().groupId;
    const Project* project = ws.project();
    if (project == nullptr) {
        return false;
    }
    const auto member = std::find_if(project->elements.begin(), project->elements.end(),
                                     [&](const DesignElement& e) { return e.groupId == group; });
    if (member == project->elements.end()) {
        return false;
    }
    // A copy, since the arrow key changes the project and the iterator may not stay valid. The
    // copy also keeps the old x for the comparison.
    const DesignElement before = *member;
    appendCheckLine(tools.groupMemberIds(before).size() == 8,
                    "clicking one member selects the group", lines);

    ws.arrowKey(10, 0);
    // The member is looked up by id after the move. Its x has to be 10 larger, within the
    // tolerance of movedBy.
    const std::optional<DesignElement> after = activeProjectElement(ws, before.id);
    if (!after) {
        return false;
    }
    appendCheckLine(movedBy(before.x, after->x, 10), "group moves together", lines);
    ws.rotateSelection(true, -90);
    return true;
}

// A horizontal line from x 180 to 260 at y 40 is crossed by two verticals at x 200 and x 240. The
// click at x 220 removes the part between them and leaves 180 to 200 and 240 to 260: one line
// becomes two, so the count grows by one.
void trim(MacWS& ws, Lines& lines) {
    ws.addElement(true, fittedPolyline({vertex(180, 40), vertex(260, 40)}));
    ws.addElement(true, fittedPolyline({vertex(200, 20), vertex(200, 60)}));
    ws.addElement(true, fittedPolyline({vertex(240, 20), vertex(240, 60)}));
    const std::size_t before = elementCount(ws);
    // Starts empty, so no geometry from an earlier trim can be reused.
    std::optional<TrimCache> cache;
    trimAt(ws, cache, true, false, {220, 40});
    appendCheckLine(elementCount(ws) == before + 1, "trim splits line into 2 pieces", lines);
}

// False when the rectangle or enough of its nodes are missing.
bool editNodes(MacWS& ws, MacTools& tools, Lines& lines) {
    DesignElement rect = shape("rect", 200, 75, 30, 20, "cut");
    // The angle makes the conversion do real work: the path must come out with rotation 0, so the
    // 15 degrees have to be contained in its node positions.
    rect.rotation = 15;
    ws.addElement(true, rect);
    ws.setTool("nodes");
    const std::optional<DesignElement> added = activeProjectElement(ws, rect.id);
    if (!added) {
        return false;
    }
    tools.beginNodeEdit(*added);

    const std::optional<DesignElement> path = activeProjectElement(ws, rect.id);
    const std::optional<std::vector<PointF>> nodes = firstNodeList(ws, rect.id);
    appendCheckLine(
        path && path->type == "path" && path->rotation == 0 && nodes && nodes->size() == 4,
        "edit nodes converts rotated rect → 4 nodes", lines);
    // The steps below read three corners. The failing check line is already recorded when the demo
    // stops here.
    if (!nodes || nodes->size() < 3) {
        return false;
    }
    // Taken as copies before the first edit. The new node goes between a and b, so the position of
    // c still holds afterwards, although its index moves from 2 to 3. That is why the drag below
    // finds it by position.
    const PointF a = (*nodes)[0];
    const PointF b = (*nodes)[1];
    const PointF c = (*nodes)[2];
    tools.insertNodeAt({(a.x + b.x) / 2, (a.y + b.y) / 2}, ws.scale());
    const std::optional<std::vector<PointF>> inserted = firstNodeList(ws, rect.id);
    appendCheckLine(inserted && inserted->size() == 5, "double-click inserts node", lines);

    // The press picks the node at c and the drag takes it to a point 8 further right and 5 further
    // up. The check that follows compares x alone.
    tools.nodePress({c.x, c.y}, ws.scale(), false);
    tools.dragNodes({c.x + 8, c.y + 5}, false);
    const std::optional<std::vector<PointF>> dragged = firstNodeList(ws, rect.id);
    appendCheckLine(dragged && hasNodeAtX(*dragged, c.x + 8), "drag node", lines);

    // Works on the node that the press above selected, so nothing may change the selection in
    // between. The count goes from 5 back to 4.
    tools.deleteSelectedNodes();
    const std::optional<std::vector<PointF>> left = firstNodeList(ws, rect.id);
    appendCheckLine(left && left->size() == 4, "delete node", lines);
    return true;
}

void variableText(MacWS& ws, Lines& lines) {
    const DesignElement serial = measuredText("SN", 20, 15, 10);
    ws.addElement(true, serial);
    // The template's {n} is replaced by the current number, padded to the given digits: 1 with 4
    // digits gives "SN-0001".
    ws.editVarText(true, serial.id, [](VarText& v) {
        v.mode = "serial";
        v.templateText = "SN-{n}";
        v.start = 1;
        v.current = 1;
        v.digits = 4;
    });
    // Reads the element from the project at each call, so it sees the text as last rewritten; the
    // local serial still holds "SN".
    const auto textIs = [&](std::string_view expected) {
        const std::optional<DesignElement> e = activeProjectElement(ws, serial.id);
        return e && e->text && *e->text == expected;
    };
    appendCheckLine(textIs("SN-0001"), "variable text serial SN-0001", lines);
    // Advances by one, from 1 to 2, and the text must be rewritten with the number.
    advanceVariableText(ws, true, 1, std::nullopt);
    appendCheckLine(textIs("SN-0002"), "auto-advance after job → SN-0002", lines);
}

void programAndJson(MacWS& ws, Lines& lines) {
    ws.setTool("select");
    ws.setSel({});
    const Project* project = ws.project();
    if (project == nullptr) {
        return;
    }
    appendProgramCheck(selfTestProgram(*ws.store(), *project), lines);
    // Saved before the round trip, because that part returns early when encoding or decoding
    // fails.
    ws.store()->persist(true);

    const std::optional<std::string> encoded = encodeJsonText(*ws.project());
    const std::optional<Project> decoded =
        encoded ? decodeJsonText<Project>(*encoded) : std::optional<Project>();
    if (!decoded) {
        return;
    }
    // Takes a pointer to an optional member, so one lambda serves both fields. It searches the
    // decoded elements, so it finds just what survived the JSON: the group id of the petals and
    // the variable text of the serial number.
    const auto has = [&](auto field) {
        return std::any_of(decoded->elements.begin(), decoded->elements.end(),
                           [&](const DesignElement& e) { return (e.*field).has_value(); });
    };
    appendCheckLine(has(&DesignElement::groupId) && has(&DesignElement::vt),
                    "project with groups/var text round-trips", lines);
}

}  // namespace

std::vector<PointF> toolsDemoStarPoints() {
    std::vector<PointF> points;
    // Eleven points at steps of 36 degrees, starting straight up, with radius 18 for even k and 8
    // for odd. So k = 0 gives (45, 78) and k = 1 about (40.3, 66.5).
    for (int k = 0; k <= 10; ++k) {
        // The last point reuses the angle of k = 0. Adding a full turn instead would differ by
        // rounding, and the star would not close exactly.
        const double angle = (k == 10 ? 0 : k) * std::numbers::pi / 5 + std::numbers::pi / 2;
        const double r = k % 2 == 0 ? 18 : 8;
        points.push_back(vertex(45 + r * std::cos(angle), 60 + r * std::sin(angle)));
    }
    return points;
}

void appendWeldCheck(std::span<const DesignElement> selected, std::vector<std::string>& lines) {
    const DesignElement* first = selected.empty() ? nullptr : &selected.front();
    // n stays 0 for an empty selection or an element without paths, so the label can be written in
    // either case and the check fails.
    const std::size_t n = first != nullptr && first->paths ? first->paths->size() : 0;
    appendCheckLine(first != nullptr && first->type == "path" && n >= 6,
                    "weld text → path (" + std::to_string(n) + " contours)", lines);
}

bool sharesFirstGroupId(std::span<const DesignElement> selected) {
    // The first element must have a group id of its own: two empty ids compare equal, so without
    // this test ungrouped elements would count as one group.
    if (selected.empty() || !selected.front().groupId) {
        return false;
    }
    return std::all_of(selected.begin(), selected.end(), [&](const DesignElement& e) {
        return e.groupId == selected.front().groupId;
    });
}

// The direction counts: with a distance of 10, a move from 120 to 130 passes and one from 130 to
// 120 does not.
bool movedBy(double before, double after, double distance) {
    return std::abs(after - before - distance) < 1e-6;
}

bool hasNodeAtX(std::span<const PointF> nodes, double x) {
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const PointF& p) { return std::abs(p.x - x) < 1e-6; });
}

void appendProgramCheck(std::span<const std::string> program, std::vector<std::string>& lines) {
    // The length alone would not show that shapes were cut along paths, so a contour line must be
    // present as well.
    const bool contours = std::any_of(program.begin(), program.end(), [](const std::string& l) {
        return l.starts_with("; path contours=");
    });
    appendCheckLine(program.size() > 100 && contours,
                    "G-code generated (" + std::to_string(program.size()) + " lines)", lines);
}

std::optional<std::vector<std::string>> toolsDemoCheckLines(MacWS& ws, MacTools& tools) {
    // Tested first, because the step after it already creates a project.
    AppStore* store = ws.store();
    if (store == nullptr) {
        return std::nullopt;
    }
    ws.newProject();
    const Project* created = ws.project();
    // An empty list and not none: the store exists, so the demo has started, but there is no
    // project to work on.
    if (created == nullptr) {
        return Lines{};
    }
    // The active project is reached through a pointer to const, so the changes are made on a copy
    // that is then handed to the store.
    Project project = *created;
    project.name = "Tools demo";
    // The bed has to take in the coordinates of the steps; the line for the trim alone reaches x
    // 260.
    project.bedW = 300;
    project.bedH = 200;
    store->updateProject(std::move(project));

    Lines lines;
    // The steps share one project and their checks count its elements: 1 after the union, 3 after
    // the weld, 6 after the offsets and 14 after the array. Adding, dropping or moving a step
    // shifts the numbers in those that follow.
    unionUndoRedo(ws, lines);
    subtractAndWeld(ws, lines);
    offsets(ws, lines);
    if (!arrayAndGroup(ws, tools, lines)) {
        return lines;
    }
    trim(ws, lines);
    if (!editNodes(ws, tools, lines)) {
        return lines;
    }
    variableText(ws, lines);
    programAndJson(ws, lines);
    return lines;
}

}  // namespace pelkor
