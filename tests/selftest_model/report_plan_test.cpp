// report_plan_test.cpp - Report texts, the exit switch, the plan of a launch and check formats.
#include <gtest/gtest.h>

#include "selftest/model/check_format.h"
#include "selftest/model/self_test_plan.h"
#include "selftest/model/self_test_report.h"

namespace pelkor {
namespace {

using Args = std::vector<std::string>;

TEST(SelfTestReport, SummaryCountsPassLinesOfAllLines) {
    struct Case {
        std::vector<std::string> lines;
        std::string report;
    };
    // The count goes by the letters PASS alone, so "PASSED d" counts too and the second case gives
    // 2 of 4. Notes add to the total. An empty list still gets the line feed that ends the line
    // part, hence the leading one.
    const Case cases[] = {
        {{}, "\n0/0 dialog fit checks passed\n"},
        {{"PASS a", "FAIL b", "note c", "PASSED d"},
         "PASS a\nFAIL b\nnote c\nPASSED d\n2/4 dialog fit checks passed\n"},
        {{"FAIL only"}, "FAIL only\n0/1 dialog fit checks passed\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selfTestReport(c.lines, "dialog fit"), c.report);
    }
    EXPECT_EQ(geometryReport(Args{"PASS x", "FAIL y"}), "PASS x\nFAIL y\n1/2 passed\n");
}

TEST(SelfTestReport, SharedLinesCollectEveryStep) {
    CheckLines lines = newCheckLines();
    // Copying the handle doesn't copy the list: both names lead to the same lines. A delayed step
    // can therefore add its result after the caller has moved on.
    CheckLines held = lines;  // as a delayed step captures it
    recordSelfTestCheck(true, "first", lines);
    recordSelfTestCheck(false, "second", held);
    EXPECT_EQ(*lines, (Args{"PASS first", "FAIL second"}));
}

TEST(SelfTestPlan, OnlyWholeArgumentsCount) {
    // An argument must match in full. Longer names, names with something in front and names
    // without the dash don't count.
    EXPECT_TRUE(hasLaunchArgument(Args{"-PELKORI18nTest", "-exitAfterTest"}, kExitAfterTest));
    EXPECT_FALSE(hasLaunchArgument(Args{"-exitAfterTestNow", "x-exitAfterTest"}, kExitAfterTest));
    EXPECT_TRUE(
        planSelfTests(Args{"-PELKORNodeTestX", "-PELKORI18nTestX", "PELKORI18nTest"}).empty());
    // The exit switch and the tab option go with a test but don't start one, so on their own they
    // don't make this a self-test launch.
    EXPECT_FALSE(isSelfTestLaunch(Args{"-PELKORI18nTestX", "-exitAfterTest", "-macTopTab", "sim"}));
    EXPECT_TRUE(isSelfTestLaunch(Args{"-PELKORGeoTest"}));
    EXPECT_TRUE(isSelfTestLaunch(Args{"x", "-PELKORMainShot"}));
    EXPECT_TRUE(isSelfTestLaunch(Args{"-PELKORStartFromTest"}));
}

TEST(SelfTestPlan, OrderByDelayThenTableOnce) {
    // The arguments come in nearly the reverse of the expected order, with one given twice. Three
    // tests share the delay of 1500 ms, and their order in the plan comes from the table, not from
    // the command line. The repeated one is planned once.
    const Args args = {"-PELKORLaserToolsShot", "-PELKORLaserToolsTest", "-PELKORStartFromTest",
                       "-PELKORI18nTest",       "-PELKORStartFromTest",  "-PELKOROOBToastTest"};
    const std::vector<PlannedSelfTest> expected = {
        {"-PELKORI18nTest", Millis(1000), ""},       {"-PELKOROOBToastTest", Millis(1500), ""},
        {"-PELKORStartFromTest", Millis(1500), ""},  {"-PELKORLaserToolsTest", Millis(1500), ""},
        {"-PELKORLaserToolsShot", Millis(2000), ""},
    };
    EXPECT_EQ(planSelfTests(args), expected);
}

TEST(SelfTestPlan, LanguageShotTakesTheArgumentAfterItsFirstOccurrence) {
    struct Case {
        Args args;
        std::optional<std::string> code;
    };
    // The first occurrence decides, so "fr" wins over the later "de". With nothing after the
    // switch there is no language, and the shot isn't planned at all.
    const Case cases[] = {
        {{"-PELKORI18nShot", "de"}, "de"},
        {{"-PELKORI18nShot", "fr", "-PELKORI18nShot", "de"}, "fr"},
        {{"-PELKORI18nShot", "-exitAfterTest"}, "-exitAfterTest"},  // taken as it comes
        {{"de", "-PELKORI18nShot"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::vector<PlannedSelfTest> plan = planSelfTests(c.args);
        if (c.code) {
            ASSERT_EQ(plan.size(), 1u);
            // The third field carries the language code; for the tests in the plan above it is
            // empty.
            EXPECT_EQ(plan[0], (PlannedSelfTest{"-PELKORI18nShot", Millis(1000), *c.code}));
        } else {
            EXPECT_TRUE(plan.empty());
        }
    }
    EXPECT_EQ(argumentAfter(Args{"-PELKOROutputDir", "/tmp/x"}, kOutputDirArgument), "/tmp/x");
    // A switch in last place has no value, which is reported as missing rather than as an empty
    // string.
    EXPECT_FALSE(argumentAfter(Args{"-PELKOROutputDir"}, kOutputDirArgument));
}

TEST(CheckFormat, NumbersListsSizesAndOptionals) {
    // Whole numbers get ".0", and other values keep all the digits needed to read the same number
    // back, so small rounding errors stay visible in a report.
    EXPECT_EQ(describeNumber(80), "80.0");
    EXPECT_EQ(describeNumber(0.7999999999999972), "0.7999999999999972");
    EXPECT_EQ(describeNumber(-2.5), "-2.5");
    EXPECT_EQ(fixedNumber(10, 3), "10.000");
    // The sign is kept even when the digits round to zero, so a report can show "-0.000". A text
    // comparison has to allow for that.
    EXPECT_EQ(fixedNumber(-0.0004, 3), "-0.000");
    EXPECT_EQ(fixedNumber(512.4, 0), "512");
    EXPECT_EQ(describeSize(600, 400), "(600.0, 400.0)");
    EXPECT_EQ(describeList(Args{}), "[]");
    EXPECT_EQ(describeList(Args{"a", "b c"}), "[\"a\", \"b c\"]");
    // A missing value and a false one must read differently. This is the form seen in the window
    // tabbing line, as v=nil or v=Optional(true).
    EXPECT_EQ(describeOptional(std::nullopt), "nil");
    EXPECT_EQ(describeOptional(false), "Optional(false)");
    EXPECT_EQ(describeOptional(true), "Optional(true)");
}

}  // namespace
}  // namespace pelkor
