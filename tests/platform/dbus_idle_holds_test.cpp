// dbus_idle_holds_test.cpp - The desktop's idle holds against stand-ins on private D-Bus daemons.
#include "platform/qt/dbus_idle_holds.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "platform/dbus_stand_ins.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using test::pumpUntil;

const QString kProgram = QStringLiteral("PELKOR Studio");
const std::string kReason = "A laser job or an upload is running";

class DBusIdleHoldTest : public ::testing::Test {
  protected:
    // A failed assertion in SetUp keeps the test body from running, so a machine without
    // dbus-daemon reports that one problem.
    void SetUp() override { ASSERT_EQ(desktop.problem(), ""); }

    // Asks and waits for the answer.
    static std::optional<bool> askAndWait(IdleHold& hold) {
        // Stays empty when no answer comes within the limit, which equals neither true nor false,
        // so a timeout is not mistaken for a refusal.
        std::optional<bool> answer;
        hold.ask(kReason, [&answer](bool held) { answer = held; });
        pumpUntil([&answer] { return answer.has_value(); });
        return answer;
    }

    // QCoreApplication keeps using argc and argv for as long as it lives, so they are declared
    // before it and destroyed after it.
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    // Declared after app, so the buses and connections are gone before the application object is.
    test::StandInDesktop desktop;
    const QString sessionAddress = desktop.sessionBus.address();
    const QString systemAddress = desktop.systemBus.address();
    test::StandInServices& standIns = desktop.standIns;
};

TEST_F(DBusIdleHoldTest, TheScreenSaverIsAskedByNameAndReasonAndGivenItsCookieBack) {
    auto hold = screenSaverIdleHold(desktop.connectorTo(sessionAddress), kProgram);
    EXPECT_EQ(askAndWait(*hold), true);
    test::StandInCalls calls = standIns.calls();
    ASSERT_EQ(calls.screenSaverInhibits.size(), 1u);
    EXPECT_EQ(calls.screenSaverInhibits[0],
              (std::vector<std::string>{kProgram.toStdString(), kReason}));
    EXPECT_TRUE(calls.unInhibits.empty());

    hold->letGo();
    ASSERT_TRUE(pumpUntil([this] { return !standIns.calls().unInhibits.empty(); }));
    EXPECT_EQ(standIns.calls().unInhibits, calls.cookies);
    EXPECT_TRUE(standIns.calls().loginInhibits.empty());
}

TEST_F(DBusIdleHoldTest, LogindHoldsOffIdlenessOnlyAndTheHoldEndsWithItsDescriptor) {
    auto hold = loginIdleHold(desktop.connectorTo(systemAddress), kProgram);
    EXPECT_EQ(askAndWait(*hold), true);
    test::StandInCalls calls = standIns.calls();
    ASSERT_EQ(calls.loginInhibits.size(), 1u);
    // Idle only, never "sleep": the user's own suspend stays theirs.
    EXPECT_EQ(calls.loginInhibits[0],
              (std::vector<std::string>{"idle", kProgram.toStdString(), kReason, "block"}));
    // The condition is never true, so this just runs events for 50 ms, time for a descriptor
    // dropped too early to show.
    pumpUntil([] { return false; }, 50ms);
    EXPECT_FALSE(standIns.descriptorClosed(0)) << "the hold is still held";

    hold->letGo();
    EXPECT_TRUE(pumpUntil([this] { return standIns.descriptorClosed(0); }));
    EXPECT_TRUE(standIns.calls().screenSaverInhibits.empty());
}

TEST_F(DBusIdleHoldTest, GoingAwayHasLetGoWhenItReturns) {
    auto screenSaver = screenSaverIdleHold(desktop.connectorTo(sessionAddress), kProgram);
    auto login = loginIdleHold(desktop.connectorTo(systemAddress), kProgram);
    ASSERT_EQ(askAndWait(*screenSaver), true);
    ASSERT_EQ(askAndWait(*login), true);

    // The program ends: no event is handled after the holds go.
    screenSaver.reset();
    login.reset();
    // Nothing is pumped between the resets and this check, so the cookie must have reached the
    // service before the reset returned.
    EXPECT_EQ(standIns.calls().unInhibits, standIns.calls().cookies);
    const auto end = std::chrono::steady_clock::now() + 60s;  // a guard against a hang only
    // Sleeps instead of pumping, so the closing cannot depend on this thread's events.
    while (!standIns.descriptorClosed(0) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(standIns.descriptorClosed(0));
}

TEST_F(DBusIdleHoldTest, AMissingServiceOrBusIsARefusal) {
    const QString noBus = desktop.noBus();
    struct Case {
        const char* name;
        std::unique_ptr<IdleHold> hold;
    };
    Case cases[] = {
        {"no screen saver on the system bus",
         screenSaverIdleHold(desktop.connectorTo(systemAddress), kProgram)},
        {"no logind on the session bus",
         loginIdleHold(desktop.connectorTo(sessionAddress), kProgram)},
        {"no session bus", screenSaverIdleHold(desktop.connectorTo(noBus), kProgram)},
        {"no system bus", loginIdleHold(desktop.connectorTo(noBus), kProgram)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(askAndWait(*c.hold), false);
    }
    EXPECT_TRUE(standIns.calls().screenSaverInhibits.empty());
    EXPECT_TRUE(standIns.calls().loginInhibits.empty());
}

TEST_F(DBusIdleHoldTest, AskingReturnsWhileTheBusIsStillConnecting) {
    std::promise<void> greeted;
    // Shared because the connector lambda holds a copy, and a plain future would make that lambda
    // impossible to copy.
    std::shared_future<void> greeting = greeted.get_future().share();
    DBusConnector reach = desktop.connectorTo(sessionAddress);
    // This connector blocks until the promise is kept further down on the main thread. If ask ran
    // it on the calling thread, the test would never get that far.
    auto hold = screenSaverIdleHold(
        [greeting, reach] {
            greeting.wait();  // a bus slow to answer its greeting
            return reach();
        },
        kProgram);
    std::optional<bool> answer;
    hold->ask(kReason, [&answer](bool held) { answer = held; });
    pumpUntil([] { return false; }, 100ms);
    EXPECT_FALSE(answer) << "the main thread went on while the bus kept it waiting";

    // Lets the connector go on, so the answer held back so far must now arrive as a granted hold.
    greeted.set_value();
    EXPECT_TRUE(pumpUntil([&answer] { return answer.has_value(); }));
    EXPECT_EQ(answer, true);
    EXPECT_EQ(standIns.calls().screenSaverInhibits.size(), 1u);
}

}  // namespace
}  // namespace pelkor
