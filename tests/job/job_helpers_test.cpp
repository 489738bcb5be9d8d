// job_helpers_test.cpp - The job runner's pure helpers: texts, names, files, route, progress.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/store/name_text.h"
#include "i18n/i18n.h"
#include "job/bed_check.h"
#include "job/format_duration.h"
#include "job/job_file_name.h"
#include "job/job_files.h"
#include "job/job_records.h"
#include "job/route_choice.h"
#include "job/stream_progress.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

// Calls each helper directly with fixed input and compares the exact result, with no runner, link
// or machine behind it. Times are passed in as numbers, so the progress tests never wait; each of
// them sends one StreamProgress object through a sequence of acknowledgements, and every
// expectation depends on the calls before it. The file tests write into a temporary folder and
// read the result back through fileText, which opens in binary mode so that line ends are compared
// byte for byte. The record tests fill a plain AppState past its limits and look at both ends of
// the lists.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The time is rounded to whole seconds before it is split into minutes: 59500 ms becomes 60 s and
// so "1m", never "60s". A seconds part of zero is left out, and a negative time counts as zero.
TEST(FormatDuration, RoundsHalfUpAndNeverSplitsHours) {
    struct Case {
        const char* name;
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {"zero", 0, "0s"},           {"below half", 499, "0s"},    {"half", 500, "1s"},
        {"59.499 s", 59499, "59s"},  {"59.5 s", 59500, "1m"},      {"61 s", 61000, "1m 1s"},
        {"an hour", 3600000, "60m"}, {"125 min", 7500000, "125m"}, {"negative", -5000, "0s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Gcode::formatDuration(c.ms), c.text);
    }
}

// The folder part goes first, then each space or bracket becomes one underscore, so " (" gives
// two. Underscores and dots are trimmed from both ends, and a name with nothing left takes the
// fallback.
TEST(JobFileNames, SafeNamesKeepLettersOfAnyScript) {
    struct Case {
        const char* name;
        std::string input;
        const char* expected;
    } cases[] = {
        {"path and brackets", "jobs/My Job (2).gcode", "My_Job__2_.gcode"},
        {"only slashes", "///", "fallback"},
        {"accents", "résumé.final.gcode", "résumé.final.gcode"},
        {"trimmed ends", "__.a b._", "a_b"},
        {"80 letters", std::string(80, 'a'), nullptr},
        {"dots alone", "...", "fallback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = safeJobFileName(c.input, "fallback");
        // A null expectation marks the 80-letter case, whose result is cut to 64 letters.
        if (c.expected == nullptr) {
            EXPECT_EQ(out, std::string(64, 'a'));
        } else {
            EXPECT_EQ(out, c.expected);
        }
    }
}

// Only the last extension is replaced, so ".final" stays in the name. The stem is cut to 64
// characters before ".gcode" is added, which lets the whole name reach 70; an empty stem becomes
// "job".
TEST(JobFileNames, CopiesAreNamedByTheirCleanedStem) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"space", "My Job.gcode", "My_Job.gcode"},
        {"other extension in a folder", "a/b/plate.nc", "plate.gcode"},
        {"two dots", "résumé.final.gcode", "résumé.final.gcode"},
        {"extension only", ".gcode", "job.gcode"},
        {"slashes", "///", "job.gcode"},
        {"underscores", "__", "job.gcode"},
        {"100 letters", std::string(100, 'b'), std::string(64, 'b') + ".gcode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jobFileName(c.input), c.expected);
    }
    // The last eight characters of the project id name the file; a shorter id is used whole.
    EXPECT_EQ(resumeFileName("proj_0123456789"), "resume_23456789.gcode");
    EXPECT_EQ(resumeFileName("abcde"), "resume_abcde.gcode");
}

TEST(JobFiles, WritesAtomicallyEachLineEndedAndDeletesByCleanName) {
    test::TempDir temp;
    auto written = writeJobFile(temp.path(), "My Job.nc", {"G21", "G1 X1"});
    ASSERT_TRUE(written);
    // The "gcode" folder did not exist before: the write makes it under the given folder.
    EXPECT_EQ(*written, temp.path() / "gcode" / "My_Job.gcode");
    EXPECT_EQ(fileText(*written), "G21\nG1 X1\n");

    // A program without lines still gives a file, holding a single line end.
    auto empty = writeJobFile(temp.path(), "empty", {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(fileText(*empty), "\n");

    // A name from a stored record cannot reach outside the folder.
    deleteJobFile(temp.path(), "../../My_Job.gcode");
    // The name was reduced to its last part, so the deletion hit the file inside the "gcode"
    // folder.
    EXPECT_FALSE(std::filesystem::exists(*written));
    deleteJobFile(temp.path(), "missing.gcode");  // no error

    // A folder that cannot be made gives no location and leaves nothing behind.
    std::ofstream(temp.path() / "blocked") << "a file";
    // "blocked" is a regular file, so no "gcode" folder can be made under it.
    EXPECT_FALSE(writeJobFile(temp.path() / "blocked", "x", {"G0"}));
}

TEST(RouteChoice, LongJobsAndThePreferenceTryTheCardButNeverOnTheSimulator) {
    // Either limit alone makes a job long, and both are inclusive: 12000 lines or 60000 ms.
    EXPECT_FALSE(isLongJob(11999, 59000));
    EXPECT_TRUE(isLongJob(12000, 0));
    EXPECT_TRUE(isLongJob(10, 60000));
    EXPECT_FALSE(isLongJob(10, 59999));

    // The arguments are the simulator flag, the card preference and the long-job flag. The first
    // one overrules the other two, as the last of these cases shows.
    EXPECT_EQ(chooseRoute(false, false, isLongJob(11999, 59000)), JobRoute::stream);
    EXPECT_EQ(chooseRoute(false, false, isLongJob(12000, 59000)), JobRoute::sdCard);
    EXPECT_EQ(chooseRoute(false, false, isLongJob(11999, 60000)), JobRoute::sdCard);
    EXPECT_EQ(chooseRoute(false, true, false), JobRoute::sdCard);
    EXPECT_EQ(chooseRoute(true, true, true), JobRoute::stream);

    const auto routeText = [](bool longJob, std::string_view dur) {
        return replacePlaceholder(I18n::text(routeFlashKey(longJob), "en"), "{dur}", dur);
    };
    EXPECT_EQ(routeText(true, "4m 5s"), "Long job (~4m 5s) \u2192 SD");
    EXPECT_EQ(routeText(false, "12s"), "G-code ok \u00b7 ~12s");
}

// A publication carries the lines sent, the total, the percent and whether to save now. Two rules
// overlap here: a changed percent goes out at most every 200 ms, while a save that is due goes out
// regardless of that.
TEST(StreamProgress, PercentsAreThrottledAndSavesCounted) {
    StreamProgress p;
    p.begin(0, 1000);
    // -1 stands for "nothing reported yet", so that even 0 percent counts as new.
    EXPECT_EQ(p.lastReportedProgress(), -1);
    const double t0 = 1'000'000;

    // The first acknowledgement publishes and saves: no save happened yet.
    EXPECT_EQ(p.acknowledge(1, t0), (StreamProgress::Publication{1, 1000, 0, true}));
    // Same percent, no save due: nothing.
    EXPECT_FALSE(p.acknowledge(5, t0 + 10));
    // A new percent within 200 ms of the last publication: nothing.
    EXPECT_FALSE(p.acknowledge(10, t0 + 100));
    // After 200 ms the percent goes out, without a save.
    EXPECT_EQ(p.acknowledge(11, t0 + 250), (StreamProgress::Publication{11, 1000, 1, false}));
    // Line 150 saves even inside the 200 ms and with an unchanged percent.
    EXPECT_FALSE(p.acknowledge(149, t0 + 300));
    EXPECT_EQ(p.acknowledge(150, t0 + 310), (StreamProgress::Publication{150, 1000, 15, true}));
    EXPECT_EQ(p.lastReportedProgress(), 1);  // a save alone leaves the last percent
    // 15 s after the last save, any line saves.
    EXPECT_EQ(p.acknowledge(151, t0 + 310 + 15000),
              (StreamProgress::Publication{151, 1000, 15, true}));
    // The last line always publishes.
    EXPECT_EQ(p.acknowledge(1000, t0 + 15311),
              (StreamProgress::Publication{1000, 1000, 100, false}));
    // The final publication came 1 ms after the one before it, well inside the 200 ms, and asked
    // for no save because that one had just saved.
    EXPECT_EQ(p.sent(), 1000);
}

// acknowledge() takes the lines answered since begin(), not the program's line number: 120 + 1
// gives 121 of 1000, which is 12 percent.
TEST(StreamProgress, StartsAtTheResumeLineAndCountsSmallPrograms) {
    StreamProgress p;
    p.begin(120, 1000);
    EXPECT_EQ(p.sent(), 120);
    auto first = p.acknowledge(1, 1'000'000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sent, 121);
    EXPECT_EQ(first->percent, 12);
    EXPECT_TRUE(first->saveNow);

    // The clock reads only 5 ms here, so the first save cannot depend on 15 s having passed since
    // time zero.
    StreamProgress one;
    one.begin(0, 1);
    // Its one line is its first: it saves, as none was saved yet.
    EXPECT_EQ(one.acknowledge(1, 5), (StreamProgress::Publication{1, 1, 100, true}));
    EXPECT_EQ(percentOf(400, 1000), 40);
    // An empty program gives 0 percent instead of a division by zero.
    EXPECT_EQ(percentOf(0, 0), 0);
}

TEST(BedCheck, PointsAreWrittenWithTwoDecimalsWhateverTheLocale) {
    const std::vector<std::string> lines = {"G21", "G0 X412.5 Y-3", "G1 X1 Y1"};
    // X 412.5 lies beyond the 300 mm width and Y -3 below zero; the text names both coordinates of
    // that first point.
    auto text = offBedText(firstPointOffBed(lines, 300, 200, false), "en");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("X 412.50, Y -3.00"), std::string::npos) << *text;

    // X1 Y1 would lie on the bed even in inches, so it is the G20 itself that is refused.
    auto inches = offBedText(
        firstPointOffBed(std::vector<std::string>{"G20", "G1 X1 Y1"}, 300, 200, false), "en");
    ASSERT_TRUE(inches);
    EXPECT_EQ(*inches, "The program switches to inch units (G20). Jobs must use millimetres.");

    EXPECT_FALSE(offBedText(
        firstPointOffBed(std::vector<std::string>{"G1 X10 Y10"}, 300, 200, false), "en"));
}

TEST(BedCheck, ExchangedAxesAreCheckedAgainstTheExchangedBed) {
    // On a 300 × 200 bed a profile that exchanges X and Y writes the bed's 200 mm along X.
    const std::vector<std::string> exchanged = {"G1 X150 Y250"};
    // With exchanged axes X may reach 200 and Y 300, so X150 Y250 fits; read the plain way, Y250
    // exceeds 200.
    EXPECT_FALSE(firstPointOffBed(exchanged, 300, 200, true));
    EXPECT_TRUE(firstPointOffBed(exchanged, 300, 200, false));
    EXPECT_TRUE(firstPointOffBed(std::vector<std::string>{"G1 X250 Y150"}, 300, 200, true));
}

// Both lists put the newest entry first and drop the oldest once full. t0 to t199 fill the
// messages exactly, so the next one pushes out t0; in the same way the 151st history entry pushes
// out p0.
TEST(JobRecords, MessagesKeep200AndTheHistory150NewestFirst) {
    AppState state;
    for (int i = 0; i < 200; ++i) {
        postJobMessage(state, "t" + std::to_string(i), "b", "warn");
    }
    postJobMessage(state, "newest", "body", "job");
    ASSERT_EQ(state.messages.size(), 200u);
    EXPECT_EQ(state.messages.front().title, "newest");
    EXPECT_EQ(state.messages.front().type, "job");
    EXPECT_FALSE(state.messages.front().read);
    EXPECT_EQ(state.messages.back().title, "t1");  // t0 dropped
    EXPECT_EQ(state.messages.front().id.size(), std::string("msg_").size() + 10);

    for (int i = 0; i < 150; ++i) {
        addJobHistoryEntry(state, "p" + std::to_string(i), "Oak", "usb", false);
    }
    addJobHistoryEntry(state, "last", "Oak", "simulator", true);
    ASSERT_EQ(state.jobHistory.size(), 150u);
    EXPECT_EQ(state.jobHistory.front().projectName, "last");
    EXPECT_TRUE(state.jobHistory.front().isVirtual);
    EXPECT_EQ(state.jobHistory.back().projectName, "p1");
    const std::string& id = state.jobHistory.front().id;
    ASSERT_EQ(id.rfind("hist_", 0), 0u);
    // The search starts at index 5, just past "hist_"; the ten characters after it must be
    // upper-case hexadecimal digits.
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF", 5), std::string::npos);
    EXPECT_EQ(id.size(), 15u);
}

}  // namespace
}  // namespace pelkor
