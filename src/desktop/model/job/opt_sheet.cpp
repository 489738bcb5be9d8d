// opt_sheet.cpp - The cut-order options sheet's draft.
#include "desktop/model/job/opt_sheet.h"

#include <algorithm>

#include "desktop/model/job/mac_optimize.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Holds the sheet's edits in a copy taken from options(), so the draft starts with a direction
// within 0 to 4. Edits go straight into that copy, and apply() passes it back through the setters.
OptSheetModel::OptSheetModel(const MacOptimize& options) : draft_(options.options()) {}

std::string OptSheetModel::directionTitle() const {
    // The draft can be changed freely from outside, so the index is limited again before it
    // reaches the array.
    const auto index = static_cast<std::size_t>(std::clamp<std::int64_t>(draft_.direction, 0, 4));
    return macMovePanelText(kDirectionKeys[index]);
}

// Each setter signals by itself, so one call signals ten times, and a listener sees old and new
// options mixed until the last.
void OptSheetModel::apply(MacOptimize& options) const {
    options.setOrderByLayer(draft_.orderByLayer);
    options.setInnerFirst(draft_.innerFirst);
    options.setReduceTravel(draft_.reduceTravel);
    options.setDirection(draft_.direction);
    options.setBidirectional(draft_.bidirectional);
    options.setOrderByGroup(draft_.orderByGroup);
    options.setBestStart(draft_.bestStart);
    options.setChooseCorners(draft_.chooseCorners);
    options.setReduceTurns(draft_.reduceTurns);
    options.setRemoveOverlaps(draft_.removeOverlaps);
}

}  // namespace pelkor
