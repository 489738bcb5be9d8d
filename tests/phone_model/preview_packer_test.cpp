// preview_packer_test.cpp - Packing the preview's path on a worker, keyed by its identity.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "phone/model/device/preview_packer.h"
#include "phone_model/packed_paths.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

// G21, G90 and `moves` feed moves of 1 mm, laser on.
std::shared_ptr<const std::vector<std::string>> program(int moves) {
    auto lines = std::make_shared<std::vector<std::string>>(
        std::vector<std::string>{"G21", "G90", "M4 S0", "G0 X0 Y0"});
    // X switches between 1 and 0 while Y climbs, so each move changes position and does not run on
    // in the line of the one before. The tests count on one packed segment per feed move.
    for (int i = 1; i <= moves; ++i) {
        lines->push_back("G1 X" + std::to_string(i % 2 == 0 ? 0 : 1) + " Y" + std::to_string(i) +
                         " S500 F1200");
    }
    lines->push_back("M5");
    return lines;
}

// A 40 by 30 rectangle, whose outline is 2 × (40 + 30) = 140 long; the regeneration test checks
// this total.
Project squareProject() {
    Project project;
    project.id = "p1";
    DesignElement e;
    e.id = "r1";
    e.type = "rect";
    e.mode = "cut";
    e.x = 10;
    e.y = 10;
    e.w = 40;
    e.h = 30;
    project.elements.push_back(e);
    return project;
}

// The order of the members matters: the store opens its file inside temp, so temp must be built
// first, and the store is destroyed before the directory.
class PreviewPackerTest : public ::testing::Test {
  protected:
    VirtualExecutor executor;
    test::TempDir temp;
    KeyValueStore kv{temp.path() / "store.sqlite3"};
};

// Two requests are made before the executor gets to run, so the first is outdated by the time its
// result could arrive. Its 40,000 moves against 7 make it easy to tell whose path was installed.
TEST_F(PreviewPackerTest, LiveLinesPackExactlyAndANewKeyDropsTheOlderResult) {
    PreviewPacker packer(executor, kv);
    int changes = 0;
    Connection watch = packer.changed().connect([&] { ++changes; });
    PackRequest slow;
    slow.simKey = "old";
    slow.project = squareProject();
    slow.liveLines = program(40000);
    packer.request(slow);
    PackRequest fresh = slow;
    fresh.simKey = "new";
    fresh.liveLines = program(7);
    packer.request(fresh);
    EXPECT_FALSE(packer.ready());
    // Waits for both runs to end, not just for ready(), so a late result of the old key would
    // still be caught by the checks below.
    ASSERT_TRUE(executor.runUntil([&] { return packer.runsUnderway() == 0; }));
    EXPECT_TRUE(packer.ready());
    EXPECT_EQ(packer.shownKey(), "new");
    EXPECT_TRUE(packer.path().exact);
    EXPECT_EQ(packer.path().packed.segs.size(), 7u);
    EXPECT_EQ(changes, 3);  // two starts and one result: the dropped run installs nothing
    // The same key again starts nothing.
    packer.request(fresh);
    EXPECT_EQ(packer.runsUnderway(), 0);
}

// An empty line list counts as no live lines, so the path is made from the project and marked as
// not exact. Without a project the result is an empty path, not an endless wait.
TEST_F(PreviewPackerTest, RegeneratesTheProjectWhenNoLiveLinesAreUsable) {
    PreviewPacker packer(executor, kv);
    PackRequest request;
    request.simKey = "regen";
    request.project = squareProject();
    request.liveLines = std::make_shared<const std::vector<std::string>>();  // nothing drawn
    packer.request(request);
    ASSERT_TRUE(executor.runUntil([&] { return packer.ready(); }));
    EXPECT_FALSE(packer.path().exact);
    EXPECT_GE(packer.path().packed.segs.size(), 4u);
    EXPECT_NEAR(packer.path().packed.totalLen, 140, 1e-6);
    // No project: the empty path.
    request.simKey = "none";
    // The key was changed as well, because a request with the key already shown starts nothing.
    request.project.reset();
    packer.request(request);
    ASSERT_TRUE(executor.runUntil([&] { return packer.ready(); }));
    EXPECT_TRUE(packer.path().packed.segs.empty());
}

// With a prepacked path neither a project nor live lines are needed; its segments come through
// unchanged and count as exact.
TEST_F(PreviewPackerTest, APrepackedPathIsShownAsItIs) {
    PreviewPacker packer(executor, kv);
    auto prepacked = std::make_shared<const JobSim::Packed>(test::straightPath(5));
    PackRequest request;
    request.simKey = "sim";
    request.prepacked = prepacked;
    packer.request(request);
    ASSERT_TRUE(executor.runUntil([&] { return packer.ready(); }));
    EXPECT_TRUE(packer.path().exact);
    EXPECT_EQ(packer.path().packed.segs, prepacked->segs);
}

}  // namespace
}  // namespace pelkor
