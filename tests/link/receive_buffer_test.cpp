// receive_buffer_test.cpp - Cutting received bytes into reply lines and status reports.
#include "link/receive_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace pelkor {
namespace {

using Reports = std::vector<std::string>;
const std::string kReport = "<Idle|MPos:0.000,0.000,0.000|FS:0,0>";

// Every line takeLine gives until it gives nothing.
std::vector<std::string> drain(ReceiveBuffer& buffer) {
    std::vector<std::string> lines;
    while (auto line = buffer.takeLine()) {
        lines.push_back(*line);
    }
    return lines;
}

TEST(ReceiveBufferTest, OkWithCrLfGivesTheLineThenAnEmptyOne) {
    ReceiveBuffer buffer;
    EXPECT_TRUE(buffer.append("ok\r\n").empty());
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"ok", ""}));
    EXPECT_TRUE(buffer.empty());
}

TEST(ReceiveBufferTest, ReportsLeaveTheBufferAndRepliesStay) {
    ReceiveBuffer buffer;
    EXPECT_EQ(buffer.append(kReport + "\r\nok\r\n"), Reports{kReport});
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"ok", ""}));

    // Several in one read, between other lines, with LF, CR or CR LF ends.
    EXPECT_EQ(buffer.append("[MSG:x]\n<Run|A:1>\r  <Hold:0|B>  \r\nerror:2\n"),
              (Reports{"<Run|A:1>", "<Hold:0|B>"}));
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"[MSG:x]", "error:2"}));
}

TEST(ReceiveBufferTest, AReportSplitOverTwoReadsLeavesOnceWhole) {
    ReceiveBuffer buffer;
    EXPECT_TRUE(buffer.append("<Idle|MPos:0.0").empty());
    EXPECT_FALSE(buffer.takeLine().has_value());
    EXPECT_EQ(buffer.append("00,0.000,0.000|FS:0,0>"), Reports{kReport});
    // Its line end, arriving later, leaves an empty line that a wait skips.
    EXPECT_TRUE(buffer.append("\r\n").empty());
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"", ""}));
}

TEST(ReceiveBufferTest, ACrWhoseLfComesInTheNextReadLeavesAnEmptyLine) {
    ReceiveBuffer buffer;
    buffer.append("ok\r");
    EXPECT_EQ(buffer.takeLine(), "ok");
    EXPECT_FALSE(buffer.takeLine().has_value());
    buffer.append("\nerror:9\r\n");
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"", "error:9", ""}));
}

TEST(ReceiveBufferTest, OnlyOkOrAReportShapeIsTakenWithoutALineEnd) {
    ReceiveBuffer buffer;
    buffer.append("  ok ");
    EXPECT_EQ(buffer.takeLine(), "ok");
    EXPECT_TRUE(buffer.empty());

    buffer.append("<Idle>");  // no "|": not a report, yet a whole reply
    EXPECT_EQ(buffer.takeLine(), "<Idle>");

    buffer.append("error:2");  // may go on: wait for its line end
    EXPECT_FALSE(buffer.takeLine().has_value());
    buffer.append("0\n");
    EXPECT_EQ(buffer.takeLine(), "error:20");
}

TEST(ReceiveBufferTest, UndecodableLinesReadAsEmpty) {
    ReceiveBuffer buffer;
    EXPECT_TRUE(buffer.append("o\xFFk\n<Idle|\xC3>\nok\n").empty());
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"", "", "ok"}));
}

TEST(ReceiveBufferTest, JunkAheadOfAnOkIsDroppedAndTheOkKept) {
    ReceiveBuffer buffer;
    // Without a line end, then the acknowledgement in a later read.
    buffer.append("garbage from a reset");
    EXPECT_FALSE(buffer.takeLine().has_value());
    buffer.append("ok\r\n");
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"ok", ""}));
    // Bytes that are no text glued to the "ok" in one read.
    buffer.append("\x01\xFE\x07ok\n");
    EXPECT_EQ(drain(buffer), std::vector<std::string>{"ok"});
    // Replies split over reads are not junk.
    buffer.append("o");
    buffer.append("k\n");
    buffer.append("[MSG:");
    buffer.append("ok]\n");
    buffer.append("error:");
    buffer.append("9\n");
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"ok", "[MSG:ok]", "error:9"}));
    // Text ahead of an "ok" on one line stays what it is.
    buffer.append("Grbl ok\n");
    EXPECT_EQ(drain(buffer), std::vector<std::string>{"Grbl ok"});
}

TEST(ReceiveBufferTest, TextJunkBeforeAReplyIsDroppedAndTold) {
    struct Case {
        std::string received;
        std::string line;     // what takeLine gives
        std::string dropped;  // what the link is told; "" for nothing
    };
    const std::vector<Case> cases = {
        {"<Idle|MPos:0.000,0ok\r\n", "ok", "<Idle|MPos:0.000,0"},
        {"<Idle|MPos:0.0ERROR:20\n", "error:20", "<Idle|MPos:0.0"},
        {"[MSG:Reset to contok\n", "ok", "[MSG:Reset to cont"},
        {"\x01\xFEok\n", "ok", "\\x01\\xFE"},
        // Whole lines and plain text that end in "ok" stay what they are.
        {"Grbl ok\n", "Grbl ok", ""},
        {">G54:ok\n", ">G54:ok", ""},
        {"[MSG:ok]\n", "[MSG:ok]", ""},
        {"<Idle>ok\n", "<Idle>ok", ""},
        {"error:20\n", "error:20", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        ReceiveBuffer buffer;
        std::vector<std::string> dropped;
        buffer.setOnDropped([&dropped](const std::string& junk) { dropped.push_back(junk); });
        EXPECT_TRUE(buffer.append(c.received).empty());
        EXPECT_EQ(buffer.takeLine(), c.line);
        EXPECT_EQ(dropped, c.dropped.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.dropped});
    }
}

TEST(ReceiveBufferTest, AnAwaitedReplyIsTakenFromBehindTextOfNoLineForm) {
    struct Case {
        std::string line;
        std::optional<std::string> reply;  // what a waiting command gets
        std::string dropped;               // what the link is told; "" for nothing
    };
    const std::vector<Case> cases = {
        {"xyzok", "ok", "xyz"},
        {"MPos:0.000,0ok", "ok", "MPos:0.000,0"},
        {"garbage error:20", "error:20", "garbage"},
        {"Foo ERROR:3", "error:3", "Foo"},
        {"okok", "ok", "ok"},
        {std::string(250, 'x') + "ok", "ok", std::string(200, 'x') + "\u2026 (250 bytes)"},
        // Shortened before a character it would cut.
        {"\u00e9" + std::string(197, 'x') + "\u00e9ok", "ok",
         "\u00e9" + std::string(197, 'x') + "\u2026 (201 bytes)"},
        // Replies as they stand.
        {"ok", "ok", ""},
        {"error:9", "error:9", ""},
        {"ALARM:1", "ALARM:1", ""},
        // The machine's own line forms end no command, whatever they end in.
        {"Grbl 1.1h ok", std::nullopt, ""},
        {"$N0=G54ok", std::nullopt, ""},
        {">G54:ok", std::nullopt, ""},
        {"[MSG:ok]", std::nullopt, ""},
        {"<Idle>ok", std::nullopt, ""},
        {"echo:SD card ok", std::nullopt, ""},
        {"[MSG:Caution: Unlocked]", std::nullopt, ""},
        {"okay", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ReceiveBuffer buffer;
        std::vector<std::string> dropped;
        buffer.setOnDropped([&dropped](const std::string& junk) { dropped.push_back(junk); });
        EXPECT_EQ(buffer.replyOf(c.line), c.reply);
        EXPECT_EQ(dropped, c.dropped.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.dropped});
    }
}

TEST(ReceiveBufferTest, AReplyAfterAFloodBeyondTheBoundIsKept) {
    ReceiveBuffer buffer;
    std::vector<std::string> dropped;
    buffer.setOnDropped([&dropped](const std::string& junk) { dropped.push_back(junk); });
    // The line outgrows the bound before its "ok" comes, and again with it.
    buffer.appendBounded(std::string(100, 'x'), 64);
    EXPECT_LE(buffer.bytes().size(), 64u);
    buffer.appendBounded(std::string(60, 'x') + "o", 64);
    buffer.appendBounded("k\r\n", 64);
    const std::optional<std::string> line = buffer.takeLine();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(buffer.replyOf(*line), "ok");
    EXPECT_EQ(dropped, (std::vector<std::string>{std::string(84, 'x'), std::string(61, 'x'),
                                                 std::string(15, 'x')}));
    // All in one read, an "error:N" too.
    buffer.clear();
    buffer.appendBounded(std::string(500, 'x') + "error:20\n", 64);
    EXPECT_EQ(drain(buffer), std::vector<std::string>{"error:20"});
    EXPECT_EQ(dropped.back(), std::string(200, 'x') + "\u2026 (500 bytes)");
}

TEST(ReceiveBufferTest, AReportGluedToAReplyLeavesAndTheReplyStays) {
    ReceiveBuffer buffer;
    // A bare "ok" whose line end never came, then a report in the same read.
    EXPECT_EQ(buffer.append("ok" + kReport + "\r\n"), Reports{kReport});
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"ok", ""}));
    // The other way round, and split over reads.
    EXPECT_TRUE(buffer.append("<Idle|MPos:0.000,0.000,").empty());
    EXPECT_EQ(buffer.append("0.000|FS:0,0>ok\n"), Reports{kReport});
    EXPECT_EQ(drain(buffer), std::vector<std::string>{"ok"});
    // Without any line end: the report leaves and the "ok" is taken as it stands.
    EXPECT_EQ(buffer.append("ok" + kReport), Reports{kReport});
    EXPECT_EQ(buffer.takeLine(), "ok");
}

TEST(ReceiveBufferTest, LineEndsAndClear) {
    ReceiveBuffer buffer;
    buffer.append("ok");
    EXPECT_FALSE(buffer.hasLineEnd());
    buffer.append("\n");
    EXPECT_TRUE(buffer.hasLineEnd());
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
}

// A reply owed from before answers no later line, whether it came before the next line was
// booked or while it waited to go out; a message pays nothing, a restart forgives.
TEST(ReceiveBufferTest, AnOwedReplyIsPaidOffBeforeTheNextLineGoesOut) {
    struct Case {
        const char* name;
        std::vector<std::string> meanwhile;  // what comes while the next line waits to go out
    };
    const std::string banner = "\r\nGrbl 1.1h ['$' for help]\r\n";
    const Case cases[] = {
        {"whole", {"ok\r\n"}},
        {"without its line end yet", {"ok"}},
        {"after a message that pays nothing", {"[MSG:Caution: Unlocked]\r\n", "ok\r\n"}},
        {"never, as a restart forgives it", {banner}},
        {"a rejection behind a report cut short", {"<Idle|MPos:0.000,0error:2\r\n"}},
    };
    constexpr ReplyLedger::Time kNow{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiveBuffer buffer;
        buffer.replies().giveUp(buffer.expect("$H"), kNow);
        for (const std::string& bytes : c.meanwhile) {
            EXPECT_TRUE(buffer.owesEarlier(kNow)) << "the next line went out too soon";
            buffer.append(bytes);
        }
        ASSERT_FALSE(buffer.owesEarlier(kNow));
        const ReplyLedger::Ticket next = buffer.expect("G0 X1");
        buffer.append("ok\r\n");
        while (const std::optional<std::string> line = buffer.takeLine()) {
            buffer.route(*line);
        }
        EXPECT_EQ(buffer.replies().take(next), "ok");
    }
}

TEST(ReceiveBufferTest, BoundedAppendHandsBackEachReportAndCapsUnreadText) {
    ReceiveBuffer buffer;
    for (int i = 0; i < 10; ++i) {
        std::string report = "<Run|MPos:" + std::to_string(i) + ".000,0.000,0.000|FS:0,0>\n";
        EXPECT_EQ(buffer.appendBounded(report, 64).size(), 1u);
    }

    // Oldest whole lines go first; a run without any line end goes whole.
    buffer.appendBounded("error:1\nerror:2\nok\n" + std::string(50, 'x') + "\n", 64);
    EXPECT_LE(buffer.bytes().size(), 64u);
    EXPECT_EQ(buffer.takeLine(), "error:2") << "only the oldest line had to go";
    buffer.appendBounded(std::string(100, 'y'), 64);
    EXPECT_EQ(buffer.bytes(), std::string(16, 'y')) << "a tail that may begin a reply stays";
}

}  // namespace
}  // namespace pelkor
