// mac_tools_tabs.cpp - The holding-tab tool's steps of the editing tools: press, drag, release,
// hover and the Delete key.
#include <algorithm>
#include <limits>
#include <utility>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/tools/holding_tab_tool.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/trim_tool.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor {

// Lets the pointer add, move and remove holding tabs. A press looks for an existing tab first and
// a spot on an outline second, and its answer, "tabmove" or "tabadd", is the kind tabClick() acts
// on at release. In between, scratch_ carries the grabbed or pending tab. Grabbing a tab pushes
// the undo state at once, so the drag steps and a removal at release edit without an undo step of
// their own.
std::string MacTools::tabPress(Point model) {
    const Project* project = ws_.project();
    const double r = toolPickRadius(ws_);
    if (project == nullptr) {
        update([](ToolsShown& s) { s.tabSel.reset(); });
        return "none";
    }
    if (std::optional<TabRef> tab = nearestTab(*project, model, r)) {
        scratch_.tabGrab = tab;
        update([&](ToolsShown& s) { s.tabSel = tab; });
        ws_.pushUndo();
        return "tabmove";
    }
    if (std::optional<TabSpot> spot = nearestTabSpot(*project, model, r)) {
        scratch_.tabPending = TabRef{spot->id, spot->pos};
        return "tabadd";
    }
    update([](ToolsShown& s) { s.tabSel.reset(); });
    return "none";
}

void MacTools::dragTab(Point model) {
    if (!scratch_.tabGrab) {
        return;
    }
    const TabRef grab = *scratch_.tabGrab;
    const std::optional<DesignElement> e = activeElementById(ws_, grab.id);
    if (!e) {
        return;
    }
    // The unlimited distance keeps the tab sliding along its outline however far the pointer
    // strays from it.
    const std::optional<VectorOps::ContourHit> hit = VectorOps::nearestParameter(
        VectorOps::outline(*e), model, std::numeric_limits<double>::infinity());
    if (!hit) {
        return;
    }
    const double moved = hit->u;
    ws_.editElementById(false, grab.id, [&](DesignElement& el) {
        std::vector<double> tabs = el.tabs.value_or(std::vector<double>{});
        // A tab has no id, only its position, so it is found by exact comparison. This works
        // because the grab holds the very value that was stored.
        const auto it = std::find(tabs.begin(), tabs.end(), grab.pos);
        if (it != tabs.end()) {
            *it = moved;
        }
        std::sort(tabs.begin(), tabs.end());
        el.tabs = std::move(tabs);
    });
    // The grab must take the new position, or the next step would not find the tab: after a move
    // from 0.25 to 0.4 the list no longer contains 0.25.
    scratch_.tabGrab = TabRef{grab.id, moved};
    update([&](ToolsShown& s) { s.tabSel = TabRef{grab.id, moved}; });
}

void MacTools::tabClick(const std::string& kind, bool moved) {
    if (kind == "tabmove") {
        const std::optional<TabRef> grab = std::exchange(scratch_.tabGrab, std::nullopt);
        // After a real drag the position is already stored, so release only ends the grab. A press
        // and release without movement removes the tab.
        if (moved || !grab || !activeElementById(ws_, grab->id)) {
            return;
        }
        ws_.editElementById(false, grab->id, [&](DesignElement& el) {
            std::vector<double> tabs = el.tabs.value_or(std::vector<double>{});
            std::erase(tabs, grab->pos);
            std::sort(tabs.begin(), tabs.end());
            el.tabs = std::move(tabs);  // an emptied list stays, meaning no tabs
        });
        update([](ToolsShown& s) { s.tabSel.reset(); });
        macFlash(ws_, "已删除桥接", "Tab removed");
    } else if (kind == "tabadd") {
        // Taken out of scratch_ before the checks, so a pending tab cannot leak into a later
        // release. Unlike "tabmove", this branch ignores `moved`.
        const std::optional<TabRef> pending = std::exchange(scratch_.tabPending, std::nullopt);
        if (!pending || !activeElementById(ws_, pending->id)) {
            return;
        }
        // Covers the new tab and the default width. Only the first edit asks for an undo step, so
        // one undo takes back both.
        MacWS::Batch batch(ws_);
        ws_.editElementTabs(true, pending->id,
                            [&](std::vector<double>& tabs) { tabs.push_back(pending->pos); });
        // Looked up again to see the element after the edit. A width it already has is kept.
        if (const std::optional<DesignElement> e = activeElementById(ws_, pending->id);
            e && !e->tabWidth) {
            ws_.edit(false,
                     [&](Project& p) { applyDefaultTabWidth(p, pending->id, shown_.tbWidth); });
        }
        update([&](ToolsShown& s) { s.tabSel = pending; });
    }
}

void MacTools::updateTabHover(Point model) {
    const Project* project = ws_.project();
    std::optional<Point> hover;
    if (project != nullptr) {
        const double r = toolPickRadius(ws_);
        // Same order as in tabPress(), so the hover point shows what a press would take: the exact
        // place of an existing tab, else the nearest spot for a new one.
        if (const std::optional<TabRef> tab = nearestTab(*project, model, r)) {
            if (const std::optional<DesignElement> e = activeElementById(ws_, tab->id)) {
                hover = VectorOps::pointAtParameter(VectorOps::outline(*e), tab->pos);
            }
        }
        if (!hover) {
            if (const std::optional<TabSpot> spot = nearestTabSpot(*project, model, r)) {
                hover = spot->point;
            }
        }
    }
    // Skips copying the whole shown state on pointer moves that leave the hover point unchanged.
    if (hover != shown_.tabHover) {
        update([&](ToolsShown& s) { s.tabHover = hover; });
    }
}

bool MacTools::deleteSelectedTab() {
    if (ws_.tool() != "tabs" || !shown_.tabSel) {
        return false;
    }
    const TabRef tab = *shown_.tabSel;
    // If the element is gone, only the stale selection is cleared, and the key still counts as
    // handled.
    if (activeElementById(ws_, tab.id)) {
        ws_.editElementTabs(true, tab.id,
                            [&](std::vector<double>& tabs) { std::erase(tabs, tab.pos); });
    }
    update([](ToolsShown& s) { s.tabSel.reset(); });
    return true;
}

}  // namespace pelkor
