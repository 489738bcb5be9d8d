// self_test_workspace.h - A self-test's own project in the live workspace, and handing the
// workspace back afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/shapes/point.h"
#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

class AppStore;
class MacPointer;
class MacWS;

// What the set-up changed and the tear-down puts back.
struct SelfTestWorkspaceSnapshot {
    std::optional<std::string> previousProjectId;  // none when the store had no project
    std::string testProjectId;
    std::string previousTool;

    bool operator==(const SelfTestWorkspaceSnapshot&) const = default;
};

// Notes the active project and the tool, switches to the select tool and opens a fresh
// project. None without a store, or when no project became active.
std::optional<SelfTestWorkspaceSnapshot> snapshotWorkspaceForSelfTest(MacWS& ws);
// A shape of the scripted tests: "cut", a new "el_" id, turned by `rotation` degrees.
DesignElement newSelfTestShape(std::string_view type, double x, double y, double w, double h,
                               double rotation = 0);
// A "polyline" of the scripted tests through the points, its box fitted to them.
DesignElement newSelfTestPolyline(const std::vector<Point>& points);
// Makes `elements` the whole content of the active project (no undo step), then empties the
// history and the selection; `pointer`'s next click is a single click.
void loadElementsForSelfTest(MacWS& ws, MacPointer* pointer, std::vector<DesignElement> elements);
// Sets the zoom as given (no clamping) and pans so that the design point is the view's centre.
void zoomAndCenterForSelfTest(MacWS& ws, double x, double y, double zoom);
// Puts the tool back, empties the history, deletes the test project and reopens the previous.
void resetWorkspaceForSelfTest(MacWS& ws, const SelfTestWorkspaceSnapshot& snapshot);
// The active project's element with the id, or none.
std::optional<DesignElement> activeProjectElement(const MacWS& ws, std::string_view id);
// The nodes of every node list of that element, list after list; empty without it or for an
// element without node lists (a text).
std::vector<PointF> nodePointsOfElement(const MacWS& ws, std::string_view id);
// The program of the project as the self-tests generate it: the state's process parameters,
// S max 1000, "M4", no preset or material name, no pictures, the default cut order.
std::vector<std::string> selfTestProgram(const AppStore& store, const Project& project);

}  // namespace pelkor
