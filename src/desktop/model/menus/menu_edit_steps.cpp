// menu_edit_steps.cpp - The small design changes of the Edit, Arrange and Tools menus.
#include "desktop/model/menus/menu_edit_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/workspace/clipboard_commands.h"
#include "desktop/model/workspace/element_offset.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/element_edges.h"
#include "geometry/shapes/element_geometry.h"
#include "model/text/number_text.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// Carries out the design changes behind menu commands: turning shapes into polylines, closing
// paths, matching sizes, restacking and building grids of copies. The functions on elements and
// projects change what they are given and leave undo and selection to the caller. gridArray()
// covers the whole path: it takes the selection's bounds, has the typed fields checked, builds the
// copies in one workspace edit and then selects them together with the originals.
constexpr int kMaxGridCells = 400;

// An optional sign and decimal digits, nothing else.
std::optional<int> parseWhole(std::string_view text) {
    // std::from_chars takes a minus sign but no plus, so a plus is removed here. The second check
    // keeps "+-3" from being read as -3.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over, as in "3x" or "4 ", and a number too large for int both count as unreadable.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

void convertShapeToPath(DesignElement& element) {
    if (element.type != "rect" && element.type != "ellipse") {
        return;
    }
    // The edges must be read while the element still has its old type, rotation and mirroring.
    const auto edges = edgesOfElement(element);
    if (edges.empty()) {
        return;
    }
    std::vector<PointF> points;
    // Sets the position and nothing else, so the nodes have no handles and the segments between
    // them are straight.
    auto corner = [](Point p) {
        PointF out;
        out.x = p.x;
        out.y = p.y;
        return out;
    };
    // The first edge's start followed by each edge's end: four edges give five points, the last
    // meeting the first.
    points.push_back(corner(edges.front().a));
    for (const auto& edge : edges) {
        points.push_back(corner(edge.b));
    }
    // The comparison is exact, so ends that differ by a rounding error also get a repeat of the
    // first point and the outline closes precisely.
    if (points.size() >= 2 &&
        (points.back().x != points.front().x || points.back().y != points.front().y)) {
        points.push_back(points.front());
    }
    element.type = "polyline";
    element.points = std::move(points);
    // The points already include rotation and mirroring; leaving these set would apply them a
    // second time.
    element.rotation = 0;
    element.flipH = false;
    element.flipV = false;
    refitIfPathLike(element);
}

void closeOpenPath(DesignElement& element) {
    if (isOpenPath(element)) {
        // Relies on isOpenPath() being true only for an element that has points.
        element.points->push_back(element.points->front());
    }
}

void matchElementSize(DesignElement& element, bool byWidth, const Rect& reference) {
    const Rect b = elementLocalBounds(element);
    // The axis that is not matched aims at its present size, but also at no less than 0.5.
    const double targetW = byWidth ? std::max(reference.width, 0.5) : std::max(b.width, 0.5);
    const double targetH = byWidth ? std::max(b.height, 0.5) : std::max(reference.height, 0.5);
    // No extent on an axis: no finite factor there, so that axis keeps its size.
    const double sx = b.width > 0 && std::isfinite(targetW / b.width) ? targetW / b.width : 1;
    // When matching a width of 20 to 50, sx is 2.5 and sy is 1, unless the height is below 0.5: a
    // height of 0.2 is brought to 0.5, also a factor of 2.5. The finite test catches a quotient
    // that overflows on a tiny extent.
    const double sy = b.height > 0 && std::isfinite(targetH / b.height) ? targetH / b.height : 1;
    const bool pathLike = element.type == "polyline" || element.type == "draw" ||
                          element.type == "barcode" || element.type == "path";
    // A path type with no points or paths has nothing to scale and falls through to the plain box
    // at the end.
    const bool hasGeometry =
        (element.points && !element.points->empty()) || (element.paths && !element.paths->empty());
    if (pathLike && hasGeometry) {
        VectorOps::scaleBez(element, b.x, b.y, sx, sy);
        refitIfPathLike(element);
    } else if (element.type == "text") {
        // A plain text grows both ways by width; a stretched one changes only its stretch.
        scaleTextElement(element, sx, byWidth && !element.distort.value_or(false) ? sx : sy);
    } else {
        element.x = b.x;
        element.y = b.y;
        element.w = targetW;
        element.h = targetH;
    }
    // Scaling and refitting can shift the bounds, so they are measured again and the element is
    // moved back to its old corner.
    const Rect after = elementLocalBounds(element);
    offsetElement(element, b.x - after.x, b.y - after.y);
}

void reorderElements(Project& project, const IdSet& ids, std::string_view order) {
    auto& list = project.elements;
    auto selected = [&](const DesignElement& e) { return ids.contains(e.id); };
    // Both groups keep their inner order: with B and D selected, A B C D becomes A C B D for
    // "front" and B D A C for "back".
    if (order == "front" || order == "back") {
        std::vector<DesignElement> chosen;
        std::vector<DesignElement> others;
        for (DesignElement& e : list) {
            (selected(e) ? chosen : others).push_back(std::move(e));
        }
        std::vector<DesignElement>& first = order == "front" ? others : chosen;
        std::vector<DesignElement>& second = order == "front" ? chosen : others;
        first.insert(first.end(), std::make_move_iterator(second.begin()),
                     std::make_move_iterator(second.end()));
        list = std::move(first);
        return;
    }
    // Signed, so that count - 2 is negative for a list of none or one and the loop below does not
    // run.
    const auto count = static_cast<std::ptrdiff_t>(list.size());
    if (order == "forward") {
        // Walks from the top down, so each selected element rises one place at most. With A and B
        // selected, A B C becomes A C B and then C A B. Walking upwards would carry one element
        // all the way to the top.
        for (std::ptrdiff_t i = count - 2; i >= 0; --i) {
            if (selected(list[i]) && !selected(list[i + 1])) {
                std::swap(list[i], list[i + 1]);
            }
        }
        return;
    }
    // The mirror image of "forward": walking from the bottom up lowers each selected element by
    // one place at most, and neighbours that are both selected keep their order.
    for (std::ptrdiff_t i = 1; i < count; ++i) {
        if (selected(list[i]) && !selected(list[i - 1])) {
            std::swap(list[i], list[i - 1]);
        }
    }
}

std::optional<GridArraySize> parseGridArray(std::string_view columns, std::string_view rows,
                                            std::string_view gap) {
    const std::optional<int> c = parseWhole(columns);
    const std::optional<int> r = parseWhole(rows);
    const std::optional<double> g = parseDecimal(gap);  // finite only
    if (!c || !r || !g || *c < 1 || *r < 1) {
        return std::nullopt;
    }
    // Multiplied as long long, because two large int fields could overflow before the limit is
    // tested.
    const long long cells = static_cast<long long>(*c) * *r;
    // A single cell would add no copies. 20 by 20 is the 400 still accepted, while 21 by 20 is
    // refused.
    if (cells < 2 || cells > kMaxGridCells) {
        return std::nullopt;
    }
    return GridArraySize{*c, *r, *g};
}

void buildGridArray(Project& project, const GridArraySize& grid,
                    const std::vector<DesignElement>& elements, const Rect& bounds,
                    IdSet& selection) {
    for (int c = 0; c < grid.columns; ++c) {
        for (int r = 0; r < grid.rows; ++r) {
            // The originals already fill this cell.
            if (c == 0 && r == 0) {
                continue;
            }
            // A new map for each cell lets copies from one group share a new group id there
            // without joining the copies in other cells.
            std::map<std::string, std::string> groups;
            for (const DesignElement& source : elements) {
                DesignElement copy = withFreshGroupId(source, groups);
                copy.id = makeId("el");
                // With bounds of 30 by 20 and a gap of 5, the cell in column 2, row 1 is offset by
                // 70 and -25.
                offsetElement(copy, (bounds.width + grid.gap) * c, -(bounds.height + grid.gap) * r);
                selection.insert(copy.id);
                project.elements.push_back(std::move(copy));
            }
        }
    }
}

void gridArray(MacWS& ws, std::string_view columns, std::string_view rows, std::string_view gap) {
    const std::optional<Rect> bounds = ws.selectionBounds();
    const std::optional<GridArraySize> grid = parseGridArray(columns, rows, gap);
    if (!bounds || !grid) {
        macFlash(ws, "行列数无效", "Invalid rows/columns");
        return;
    }
    // The sources are held apart from the project, because appending to its element list may
    // reallocate it while they are being read.
    const std::vector<DesignElement> elements = ws.selectedElements();
    // Starts from the present selection, so the originals stay selected along with the copies.
    IdSet selection = ws.sel();
    MacWS::Batch batch(ws);
    ws.edit(true, [&](Project& p) { buildGridArray(p, *grid, elements, *bounds, selection); });
    ws.setSel(std::move(selection));
}

}  // namespace pelkor
