// editor_fixture.h - An editor model over a store on virtual time, with element builders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/store_fixture.h"
#include "phone/model/editor/editor_model.h"

namespace pelkor::test {

class EditorTest : public StoreTest {
  protected:
    ~EditorTest() override { editor.reset(); }

    // A store holding `projects` (the first active), language English, unit `unit`, and an
    // editor shown on
    // a 390 × 500 canvas.
    EditorModel& openWith(std::vector<Project> projects) {
        AppState state;
        state.settings.language = "en";
        state.settings.unit = unit;
        if (!projects.empty()) {
            state.activeProjectId = projects.front().id;
        }
        state.projects = std::move(projects);
        editor.reset();
        store.reset();
        executor.runReady();
        storeState(state);
        open();
        editor = std::make_unique<EditorModel>(
            *store, [this] { ++dismissals; }, [this] { ++monitors; });
        editor->setShown(true);
        editor->canvasSizeChanged({390, 500});
        return *editor;
    }
    // One 300 × 200 project of the given elements.
    EditorModel& openWithElements(std::vector<DesignElement> elements) {
        Project p;
        p.id = "proj_main";
        p.name = "Coaster";
        p.elements = std::move(elements);
        return openWith({p});
    }

    const Project& stored() const { return *store->activeProject(); }
    // A press, moves through `path` and a release, in canvas points.
    void drag(Point from, const std::vector<Point>& path) {
        editor->canvasDragChanged({from, from});
        for (Point p : path) {
            editor->canvasDragChanged({from, p});
        }
        editor->canvasDragEnded({from, path.empty() ? from : path.back()});
    }
    void tap(Point at) { drag(at, {}); }
    // The canvas point of a bed point.
    Point at(double x, double y) const { return editor->mmToScreen({x, y}); }

    std::string unit = "mm";  // the settings unit of the next openWith
    std::unique_ptr<EditorModel> editor;
    int dismissals = 0;
    int monitors = 0;
};

inline DesignElement shapeAt(std::string id, std::string type, double x, double y, double w,
                             double h) {
    DesignElement e;
    e.id = std::move(id);
    e.type = std::move(type);
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

// A 300 × 200 project of the one element, selected.
inline Project projectSelecting(DesignElement e) {
    Project p;
    p.id = "proj_main";
    p.selectedId = e.id;
    p.elements = {std::move(e)};
    return p;
}

inline PointF pointAt(double x, double y) {
    return {x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace pelkor::test
