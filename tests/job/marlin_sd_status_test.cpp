// marlin_sd_status_test.cpp - Tests of the status lines of a machine that runs a job from its card.
#include "job/marlin_sd_status.h"

#include <gtest/gtest.h>

namespace pelkor {
namespace {

struct StatusCase {
    const char* name;
    const char* line;
    MarlinSdStatus expected;
};

// An omitted argument stays nullopt, meaning the text said nothing about that field. This differs
// from an empty string: a report ending in "SD:12.5," did name a file, and its name is expected as
// "".
MarlinSdStatus status(std::optional<std::string> state, std::optional<std::string> progress = {},
                      std::optional<std::string> file = {}) {
    return {std::move(state), std::move(progress), std::move(file)};
}

TEST(MarlinSdStatus, ParsesEachLineForm) {
    // A bare "idle" counts only when nothing else is on the line, and M27 is matched in upper case
    // only, while M997 and SD accept either case. An SD field needs its comma: "SD:7" gives
    // neither progress nor file.
    const StatusCase cases[] = {
        {"M997 idle", "M997 IDLE", status("Idle")},
        {"idle alone", "  idle\r\n", status("Idle")},
        {"idle inside other words says nothing", "ok IDLE now", {}},
        {"M997 printing", "M997 PRINTING", status("Run")},
        {"printing with colon and percent", "M997: PRINTING 45%", status("Run")},
        {"pause in lower case", "m997 pause", status("Hold")},
        {"M27 progress", "M27 45", status({}, "45")},
        {"M27 alone", "M27", {}},
        {"m27 in lower case", "m27 45", {}},
        {"status report with SD field",
         "<Run|MPos:1.000,2.000,0.000|SD:45.2,/sd/jobs/job_12345.nc>",
         status("Run", "45.2", "job_12345.nc")},
        {"SD field with empty path", "<Hold:0|SD:12.5,>", status("Hold", "12.5", "")},
        {"SD field without comma", "<Idle|SD:7>", status("Idle")},
        {"later SD field wins", "<Run|SD:1,a.nc|sd:2,/x/b.nc>", status("Run", "2", "b.nc")},
        {"path of slashes only", "<Run|SD:3,//>", status("Run", "3", "//")},
        {"empty report", "<>", {}},
        {"report of separators only", "<||>", {}},
        {"plain ok", "ok", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseMarlinStatus(c.line), c.expected);
    }
}

TEST(MarlinSdStatus, ReplyMergesLinesLaterWinning) {
    // M997 gives Run, M27 gives 12, the report then replaces both with Hold and 40 and adds the
    // file, and the last M27 changes progress alone to 41. A line that lacks a field must leave
    // the earlier value standing.
    MarlinSdStatus merged =
        parseMarlinStatusReply("M997 PRINTING\r\n\r\nM27 12\n<Hold|SD:40,/a/job.nc>\nM27 41\n");
    EXPECT_EQ(merged, status("Hold", "41", "job.nc"));
    EXPECT_TRUE(parseMarlinStatusReply("ok\n\n").empty());
}

TEST(MarlinSdStatus, LinesFromPercent) {
    JobState job;
    // The count already in the job is the fallback: with a total of 0 or -1 a percentage has
    // nothing to scale, so 77 comes back unchanged. Otherwise the percentage is held to 0..100 and
    // the result is cut down, as 50% of 3 lines gives 1.
    job.sent = 77;
    EXPECT_EQ(linesFromPercent(1000, job, 45), 450);
    EXPECT_EQ(linesFromPercent(1000, job, 100), 1000);
    EXPECT_EQ(linesFromPercent(1000, job, 150), 1000);
    EXPECT_EQ(linesFromPercent(1000, job, 0), 0);
    EXPECT_EQ(linesFromPercent(1000, job, -5), 0);
    EXPECT_EQ(linesFromPercent(3, job, 50), 1);
    EXPECT_EQ(linesFromPercent(0, job, 45), 77);
    EXPECT_EQ(linesFromPercent(-1, job, 45), 77);
}

}  // namespace
}  // namespace pelkor
