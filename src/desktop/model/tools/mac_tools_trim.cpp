// mac_tools_trim.cpp - The trim tool's steps of the editing tools: the hover piece and the trim.
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/trim_tool.h"

namespace pelkor {

std::optional<TrimPick> MacTools::trimPieceAt(Point model) {
    return pelkor::trimPieceAt(ws_, trimCache_, model);
}

bool MacTools::trimAt(Point model, bool silent) {
    // The pointer records the gesture's one undo snapshot at the press.
    if (!pelkor::trimAt(ws_, trimCache_, false, silent, model)) {
        return false;
    }
    update([](ToolsShown& s) { s.trimHover.clear(); });
    return true;
}

void MacTools::updateTrimHover(Point model) {
    const std::optional<TrimPick> pick = trimPieceAt(model);
    update([&](ToolsShown& s) { s.trimHover = pick ? pick->removed : std::vector<Point>{}; });
}

}  // namespace pelkor
