// job_program_test.cpp - The program a job takes: line breaks in user text, a machine profile in
// inches, and the saved copy a resume reads.
#include <gtest/gtest.h>

#include <fstream>

#include "job/checkpoint_lines.h"
#include "job/job_file_name.h"
#include "job_fixture.h"
#include "model/device/device_profile.h"
#include "recording_link.h"

namespace pelkor::test {
namespace {

bool has(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class JobProgramTest : public JobTest {
  protected:
    // The store's project drawn instead of imported, holding `elements`.
    void openDrawn(std::vector<DesignElement> elements, bool interrupt) {
        recording = std::make_shared<RecordingLink>(simulator, interrupt);
        link = recording;
        open();
        Project drawn = *store->activeProject();
        drawn.importedGcode.reset();
        drawn.elements = std::move(elements);
        setProject(drawn);
    }
    std::vector<std::string> onlyProgram() const {
        const auto programs = recording->streamed();
        EXPECT_EQ(programs.size(), 1u);
        return programs.empty() ? std::vector<std::string>{} : programs.front();
    }

    std::shared_ptr<RecordingLink> recording;
};

TEST_F(JobProgramTest, ATextHoldingACommandSendsNoExtraLineAndItsCopyReadsBackWhole) {
    DesignElement text = rectAt("t1", 130, 80);  // its words spread far beyond the box
    text.type = "text";
    text.mode = "engrave";
    text.text = "Hello\nG1 X0 Y0 S1000 F100";
    openDrawn({text}, true);
    startAndFinish();

    const std::vector<std::string> sent = onlyProgram();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(has(sent, "; text \"Hello G1 X0 Y0 S1000 F100\""));
    EXPECT_FALSE(has(sent, "G1 X0 Y0 S1000 F100"));
    ASSERT_TRUE(state().jobCheckpoint);
    const JobCheckpoint checkpoint = *state().jobCheckpoint;
    EXPECT_EQ(checkpoint.total, static_cast<std::int64_t>(sent.size()));
    // The copy a resume reads holds the same lines, so a resume starts where the job stopped.
    const std::vector<std::string> copy =
        loadCheckpointLines(temp.path() / "data", checkpoint, nullptr);
    EXPECT_EQ(copy.size(), sent.size());
    EXPECT_EQ(copy, sent);
}

TEST_F(JobProgramTest, AProgramLineHoldingABreakIsRefused) {
    // The writer never makes one; any other source of a program is held to the same rule.
    hooks.program = [](const StartSnap&, const KeyValueStore&) {
        return std::vector<std::string>{
            "G21", "G90", "M4 S0", "; note\nG1 X0 Y0 S1000 F100", "G1 X10 Y10 S500 F1200", "M5"};
    };
    recording = std::make_shared<RecordingLink>(simulator, false);
    link = recording;
    open();
    startAndFinish();
    EXPECT_EQ(store->flash(), "Invalid G-code");
    EXPECT_EQ(state().consoleLog.front(),
              "> gcode validate FAIL: Invalid G-code; line 4 holds a line break");
    EXPECT_TRUE(recording->streamed().empty());
    EXPECT_FALSE(state().job);
    EXPECT_FALSE(state().jobCheckpoint);
}

TEST_F(JobProgramTest, AnInchProfileRunsAJobEndToEnd) {
    DeviceProfile profile = DeviceProfile::defaultsFor("v75");
    profile.imperial = true;
    ASSERT_TRUE(profile.save(kv, "v75"));
    openDrawn({rectAt("plate", 254, 25.4)}, false);
    startAndFinish();

    ASSERT_TRUE(state().job) << store->flash().value_or("");
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(state().jobHistory.size(), 1u);
    const std::vector<std::string> sent = onlyProgram();
    EXPECT_TRUE(has(sent, "G20"));
    EXPECT_FALSE(has(sent, "G21"));
    EXPECT_TRUE(has(sent, "G0 X10 Y1 S0"));  // the corner at 254, 25.4 mm
    const auto far = std::find_if(sent.begin(), sent.end(), [](const std::string& line) {
        return line.starts_with("G1 X11.575 Y1 S");  // the corner at 294, 25.4 mm
    });
    EXPECT_NE(far, sent.end());
}

TEST_F(JobProgramTest, AUsersOwnInchProgramIsStillRefused) {
    DeviceProfile profile = DeviceProfile::defaultsFor("v75");
    profile.imperial = true;
    ASSERT_TRUE(profile.save(kv, "v75"));
    recording = std::make_shared<RecordingLink>(simulator, false);
    link = recording;
    open({"G20", "G90", "M4 S0", "G1 X1 Y1 S500 F40", "M5"});
    startAndFinish();
    ASSERT_FALSE(state().messages.empty());
    EXPECT_EQ(state().messages.front().body,
              "The program switches to inch units (G20). Jobs must use millimetres.");
    EXPECT_EQ(state().consoleLog.front(), "> gcode bed FAIL");
    EXPECT_TRUE(recording->streamed().empty());
    EXPECT_FALSE(state().job);
}

TEST_F(JobProgramTest, ACopyThatCouldNotBeWrittenIsNotNamedAndItsResumeSaysSo) {
    // A folder in the copy's place makes its write fail; the job still runs.
    const std::filesystem::path copy = jobFolder() / resumeFileName("proj_ABCDEF1234");
    std::filesystem::create_directories(copy / "blocked");
    openDrawn({rectAt("plate", 10, 10)}, true);
    startAndFinish();
    EXPECT_FALSE(onlyProgram().empty());
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_EQ(state().jobCheckpoint->gcodeFileName, "");
    EXPECT_TRUE(runner->canResume());

    // A copy of an earlier job of the same project is not this job's program.
    std::filesystem::remove_all(copy);
    std::ofstream(copy) << "G21\nG90\nM4 S0\nG1 X5 Y5 S900 F600\nG1 X6 Y6 S900 F600\nM5\n";
    // The flashes the resume shows, after the one the job left.
    std::vector<std::string> flashes;
    const std::optional<std::string> before = store->flash();
    auto watch = store->changed().connect([this, &flashes, &before](StoreChange) {
        if (store->flash() && store->flash() != before &&
            (flashes.empty() || flashes.back() != *store->flash())) {
            flashes.push_back(*store->flash());
        }
    });
    runner->resumeInterrupted();
    finishJob();
    EXPECT_EQ(flashes, (std::vector<std::string>{"Resume file missing \u2014 cannot recover",
                                                 "Interrupted job discarded"}));
    EXPECT_EQ(recording->streamed().size(), 1u);
    EXPECT_FALSE(state().jobCheckpoint);
}

}  // namespace
}  // namespace pelkor::test
