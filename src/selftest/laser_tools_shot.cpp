// laser_tools_shot.cpp - Pictures of every page of the laser tool sheet, then of the canvas with
// a material test laid on it.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "gcode/emit/laser_tools_gen.h"
#include "selftest/self_test_context.h"
#include "selftest/shot_writers.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

using Pages = std::shared_ptr<std::deque<std::string>>;

void shootNextPage(const SelfTestContext& context, const Pages& pages);

// The sheet closed, a material test on the canvas, "mac-lt-canvas", then the exit rule.
void shootCanvas(const SelfTestContext& context) {
    context.app().workspace().setSheet(std::nullopt);
    context.after(Millis(1000), [&context] {
        LaserToolsGen::TestDesign design = LaserToolsGen::materialTest({});
        prepareGeneratedElements(context.app().workspace(), std::move(design.elements),
                                 design.layers);
        context.after(Millis(1500), [&context] {
            writeNamedShot(context, "mac-lt-canvas", [&context] { context.exitRule(); });
        });
    });
}

void shootNextPage(const SelfTestContext& context, const Pages& pages) {
    if (pages->empty()) {
        shootCanvas(context);
        return;
    }
    const std::string id = pages->front();
    pages->pop_front();
    context.app().workspace().setSheet(id);
    context.after(Millis(1800), [&context, pages, id] {
        writeNamedShot(context, "mac-lt-" + id, [&context, pages] {
            context.app().workspace().setSheet(std::nullopt);
            context.after(Millis(800), [&context, pages] { shootNextPage(context, pages); });
        });
    });
}

}  // namespace

void laserToolsShot(const SelfTestContext& context) {
    shootNextPage(context, std::make_shared<std::deque<std::string>>(std::deque<std::string>{
                               "mattest", "inttest", "focustest", "printcut", "rotary"}));
}

}  // namespace pelkor
