// self_test_workspace.cpp - A self-test's own project in the live workspace, and handing the
// workspace back afterwards.
#include "selftest/model/self_test_workspace.h"

#include "app/store/app_store.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/emit/program_writer.h"
#include "gcode/order/cut_optimize.h"
#include "library/element_builders.h"
#include "model/design/default_process_params.h"
#include "platform/ids.h"

namespace pelkor {

std::optional<SelfTestWorkspaceSnapshot> snapshotWorkspaceForSelfTest(MacWS& ws) {
    AppStore* store = ws.store();
    if (store == nullptr) {
        return std::nullopt;
    }
    SelfTestWorkspaceSnapshot snapshot;
    if (const Project* active = store->activeProject()) {
        snapshot.previousProjectId = active->id;
    }
    snapshot.previousTool = ws.tool();
    ws.setTool("select");
    ws.newProject();
    const Project* fresh = ws.project();
    if (fresh == nullptr) {
        return std::nullopt;
    }
    snapshot.testProjectId = fresh->id;
    return snapshot;
}

void loadElementsForSelfTest(MacWS& ws, MacPointer* pointer, std::vector<DesignElement> elements) {
    AppStore* store = ws.store();
    if (store != nullptr && store->activeProject() != nullptr) {
        Project copy = *store->activeProject();
        copy.elements = std::move(elements);
        store->updateProject(std::move(copy));
        ws.announceChange(WsChange::Project);
    }
    ws.clearHistory();
    ws.setSel({});
    if (pointer != nullptr) {
        pointer->forgetLastTap();
    }
}

void zoomAndCenterForSelfTest(MacWS& ws, double x, double y, double zoom) {
    ws.setScale(zoom);
    const Point p = ws.toView({x, y});
    ws.pan({ws.viewSize().width * 0.5 - p.x, ws.viewSize().height * 0.5 - p.y});
}

void resetWorkspaceForSelfTest(MacWS& ws, const SelfTestWorkspaceSnapshot& snapshot) {
    ws.setTool(snapshot.previousTool);
    ws.clearHistory();
    if (AppStore* store = ws.store()) {
        store->deleteProject(snapshot.testProjectId);
    }
    if (snapshot.previousProjectId) {
        ws.openProject(*snapshot.previousProjectId);
    }
}

DesignElement newSelfTestShape(std::string_view type, double x, double y, double w, double h,
                               double rotation) {
    DesignElement e = shapeElement(type, x, y, w, h, "cut");
    e.id = makeId("el");
    e.rotation = rotation;
    return e;
}

DesignElement newSelfTestPolyline(const std::vector<Point>& points) {
    DesignElement e = newSelfTestShape("polyline", 0, 0, 40, 30);
    std::vector<PointF> nodes;
    for (Point p : points) {
        nodes.push_back(plainNode(p));
    }
    e.points = std::move(nodes);
    refitIfPathLike(e);
    return e;
}

std::optional<DesignElement> activeProjectElement(const MacWS& ws, std::string_view id) {
    const Project* project = ws.store() != nullptr ? ws.store()->activeProject() : nullptr;
    if (project == nullptr) {
        return std::nullopt;
    }
    for (const DesignElement& e : project->elements) {
        if (e.id == id) {
            return e;
        }
    }
    return std::nullopt;
}

std::vector<PointF> nodePointsOfElement(const MacWS& ws, std::string_view id) {
    std::vector<PointF> nodes;
    if (const std::optional<DesignElement> element = activeProjectElement(ws, id)) {
        for (const NodeContour& list : nodeContours(*element)) {
            nodes.insert(nodes.end(), list.pts.begin(), list.pts.end());
        }
    }
    return nodes;
}

std::vector<std::string> selfTestProgram(const AppStore& store, const Project& project) {
    return Gcode::generate(store.keyValueStore(), project, defaultProcessParams(store.state()),
                           1000, "M4", "", "", {}, Gcode::CutOptimize::defaults());
}

}  // namespace pelkor
