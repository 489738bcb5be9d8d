// resize_checks.h - The transform handles driven in the live workspace: resizing by corners and
// edges with every switch, rotated frames, selections, groups, paths and texts, then the hover
// hint, rotate arrows, skewing, the handle squares, their hit areas and cursors.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry/shapes/rect.h"
#include "selftest/model/self_test_workspace.h"

namespace pelkor {

class MacTools;
class MacWS;

// What the test changes in the workspace and puts back.
struct ResizeTestSnapshot {
    SelfTestWorkspaceSnapshot workspace;
    bool lockAspect = true;
};

// Notes what is put back, switches to the select tool and opens a fresh project. None without
// a store or a fresh project.
std::optional<ResizeTestSnapshot> beginResizeTest(MacWS& ws);
// Steps 1 to 59, one line each but where a step finds no selection frame: the handle drags
// (1 to 31), then the hover hint, the arrows, the skews and the handle squares (32 to 59).
void appendResizeChecks(MacWS& ws, MacTools& tools, std::vector<std::string>& lines);
// The lock and the tool put back, the history emptied, the test project deleted and the
// previous one reopened.
void endResizeTest(MacWS& ws, const ResizeTestSnapshot& snapshot);

// An edge drag of the 40 × 20 rectangle at (10, 10): handles 1 and 7 must leave x and the
// width exactly as they were and change the height; 3 and 5 the other way round.
bool edgeDragHolds(int handle, const Rect& box);
// "h1 lockfalse shtrue optfalse (x: …, y: …, w: …, h: …)".
std::string edgeFailureEntry(int handle, bool lock, bool shift, bool option, const Rect& box);
// The box's edge on the side of the fixed corner stays there: the left (bottom) edge when
// that coordinate is exactly 10, the right (top) edge otherwise; and the size is w × h.
bool oppositeCornerHolds(const Rect& box, double fixedX, double fixedY, double w, double h);

}  // namespace pelkor
