// workspace_fixture.h - A workspace over a store on virtual time, with element builders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/store_fixture.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor::test {

class WorkspaceTest : public StoreTest {
  protected:
    ~WorkspaceTest() override {
        if (ws) {
            ws->setStore(nullptr);
        }
    }

    // The machine as the store's status shows it.
    void machine(bool connected, const std::string& state, double x, double y) {
        store->edit([&](AppState& s) {
            s.device.connected = connected;
            s.device.state = state;
            s.device.mposX = x;
            s.device.mposY = y;
        });
    }

    // A store holding `projects` (the first active) over `state`, language English, and a
    // workspace on it.
    MacWS& openWith(std::vector<Project> projects, AppState state = {}) {
        state.settings.language = "en";
        if (!projects.empty()) {
            state.activeProjectId = projects.front().id;
        }
        state.projects = std::move(projects);
        // The store in use goes first: it writes its pending save as it goes.
        if (ws) {
            ws->setStore(nullptr);
        }
        store.reset();
        executor.runReady();
        storeState(state);
        open();
        MacWS& w = makeWorkspace();
        w.setStore(store.get());
        return w;
    }
    // One project of the given elements on a 300 × 200 bed.
    MacWS& openWithElements(std::vector<DesignElement> elements) {
        Project p;
        p.id = "proj_main";
        p.elements = std::move(elements);
        return openWith({p});
    }
    // One project of the elements and, when there are any, the layer records.
    MacWS& openLayered(std::vector<DesignElement> elements, std::vector<LayerParams> layers) {
        Project p;
        p.id = "proj_main";
        p.elements = std::move(elements);
        if (!layers.empty()) {
            p.layers = std::move(layers);
        }
        return openWith({p});
    }
    // The ids of the active project's layer records, in list order.
    std::vector<std::int64_t> order() const {
        std::vector<std::int64_t> out;
        for (const LayerParams& l : ws->layers()) {
            out.push_back(l.index);
        }
        return out;
    }
    MacWS& makeWorkspace(LaunchArguments arguments = {}) {
        if (ws) {
            ws->setStore(nullptr);
        }
        ws = std::make_unique<MacWS>(kv, arguments, arrange);
        return *ws;
    }

    const Project& active() const { return *store->activeProject(); }
    const DesignElement& element(const std::string& id) const {
        for (const DesignElement& e : active().elements) {
            if (e.id == id) {
                return e;
            }
        }
        throw std::out_of_range("no element " + id);
    }

    MacArrange arrange{kv};
    std::unique_ptr<MacWS> ws;
};

// The elements on a bed 200 high at 1 point per mm with the bed's corner at the view's origin
// (the model point (x, y) shows at (x, 200 − y)), shearing allowed, `sel` selected.
class FrameViewTest : public WorkspaceTest {
  protected:
    MacWS& show(std::vector<DesignElement> elements, IdSet sel) {
        MacWS& w = openWithElements(std::move(elements));
        w.setScale(1);
        w.setOffset({0, 0});
        w.setAllowShear(true);
        w.setSel(std::move(sel));
        return w;
    }
};

// A vertex without handles.
inline PointF anchor(double x, double y) {
    return {x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

inline DesignElement rectAt(std::string id, double x, double y, double w, double h) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "rect";
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

inline DesignElement imageAt(std::string id, double x, double y, double w, double h,
                             std::string src = "a.png") {
    DesignElement e = rectAt(std::move(id), x, y, w, h);
    e.type = "image";
    e.src = std::move(src);
    return e;
}

inline DesignElement ellipseAt(std::string id, double x, double y, double w, double h) {
    DesignElement e = rectAt(std::move(id), x, y, w, h);
    e.type = "ellipse";
    return e;
}

inline DesignElement polylineOf(std::string id, std::vector<PointF> points) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "polyline";
    e.points = std::move(points);
    return e;
}

inline DesignElement textAt(std::string id, double x, double y, std::string text) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "text";
    e.x = x;
    e.y = y;
    e.text = std::move(text);
    e.fontFamily = "sans";
    e.fontSize = 10;
    return e;
}

// The centre of the element's local bounds lies at `centre`.
inline void expectCentre(const DesignElement& e, Point centre) {
    const Point c = elementLocalBounds(e).center();
    EXPECT_NEAR(c.x, centre.x, 1e-9);
    EXPECT_NEAR(c.y, centre.y, 1e-9);
}

}  // namespace pelkor::test
