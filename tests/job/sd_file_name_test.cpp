// sd_file_name_test.cpp - Tests of card file names and the room a program needs on the card.
#include "job/sd_file_name.h"

#include <gtest/gtest.h>

namespace pelkor {
namespace {

// Checks how a project title becomes a card file name, how a name typed or read as a path is cut
// to a bare one, and how many bytes a program needs. The two name functions differ in manner: one
// replaces what it can't use and always ends in a name here, the other refuses the whole input. A
// round trip ties them together, since a made name must pass the check unchanged.
TEST(SdFileName, SanitizeKeepsLettersNumbersAndStamps) {
    struct Case {
        const char* name;
        const char* project;
        // The stamp is the time cut to whole milliseconds, modulo 100000 and without padding:
        // 1700000012345 gives 12345, 100000 gives 0 and 99999.9 gives 99999.
        double nowMs;
        const char* expected;
    } cases[] = {
        {"hash and space", "Coaster #2", 1'700'000'012'345.0, "Coaster__2_12345.nc"},
        {"letters outside ASCII stay", "Café Tür", 5.0, "Café_Tür_5.nc"},
        {"outer underscores dropped", "__#box!__", 100000.0, "box_0.nc"},
        {"nothing left", "###", 42.0, "job_42.nc"},
        {"empty", "", 99999.9, "job_99999.nc"},
        {"cut to 20 characters", "abcdefghijklmnopqrstuvwxyz", 7.0, "abcdefghijklmnopqrst_7.nc"},
        {"characters, not bytes, are counted", "ééééééééééééééééééééééé", 1.0,
         "éééééééééééééééééééé_1.nc"},
        {"dots and dashes kept", "a.b-c_d", 3.0, "a.b-c_d_3.nc"},
        {"dot after dot replaced", "v1..2", 4.0, "v1._2_4.nc"},
        {"letters with GRBL real-time bytes replaced", "Über Ärger", 5.0, "ber__rger_5.nc"},
        {"CJK kept where its bytes are safe", "日本語 A", 6.0, "A_6.nc"},
        {"CJK without a real-time byte kept", "漢", 6.0, "漢_6.nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sanitizeSdFileName(c.project, c.nowMs), c.expected);
    }
}

TEST(SdFileName, CleanReducesPathsToBareNames) {
    struct Case {
        const char* name;
        // The soft reset row splits its literal because \x takes in all hex digits that follow, so
        // the b of b.nc would become part of the escape.
        std::string input;
        // No value means the name is refused, not repaired. Length is 64 characters at most,
        // extension included: 61 + 3 passes, 62 + 3 doesn't.
        std::optional<std::string> expected;
    } cases[] = {
        {"SD prefix and folders", "SD:/jobs/My Part.nc", "My Part.nc"},
        {"windows path", "C:\\cam\\x.nc", "x.nc"},
        {"lower-case prefix", "sd:job.nc", "job.nc"},
        {"outer blanks and slash", " /JOB.GCODE \n", "JOB.GCODE"},
        {"blanks after the last slash", "dir/  a.nc\t", "a.nc"},
        {"64 characters", std::string(61, 'a') + ".nc", std::string(61, 'a') + ".nc"},
        {"65 characters", std::string(62, 'a') + ".nc", std::nullopt},
        {"dot", ".", std::nullopt},
        {"dot dot", "..", std::nullopt},
        {"dot dot inside", "a..b.nc", std::nullopt},
        {"dollar", "a$b.nc", std::nullopt},
        {"semicolon", "a;M5.nc", std::nullopt},
        {"inner line feed", "a\nM3 S1000.nc", std::nullopt},
        {"inner carriage return", "a\rb.nc", std::nullopt},
        {"soft reset byte",
         "a\x18"
         "b.nc",
         std::nullopt},
        {"feed hold character", "stop!.nc", std::nullopt},
        {"status query character", "what?.nc", std::nullopt},
        {"cycle start character", "a~b.nc", std::nullopt},
        {"line separator", "a\u2028b.nc", std::nullopt},
        {"letter encoded with a real-time byte", "\u00c4rger.nc", std::nullopt},
        {"letters without one", "Caf\u00e9 T\u00fcr.nc", "Caf\u00e9 T\u00fcr.nc"},
        {"invalid UTF-8", "a\xff.nc", std::nullopt},
        {"trailing slash", "jobs/", std::nullopt},
        {"only a slash", "/", std::nullopt},
        {"empty", "  ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanSdFileName(c.input), c.expected);
    }
}

TEST(SdFileName, SanitizedNamesPassTheCommandCheck) {
    // The inputs aim at what the check refuses: command characters, a double dot, line breaks with
    // nothing else, and letters whose UTF-8 holds real-time bytes.
    for (const char* project :
         {"Coaster #2", "Käse; $1 ?!~", "a..b", "\n\n", "日本語のプロジェクト名前"}) {
        SCOPED_TRACE(project);
        std::string name = sanitizeSdFileName(project, 123.0);
        // A refused name comes back without a value and so also fails this comparison.
        EXPECT_EQ(cleanSdFileName(name), name);
    }
}

TEST(SdFileName, JobBytesCountLineEndsAndMargin) {
    // 30 characters plus one line end make 31 bytes a line.
    std::vector<std::string> lines(1000, std::string(30, 'G'));
    EXPECT_EQ(sdJobBytes(lines), 39192);  // 1000 × 31 + 8192
    EXPECT_EQ(sdJobBytes({}), 8192);
    EXPECT_EQ(sdJobBytes({"é", ""}), 8192 + 3 + 1);  // UTF-8 bytes, not characters
}

}  // namespace
}  // namespace pelkor
