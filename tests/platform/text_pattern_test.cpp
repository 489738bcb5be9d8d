// text_pattern_test.cpp - Regular expressions over outside input.
#include "platform/text_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace pelkor {
namespace {

// Pins down what TextPattern gives its callers: offsets counted from the start of the subject,
// nullopt for a group that took no part, matching by Unicode rules, and a plain no-match for
// broken patterns, bad bytes and runaway searches. The tests search fixed subjects and share no
// state.
TEST(TextPattern, FindsWithGroupsAndOffsets) {
    const TextPattern pattern(R"((\w+)=(\d+)?)");
    ASSERT_TRUE(pattern.valid());
    auto match = pattern.find("set a=1 b=");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->offset, 4u);
    EXPECT_EQ(match->text, "a=1");
    ASSERT_EQ(match->groups.size(), 2u);
    EXPECT_EQ(match->groups[0], "a");
    EXPECT_EQ(match->groups[1], "1");

    // From offset 5 the a at 4 is out of reach, and the 1 at 6 has no = after it, so the match is
    // b= at 8.
    auto later = pattern.find("set a=1 b=", 5);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->text, "b=");
    EXPECT_EQ(later->groups[1], std::nullopt);  // took no part
}

TEST(TextPattern, FindAllGoesOnAfterEachMatch) {
    const TextPattern digits(R"(\d+)");
    auto all = digits.findAll("1 22 333");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].text, "333");
    EXPECT_EQ(all[2].offset, 5u);

    const TextPattern empty("x*");
    // The é takes two bytes, so stepping by bytes would give five matches, one of them inside the
    // character.
    EXPECT_EQ(empty.findAll("a\u00E9b").size(), 4u);  // one empty match per character and the end
}

TEST(TextPattern, CaselessFollowsUnicode) {
    const TextPattern pattern("idle|stra\u00DFe", {.caseless = true});
    EXPECT_TRUE(pattern.find("<IDLE|>"));
    EXPECT_TRUE(pattern.find("STRA\u1E9EE"));  // capital sharp s
    EXPECT_FALSE(TextPattern("idle").find("IDLE"));
}

TEST(TextPattern, WordBoundariesFollowUnicodeLetters) {
    const TextPattern word(R"(\b7\b)");
    EXPECT_TRUE(word.find("a 7 b"));
    EXPECT_FALSE(word.find("\u00E97"));  // é is a letter: no boundary before the 7
}

TEST(TextPattern, InvalidUtf8NeverMatchesButDoesNotStopTheSearch) {
    const TextPattern pattern("ok");
    EXPECT_TRUE(pattern.find(std::string("\xFF\xFE ok", 5)));
    EXPECT_FALSE(pattern.find(std::string("o\xFFk", 3)));
}

TEST(TextPattern, BadPatternFindsNothing) {
    const TextPattern broken("(unclosed");
    EXPECT_FALSE(broken.valid());
    EXPECT_FALSE(broken.find("(unclosed"));
    EXPECT_TRUE(broken.findAll("(unclosed").empty());
}

TEST(TextPattern, RunawayBacktrackingIsCutOff) {
    const TextPattern nested("(a+)+$");
    // The 40 a's split into groups in 2^39 ways, and the ! makes each of them fail at $.
    const std::string subject = std::string(40, 'a') + "!";
    EXPECT_FALSE(nested.find(subject));  // ends at the step limit instead of running for ages
}

}  // namespace
}  // namespace pelkor
