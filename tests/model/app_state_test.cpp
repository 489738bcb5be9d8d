// app_state_test.cpp - The stored application state: reading old and broken states, the project.
#include "model/app/app_state.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/text/json_record.h"
#include "platform/clock.h"
#include "record_samples.h"

namespace pelkor {
namespace {

using json = JsonValue;

// Checks how a stored AppState is read from JSON, what is written back, and how the active project
// is picked. The fixture installs a ManualClock as the process clock before each test and takes it
// out afterwards, so times stamped while a default state is built are known numbers. Some tests
// decode hand-written text, while the damage test encodes a sample state, breaks one member of a
// copy and reads that copy again.
class AppStateRecord : public ::testing::Test {
  protected:
    void SetUp() override { setProcessClock(&clock); }
    void TearDown() override { setProcessClock(nullptr); }
    ManualClock clock{1'700'000'000'000.5};
};

TEST_F(AppStateRecord, AnEmptyObjectIsTheDefaultStateMadeAtReadTime) {
    // Moving the clock after SetUp shows that the default category is stamped while the read runs.
    // The comparison with a new AppState() holds because both are made at the same clock reading.
    clock.set(1'800'000'000'000.75);
    std::optional<AppState> state = decodeJsonText<AppState>("{}");
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, AppState());
    ASSERT_EQ(state->categories.size(), 1u);
    EXPECT_EQ(state->categories[0].id, "cat_default");
    EXPECT_EQ(state->categories[0].createdAt, 1'800'000'000'000.75);
    EXPECT_EQ(state->selectedCategoryId, "all");
    EXPECT_EQ(state->activePresetId, "oak-3mm");
}

TEST_F(AppStateRecord, NullAndEmptyMembers) {
    std::optional<AppState> state =
        decodeJsonText<AppState>(R"({"activeProjectId": null, "categories": [], "job": null})");
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->activeProjectId);
    // An explicit empty list stays empty; only a missing key brings in the default category, as
    // the test above shows.
    EXPECT_TRUE(state->categories.empty());
    json written = *encodeJson(*state);
    EXPECT_FALSE(written.contains("activeProjectId"));
    EXPECT_FALSE(written.contains("customParams"));
    EXPECT_FALSE(written.contains("job"));
    EXPECT_FALSE(written.contains("jobCheckpoint"));
    EXPECT_EQ(written["categories"], json::array());
}

TEST_F(AppStateRecord, OneBadMemberFailsTheWholeRead) {
    const json good = *encodeJson(test::sampleAppState());
    ASSERT_TRUE(decodeJson<AppState>(good));
    struct Case {
        std::string name;
        std::function<void(json&)> damage;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"text for a Boolean", [](json& j) { j["onboardingDone"] = "yes"; },
         "expected boolean at onboardingDone"},
        {"settings without a key", [](json& j) { j["settings"].erase("homeProjectsView"); },
         "missing value at settings.homeProjectsView"},
        {"a project without bedW", [](json& j) { j["projects"][1].erase("bedW"); },
         "missing value at projects[1].bedW"},
        {"a message without ts", [](json& j) { j["messages"][0].erase("ts"); },
         "missing value at messages[0].ts"},
        {"a job without pauseBeganMs", [](json& j) { j["job"].erase("pauseBeganMs"); },
         "missing value at job.pauseBeganMs"},
        {"a remembered machine with a number for its port",
         [](json& j) { j["boundDevices"][0]["wifiPort"] = 8080; },
         "expected string at boundDevices[0].wifiPort"},
        {"a console line that is not text", [](json& j) { j["consoleLog"][1] = 5; },
         "expected string at consoleLog[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so one case's damage cannot cause the next one's error.
        json damaged = good;
        c.damage(damaged);
        std::string error;
        EXPECT_EQ(decodeJson<AppState>(damaged, &error), std::nullopt);
        // The message names the path to the fault with indexes from 0, so the second project's
        // missing width is told at projects[1].bedW.
        EXPECT_EQ(error, c.error);
    }
    // A job that lacks only optional members reads.
    json partial = good;
    partial["job"].erase("remainMs");
    partial["job"].erase("error");
    ASSERT_TRUE(decodeJson<AppState>(partial));
    EXPECT_FALSE(decodeJson<AppState>(partial)->job->remainMs);
}

TEST_F(AppStateRecord, ActiveProject) {
    AppState state;
    EXPECT_EQ(state.activeProject(), nullptr);
    Project first;
    first.id = "proj_A";
    Project second;
    second.id = "proj_B";
    Project twin = second;
    twin.name = "Twin";
    state.projects = {first, second, twin};
    EXPECT_EQ(state.activeProject()->id, "proj_A");
    state.activeProjectId = "proj_B";
    // Two projects share the id proj_B, so comparing ids could not tell them apart. The address
    // shows that the earlier one, at index 1, is chosen.
    EXPECT_EQ(state.activeProject(), &state.projects[1]);
    // An id that matches no project falls back to the first one; nullptr came back above only
    // because the list was empty.
    state.activeProjectId = "proj_gone";
    EXPECT_EQ(state.activeProject()->id, "proj_A");
}

}  // namespace
}  // namespace pelkor
