// opt_sheet.h - The cut-order options sheet: a draft of the ten options that OK writes back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gcode/order/cut_optimize.h"

namespace pelkor {

class MacOptimize;

// Edits a copy; nothing reaches the options before apply(), which writes all ten, changed or
// not. A greyed-out switch keeps its value and is written as it is.
class OptSheetModel {
  public:
    // The direction choices in menu order, 0 "None" to 4 "Top to bottom".
    static constexpr std::array<const char*, 5> kDirectionKeys = {"optDir0", "optDir1", "optDir2",
                                                                  "optDir3", "optDir4"};

    explicit OptSheetModel(const MacOptimize& options);

    Gcode::CutOptimize& draft() { return draft_; }
    const Gcode::CutOptimize& draft() const { return draft_; }

    // "Reduce travel moves" and "Reduce direction changes" only without a cut direction.
    bool reduceEnabled() const { return draft_.direction == 0; }
    // "Choose corners, if possible" only with the best starting point.
    bool cornersEnabled() const { return draft_.bestStart; }
    bool showDirectionNote() const { return draft_.direction != 0; }
    std::string directionTitle() const;

    void apply(MacOptimize& options) const;

  private:
    Gcode::CutOptimize draft_;
};

}  // namespace pelkor
