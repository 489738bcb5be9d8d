// reply_ledger_test.cpp - Which line each reply answers, and what settles a reply still owed.
#include "link/reply_ledger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using Payee = ReplyLedger::Payee;

constexpr auto kReplyWait = 8000ms;
constexpr ReplyLedger::Time kGaveUp = 10s;

TEST(ReplyLedgerTest, EachReplyAnswersTheOldestLineOwed) {
    ReplyLedger ledger(kReplyWait);
    const ReplyLedger::Ticket homing = ledger.expect("$H");
    EXPECT_EQ(ledger.giveUp(homing, kGaveUp), std::nullopt);
    const ReplyLedger::Ticket move = ledger.expect("G1 X9");
    EXPECT_EQ(ledger.pay("ok"), Payee::earlier);
    EXPECT_EQ(ledger.take(move), std::nullopt) << "the homing's reply answered the move";
    EXPECT_EQ(ledger.pay("error:2"), Payee::awaited);
    EXPECT_EQ(ledger.take(move), "error:2");
    EXPECT_EQ(ledger.pay("ok"), Payee::nobody);

    // A reply that came just as its wait ended is still its own.
    const ReplyLedger::Ticket query = ledger.expect("$I");
    ledger.pay("ok");
    EXPECT_EQ(ledger.giveUp(query, kGaveUp), "ok");
    EXPECT_FALSE(ledger.owesEarlier(kGaveUp));
}

// What a line whose wait ended owes, and what settles it.
TEST(ReplyLedgerTest, TheMachinesWordOrOneReplyWaitSettlesWhatIsOwed) {
    struct Case {
        const char* name;
        const char* line;
        std::function<void(ReplyLedger&)> then;
        ReplyLedger::Time at;  // when it is asked whether the line still owes
        bool owes;
    };
    const auto report = [](const char* text, bool linesAhead = false) {
        return [text, linesAhead](ReplyLedger& l) { l.heard(text, linesAhead); };
    };
    const auto nothing = [](ReplyLedger&) {};
    const Case cases[] = {
        {"nothing yet", "[ESP410]", nothing, kGaveUp + kReplyWait - 1ms, true},
        {"one reply wait later", "[ESP410]", nothing, kGaveUp + kReplyWait, false},
        {"its reply", "[ESP410]", [](ReplyLedger& l) { l.pay("ok"); }, kGaveUp, false},
        {"a reset or a restart", "[ESP410]", [](ReplyLedger& l) { l.forgive(); }, kGaveUp, false},
        {"at rest, receive buffer empty", "M5", report("<Idle|MPos:0,0,0|Bf:15,128>"), kGaveUp,
         false},
        {"in an alarm, receive buffer empty", "M5", report("<Alarm|MPos:0,0,0|Bf:15,128>"), kGaveUp,
         false},
        {"no buffer shown", "M5", report("<Idle|MPos:0,0,0|FS:0,0>"), kGaveUp, true},
        {"a whole line read before the report", "M5", report("<Idle|Bf:15,128>", true), kGaveUp,
         true},
        {"the buffer not empty", "M5",
         [](ReplyLedger& l) {
             l.heard("<Idle|Bf:15,128>", true);
             l.heard("<Idle|Bf:15,100>", false);
         },
         kGaveUp, true},
        {"a dwell, which rests the machine", "G4 P20", report("<Idle|Bf:15,128>"), kGaveUp, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyLedger ledger(kReplyWait);
        ledger.giveUp(ledger.expect(c.line), kGaveUp);
        c.then(ledger);
        EXPECT_EQ(ledger.owesEarlier(c.at), c.owes);
    }
}

// A reset while a line's caller still waits: that line may yet be answered, but owes nothing
// once its wait ends.
TEST(ReplyLedgerTest, AResetWhileALineWaitsLeavesNothingOwedAfterIt) {
    ReplyLedger ledger(kReplyWait);
    const ReplyLedger::Ticket line = ledger.expect("G1 X2");
    ledger.forgive();
    EXPECT_EQ(ledger.giveUp(line, kGaveUp), std::nullopt);
    EXPECT_FALSE(ledger.owesEarlier(kGaveUp));

    const ReplyLedger::Ticket unlock = ledger.expect("$X");
    ledger.forgive();  // the reset's banner, read after the unlock went out
    EXPECT_EQ(ledger.pay("ok"), Payee::awaited);
    EXPECT_EQ(ledger.take(unlock), "ok");
}

}  // namespace
}  // namespace pelkor
