// device_tab_test.cpp - The Device tab's texts, jog bars and pad, presets and the refusals
// while a job is busy.
#include "phone/model/device/device_tab.h"

#include <gtest/gtest.h>

#include "app/store_fixture.h"

namespace pelkor {
namespace {

TEST(DeviceTab, CaptionJoinsTheTrimmedNameAndTheConnectionType) {
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> type;
        std::string caption;
    };
    // The name is trimmed at both ends, newline included, and a blank one counts as absent. The
    // separator appears only when name and type are both non-empty.
    const Case cases[] = {
        {" Bench V9 \n", "wifi", "Bench V9  \u00b7  wifi"},
        {"   ", "simulator", "simulator"},
        {"Bench", std::nullopt, "Bench"},
        {"Bench", "", "Bench"},
        {std::nullopt, std::nullopt, ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        DeviceState device;
        device.name = c.name;
        device.connectionType = c.type;
        EXPECT_EQ(deviceCaption(device), c.caption) << c.name.value_or("(none)");
    }
}

TEST(DeviceTab, StatusCellsUseAPointAndOneLetterPrefixes) {
    DeviceState device;
    // An empty state is shown as a dash instead of a blank cell.
    device.state = "";
    device.mposX = 12.34;
    // The nearest double to -3.05 lies slightly closer to zero, so one decimal gives -3.0 and not
    // -3.1.
    device.mposY = -3.05;
    device.feedRate = 1234.6;
    device.spindle = 700;
    device.ovFeed = 100;
    device.airAssist = false;
    device.lightOn = true;
    const auto cells = deviceStatusCells(device);
    // In cell order: state, X, Y, air, feed, spindle, feed override, light. The loop below runs to
    // cells.size(), so a new cell needs an entry here as well.
    const std::vector<std::string> values = {"\u2014", "X 12.3", "Y -3.0", "OFF",
                                             "F 1235", "S 700",  "100%",   "ON"};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].value, values[i]) << i;
    }
    EXPECT_EQ(cells[1].labelKey, "mm");
    EXPECT_EQ(cells[4].labelKey, "statFeed");
    device.state = "Run";
    EXPECT_EQ(deviceStatusCells(device)[0].value, "Run");
}

TEST(DeviceTab, BarsMapPositionsToValuesAndBack) {
    EXPECT_DOUBLE_EQ(jogBarFraction(50, kFeedBar), 0) << "below the range sits at the bottom";
    EXPECT_DOUBLE_EQ(jogBarFraction(10000, kFeedBar), 1);
    // A range of no width gives 0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(jogBarFraction(5, JogBarRange{1, 1}), 0);
    EXPECT_DOUBLE_EQ(jogBarValueAt(-20, 200, kFeedBar), 10000) << "above the top";
    EXPECT_DOUBLE_EQ(jogBarValueAt(260, 200, kFeedBar), 100) << "below the bottom";
    // Positions count down from the top: 198 of 200 is 1 % up from the bottom, and 100 + 0.01 *
    // 9900 = 199.
    EXPECT_DOUBLE_EQ(jogBarValueAt(198, 200, kFeedBar), 199);
    // With the height taken as 1, position 5 lies below the bottom and gives the lowest step.
    EXPECT_DOUBLE_EQ(jogBarValueAt(5, 0, kStepBar), 0.1) << "a bar counts at least 1 high";
}

TEST(DeviceTab, StepLabelsPresetsAndSummaries) {
    // Small steps get two decimals so that 0.04 does not read as 0.0, while steps from 1 up get
    // one.
    EXPECT_EQ(stepLabel(0.1), "0.10");
    EXPECT_EQ(stepLabel(1), "1.0");
    EXPECT_EQ(stepLabel(25), "25.0");
    EXPECT_EQ(stepLabel(0.04), "0.04");
    // A preset counts as selected within a small tolerance: 0.12 is 0.02 from 0.1 and matches,
    // 0.04 is 0.06 away and does not.
    EXPECT_TRUE(stepPresetSelected(0.12, 0.1));
    for (double preset : kStepPresets) {
        EXPECT_FALSE(stepPresetSelected(0.04, preset)) << preset;
    }
    Settings settings;
    settings.jogFeed = 3000;
    settings.jogStepMm = 1;
    EXPECT_EQ(jogSummary(settings), "F3000 mm/min \u00b7 1.00 mm");
    settings.unit = "inch";
    settings.speedUnit = "s";
    // 3000 / 25.4 / 60 = 1.97, shown as a whole 2, and 1 / 25.4 = 0.039, shown as 0.04.
    EXPECT_EQ(jogSummary(settings), "F2 in/s \u00b7 0.04 in");
}

// Runs the tab's model over a store with a connected device. Changes are checked in the store's
// state and its saved text, while device commands are read back from the session's call list and
// the runner's stop count.
class DeviceTabStoreTest : public test::StoreTest {
  protected:
    DeviceTabStoreTest() {
        open();
        store->edit([](AppState& s) {
            s.settings.language = "en";
            s.device.connected = true;
        });
        store->device();
        model = std::make_unique<DeviceTabModel>(*store);
        // The set-up's own edits are written out first, so the snapshot below already contains
        // them.
        finishSaves();
        saved = *storedText();
    }

    // Replaces whatever job there was with a fresh one that has only its status set.
    void startJob(const std::string& status) {
        store->edit([&status](AppState& s) {
            JobState job;
            job.status = status;
            s.job = job;
        });
    }
    // Writes out pending saves and compares with the snapshot. It does not renew the snapshot, so
    // a test that edits settings first must take a new one.
    bool savedAgain() {
        finishSaves();
        return *storedText() != saved;
    }

    std::unique_ptr<DeviceTabModel> model;
    std::string saved;
};

TEST_F(DeviceTabStoreTest, TheFeedBarStoresRoundedClampedValuesOnce) {
    store->edit([](AppState& s) { s.settings.jogFeed = 50; });
    // Position 198 gives 199, as worked out for the bar above. The result tells whether a new
    // value was stored.
    EXPECT_TRUE(model->setFeedFromBar(jogBarValueAt(198, 200, kFeedBar)));
    EXPECT_EQ(store->state().settings.jogFeed, 199);
    EXPECT_TRUE(store->savePending());
    // 198.6 rounds to 199, which is already stored, so there is nothing to write.
    EXPECT_FALSE(model->setFeedFromBar(198.6)) << "the same value after rounding";
    EXPECT_TRUE(model->setFeedFromBar(20000));
    EXPECT_EQ(store->state().settings.jogFeed, 10000);
}

TEST_F(DeviceTabStoreTest, AStepChangeOfAtMostTwoHundredthsWritesNothing) {
    store->edit([](AppState& s) { s.settings.jogStepMm = 5; });
    // The edit to 5 changes the saved text itself, so it is flushed and the snapshot taken again
    // before the real check.
    finishSaves();
    saved = *storedText();
    // 5.019 is 0.019 from the stored 5, inside the 0.02 that is ignored.
    EXPECT_FALSE(model->setStepFromBar(5.019));
    EXPECT_FALSE(store->savePending());
    EXPECT_DOUBLE_EQ(store->state().settings.jogStepMm, 5);
    // Values beyond the bar's top are clamped, here from 80 to 50.
    EXPECT_TRUE(model->setStepFromBar(80));
    EXPECT_DOUBLE_EQ(store->state().settings.jogStepMm, 50);
    EXPECT_TRUE(savedAgain());
    model->pickPreset(0.1);
    EXPECT_DOUBLE_EQ(store->state().settings.jogStepMm, 0.1);
    EXPECT_TRUE(store->savePending());
}

TEST_F(DeviceTabStoreTest, ThePadJogsByDirectionAndItsCentreGoesToTheOrigin) {
    // The signs reach the session unchanged. Only (0, 0), the centre, turns into a move to the
    // origin.
    EXPECT_TRUE(model->padTap(-1, 1));
    EXPECT_TRUE(model->padTap(0, 0));
    EXPECT_TRUE(model->padTap(1, -1));
    EXPECT_EQ(session()->calls, (std::vector<std::string>{"jog -1 1", "origin", "jog 1 -1"}));
}

TEST_F(DeviceTabStoreTest, EstopWorksWithoutAJob) {
    EXPECT_FALSE(store->state().job);
    EXPECT_TRUE(model->run(DeviceAction::Estop));
    // The stop goes through the runner, which is why it never shows up in the session's calls.
    EXPECT_EQ(runner().stops, 1);
}

TEST_F(DeviceTabStoreTest, MovesAndZeroAreRefusedWhileAJobIsBusyButStopAndAirStay) {
    struct Case {
        const char* name;
        std::function<void()> busy;
        const char* flash;
        bool air;  // a card's upload would write the line into its file
    };
    // Preparing, streaming and uploading are set without a job in the state, so the refusal cannot
    // rest on the job's status alone. Preparing has its own message.
    const std::vector<Case> cases = {
        {"running", [this] { startJob("running"); }, "Job running", true},
        {"paused", [this] { startJob("paused"); }, "Job running", true},
        {"preparing", [this] { store->setJobPreparing(true); }, "Still preparing\u2026", true},
        {"streaming", [this] { store->setJobStreaming(true); }, "Job running", true},
        {"card upload",
         [this] {
             SdUploadState upload;
             upload.active = true;
             store->setSdUpload(upload);
         },
         "Job running", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.busy();
        // Calls and flash are cleared so that each case is judged only by what it causes itself.
        session()->calls.clear();
        store->setFlash(std::nullopt);
        EXPECT_FALSE(model->padEnabled());
        EXPECT_FALSE(model->padTap(1, 0));
        EXPECT_FALSE(model->padTap(0, 0));
        EXPECT_FALSE(model->run(DeviceAction::SetZero));
        EXPECT_FALSE(model->run(DeviceAction::Frame));
        // Checked before Air and Estop run, so the message can only come from the refused moves.
        EXPECT_EQ(store->flash(), c.flash);
        EXPECT_EQ(model->run(DeviceAction::Air), c.air);
        EXPECT_TRUE(model->run(DeviceAction::Estop));
        // The refused moves must leave no call behind, so at most the air command is listed.
        EXPECT_EQ(session()->calls,
                  c.air ? std::vector<std::string>{"air"} : std::vector<std::string>{});
        // Back to idle for the next case.
        store->edit([](AppState& s) { s.job.reset(); });
        // Each flag is reset whichever one the case had set, otherwise it would keep the next case
        // busy.
        store->setJobPreparing(false);
        store->setJobStreaming(false);
        store->setSdUpload(SdUploadState{});
    }
    // The stop count is not cleared in the loop, so it adds up to one stop per case.
    EXPECT_EQ(runner().stops, static_cast<int>(cases.size()));
    startJob("done");
    EXPECT_TRUE(model->padEnabled()) << "an ended job holds nothing";
    EXPECT_TRUE(model->run(DeviceAction::SetZero));
}

TEST_F(DeviceTabStoreTest, ProgressShowsOnlyWhileAJobRunsOrIsPaused) {
    EXPECT_FALSE(deviceProgressShown(store->state()));
    for (const char* status : {"running", "paused"}) {
        startJob(status);
        EXPECT_TRUE(deviceProgressShown(store->state())) << status;
    }
    // Ended jobs are still present in the state, so the status has to decide, not the mere
    // presence of a job.
    for (const char* status : {"done", "error", "stopped"}) {
        startJob(status);
        EXPECT_FALSE(deviceProgressShown(store->state())) << status;
    }
}

}  // namespace
}  // namespace pelkor
