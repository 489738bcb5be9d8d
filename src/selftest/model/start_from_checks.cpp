// start_from_checks.cpp - Where a job lands for each start mode and job-origin point.
#include "selftest/model/start_from_checks.h"

#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/job/job_origin.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/check/check_lines.h"
#include "gcode/emit/program_writer.h"
#include "library/element_builders.h"
#include "selftest/model/check_format.h"

namespace pelkor {

namespace {

constexpr Point kMachine{100, 150};
constexpr Point kUserOrigin{60, 70};

Project testProject(const Project& active) {
    Project project = active;
    project.elements = {shapeElement("rect", 10, 20, 30, 40, "cut")};
    project.importedGcode.reset();
    return project;
}

std::string placementLine(const std::string& mode, int code, const Rect& b, Point expected) {
    auto n = [](double v) { return fixedNumber(v, 3); };
    return mode + " anchor " + std::to_string(code) + ": gcode X" + n(b.x) + ".." +
           n(b.x + b.width) + " Y" + n(b.y) + ".." + n(b.y + b.height) + " expect min X" +
           n(expected.x) + " Y" + n(expected.y);
}

}  // namespace

std::optional<std::vector<std::string>> startFromCheckLines(MacWS& ws, MacMove& move,
                                                            const Gcode::CutOptimize& optimize) {
    AppStore* store = ws.store();
    if (store == nullptr || store->activeProject() == nullptr) {
        return std::nullopt;
    }
    const std::string savedStartFrom = ws.startFrom();
    const int savedJobOrigin = ws.jobOrigin();
    const bool savedUseSelOrigin = ws.useSelOrigin();
    const IdSet savedSel = ws.sel();
    const std::optional<Point> savedUserOrigin = move.userOrigin();
    const Project project = testProject(*store->activeProject());

    move.setUserOrigin(kUserOrigin);
    ws.setUseSelOrigin(false);
    ws.setSel({});

    ProcessParams params;
    params.mode = "cut";
    std::vector<std::string> lines;
    for (const std::string mode : {"absolute", "current", "user"}) {
        for (int code : {0, 2, 4, 6, 8}) {
            ws.setStartFrom(mode);
            ws.setJobOrigin(code);
            Project copy = project;
            startFromReady(ws, copy, kMachine);
            const Rect b = gcodeBounds(Gcode::generate(store->keyValueStore(), copy, params, 1000,
                                                       "M4", "", "", {}, optimize));
            const Point anchor{10.0 + 15.0 * (code % 3), 60.0 - 20.0 * (code / 3)};
            const Point target = mode == "absolute"  ? anchor
                                 : mode == "current" ? kMachine
                                                     : kUserOrigin;
            const Point expected{target.x - anchor.x + 10, target.y - anchor.y + 20};
            const bool placed = std::abs(b.x - expected.x) < 0.2 &&
                                std::abs(b.y - expected.y) < 0.2 && std::abs(b.width - 30) < 0.2 &&
                                std::abs(b.height - 40) < 0.2;
            appendCheckLine(placed, placementLine(mode, code, b, expected), lines);
        }
    }

    move.setUserOrigin(std::nullopt);
    ws.setStartFrom("user");
    Project copy = project;
    appendCheckLine(!startFromReady(ws, copy, kMachine), "user mode without Set Origin is refused",
                    lines);

    ws.setStartFrom(savedStartFrom);
    ws.setJobOrigin(savedJobOrigin);
    ws.setUseSelOrigin(savedUseSelOrigin);
    move.setUserOrigin(savedUserOrigin);
    ws.setSel(savedSel);
    return lines;
}

}  // namespace pelkor
