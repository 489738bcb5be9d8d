// shape_ops.cpp - Group, Ungroup, Weld and the Boolean commands on the selection.
#include "desktop/model/tools/shape_ops.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/tools/mac_tools.h"
#include "geometry/regions/boolean_op.h"
#include "geometry/shapes/element_from_contours.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// The commands below test this first and return without a message when it fails.
bool hasActiveProject(const MacWS& ws) {
    return ws.store() != nullptr && ws.project() != nullptr;
}

// Grouping and ungrouping both change group membership, so the tools' entered group is dropped
// after either one. The tools may be absent, hence the null check.
void leaveEnteredGroup(MacWS& ws) {
    if (EditingTools* tools = ws.peers().tools) {
        tools->clearEnteredGroup();
    }
}

IdSet idsOf(const std::vector<DesignElement>& elements) {
    IdSet ids;
    for (const DesignElement& e : elements) {
        ids.insert(e.id);
    }
    return ids;
}

void flashEmpty(MacWS& ws) {
    macFlash(ws, "结果为空", "The result is empty");
}

// Builds the result from the contours and commits it; false when nothing could be built.
bool commitContours(MacWS& ws, const std::vector<DesignElement>& kept,
                    const std::optional<std::vector<VectorOps::Contour>>& contours,
                    const DesignElement& templateElement, const std::string& name) {
    // A missing result and an empty contour list are both treated as nothing built, and the caller
    // shows the message.
    if (!contours || contours->empty()) {
        return false;
    }
    std::optional<DesignElement> result =
        VectorOps::elementFromContours(*contours, templateElement, name);
    if (!result) {
        return false;
    }
    // Only the shapes that took part are replaced; selected elements filtered out earlier stay in
    // the drawing.
    commitResultElements(ws, idsOf(kept), {std::move(*result)}, true);
    return true;
}

}  // namespace

// One closed contour is enough to stay, even beside open ones. An element with an empty outline is
// dropped too, because none_of is true for an empty list.
std::vector<DesignElement> closedCandidates(const MacWS& ws) {
    std::vector<DesignElement> kept = selectedVectorElements(ws);
    std::erase_if(kept, [](const DesignElement& e) {
        const std::vector<VectorOps::Contour> contours = VectorOps::outline(e);
        return std::none_of(contours.begin(), contours.end(),
                            [](const VectorOps::Contour& c) { return c.closed; });
    });
    return kept;
}

void groupSelection(MacWS& ws) {
    if (!hasActiveProject(ws)) {
        return;
    }
    const IdSet sel = ws.sel();
    if (sel.size() < 2) {
        macFlash(ws, "至少选择两个对象", "Select at least two objects");
        return;
    }
    const std::string groupId = makeId("grp");
    ws.edit(true, [&](Project& p) {
        for (DesignElement& e : p.elements) {
            if (sel.contains(e.id)) {
                // Overwrites any earlier group id, so selected members of older groups end up in
                // one flat group; their unselected members keep the old id.
                e.groupId = groupId;
            }
        }
    });
    leaveEnteredGroup(ws);
    const std::string n = std::to_string(sel.size());
    macFlash(ws, "已编组 " + n + " 个对象", "Grouped " + n + " objects");
}

void ungroupSelection(MacWS& ws) {
    if (!hasActiveProject(ws)) {
        return;
    }
    const std::vector<DesignElement> chosen = ws.selectedElements();
    // Checked before the edit so that a selection without groups records no undo step.
    if (std::none_of(chosen.begin(), chosen.end(),
                     [](const DesignElement& e) { return e.groupId.has_value(); })) {
        return;
    }
    const IdSet sel = ws.sel();
    ws.edit(true, [&](Project& p) {
        for (DesignElement& e : p.elements) {
            if (sel.contains(e.id)) {
                // Only selected members leave; others of the same group keep their id.
                e.groupId.reset();
            }
        }
    });
    leaveEnteredGroup(ws);
    macFlash(ws, "已取消编组", "Ungrouped");
}

// Unlike booleanOp, one closed shape is enough here, and the first candidate is the template
// whatever its size.
void weldSelection(MacWS& ws) {
    if (!hasActiveProject(ws)) {
        return;
    }
    const std::vector<DesignElement> kept = closedCandidates(ws);
    if (kept.empty()) {
        macFlash(ws, "请选择闭合图形或文字", "Select closed shapes or text");
        return;
    }
    if (!commitContours(ws, kept, VectorOps::boolean(kept, "union"), kept.front(), "Weld")) {
        flashEmpty(ws);
        return;
    }
    macFlash(ws, "焊接完成", "Welded");
}

void booleanOp(MacWS& ws, std::string_view kind) {
    // An unknown kind is ignored without a message.
    if (!hasActiveProject(ws) || (kind != "union" && kind != "subtract" && kind != "intersect")) {
        return;
    }
    const std::vector<DesignElement> kept = closedCandidates(ws);
    if (kept.size() < 2) {
        macFlash(ws, "需要至少两个闭合图形", "Select at least two closed shapes");
        return;
    }
    // The first of equally large boxes stays the template.
    const DesignElement* base = &kept.front();
    // Below any real box area, so even a zero-area box can set the first value. With boxes of 200,
    // 225 and 225, the second becomes the base and the third doesn't replace it.
    double largest = -1;
    for (const DesignElement& e : kept) {
        const Rect r = elementLocalBounds(e);
        if (r.width * r.height > largest) {
            largest = r.width * r.height;
            base = &e;
        }
    }
    std::string name(kind);
    if (!name.empty()) {
        // "union" becomes "Union", used for the new path's name and in the message. The cast is
        // needed because toupper is undefined for negative char values.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    // `base` points into `kept`, so that list must not change between the search and this call.
    if (!commitContours(ws, kept, VectorOps::boolean(kept, kind, base->id), *base, name)) {
        flashEmpty(ws);
        return;
    }
    const std::string zh = kind == "union" ? "并集" : kind == "subtract" ? "差集" : "交集";
    macFlash(ws, zh + "完成", name + " done");
}

// Shared by Weld, the Boolean commands and the offset. It shows no message, so callers report
// their own outcome.
void commitResultElements(MacWS& ws, const IdSet& sources, std::vector<DesignElement> results,
                          bool undo) {
    if (!hasActiveProject(ws)) {
        return;
    }
    // Collected first, because the edit moves the results out and their ids can't be relied on
    // afterwards.
    IdSet resultIds;
    for (const DesignElement& e : results) {
        resultIds.insert(e.id);
    }
    ws.edit(undo, [&](Project& p) {
        std::vector<DesignElement>& list = p.elements;
        const auto first = std::find_if(list.begin(), list.end(), [&](const DesignElement& e) {
            return sources.contains(e.id);
        });
        // No source lies before the first one, so erasing them doesn't shift this index. From A,
        // S1, B, S2 it is 1; erasing leaves A, B and the result goes in as A, R, B. With no source
        // found it equals the list size, which appends.
        std::size_t at = static_cast<std::size_t>(first - list.begin());
        std::erase_if(list, [&](const DesignElement& e) { return sources.contains(e.id); });
        at = std::min(at, list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at),
                    std::make_move_iterator(results.begin()),
                    std::make_move_iterator(results.end()));
    });
    // Set after the edit, when the new elements are in the project. An empty result list leaves
    // nothing selected.
    ws.setSel(std::move(resultIds));
}

}  // namespace pelkor
