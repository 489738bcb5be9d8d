// tools_demo_checks.h - The tools demo in the live workspace: booleans, weld, offsets, circular
// array, group, trim, node editing, variable text, the program and the project's JSON.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/design/design_element.h"
#include "model/design/point_f.h"

namespace pelkor {

class MacTools;
class MacWS;

// The closed five-pointed star about (45, 60): 11 points, outer radius 18, inner 8, the last
// exactly the first.
std::vector<PointF> toolsDemoStarPoints();

// "weld text → path (N contours)", N the sub-paths of the first selected element (0 without
// one); passes for a path of at least 6.
void appendWeldCheck(std::span<const DesignElement> selected, std::vector<std::string>& lines);
// Every selected element carries the first one's group id; false without one.
bool sharesFirstGroupId(std::span<const DesignElement> selected);
// The x moved by `distance` within 1e-6.
bool movedBy(double before, double after, double distance);
// Some node lies at x within 1e-6.
bool hasNodeAtX(std::span<const PointF> nodes, double x);
// "G-code generated (L lines)": passes for more than 100 lines with one beginning
// "; path contours=".
void appendProgramCheck(std::span<const std::string> program, std::vector<std::string>& lines);

// The demo's check lines (20 when every step can run), on a new project "Tools demo" that
// stays active with its results; ends at the tool "select" with nothing selected and the state
// saved. A step whose element is missing ends the demo with the lines so far. None, with
// nothing changed, without a store.
std::optional<std::vector<std::string>> toolsDemoCheckLines(MacWS& ws, MacTools& tools);

}  // namespace pelkor
