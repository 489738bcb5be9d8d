// print_cut.h - Lining the design up with two marks printed on the sheet: the solution from
// two design points and two laser positions, and the transform that applies it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

class MacWS;

// The sheet's points, model millimetres (y up).
struct PrintCutPoints {
    Point dA{20, 20};  // first design target
    Point dB{120, 80};
    Point lA{20, 20};  // first laser position
    Point lB{120, 80};
    bool useScale = false;

    bool operator==(const PrintCutPoints&) const = default;
};

struct PrintCutSolution {
    double rotation = 0;  // degrees, counter-clockwise, not reduced
    double scale = 0;     // laser distance over design distance
    Point move;           // lA − dA
    Point pivot;          // dA
    bool invalid = true;

    bool operator==(const PrintCutSolution&) const = default;
};

// Valid only when both point pairs lie more than 0.5 mm apart and every number is finite.
PrintCutSolution solvePrintCut(const PrintCutPoints& points);

// "Rotate …°, scale …, move X … Y … mm", or the too-close text for an invalid solution.
std::string printCutPreviewLine(const PrintCutSolution& solution);

// Turns every unlocked element (only those with ids in `ids` unless it is empty) about the
// pivot by `rotation` degrees, scales it about the pivot when `scale` is not 1, then moves it.
void alignElements(Project& project, const std::set<std::string>& ids, double rotation, double dx,
                   double dy, Point pivot, double scale);

// The machine position in design coordinates for the profile's origin corner (0 top left,
// 1 top right, 3 bottom right, anything else bottom left) on a `width` × `height` bed.
Point laserPointInDesign(std::int64_t origin, Point machine, double width, double height);

// The design targets from a selection: two elements give their centres, anything else the
// corners of the bounds; none without bounds.
std::optional<std::pair<Point, Point>> selectionTargets(const std::vector<DesignElement>& selected,
                                                        const std::optional<Rect>& bounds);

// Aligns the active project in one undo step and says so; false (nothing changed, nothing
// said) for an invalid solution or without a project.
bool alignOutput(MacWS& ws, const PrintCutPoints& points);

}  // namespace pelkor
