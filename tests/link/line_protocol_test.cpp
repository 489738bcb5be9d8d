// line_protocol_test.cpp - Reply classes and the three reply tests of the line protocol.
#include "link/line_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link_errors.h"
#include "platform/error.h"

namespace pelkor {
namespace {

// Pins down how machine replies are read and how outgoing lines are vetted, mostly with tables of
// input and expected result; SCOPED_TRACE names the row that fails. The first tests cover replies:
// their class, whether they end a command, and what counts as a status report. The next two cover
// which rejections a stream may run past, judged once by the line sent and once by the reply. The
// last ones cover text on its way out: stripping comments and finding bytes or line ends that
// would act on their own. No state is shared, so the tests can run in any order.
TEST(LineProtocolTest, ClassifiesReplyLines) {
    struct Case {
        const char* line;
        ReplyClass expected;
    };
    // Case does not matter, but the word must be complete: "ok T:25" acknowledges, while "okay"
    // falls to other. "ERROR" without a colon or code is still a rejection.
    const Case cases[] = {
        {"ok", ReplyClass::acknowledgement},
        {"OK", ReplyClass::acknowledgement},
        {"ok T:25", ReplyClass::acknowledgement},
        {"okay", ReplyClass::other},
        {"error:20", ReplyClass::rejection},
        {"ERROR", ReplyClass::rejection},
        {"ALARM:1", ReplyClass::alarm},
        {"alarm", ReplyClass::alarm},
        {"<Idle|MPos:0,0,0>", ReplyClass::statusReport},
        {"[MSG:Reset to continue]", ReplyClass::other},
        {"$32=1", ReplyClass::other},
        {"", ReplyClass::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(classifyReply(c.line), c.expected);
        // Derived from the class, so both functions must agree: a status report or a "[MSG:...]"
        // line that arrives in between must not finish the waiting command.
        bool ends = c.expected == ReplyClass::acknowledgement ||
                    c.expected == ReplyClass::rejection || c.expected == ReplyClass::alarm;
        EXPECT_EQ(endsCommand(c.line), ends);
    }
}

TEST(LineProtocolTest, StatusReports) {
    EXPECT_TRUE(isStatusReport("<Idle|MPos:0.000,0.000,0.000|FS:0,0>"));
    EXPECT_TRUE(isStatusReport("  <Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n"));
    EXPECT_TRUE(isStatusReport("\u00A0<Run|FS:0,0>\u2028"));
    // The shortest accepted form: the brackets and one "|" are enough, whereas "<Idle>" fails for
    // want of the "|".
    EXPECT_TRUE(isStatusReport("<|>"));
    EXPECT_FALSE(isStatusReport("<>"));
    EXPECT_FALSE(isStatusReport("<Idle>"));
    EXPECT_FALSE(isStatusReport("ok"));
    EXPECT_FALSE(isStatusReport("<Idle|MPos"));
}

TEST(LineProtocolTest, ProgramEndAndLaserOffRejectionsAreTolerated) {
    // Only the first word decides, with leading zeros and surrounding blanks ignored, so "m05"
    // reads as M5 and "M2 X0" still counts.
    for (const char* line : {"M5", "m05", "M30 ;end", "M2 X0", "  m5  ", "\tM30", "M2"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(streamErrorTolerated(line));
    }
    // The whole number must match, so M50 and M300 are not M5 and M30. An M5 after a motion does
    // not excuse the line, and a line end left on "M5\n" spoils the match.
    for (const char* line : {"M50", "M3 S0", "M300", "G1 X5 M5", "M5\n", "M", ""}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(streamErrorTolerated(line));
    }
}

TEST(LineProtocolTest, OnlyErrorCodeEightIsFatal) {
    struct Case {
        const char* reply;
        bool tolerated;
    };
    // Expected false are codes 8 and 9, and replies that are no error at all, such as "ok" or an
    // alarm. The code is compared as a number, so "error:08" equals 8; a missing or unreadable
    // code gives true.
    const Case cases[] = {
        {"error:8", false},
        {"ERROR : 8", false},
        {"error:08", false},
        {" error:\u00A08\r\n", false},
        {"error: see error:8", false},  // the first readable code counts
        {"error:20", true},
        {"error: 1", true},
        {"error", true},
        {"error:abc", true},
        {"error:99999999999999999999", true},  // too large to read: not 8
        {"error:9", false},                    // locked by an alarm: nothing after it runs
        {"ERROR: 9\r\n", false},
        {"error:19", true},
        {"ok", false},
        {"ALARM:1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(grblErrorCode(c.reply), c.tolerated);
    }
}

TEST(LineProtocolTest, CommentsLeaveALineBeforeItGoesOut) {
    // Removing a comment leaves the blanks on both sides of it, hence the two spaces in "G0 X1
    // Y2"; only the ends are trimmed. A ";" inside parentheses does not start a comment, and an
    // unclosed "(" runs to the end of the line.
    const std::pair<const char*, const char*> cases[] = {
        {"G1 X5 (done!)", "G1 X5"},
        {"G1 X5 ; why?", "G1 X5"},
        {"(head) G0 X1 (mid) Y2", "G0 X1  Y2"},
        {"G1 X1 (unclosed ~", "G1 X1"},
        {"(only a comment)", ""},
        {"; only a comment", ""},
        {"G1 X1 (a;b) Y2", "G1 X1  Y2"},
        {"  M5  ", "M5"},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(withoutComments(line), expected);
    }
}

TEST(LineProtocolTest, RealTimeBytesAreFoundWhereverTheyStand) {
    EXPECT_FALSE(firstRealtimeByte("G1 X5 Y2 S500 F3000"));
    EXPECT_EQ(firstRealtimeByte("G1 X5!"), '!');
    EXPECT_EQ(firstRealtimeByte("M117 Ready?"), '?');
    EXPECT_EQ(firstRealtimeByte("G1 ~X5"), '~');
    EXPECT_EQ(firstRealtimeByte("G1\x18X5"), 0x18);
    EXPECT_EQ(firstRealtimeByte("G1 X5 \x85"), 0x85);
    // The scan works on bytes, not characters: the accented letter is 0xC3 0xA9 in UTF-8, and the
    // first of the two is reported.
    EXPECT_EQ(firstRealtimeByte("M117 caf\u00e9"), 0xC3);  // every byte from 0x80 up
}

TEST(LineProtocolTest, ACommandWithAnInnerLineEndIsRefused) {
    EXPECT_NO_THROW(ensureOneLine("G1 X1 Y2"));
    for (const char* command : {"G1 X1\nM3 S1000", "G1\rX1", "$J=X1\r\n"}) {
        SCOPED_TRACE(command);
        try {
            ensureOneLine(command);
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the next command.
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), linkerr::kNotOneLine);
        }
    }
}

TEST(LineProtocolTest, ValuesThatWouldActInsideALineAreFound) {
    struct Case {
        const char* name;
        std::string value;
        bool uptoCommands;  // with the highest defined real-time byte
        bool uptoAll;       // with every byte from 0x80 up
    };
    // The two flags differ only for text whose UTF-8 bytes all lie above the command range. The e
    // acute ends in 0xA9 and passes the narrow check, but the A umlaut ends in 0x84, inside the
    // range, and is caught by both. Control characters, line separators and invalid UTF-8 are
    // caught under either limit.
    const std::vector<Case> cases = {
        {"plain", "Home Net-5;$(x)", false, false},
        {"line feed", "a\nb", true, true},
        {"carriage return", "a\rb", true, true},
        {"tab", "a\tb", true, true},
        {"delete", "a\x7f", true, true},
        {"soft reset", "\x18", true, true},
        {"status", "a?", true, true},
        {"hold", "a!", true, true},
        {"resume", "~a", true, true},
        {"C1 control", "a\xc2\x85", true, true},
        {"line separator", "a\xe2\x80\xa8", true, true},
        {"byte 0x85", "a\x85", true, true},
        {"invalid UTF-8", "a\xff", true, true},
        {"e acute", "caf\xc3\xa9", false, true},
        {"A umlaut", "\xc3\x84", true, true},
        {"CJK", "\xe5\xae\xb6", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(actsInsideGrblLine(c.value, realtime::kLastCommandByte), c.uptoCommands);
        EXPECT_EQ(actsInsideGrblLine(c.value, realtime::kLastExtendedByte), c.uptoAll);
    }
}

}  // namespace
}  // namespace pelkor
