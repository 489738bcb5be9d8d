// keep_awake_job_test.cpp - Jobs keep the computer from going idle through the desktop's D-Bus
// services, here stand-ins on private buses.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/services/keep_awake_holds.h"
#include "desktop/ui_fixture.h"
#include "i18n/i18n.h"
#include "job/job_fixture.h"
#include "platform/dbus_stand_ins.h"
#include "platform/qt/dbus_idle_holds.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// A way of holding that counts the answers the program got through it.
class CountedHold final : public IdleHold {
  public:
    CountedHold(std::unique_ptr<IdleHold> hold, int& held) : hold_(std::move(hold)), held_(held) {}
    void ask(const std::string& reason, std::function<void(bool held)> answered) override {
        hold_->ask(reason, [this, answered = std::move(answered)](bool held) {
            held_ += held ? 1 : 0;
            answered(held);
        });
    }
    void letGo() override { hold_->letGo(); }

  private:
    std::unique_ptr<IdleHold> hold_;
    int& held_;
};

class KeepAwakeJobTest : public JobTest {
  protected:
    void SetUp() override { ASSERT_EQ(desktop.problem(), ""); }
    ~KeepAwakeJobTest() override {
        // The holds outlive the store, as in the program.
        store.reset();
        executor.runReady();
        holds.reset();
    }

    // Opens the store with the program's two holds, on the buses at these addresses.
    void openWithHolds(const QString& sessionAddress, const QString& systemAddress) {
        std::vector<std::unique_ptr<IdleHold>> ways;
        ways.push_back(
            std::make_unique<CountedHold>(screenSaverIdleHold(desktop.connectorTo(sessionAddress),
                                                              QStringLiteral("PELKOR Studio")),
                                          heldAnswers));
        ways.push_back(std::make_unique<CountedHold>(
            loginIdleHold(desktop.connectorTo(systemAddress), QStringLiteral("PELKOR Studio")),
            heldAnswers));
        holds = std::make_unique<KeepAwakeHolds>(std::move(ways));
        keepAwake = holds.get();
        open(programOf(996));
        holds->attach(store.get());
    }
    // Runs until both services hold the computer awake and the program has both answers (an
    // ask still unanswered when the holds go is dropped); the job waits meanwhile.
    bool bothHeld() {
        return pumpUntil([this] {
            const StandInCalls calls = standIns.calls();
            return heldAnswers == 2 && holds->holding() && !calls.screenSaverInhibits.empty() &&
                   !calls.loginInhibits.empty();
        });
    }
    // Runs until every cookie went back and every descriptor was closed.
    bool allLetGo() {
        return pumpUntil([this] {
            const StandInCalls calls = standIns.calls();
            for (std::size_t i = 0; i < calls.heldEnds.size(); ++i) {
                if (!standIns.descriptorClosed(i)) {
                    return false;
                }
            }
            return !calls.cookies.empty() && calls.unInhibits == calls.cookies;
        });
    }
    long notes(const std::string& language) const {
        const std::string line = "> " + I18n::text("keepAwakeUnavailable", language);
        return std::count(state().consoleLog.begin(), state().consoleLog.end(), line);
    }

    QApplication& app = qtApp();
    StandInDesktop desktop;
    StandInServices& standIns = desktop.standIns;
    std::unique_ptr<KeepAwakeHolds> holds;
    int heldAnswers = 0;  // answers the program got that a way holds
};

TEST_F(KeepAwakeJobTest, AJobHoldsTheComputerAwakeFromItsStartToItsEnd) {
    openWithHolds(desktop.sessionBus.address(), desktop.systemBus.address());
    EXPECT_TRUE(standIns.calls().screenSaverInhibits.empty()) << "nothing is held before a job";
    runner->start();
    ASSERT_TRUE(bothHeld());
    const StandInCalls calls = standIns.calls();
    EXPECT_EQ(calls.loginInhibits[0][0], "idle");
    EXPECT_EQ(calls.loginInhibits[0][3], "block");
    EXPECT_EQ(calls.screenSaverInhibits[0][0], "PELKOR Studio");
    EXPECT_EQ(calls.screenSaverInhibits[0][1], I18n::text("keepAwakeReason", "en"));

    finishJob();
    EXPECT_EQ(state().job->status, "done");
    EXPECT_TRUE(allLetGo());
    EXPECT_FALSE(holds->holding());
}

TEST_F(KeepAwakeJobTest, StopLetsGo) {
    openWithHolds(desktop.sessionBus.address(), desktop.systemBus.address());
    runner->start();
    runner->setPausedFlag(true);  // the stream holds before its first line
    ASSERT_TRUE(executor.runUntil([this] { return store->jobStreaming() && state().job; }));
    ASSERT_TRUE(bothHeld());

    runner->requestStop();
    finishJob();
    ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Job stopped"; }));
    EXPECT_EQ(state().job->error, "stopped");
    EXPECT_TRUE(allLetGo());
}

TEST_F(KeepAwakeJobTest, QuittingDuringAJobLetsGo) {
    openWithHolds(desktop.sessionBus.address(), desktop.systemBus.address());
    runner->start();
    runner->setPausedFlag(true);
    ASSERT_TRUE(executor.runUntil([this] { return store->jobStreaming() && state().job; }));
    ASSERT_TRUE(bothHeld());

    // The quit's stop, and the program ends as soon as it went out: the store, then the holds.
    bool stopped = false;
    runner->stopKeepingCheckpoint([&stopped] { stopped = true; });
    ASSERT_TRUE(executor.runUntil([&stopped] { return stopped; }));
    holds->attach(nullptr);
    store.reset();
    holds.reset();
    EXPECT_TRUE(allLetGo());
}

TEST_F(KeepAwakeJobTest, WithNeitherBusTheConsoleSaysSoOnceAndJobsRunAsBefore) {
    openWithHolds(desktop.noBus(), desktop.noBus());
    store->edit([](AppState& s) { s.settings.language = "fr"; });
    for (int job = 1; job <= 2; ++job) {
        SCOPED_TRACE(job);
        runner->start();
        finishJob();
        EXPECT_EQ(state().job->status, "done");
        EXPECT_TRUE(pumpUntil([this] { return notes("fr") > 0; }));
    }
    pumpUntil([] { return false; }, 300ms);  // the second job's answers
    EXPECT_EQ(notes("fr"), 1);
    EXPECT_FALSE(holds->holding());
}

}  // namespace
}  // namespace pelkor::test
