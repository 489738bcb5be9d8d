// path_chunks_test.cpp - The preview's screen paths: chunks, the done tail, gaps, the key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone/model/device/path_chunks.h"
#include "phone_model/packed_paths.h"

namespace pelkor {
namespace {

// Records a path as "M x,y" and "L x,y" steps.
class RecordingSink final : public PathSink {
  public:
    void moveTo(double x, double y) override { steps.push_back("M" + text(x, y)); }
    void lineTo(double x, double y) override { steps.push_back("L" + text(x, y)); }
    std::vector<std::string> steps;
    // Each moveTo starts a new subpath, so this count tells how many separate pieces were drawn.
    std::size_t moves() const {
        return static_cast<std::size_t>(
            std::count_if(steps.begin(), steps.end(), [](const auto& s) { return s[0] == 'M'; }));
    }

  private:
    static std::string text(double x, double y) {
        // Coordinates are written as whole hundredths, so x 20 reads "2000" and tiny
        // floating-point differences do not break the text comparisons.
        return std::to_string(std::lround(x * 100)) + "," + std::to_string(std::lround(y * 100));
    }
};

// Scale 1 and no offset: screen coordinates equal path coordinates.
const JobSim::ViewFit kIdentity{1, 0, 0};

// A second segment starts slightly after the end of the first. A gap of 0.02 is joined into one
// subpath, 0.03 needs a second moveTo, and both paths end at x 20.
TEST(PathChunks, GapsAbove2HundredthsStartASubpath) {
    for (const auto& [gap, moves] : {std::pair{0.02, 1u}, std::pair{0.03, 2u}}) {
        const JobSim::Packed path = test::polylinePath({{0, 0}, {10, 0}});
        std::vector<JobSim::Seg> segs = path.segs;
        JobSim::Seg next = segs[0];
        next.ax = 10 + gap;
        next.bx = 20;
        segs.push_back(next);
        RecordingSink sink;
        // Packed again after the segment was added, so that the packed data covers both. The range
        // 0 to 2 excludes its end.
        buildPathRange(JobSim::pack(segs, 0), 0, 2, std::nullopt, kIdentity, sink);
        EXPECT_EQ(sink.moves(), moves) << gap;
        EXPECT_EQ(sink.steps.back(), "L2000,0");
    }
}

// Chunks hold 4096 segments, so 12,000 need three, the last one partly filled. With 1 mm segments,
// length 5000.5 falls halfway into segment 5000: one whole chunk is done, and the tail runs from
// 4096 to the cursor.
TEST(PathChunks, CursorInSegment5000Of12000) {
    const JobSim::Packed path = test::straightPath(12000);
    EXPECT_EQ(chunkCount(path), 3u);
    const DonePlan plan = donePlan(path, 5000.5);
    EXPECT_EQ(plan.index, 5000u);
    EXPECT_EQ(plan.wholeChunks, 1u);  // chunk 0 drawn done as it is cached
    EXPECT_EQ(plan.tailFrom, 4096u);
    ASSERT_TRUE(plan.partial);
    EXPECT_DOUBLE_EQ(plan.partial->x, 5000.5);
    RecordingSink tail;
    // The end index is exclusive, so segment 5000 is not drawn whole; the partial point adds its
    // finished half.
    buildPathRange(path, static_cast<std::int64_t>(plan.tailFrom),
                   static_cast<std::int64_t>(plan.index), plan.partial, kIdentity, tail);
    // Segments 4096…4999 joined, then the piece to the cursor: one subpath.
    EXPECT_EQ(tail.steps.size(), 1u + 904u + 1u);
    EXPECT_EQ(tail.steps.front(), "M409600,0");
    EXPECT_EQ(tail.steps.back(), "L500050,0");
}

// On a segment boundary there is nothing to draw of the next segment, and at index 10, one past
// the last segment, there is no next one. At length 0 the plan reports nothing done.
TEST(PathChunks, ACursorAtASegmentStartHasNoPartialPiece) {
    const JobSim::Packed path = test::straightPath(10);
    EXPECT_FALSE(partialCursorPoint(path, 3, 3.0));
    EXPECT_FALSE(partialCursorPoint(path, 10, 10.0));
    EXPECT_FALSE(partialCursorPoint(path, 0, 0));
    const DonePlan plan = donePlan(path, 3.0);
    EXPECT_EQ(plan.index, 3u);
    EXPECT_FALSE(plan.partial);
    EXPECT_FALSE(donePlan(path, 0).any);
    // Negative and too large ends are clamped.
    RecordingSink sink;
    buildPathRange(path, -5, 99, std::nullopt, kIdentity, sink);
    // One moveTo and ten lineTo steps: the range was cut to the ten segments that exist.
    EXPECT_EQ(sink.steps.size(), 11u);
}

TEST(PathChunks, ChunksMapToTheScreen) {
    const JobSim::Packed path = test::straightPath(5000);
    RecordingSink second;
    // Chunk 1 of 5000 segments is a short one, 4096 to 4999. The fit scales by 2 and then adds the
    // offsets, so y 0 lands on 100.
    buildChunk(path, 1, JobSim::ViewFit{2, 10, 100}, second);
    EXPECT_EQ(second.steps.front(), "M820200,10000");  // x 4096 → 10 + 2 × 4096
    EXPECT_EQ(second.steps.size(), 1u + (5000u - 4096u));
}

TEST(PathChunks, DrawingKeyChangesWithPathIdentityAndSizeOnly) {
    const JobSim::Packed path = test::straightPath(3);
    const std::string key = drawingKey("sim", 300.4, 210.6, path);
    EXPECT_EQ(key, "sim|300x211|3|3000|0,0,3,0");
    // The size is rounded to whole units before it enters the key, so 299.6 by 211.4 still gives
    // 300x211 and causes no redraw.
    EXPECT_EQ(drawingKey("sim", 299.6, 211.4, path), key);
    EXPECT_NE(drawingKey("sim2", 300, 211, path), key);
    EXPECT_NE(drawingKey("sim", 320, 211, path), key);
    EXPECT_NE(drawingKey("sim", 300, 211, test::straightPath(4)), key);
    EXPECT_EQ(drawingKey("k", 10, 10, JobSim::Packed::empty()), "k|10x10|0|1|0,0,0,0");
}

}  // namespace
}  // namespace pelkor
