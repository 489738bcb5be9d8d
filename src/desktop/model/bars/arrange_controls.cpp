// arrange_controls.cpp - The arrange buttons and options of the property bar: actions, the
// padding and edge-buffer steps and commits, and how many actions the bar shows.
#include "desktop/model/bars/arrange_controls.h"

#include <algorithm>
#include <cmath>

#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/dialogs/lb_num_model.h"

namespace pelkor {

namespace {

double roundedLength(double value) {
    // std::round rounds halves away from zero.
    return clampToRange(std::round(value * 10) / 10, 0, kArrangeLengthLimit);
}

}  // namespace

double arrangeFieldStep(double current, double step) {
    return roundedLength(0.5 * step + current);
}

double arrangeSpinStep(double current, double step) {
    return roundedLength(step + current);
}

double arrangeFieldCommit(double typed) {
    return clampToRange(typed, 0, kArrangeLengthLimit);
}

void runArrangeAction(const MacArrange& arrange, MacWS& ws, const std::string& id) {
    if (id == "pack") {
        arrange.pack(ws);
        return;
    }
    arrange.moveToEdge(ws, id);
}

int& arrangeActionCount() {
    static int count = 0;
    return count;
}

}  // namespace pelkor
