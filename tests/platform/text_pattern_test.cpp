// text_pattern_test.cpp - Tests of the bounded regular expressions over outside input.
#include "platform/text_pattern.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace pelkor {
namespace {

TEST(TextPattern, GroupsAndAbsentGroups) {
    TextPattern pattern(R"(Free\s*([0-9]+)\s*([KM]B)?)", TextPattern::Case::ignored);
    auto match = pattern.firstMatch("SD FREE 12 and free 7 MB");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->whole(), "FREE 12 ");
    EXPECT_EQ(match->group(1), "12");
    EXPECT_FALSE(match->group(2));
    EXPECT_FALSE(match->group(9));
    EXPECT_FALSE(pattern.firstMatch("nothing here"));
}

TEST(TextPattern, EveryMatchLeftToRightAndStopping) {
    TextPattern pattern(R"(\w+\.nc)");
    std::vector<std::string> found;
    pattern.forEachMatch("a.nc, b.nc; c.nc", [&](const PatternMatch& m) {
        found.emplace_back(m.whole());
        return found.size() < 2;
    });
    EXPECT_EQ(found, (std::vector<std::string>{"a.nc", "b.nc"}));
}

TEST(TextPattern, EmptyMatchesAdvanceOverWholeCharacters) {
    TextPattern pattern("x*");
    int count = 0;
    pattern.forEachMatch("éé", [&](const PatternMatch& m) {
        EXPECT_TRUE(m.whole().empty());
        ++count;
        return true;
    });
    EXPECT_EQ(count, 3);  // before, between and after the two characters
}

TEST(TextPattern, UnicodeClassesAndCaseFolding) {
    TextPattern word(R"(^\w+$)");
    EXPECT_TRUE(word.firstMatch("Überraschung"));
    TextPattern caseless("ÄRGER", TextPattern::Case::ignored);
    EXPECT_TRUE(caseless.firstMatch("kein ärger"));
}

TEST(TextPattern, InvalidUtf8IsSearchedAroundTheBadBytes) {
    TextPattern pattern(R"([a-z]+\.nc)");
    auto match = pattern.firstMatch("\xff\xfejob.nc\xc3");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->whole(), "job.nc");
}

// Unbounded backtracking would take longer than the universe has on this text.
TEST(TextPattern, RunawaySearchFindsNothingInsteadOfRunningOn) {
    TextPattern pattern(R"((a+)+$)");
    std::string text(5000, 'a');
    text += 'b';
    EXPECT_FALSE(pattern.firstMatch(text));
}

TEST(TextPattern, BrokenPatternIsAProgramError) {
    EXPECT_THROW(TextPattern("(unclosed"), std::invalid_argument);
}

}  // namespace
}  // namespace pelkor
