// arrange_controls.h - The arrange buttons and options of the property bar: actions, the
// padding and edge-buffer steps and commits, and how many actions the bar shows.
#pragma once

#include <string>

namespace pelkor {

class MacArrange;
class MacWS;

inline constexpr double kArrangeLengthLimit = 500;  // mm

// An arrow-key step of an option field: half the step (so 0.5, 0.05 or 7.5) added, rounded to
// 0.1, held to 0...500.
double arrangeFieldStep(double current, double step);
// A step button: the step added, rounded to 0.1, held to 0...500.
double arrangeSpinStep(double current, double step);
// A typed value held to 0...500, not rounded.
double arrangeFieldCommit(double typed);

// "pack" packs the selection; any other id moves it to that edge.
void runArrangeAction(const MacArrange& arrange, MacWS& ws, const std::string& id);

// The number of arrange actions the window's bar shows (0 while its row is off screen); the
// self-test reads it.
int& arrangeActionCount();

}  // namespace pelkor
