// sim_playback_test.cpp - The simulation tab's keyed, debounced build on a real worker thread,
// the playback clock on virtual time and the live/design choice.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "desktop/model/dock/sim_panel.h"
#include "desktop/model/dock/sim_playback.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/precision_live.h"
#include "platform/error.h"
#include "platform/worker_gate.h"

namespace pelkor {
namespace {

using test::rectAt;

// The key without the project's update time, which the store stamps on every change.
std::string keyWithoutTime(const std::string& key) {
    // The key is a list of fields joined by bars, and the time is the second field. Cutting from
    // the first bar up to the second leaves the rest joined as before: a|17|b becomes a|b. The key
    // must hold at least two bars, because substr throws when it starts at npos, so the "none" key
    // cannot be passed here.
    const std::size_t first = key.find('|');
    const std::size_t second = key.find('|', first + 1);
    return key.substr(0, first) + key.substr(second);
}

// Two clocks meet in these tests. The debounce and the playback ticks run on the executor's
// virtual time and move when a test calls advance, while the build runs on a real thread, so its
// result has to be awaited with runUntil. A test opens its project first, then creates the player
// through player() or buildNow(), and may use sim directly after that.
class SimPlaybackTest : public test::WorkspaceTest {
  protected:
    MacWS& openSquare() {
        DesignElement e = rectAt("r1", 10, 10, 40, 30);
        e.mode = "cut";
        DesignElement f = rectAt("r2", 80, 20, 20, 20);
        f.mode = "cut";
        return openWithElements({e, f});
    }
    // Creation waits for the first call so that a test can open its project before the player is
    // handed the workspace. Later calls return the same player, with its build count and clock
    // kept.
    SimPlayback& player() {
        if (!sim) {
            sim = std::make_unique<SimPlayback>(executor, kv, *ws, optimize, *precision);
        }
        return *sim;
    }
    // Computes the key afresh from the present inputs, without asking the player, so a test can
    // check what the player claims to have built.
    std::string key() { return simulationKey(*ws, optimize, *precision); }
    // Refreshes, lets the debounce run out and waits for the worker.
    void buildNow() {
        // The order matters: refresh starts the debounce, advance lets it expire and hands the
        // build over, and runUntil then waits for the real thread to deliver.
        player().refresh();
        executor.advance(kSimDebounce);
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with the
        // old build.
        ASSERT_TRUE(executor.runUntil([&] { return sim->built().key == sim->wantedKey(); }));
    }

    MacOptimize optimize{kv};
    std::unique_ptr<PrecisionLive> precision = std::make_unique<PrecisionLive>(kv);
    // Declared last so that it is destroyed first, while the optimizer and precision objects
    // handed to it still exist.
    std::unique_ptr<SimPlayback> sim;
};

TEST_F(SimPlaybackTest, WithoutAProjectTheKeyIsNoneAndTheEmptyBuildNeedsNoWorker) {
    openWith({});
    EXPECT_EQ(key(), "none");
    player().refresh();
    // One millisecond before the debounce ends nothing may be built yet. The last millisecond then
    // delivers the build within advance itself, with no runUntil, which shows that no worker took
    // part.
    executor.advance(kSimDebounce - Millis(1));
    EXPECT_EQ(sim->built().gen, 0u);
    executor.advance(Millis(1));
    EXPECT_EQ(sim->built().key, "none");
    EXPECT_EQ(sim->built().gen, 1u);
    EXPECT_TRUE(sim->built().program.lines->empty());
    // The timeline has one entry more than the program has lines, starting with zero, so an empty
    // program still has one entry.
    EXPECT_EQ(sim->built().program.tl.cum, std::vector<double>{0});
    EXPECT_FALSE(sim->building());
    EXPECT_TRUE(sim->showsNoDesign());
    EXPECT_EQ(sim->percent(), 0);
    EXPECT_EQ(sim->distanceText("mm"), std::nullopt);
}

TEST_F(SimPlaybackTest, ABurstBuildsOnceForTheLastKeyAndAnUnchangedKeyNeverBuilds) {
    openSquare();
    int builds = 0;
    // Creates the player without refreshing it, so the listener below is connected before the
    // first build can start.
    player();
    // Counts the change signals that arrive while a build is running. A single build is expected
    // to give one such signal, so a second build would show up as a higher count.
    Connection watch = sim->changed().connect([&] { builds += sim->building() ? 1 : 0; });
    for (int i = 0; i < 4; ++i) {
        store->edit([i](AppState& s) { s.settings.grblMaxS = 500 + i; });
        sim->refresh();
        // The four refreshes fall at 0, 100, 200 and 300 ms. After the loop 400 ms have passed in
        // all but 100 since the last refresh, and the wait counts from that one. The next advance
        // brings it to 250 ms.
        executor.advance(Millis(100));
    }
    EXPECT_EQ(sim->built().gen, 0u);
    executor.advance(Millis(150));
    ASSERT_TRUE(executor.runUntil([&] { return sim->built().gen == 1; }));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(sim->built().key, key());
    // The last round sets 500 + 3, so 503 must be in the key and the values before it were
    // skipped.
    EXPECT_NE(sim->built().key.find("|503|"), std::string::npos);
    EXPECT_FALSE(sim->building());
    EXPECT_GT(sim->built().program.lines->size(), 5u);
    EXPECT_FALSE(sim->built().program.packed->segs.empty());
    EXPECT_GT(sim->total(), 0);

    // The same inputs again: no task, no build.
    store->edit([](AppState& s) { s.settings.grblMaxS = 900; });
    // The key moves to 900 and back to 503 with no time advanced in between. When the time does
    // run, the wanted key equals the built one again, so nothing is started.
    sim->refresh();
    store->edit([](AppState& s) { s.settings.grblMaxS = 503; });
    sim->refresh();
    executor.advance(Millis(1000));
    executor.runReady();
    EXPECT_EQ(sim->built().gen, 1u);
    EXPECT_EQ(builds, 1);
}

TEST_F(SimPlaybackTest, ASupersededBuildIsDroppedAndTheNewestApplies) {
    openSquare();
    buildNow();
    const SimBuilt first = sim->built();
    // Builds wait on the worker until the test lets them go.
    test::WorkerGate gate;
    // Swapped in after the first normal build, so there is an applied result to fall back on. The
    // player outlives the local gate, which is why the lambda captures a waiter by value and not
    // the gate.
    sim->setBuilder([wait = gate.waiter()](const SimBuildRequest& request,
                                           const KeyValueStore& store, const CancelToken& stop) {
        wait();
        return buildSimulation(request, store, stop);
    });
    store->edit([](AppState& s) { s.settings.grblMaxS = 700; });
    sim->refresh();
    executor.advance(kSimDebounce);
    // The worker has to be busy with 700 before the next edit. Otherwise the debounce would merge
    // both edits and no build would be superseded.
    ASSERT_TRUE(sim->building());
    // A new key while the worker runs: the running result must not apply.
    store->edit([](AppState& s) { s.settings.grblMaxS = 800; });
    sim->refresh();
    gate.open();
    ASSERT_TRUE(executor.runUntil([&] { return !sim->building(); }));
    // The result for 700 has been dropped, and the debounce for 800 has not been advanced yet, so
    // the first build is still the one in place.
    EXPECT_EQ(sim->built().key, first.key);
    EXPECT_EQ(sim->built().gen, first.gen);
    executor.advance(kSimDebounce);
    ASSERT_TRUE(executor.runUntil([&] { return sim->built().key == key(); }));
    // The dropped build does not use up a generation number: the count goes up by one although two
    // builds were started.
    EXPECT_EQ(sim->built().gen, first.gen + 1);
    EXPECT_NE(sim->built().key.find("|800|"), std::string::npos);
}

// The tab goes while a build is held on its worker: the close reaches the build's token, and the
// build stops at its next step instead of running to its end; the close returns only then.
TEST_F(SimPlaybackTest, ClosingTheTabDuringAHeldBuildReturnsOnceTheBuildSeesItsToken) {
    openSquare();
    buildNow();
    struct Outcome {
        bool sawStop = false;
        bool stopped = false;
    };
    // A promise cannot be copied, so shared pointers keep the lambda copyable and the promises
    // alive for the worker. Each promise takes a value once, which means this builder may run a
    // single time.
    auto entered = std::make_shared<std::promise<void>>();
    auto outcome = std::make_shared<std::promise<Outcome>>();
    std::future<void> held = entered->get_future();
    std::future<Outcome> ended = outcome->get_future();
    sim->setBuilder([entered, outcome](const SimBuildRequest& request, const KeyValueStore& store,
                                       const CancelToken& stop) {
        entered->set_value();
        // Holds the worker until the token is stopped. The ten-second limit turns a close that
        // does not reach the token into a failed expectation instead of a hang.
        const bool sawStop = stop.waitFor(std::chrono::seconds(10));
        try {
            SimProgram program = buildSimulation(request, store, stop);
            outcome->set_value({sawStop, false});
            return program;
        } catch (const CancelledError&) {
            outcome->set_value({sawStop, true});
            // The cancellation is recorded and then passed on, so the player's own handling of a
            // stopped build runs as it would with the normal builder.
            throw;
        }
    });
    store->edit([](AppState& s) { s.settings.grblMaxS = 700; });
    sim->refresh();
    executor.advance(kSimDebounce);
    ASSERT_TRUE(sim->building());
    // Waits until the worker is inside the builder, so that the close below meets a running build
    // and not one still waiting to start.
    ASSERT_EQ(held.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    sim.reset();  // the tab goes
    // The zero wait is the point of the check: the outcome can be relied on to be ready here only
    // if reset() blocked until the builder had finished.
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "the close returned before its worker had ended";
    const Outcome seen = ended.get();
    EXPECT_TRUE(seen.sawStop) << "the close did not reach the build's token";
    EXPECT_TRUE(seen.stopped) << "the build ran to its end";
}

TEST_F(SimPlaybackTest, EachInputChangesTheKey) {
    LayerParams layer;
    layer.mode = "line";
    layer.speed = 900;
    layer.power = 40;
    layer.passes = 1;
    openLayered({rectAt("r1", 10, 10, 40, 30)}, {layer});
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases run in order on the same workspace and their changes add up. Each one is compared
    // with the key just before it, so a new case must change something relative to the state the
    // earlier ones leave.
    const std::vector<Case> cases = {
        {"layer power",
         [&] {
             Project p = active();
             (*p.layers)[0].power = 41;
             store->updateProject(p);
         }},
        {"quality", [&] { precision->pickQuality("fine"); }},
        {"custom interval", [&] { precision->setCustomMm(0.2); }},
        {"cut option", [&] { optimize.setReduceTravel(!optimize.reduceTravel()); }},
        {"direction", [&] { optimize.setDirection(2); }},
        {"preset", [&] { store->edit([](AppState& s) { s.activePresetId = "acrylic-2mm"; }); }},
        {"maxS", [&] { store->edit([](AppState& s) { s.settings.grblMaxS = 255; }); }},
        {"laser mode", [&] { store->edit([](AppState& s) { s.settings.laserMode = "M3"; }); }},
        {"geometry",
         [&] {
             Project p = active();
             p.elements[0].w = 41;
             store->updateProject(p);
         }},
        {"selection with cut-selected",
         [&] {
             // Before this case the key covers the whole project. Afterwards cut-selected is on
             // and the selection has moved to a newly added r2, so the simulated project is r2
             // alone.
             ws->setSel({"r1"});
             ws->setCutSelected(true);
             Project p = active();
             p.elements.push_back(rectAt("r2", 100, 10, 5, 5));
             store->updateProject(p);
             ws->setSel({"r2"});
         }},
    };
    for (const Case& c : cases) {
        // The time is removed because updateProject stamps a new one. With it left in, the layer
        // and geometry cases would pass even if the key ignored those inputs.
        const std::string before = keyWithoutTime(key());
        c.change();
        EXPECT_NE(keyWithoutTime(key()), before) << c.name;
    }
}

TEST_F(SimPlaybackTest, FingerprintFollowsGeometryAndHashesNonFiniteNumbersSafely) {
    const std::vector<DesignElement> base = {rectAt("a", 1, 2, 3, 4), rectAt("b", 5, 6, 7, 8)};
    const std::uint64_t reference = elementFingerprint(base);
    EXPECT_EQ(elementFingerprint(base), reference);
    // NaN, infinity and 1e300 cannot be cast to an integer type without undefined behaviour, so
    // the hash has to take them some other way and still tell them apart.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(DesignElement&)> change;
    };
    const std::vector<Case> cases = {
        {"x", [](DesignElement& e) { e.x = 1.5; }},
        {"rotation", [](DesignElement& e) { e.rotation = 90; }},
        {"font size", [](DesignElement& e) { e.fontSize = 12; }},
        {"text", [](DesignElement& e) { e.text = "hi"; }},
        {"layer", [](DesignElement& e) { e.layer = 2; }},
        {"nan x", [nan](DesignElement& e) { e.x = nan; }},
        {"infinite width", [inf](DesignElement& e) { e.w = inf; }},
        {"huge height", [](DesignElement& e) { e.h = 1e300; }},
        {"nan font size", [nan](DesignElement& e) { e.fontSize = nan; }},
        {"infinite rotation", [inf](DesignElement& e) { e.rotation = -inf; }},
    };
    // Each new hash is compared with the reference and with the hash of each earlier case, so two
    // different changes may not collapse into one value.
    std::vector<std::uint64_t> seen = {reference};
    for (const Case& c : cases) {
        std::vector<DesignElement> changed = base;
        // The second element is changed, which also shows that the hash reads past the first.
        c.change(changed[1]);
        const std::uint64_t h = elementFingerprint(changed);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), h), 0) << c.name;
        seen.push_back(h);
    }
    // Two different non-finite values differ too.
    std::vector<DesignElement> plus = base;
    std::vector<DesignElement> minus = base;
    plus[0].y = inf;
    minus[0].y = -inf;
    EXPECT_NE(elementFingerprint(plus), elementFingerprint(minus));
}

TEST_F(SimPlaybackTest, CutSelectedSimulatesTheSelectionOnlyWhenThereIsOne) {
    openSquare();
    // With the option on but nothing selected, both elements stay in, so the preview does not
    // become empty.
    ws->setCutSelected(true);
    ASSERT_EQ(simulationProject(*ws)->elements.size(), 2u);
    ws->setSel({"r2"});
    const std::optional<Project> chosen = simulationProject(*ws);
    ASSERT_EQ(chosen->elements.size(), 1u);
    EXPECT_EQ(chosen->elements[0].id, "r2");
    ws->setCutSelected(false);
    EXPECT_EQ(simulationProject(*ws)->elements.size(), 2u);
}

TEST_F(SimPlaybackTest, AProgramAboveTheDrawLimitIsMergedAgainByForce) {
    // One short move per line along a straight row: the normal merge keeps each line apart.
    std::vector<std::string> lines = {"G21", "G90", "M4 S0", "G0 X0 Y0"};
    const int moves = 70000;
    for (int i = 1; i <= moves; ++i) {
        // Each move is 0.001 long, which the six decimals of to_string can hold. The 70000 moves
        // add up to the length of 70 expected below.
        lines.push_back("G1 X" + std::to_string(i * 0.001) + " Y0 S500 F1200");
    }
    lines.push_back("M5");
    const SimMotionLimits limits;
    // Guards the test's own premise: unless the normal merge leaves more segments than the draw
    // limit, the forced merge would not be needed and the checks below would show nothing.
    ASSERT_GT(JobSim::mergeCollinear(JobSim::parse(lines, limits).segs, false).size(),
              JobSim::kDrawLimit);
    const SimProgram program = simulateProgram(lines, limits);
    EXPECT_LT(program.packed->segs.size(), 100u);
    EXPECT_NEAR(program.packed->totalLen, 70, 0.01);
    // Merging shrinks the drawn segments but not the timeline, which keeps one entry per program
    // line plus the starting zero.
    EXPECT_EQ(program.tl.cum.size(), lines.size() + 1);
    EXPECT_EQ(program.lines->size(), lines.size());
}

TEST_F(SimPlaybackTest, AShorterRebuildClampsTheClock) {
    DesignElement big = rectAt("r1", 10, 10, 150, 150);
    big.mode = "cut";
    openWithElements({big});
    buildNow();
    const double longTotal = sim->total();
    // Puts the clock at 90 % of the long program. The rebuilt one lasts less than half as long, so
    // the old position lies past its end and has to be pulled back to the new total, where
    // playback counts as done.
    sim->scrubTo(longTotal * 0.9);
    Project p = active();
    p.elements[0].w = 5;
    p.elements[0].h = 5;
    store->updateProject(p);
    buildNow();
    ASSERT_LT(sim->total(), longTotal * 0.5);
    EXPECT_DOUBLE_EQ(sim->simMs(), sim->total());
    EXPECT_TRUE(sim->done());
}

TEST_F(SimPlaybackTest, TenTimesSpeedPlaysToTheEndAndNeverShowsMoreThan99Before) {
    openSquare();
    buildNow();
    const double total = sim->total();
    // The first tick at ten times speed moves the clock by 400 ms, so a total above 2000 leaves
    // several ticks to watch before the end.
    ASSERT_GT(total, 2000);
    sim->setSpeed(10);
    sim->togglePlay();
    EXPECT_EQ(sim->statusWord(), "running");
    executor.advance(kSimTick);
    // One tick is 40 ms of virtual time, and 40 times 10 gives 400 ms of simulated time.
    EXPECT_NEAR(sim->simMs(), 400, 1e-9);
    std::int64_t lastPercent = 0;
    while (sim->playing()) {
        // While playing, the percentage may rise or stand still but stays at 99 or below; 100 is
        // kept for the finished state.
        EXPECT_LE(sim->percent(), 99);
        EXPECT_GE(sim->percent(), lastPercent);
        lastPercent = sim->percent();
        executor.advance(kSimTick);
    }
    // The last reading comes at most one 400 ms tick before the end. With a total above 2000 that
    // is beyond 80 %, so this fails if playback jumps to the end early.
    EXPECT_GT(lastPercent, 50);
    EXPECT_DOUBLE_EQ(sim->simMs(), total);
    EXPECT_EQ(sim->percent(), 100);
    EXPECT_EQ(sim->statusWord(), "done");
    EXPECT_EQ(sim->position().line, sim->built().program.lines->size());

    // Play when done starts over at 0:00.
    sim->togglePlay();
    EXPECT_EQ(sim->simMs(), 0);
    EXPECT_TRUE(sim->playing());
    sim->togglePlay();
    // Stopped at exactly zero, the player has no status word. "paused" needs a clock that has
    // moved, as the scrubbing test shows.
    EXPECT_EQ(sim->statusWord(), std::nullopt);
}

TEST_F(SimPlaybackTest, ScrubbingHoldsTheClockAndResetStops) {
    openSquare();
    buildNow();
    sim->togglePlay();
    executor.advance(kSimTick * 3);
    // Three ticks of 40 ms at normal speed give 120 ms.
    ASSERT_NEAR(sim->simMs(), 120, 1e-9);
    sim->setScrubbing(true);
    sim->scrubTo(1000);
    executor.advance(kSimTick * 5);
    // Five ticks would have added 200 ms. While scrubbing the clock stays where it was put, yet
    // the player still counts as playing, so it goes on from 1000 to 1040 with the first tick
    // after release.
    EXPECT_EQ(sim->simMs(), 1000);
    EXPECT_TRUE(sim->playing());
    sim->setScrubbing(false);
    executor.advance(kSimTick);
    EXPECT_NEAR(sim->simMs(), 1040, 1e-9);
    sim->togglePlay();
    EXPECT_EQ(sim->statusWord(), "paused");
    const SimPosition at = sim->position();
    EXPECT_GT(at.lengthMm, 0);
    EXPECT_LE(at.lengthMm, sim->built().program.packed->totalLen);
    ASSERT_TRUE(sim->distanceText("mm").has_value());
    sim->resetPlayback();
    EXPECT_EQ(sim->simMs(), 0);
    EXPECT_FALSE(sim->playing());
    EXPECT_EQ(sim->percent(), 0);
}

TEST(SimDurationText, FormatsMinutesAndHours) {
    const std::vector<std::pair<double, std::string>> cases = {
        {-1, "0:00"}, {59999, "0:59"}, {61000, "1:01"}, {3600000, "1:00:00"}, {3723000, "1:02:03"}};
    // Negative times show as zero and part seconds are cut, not rounded: 59999 ms stays at 0:59.
    // For the last case, 3723 seconds are 1 hour, 2 minutes and 3 seconds.
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(formatDurationMs(ms), text) << ms;
    }
}

TEST_F(SimPlaybackTest, ThePanelPicksLiveOnlyWhileAJobGoesLive) {
    openSquare();
    SimPanelChoice choice(*store);
    EXPECT_FALSE(choice.hasJob());
    EXPECT_FALSE(choice.showsLive());
    choice.setShowDesign(false);
    EXPECT_FALSE(choice.showsLive());  // no job: the design preview whatever the choice

    // A finished job that is still current keeps the user's choice.
    store->edit([](AppState& s) {
        s.job = JobState{};
        s.job->status = "done";
    });
    // observe() reports a change to live, not the live state itself. A job that is already done
    // gives false, and the choice made earlier without a job now takes effect.
    EXPECT_FALSE(choice.observe());
    EXPECT_TRUE(choice.hasJob());
    EXPECT_TRUE(choice.showsLive());
    choice.setShowDesign(true);
    EXPECT_FALSE(choice.observe());
    EXPECT_FALSE(choice.showsLive());

    // A start switches to the live view; the user may go back to the design.
    store->edit([](AppState& s) { s.job->status = "running"; });
    // The start overrides the design choice made just above. The next observe() sees the same
    // running job and returns false, so the user's return to the design is kept.
    EXPECT_TRUE(choice.observe());
    EXPECT_TRUE(choice.showsLive());
    choice.setShowDesign(true);
    EXPECT_FALSE(choice.observe());
    EXPECT_FALSE(choice.showsLive());

    // Preparing counts as live too.
    store->edit([](AppState& s) { s.job.reset(); });
    // Lets the choice see that the job is gone, so that preparing counts as a new change to live.
    // The result is not needed here.
    choice.observe();
    store->setJobPreparing(true);
    EXPECT_TRUE(choice.observe());
    EXPECT_TRUE(choice.showsLive());
}

}  // namespace
}  // namespace pelkor
