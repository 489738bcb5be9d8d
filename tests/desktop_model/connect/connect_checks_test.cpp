// connect_checks_test.cpp - Homing, $30 and the G54 offset checked on a loopback GRBL machine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/model/connect/connect_checks.h"
#include "device/session_fixture.h"
#include "model/device/device_profile.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each reply is parsed as one raw text. The table shows that the report may start in the middle of
// a line, that the first of two reports wins, and that a third number is not needed. A bad piece
// spoils the whole report: in "[G54:1.2.3,4,5]" the first piece is not cut down to 1.2, so nothing
// is found.
TEST(ParseG54Offset, FindsTheFirstOffsetAndNeedsTwoNumbers) {
    struct Case {
        const char* name;
        const char* reply;
        std::optional<std::pair<double, double>> expected;
    };
    const std::vector<Case> cases = {
        {"whole reply", "[G54:12.500,-3.000,0.000]\r\n[G55:1,2,3]\r\nok", std::pair{12.5, -3.0}},
        {"inside a line", "x[G54:1,2]", std::pair{1.0, 2.0}},
        {"the first of two", "[G54:1,2]\n[G54:5,6]", std::pair{1.0, 2.0}},
        {"one piece not a number", "[G54:1.2.3,4,5]", std::nullopt},
        {"no G54", "[G55:1,2,3]\nok", std::nullopt},
        {"one number", "[G54:7]", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<G54Offset> found = parseG54Offset(c.reply);
        // Presence is compared with an ASSERT so that a mismatch ends the test here; the lines
        // below dereference `c.expected` whenever `found` holds a value.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            // Exact comparison of doubles works because 12.5, -3, 1 and 2 all have exact binary
            // forms. A new case with a value such as 0.1 would rest on how the parser rounds.
            EXPECT_EQ(found->x, c.expected->first);
            EXPECT_EQ(found->y, c.expected->second);
        }
    }
}

// A machine on loopback whose "$$" and "$#" replies each case sets, and which notes when each
// line arrived.
class ConnectChecksTest : public test::SessionTest {
  protected:
    ConnectChecksTest() {
        // The handler stamps a line before it answers, so the time stored for "$H" is the start of
        // homing and not its end. It keeps the lock until it returns, including the homing sleep,
        // so a test that calls `arrivalCount` or `linesSince` in that time waits for the reply.
        // Each return gives a `std::string`, since the lambda's return type is deduced and has to
        // be the same on every path.
        responder.onLine([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            arrivals_.emplace_back(line, Clock::now());
            if (line == "$H") {
                std::this_thread::sleep_for(homingTime_);
                return std::string("ok\r\n");
            }
            if (line == "$$") {
                return settingsReply_;
            }
            if (line == "$#") {
                return offsetsReply_;
            }
            return std::string("ok\r\n");
        });
    }
    // This body runs before `mutex_`, `arrivals_` and the base class are destroyed, so the session
    // is stopped while the state used by the reply handler still exists. The checks go first
    // because they were built on the store and may be installed on the session.
    ~ConnectChecksTest() override {
        checks.reset();
        stopSession();
    }

    // The flags are written into the stored "v75" profile on top of what is already there, and
    // `query` is turned off for all tests. Call it before connecting or starting checks:
    // `onConnect` without explicit switches follows what is stored.
    void setProfile(bool autoHome, bool fetch, bool offsets) {
        DeviceProfile profile = DeviceProfile::load(kv, "v75");
        profile.autoHome = autoHome;
        profile.fetchOnConnect = fetch;
        profile.checkOffsets = offsets;
        profile.query = false;
        ASSERT_TRUE(profile.save(kv, "v75"));
    }
    // Replies are sent exactly as given, so a complete one must carry its own "ok" line. An empty
    // string plays a machine that does not answer within the window.
    void answer(std::string settings, std::string offsets) {
        std::lock_guard lock(mutex_);
        settingsReply_ = std::move(settings);
        offsetsReply_ = std::move(offsets);
    }
    // Runs the checks of `switches` on the connected session to their end.
    void runChecks(const ConnectCheckSwitches& switches) {
        // Console and flash are emptied first, so that what a case reads afterwards comes from
        // this run alone and not from the case before it.
        clearConsole();
        store->setFlash(std::nullopt);
        TaskHandle<void> run = checks->onConnect(*session, switches);
        // A valid handle means there was something to run; with every switch off, `onConnect`
        // returns an invalid one. These ASSERTs leave only this helper, and the calling test goes
        // on to its own expectations.
        ASSERT_TRUE(run.valid());
        ASSERT_TRUE(settle([&] { return run.done(); }));
        ASSERT_FALSE(run.failed());
    }
    // Copies the lines out under the lock. `first` is normally an earlier `arrivalCount()`; if
    // nothing has come since, the result is empty.
    std::vector<std::string> linesSince(std::size_t first) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> lines;
        for (std::size_t i = first; i < arrivals_.size(); ++i) {
            lines.push_back(arrivals_[i].first);
        }
        return lines;
    }
    std::size_t arrivalCount() const {
        std::lock_guard lock(mutex_);
        return arrivals_.size();
    }
    // Gives the first arrival of the line. A line that never came gives the clock's epoch, so a
    // difference of two results means something only if both lines were seen.
    Clock::time_point arrivalOf(const std::string& line) const {
        std::lock_guard lock(mutex_);
        for (const auto& [l, at] : arrivals_) {
            if (l == line) {
                return at;
            }
        }
        return {};
    }

    // The two 150 ms windows bound how long the checks collect reply lines, which keeps the cases
    // with a silent machine short.
    std::unique_ptr<ConnectChecks> checks =
        std::make_unique<ConnectChecks>(*store, ConnectCheckWindows{150ms, 150ms});
    // Tests write this without taking `mutex_`, so set it before connecting, while no "$H" can be
    // in progress.
    std::chrono::milliseconds homingTime_{0};

  private:
    mutable std::mutex mutex_;
    // Kept in order of arrival and never cleared, which is why tests remember a count and look at
    // what follows it.
    std::vector<std::pair<std::string, Clock::time_point>> arrivals_;
    std::string settingsReply_ = "ok\r\n";
    std::string offsetsReply_ = "ok\r\n";
};

TEST_F(ConnectChecksTest, WithEverySwitchOffNothingIsSentOrLogged) {
    setProfile(false, false, false);
    // Installed before connecting, so the connection itself has the chance to start the checks.
    // The direct call to `onConnect` below covers the second way in.
    checks->installOn(*session);
    connectWifi();
    const std::size_t before = arrivalCount();
    clearConsole();
    EXPECT_FALSE(checks->onConnect(*session).valid());
    executor.runReady();
    EXPECT_EQ(linesSince(before), std::vector<std::string>());
    EXPECT_EQ(console(), std::vector<std::string>());
    // Looks from the very first line, because a check started by the connection would have sent
    // its query before `before` was taken.
    for (const std::string& line : linesSince(0)) {
        EXPECT_TRUE(line != "$H" && line != "$$" && line != "$#") << line;
    }
}

TEST_F(ConnectChecksTest, SpindleMaximumIsComparedWithTheControllers30) {
    setProfile(false, true, false);
    connectWifi();
    struct Case {
        const char* name;
        std::string reply;
        std::string countLine;
        std::optional<std::string> flash;
    };
    // The count covers settings lines whether or not their value is usable: "$30=max" still counts
    // as 1, and silence is logged as 0. A flash needs a usable, nonzero $30 that differs from
    // 1000. So 255.9 is cut to 255 and reported, while 0, a missing $30, text, or 1e300, which
    // does not fit in 64 bits, raise none.
    const std::vector<Case> cases = {
        {"equal", "$0=10\r\n$30=1000\r\n$32=1\r\nok\r\n", "< $$ 3 settings", std::nullopt},
        {"fraction truncated", "$0=10\r\n$30=255.9\r\nok\r\n", "< $$ 2 settings",
         "Controller $30 = 255 differs from S-value Max 1000"},
        {"zero", "$30=0\r\nok\r\n", "< $$ 1 settings", std::nullopt},
        {"missing", "$0=10\r\n$31=0\r\nok\r\n", "< $$ 2 settings", std::nullopt},
        {"no reply in time", "", "< $$ 0 settings", std::nullopt},
        {"not a number", "$30=max\r\nok\r\n", "< $$ 1 settings", std::nullopt},
        {"beyond a 64-bit integer", "$30=1e300\r\nok\r\n", "< $$ 1 settings", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.reply, "ok\r\n");
        const std::size_t before = arrivalCount();
        runChecks({false, true, false});
        EXPECT_EQ(linesSince(before), std::vector<std::string>{"$$"});
        EXPECT_EQ(console(), std::vector<std::string>{c.countLine});
        EXPECT_EQ(store->flash(), c.flash);
    }
}

TEST_F(ConnectChecksTest, ANonZeroG54OffsetIsShownAndLogged) {
    setProfile(false, false, true);
    connectWifi();
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> flash;
        std::vector<std::string> console;
    };
    // X and Y are compared with zero within a thousandth, so 0.0005 and -0.0008 pass, and a Z of 5
    // plays no part. The flash drops needless decimals (X10, Y-3) while the console keeps one
    // (10.0, -3.0). Unlike the settings query, a missing reply leaves no console line.
    const std::vector<Case> cases = {
        {"zero", "[G54:0.000,0.000,0.000]\r\nok\r\n", std::nullopt, {}},
        {"within a thousandth, Z ignored",
         "[G54:0.0005,-0.0008,5.000]\r\nok\r\n",
         std::nullopt,
         {}},
        {"ten in X",
         "[G54:10.000,0.000,0.000]\r\nok\r\n",
         "Workpiece offset G54 X10 Y0",
         {"< G54 offset 10.0, 0.0"}},
        {"fractions",
         "[G55:1,1,1]\r\n[G54:12.500,-3.000,0.000]\r\nok\r\n",
         "Workpiece offset G54 X12.5 Y-3",
         {"< G54 offset 12.5, -3.0"}},
        {"no reply in time", "", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("ok\r\n", c.reply);
        const std::size_t before = arrivalCount();
        runChecks({false, false, true});
        EXPECT_EQ(linesSince(before), std::vector<std::string>{"$#"});
        EXPECT_EQ(console(), c.console);
        EXPECT_EQ(store->flash(), c.flash);
    }
}

TEST_F(ConnectChecksTest, OnConnectingHomingIsLoggedBeforeTheSettingsAreAskedFor) {
    setProfile(true, true, true);
    homingTime_ = 300ms;
    answer("$30=255\r\nok\r\n", "[G54:10.000,0.000,0.000]\r\nok\r\n");
    checks->installOn(*session);
    const std::size_t before = arrivalCount();
    connectWifi();
    // The offset query is the last of the three checks, so its console line marks the end of the
    // whole run.
    ASSERT_TRUE(settle([&] { return consoleHas("< G54 offset 10.0, 0.0"); }));

    std::vector<std::string> sent;
    for (const std::string& line : linesSince(before)) {
        if (line.starts_with('$')) {
            sent.push_back(line);
        }
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"$H", "$$", "$#"}));
    // "$$" waits for the machine's answer to "$H".
    EXPECT_GE(arrivalOf("$$") - arrivalOf("$H"), homingTime_);
    const std::vector<std::string> log = console();
    // Gives the position in the log, or `log.size()` for a line that is absent. That is why the
    // next check compares with the size, to prove the homing line exists before its order is
    // tested.
    const auto at = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    ASSERT_LT(at("> $H (auto-home on connect) ok"), static_cast<std::ptrdiff_t>(log.size()));
    EXPECT_LT(at("> $H"), at("> $H (auto-home on connect) ok"));
    EXPECT_LT(at("> $H (auto-home on connect) ok"), at("< $$ 1 settings"));
    // The second warning replaces the first.
    EXPECT_EQ(store->flash(), "Workpiece offset G54 X10 Y0");
}

TEST_F(ConnectChecksTest, ChecksCutShortByTheirOwnerTouchNothingMore) {
    setProfile(false, true, true);
    connectWifi();
    // Both replies would raise a warning if the run went on: 255 differs from the maximum of 1000,
    // and X is 10. An empty flash at the end therefore shows that the run stopped.
    answer("$30=255\r\nok\r\n", "[G54:10.000,0.000,0.000]\r\nok\r\n");
    clearConsole();
    store->setFlash(std::nullopt);
    const std::size_t before = arrivalCount();
    TaskHandle<void> run = checks->onConnect(*session);
    ASSERT_TRUE(run.valid());
    // The settings query is under way on its worker, collecting lines for its window.
    ASSERT_TRUE(settleOnFlag([&] { return arrivalCount() > before; }));
    // Destroying the owner must still let the handle reach `done()`. The profile asks for both
    // queries, yet only "$$" has gone out and "$#" must not follow.
    checks.reset();
    ASSERT_TRUE(settle([&] { return run.done(); }));
    EXPECT_EQ(linesSince(before), std::vector<std::string>{"$$"});
    EXPECT_EQ(console(), std::vector<std::string>());
    EXPECT_EQ(store->flash(), std::nullopt);
}

}  // namespace
}  // namespace pelkor
