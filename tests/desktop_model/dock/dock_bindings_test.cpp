// dock_bindings_test.cpp - Layer setters and their undo steps, integer commits, the interval
// rule, the fill of a layer's elements, and Unlock with and without a machine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/dock/dock_bindings.h"
#include "desktop_model/workspace_fixture.h"
#include "device/session_fixture.h"
#include "model/record_samples.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::WorkspaceTest;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a 5 by 5 element with the given layer and fill. An empty layerIndex makes an element that
// belongs to no layer.
DesignElement on(std::string id, std::optional<std::int64_t> layerIndex, bool fill,
                 std::string type = "rect") {
    DesignElement e = rectAt(std::move(id), 0, 0, 5, 5);
    e.layer = layerIndex;
    e.fill = fill;
    e.type = std::move(type);
    return e;
}

// Opens a workspace with chosen layers and compares the binding's own copy of a layer with the
// record in the project.
class DockBindings : public WorkspaceTest {
  protected:
    MacWS& openLayers(std::vector<LayerParams> layers, std::vector<DesignElement> elements = {}) {
        Project p;
        p.id = "proj_main";
        p.layers = std::move(layers);
        p.elements = std::move(elements);
        return openWith({p});
    }
    // The binding gets a copy of the layer as it is now, so a later read of new values needs a new
    // bind. The layer must exist, because the lookup result is dereferenced.
    LayerBinding bind(std::int64_t index) { return {*ws, index, *ws->layerById(index)}; }
    // Reads the current record from the workspace, past the copies held by bindings.
    LayerParams live(std::int64_t index) const { return *ws->layerById(index); }
};

TEST_F(DockBindings, SwitchesReadTheCopyAndAlwaysStoreAPresentValue) {
    openLayers({test::plainLayer(1, "line")});
    const LayerBinding first = bind(1);
    EXPECT_TRUE(first.tabsOn()) << "absent tabs count as on";
    EXPECT_FALSE(first.skipInner()) << "absent skipping counts as off";

    first.setTabsOn(false);
    // Compared with false and not just tested, since an absent value would also differ from on;
    // the setter has to store a present one.
    EXPECT_EQ(live(1).tabsOn, false);
    EXPECT_TRUE(first.tabsOn()) << "the getter keeps reading the copy it was made with";
    bind(1).setTabsOn(true);
    EXPECT_EQ(live(1).tabsOn, std::optional<bool>(true));
    // Uses the binding made before the tabs were changed twice. The checks at the end show that
    // its outdated copy didn't overwrite them.
    first.setSkipInner(true);
    EXPECT_EQ(live(1).tabSkipInner, std::optional<bool>(true));
    EXPECT_TRUE(bind(1).tabsOn());
    EXPECT_TRUE(bind(1).skipInner());
}

// NaN and infinity part ways: NaN is stored as the lower limit 0.01 and records an undo step,
// while either infinity leaves the layer's 0.1 alone and records none.
TEST_F(DockBindings, IntervalKeepsAtLeastOneHundredthAndIgnoresInfinity) {
    struct Case {
        const char* name;
        double typed;
        double stored;
    };
    const std::vector<Case> cases = {
        {"zero", 0, 0.01},
        {"below", 0.005, 0.01},
        {"negative", -3, 0.01},
        {"plain", 0.25, 0.25},
        {"no upper limit", 5, 5},
        {"not a number", kNaN, 0.01},
        {"infinity keeps", kInf, 0.1},
        {"minus infinity keeps", -kInf, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopened for each case, so that the interval is back at 0.1 and the undo stack is empty.
        openLayers({test::plainLayer(1, "fill")});
        bind(1).setInterval(c.typed);
        EXPECT_EQ(live(1).interval, c.stored);
        EXPECT_EQ(ws->undoStack().size(), std::isinf(c.typed) ? 0u : 1u);
    }
}

TEST_F(DockBindings, IntegerCommitsRoundHalfAwayAndHoldToTheirRange) {
    struct Case {
        const char* name;
        IntRange range;
        double typed;
        std::optional<std::int64_t> stored;
    };
    // Rounding and clamping together: 49.5 rounds to 50 and fits, while 0.5 as a power becomes 1
    // and -2.5 ends at 0. Values such as 1e300, far beyond a 64-bit integer, still land on the
    // bound. An empty result means the callback isn't called.
    const std::vector<Case> cases = {
        {"passes 2.5", kPassesRange, 2.5, 3},
        {"passes 49.5", kPassesRange, 49.5, 50},
        {"passes 120", kPassesRange, 120, 50},
        {"passes 0", kPassesRange, 0, 1},
        {"power 0.5", kPowerRange, 0.5, 1},
        {"power -2.5", kPowerRange, -2.5, 0},
        {"power -0.4", kPowerRange, -0.4, 0},
        {"power 250", kPowerRange, 250, 100},
        {"speed 5", kSpeedRange, 5, 10},
        {"speed 30000", kSpeedRange, 30000, 20000},
        {"speed 1234.4", kSpeedRange, 1234.4, 1234},
        {"speed 1e300", kSpeedRange, 1e300, 20000},
        {"speed -1e300", kSpeedRange, -1e300, 10},
        {"infinity", kSpeedRange, kInf, std::nullopt},
        {"not a number", kPowerRange, kNaN, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A list instead of a single number, so that a second call or an unwanted one would be
        // seen as well.
        std::vector<std::int64_t> heard;
        intFieldCommit(c.range, [&](std::int64_t n) { heard.push_back(n); })(c.typed);
        EXPECT_EQ(heard,
                  c.stored ? std::vector<std::int64_t>{*c.stored} : std::vector<std::int64_t>{});
    }
}

// All four commits go through one binding whose copy is outdated after the first. Each must write
// just its own parameter to the live layer; storing the whole copy would bring back the old speed.
TEST_F(DockBindings, TheFieldCommitsWriteTheirOwnParameter) {
    openLayers({test::plainLayer(1, "line")});
    const LayerBinding binding = bind(1);
    binding.speedCommit()(30000);
    binding.powerCommit()(250);
    binding.minPowerCommit()(12.5);
    binding.passesCommit()(0);
    const LayerParams l = live(1);
    EXPECT_EQ(l.speed, 20000);
    EXPECT_EQ(l.power, 100);
    // 12.5 is rounded up to 13 like the other integer fields.
    EXPECT_EQ(l.minPower, 13);
    EXPECT_EQ(l.passes, 1);
    // One undo step per commit, even though they share a binding.
    EXPECT_EQ(ws->undoStack().size(), 4u);
}

TEST_F(DockBindings, AChangeBringsTheLayersFillInLineWithItsMode) {
    struct Case {
        const char* mode;
        bool fill;  // of the layer's shapes afterwards
    };
    for (const Case& c : std::vector<Case>{{"line", false}, {"fill", true}, {"image", true}}) {
        SCOPED_TRACE(c.mode);
        // The shapes of layer 1 start with the opposite fill, except on the image layer.
        const bool start = std::string(c.mode) == "image" ? true : !c.fill;
        // Besides two shapes on the layer there is one element for each exception: an image on the
        // same layer, a shape on another layer, and one with no layer.
        openLayers({test::plainLayer(1, c.mode), test::plainLayer(2, "line")},
                   {on("a", 1, start), on("b", 1, start), on("photo", 1, false, "image"),
                    on("other", 2, true), on("loose", std::nullopt, true)});
        // The speed has nothing to do with the fill; any layer change serves to trigger the
        // matching of fill to mode.
        bind(1).setSpeed(1500);
        EXPECT_EQ(element("a").fill, c.fill);
        EXPECT_EQ(element("b").fill, c.fill);
        EXPECT_FALSE(element("photo").fill) << "a photo keeps its fill";
        EXPECT_TRUE(element("other").fill) << "another layer is untouched";
        EXPECT_TRUE(element("loose").fill) << "an element without a layer is untouched";
        EXPECT_EQ(live(1).speed, 1500);
    }
}

TEST_F(DockBindings, EveryCallIsOneUndoStepEvenWithoutAChange) {
    LayerParams twin = test::plainLayer(1, "line");
    twin.speed = 777;
    // Both records carry the number 1, so a write by number has to settle for the first; the
    // twin's speed of 777 shows whether it was touched.
    openLayers({test::plainLayer(1, "line"), twin});
    bind(1).setSpeed(400);
    EXPECT_EQ(ws->layers()[0].speed, 400);
    EXPECT_EQ(ws->layers()[1].speed, 777) << "only the first record with the number changes";

    // Puts a step on the redo stack, so that the next call can be seen to clear it.
    ws->undo();
    ASSERT_EQ(ws->redoStack().size(), 1u);
    bind(1).setSpeed(1000);  // the value it already has
    // Writing the same value still records a step and empties the redo stack. Callers that want no
    // empty steps have to compare first.
    EXPECT_EQ(ws->undoStack().size(), 1u);
    EXPECT_TRUE(ws->redoStack().empty());
    const Project before = active();
    ws->undo();
    EXPECT_EQ(active().layers, before.layers) << "undo restores an identical project";

    // Built directly because bind would dereference a layer that isn't there. The write finds no
    // record and changes nothing, but the undo step is recorded all the same.
    LayerBinding gone(*ws, 9, test::plainLayer(9, "line"));
    gone.setPower(10);
    EXPECT_EQ(ws->undoStack().size(), 1u) << "a layer without a record still records a step";
    EXPECT_EQ(active().layers, before.layers);
}

// Without an open project there is nothing to restore, so in contrast to a missing layer no undo
// step is recorded.
TEST_F(DockBindings, WithoutAProjectNothingHappens) {
    makeWorkspace();
    LayerBinding binding(*ws, 1, test::plainLayer(1, "line"));
    binding.setPasses(3);
    EXPECT_TRUE(ws->undoStack().empty());
}

using UnlockAction = test::SessionTest;

TEST_F(UnlockAction, AsksToConnectFirstWithoutAMachine) {
    unlockAction(*store);
    // Runs whatever the action may have queued, so that an unwanted command would have reached the
    // responder before the checks.
    executor.runReady();
    EXPECT_EQ(store->flash(), "Connect device first");
    EXPECT_TRUE(console().empty());
    EXPECT_TRUE(responder.lines().empty());
}

TEST_F(UnlockAction, SendsUnlockAndLogsItWhenConnected) {
    connectWifi();
    clearConsole();
    // Connecting may leave a message; with it removed, the last check shows that a successful
    // unlock adds none.
    store->setFlash(std::nullopt);
    unlockAction(*store);
    // The command goes out through the session's tasks, so the test waits for its log line before
    // it looks at what the machine received.
    ASSERT_TRUE(settle([&] { return consoleHas("> $X"); }));
    EXPECT_EQ(responder.lines().back(), "$X");
    EXPECT_EQ(store->flash(), std::nullopt);
}

}  // namespace
}  // namespace pelkor
