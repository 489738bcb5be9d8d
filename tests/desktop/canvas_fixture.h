// canvas_fixture.h - The design canvas over a store of one project, at a fixed zoom.
#pragma once

#include <QPoint>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "ui_fixture.h"

namespace pelkor::test {

class CanvasTest : public UiTest {
  protected:
    static constexpr int kW = 800;
    static constexpr int kH = 560;

    CanvasTest() { std::filesystem::create_directories(dataDir() / "imports"); }
    ~CanvasTest() override {
        view.reset();
        if (ws) {
            ws->setStore(nullptr);
        }
    }

    // A store with one project of these elements on a 300 × 200 bed, and the canvas at a fixed
    // zoom: 2 points a millimetre, the bed's top-left corner at (100, 80).
    MacCanvas& canvasWith(std::vector<DesignElement> elements) {
        AppState state;
        state.settings.language = "en";
        Project p;
        p.id = "proj";
        p.elements = std::move(elements);
        state.activeProjectId = p.id;
        state.projects = {p};
        storeState(state);
        open();
        ws = std::make_unique<MacWS>(kv, LaunchArguments{}, arrange);
        ws->setStore(store.get());
        photos = std::make_unique<CanvasPhotos>(executor, dataDir());
        view = std::make_unique<MacCanvas>(*store, *ws, *photos);
        view->setPalette(appearancePalette(false));
        view->resize(kW, kH);
        ws->setScale(2);
        ws->setOffset({100, 80});
        return *view;
    }

    // The view point of a model point, rounded.
    QPoint at(double x, double y) const {
        const Point v = ws->toView({x, y});
        return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))};
    }
    const DesignElement& element(const std::string& id) const {
        for (const DesignElement& e : store->activeProject()->elements) {
            if (e.id == id) {
                return e;
            }
        }
        throw std::out_of_range(id);
    }

    MacArrange arrange{kv};
    std::unique_ptr<MacWS> ws;
    std::unique_ptr<CanvasPhotos> photos;
    std::unique_ptr<MacCanvas> view;
};

}  // namespace pelkor::test
