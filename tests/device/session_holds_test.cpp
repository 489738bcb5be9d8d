// session_holds_test.cpp - The holds of the machine's motion, a homing and a frame, against a
// GRBL machine on loopback TCP that stands in a state the test sets: a line the machine refuses
// ends its hold at the reply, a machine that stands still ends it at the next look, and each
// reply reaches the console as it comes.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/session_fixture.h"

namespace pelkor::test {
namespace {

// A machine in the state word the test sets ("Check", "Door:0"), answering a homing and every
// other line with the replies the test sets. The responder's handlers share its state, so they
// may outlive it.
class StandingMachine {
  public:
    explicit StandingMachine(testing::GrblResponder& responder) {
        responder.onLine([state = state_](const std::string& line) {
            std::lock_guard lock(state->mutex);
            return (line.starts_with("$H") ? state->homeReply : state->lineReply) + "\r\n";
        });
        responder.onRealtime([state = state_](char byte) -> std::string {
            if (byte != '?') {
                return "";
            }
            std::lock_guard lock(state->mutex);
            ++state->polls;
            return "<" + state->word + "|MPos:0.000,0.000,0.000|FS:0,0>\r\n";
        });
    }
    void set(std::string word, std::string homeReply = "ok", std::string lineReply = "ok") {
        std::lock_guard lock(state_->mutex);
        state_->word = std::move(word);
        state_->homeReply = std::move(homeReply);
        state_->lineReply = std::move(lineReply);
    }
    int polls() const {
        std::lock_guard lock(state_->mutex);
        return state_->polls;
    }

  private:
    struct State {
        std::mutex mutex;
        std::string word = "Idle";
        std::string homeReply = "ok";
        std::string lineReply = "ok";
        int polls = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class HoldsTest : public SessionTest {
  protected:
    void SetUp() override {
        SharedProject project = store->createProject("Frame");
        store->editProject(project->id, [](Project& p) {
            p.bedW = 400;
            p.bedH = 400;
            DesignElement e;
            e.id = "a";
            e.x = 10;
            e.y = 10;
            e.w = 40;
            e.h = 20;
            p.elements = {e};
        });
        connectWifi();
        finishSaves();
    }
    void begin(const std::string& state, const std::string& homeReply,
               const std::string& lineReply = "ok") {
        machine.set(state, homeReply, lineReply);
        clearConsole();
        store->setFlash(std::nullopt);
        pollsBefore = machine.polls();
    }
    // Runs until the hold has ended, or the machine was asked for its state four times.
    void driveUntilFreeOrAsked() {
        ASSERT_TRUE(drive(
            [&] { return !store->machine().holder() || machine.polls() >= pollsBefore + 4; }));
    }
    // Every route that moves the machine takes it again: a console line goes out.
    void expectTheMachineFree() {
        ASSERT_EQ(store->machine().holder(), std::nullopt);
        EXPECT_EQ(store->machine().refusedBy(MachineUse::Job), std::nullopt);
        const std::size_t before = responder.lines().size();
        store->setFlash(std::nullopt);
        session->sendText("$C");
        ASSERT_TRUE(drive([&] { return consoleHas("< ok"); }));
        ASSERT_GT(responder.lines().size(), before);
        EXPECT_EQ(responder.lines().back(), "$C");
        EXPECT_EQ(store->flash(), std::nullopt);
    }

    StandingMachine machine{responder};
    int pollsBefore = 0;
};

// GRBL refuses a homing in check mode, asleep, at an open door and with homing disabled, and
// stays as it is: the refusal ends the hold at once, with no look at the machine's state.
TEST_F(HoldsTest, AHomingTheMachineRefusesEndsAtItsReply) {
    struct Case {
        const char* name;
        const char* state;
        const char* reply;
    };
    const std::vector<Case> cases = {
        {"check mode", "Check", "error:8"},
        {"asleep", "Sleep", "error:8"},
        {"door", "Door:0", "error:8"},
        {"homing disabled", "Idle", "error:5"},
    };
    for (const Case& c : cases) {
        for (const bool waited : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (waited ? ", a caller waits" : ", Home button"));
            begin(c.state, c.reply);
            TaskHandle<void> caller;
            if (waited) {
                auto ask = [](DeviceSession& device) -> Task<void> {
                    Task<std::optional<std::string>> reply = device.sendAndWait("$H");
                    co_await reply;
                };
                caller = spawn(executor, ask(*session));
            } else {
                session->sendText("$H");
                EXPECT_EQ(store->machine().holder(), MachineUse::Home);
            }
            driveUntilFreeOrAsked();
            EXPECT_EQ(machine.polls(), pollsBefore) << "ended without asking the machine";
            EXPECT_EQ(console(), (std::vector<std::string>{"> $H", std::string("< ") + c.reply}));
            expectTheMachineFree();
        }
    }
}

// A homing answered before the machine is home holds it on, its reply shown meanwhile.
TEST_F(HoldsTest, AHomingsReplyIsShownBeforeTheMachineIsHome) {
    begin("Home", "ok");
    session->sendText("$H");
    driveUntilFreeOrAsked();
    EXPECT_EQ(store->machine().holder(), MachineUse::Home);
    EXPECT_EQ(console(), (std::vector<std::string>{"> $H", "< ok"}));
    machine.set("Idle");
    ASSERT_TRUE(drive([&] { return !store->machine().holder(); }));
}

// A frame holds the machine after its last line while the head may move; the machine's state
// ends it as soon as it says it stands still.
TEST_F(HoldsTest, AFrameEndsWhenTheMachineSaysItStandsStill) {
    struct Case {
        const char* state;
        bool rests;
    };
    const std::vector<Case> cases = {
        {"Idle", true},    {"Alarm", true},   {"Check", true},   {"Sleep", true}, {"Door:0", true},
        {"Door:1", true},  {"Hold:0", true},  {"Run", false},    {"Jog", false},  {"Home", false},
        {"Door:2", false}, {"Door:3", false}, {"Hold:1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        begin(c.state, "ok");
        session->frame();
        ASSERT_EQ(store->machine().holder(), MachineUse::Frame);
        driveUntilFreeOrAsked();
        if (c.rests) {
            EXPECT_EQ(store->machine().holder(), std::nullopt);
            continue;
        }
        EXPECT_EQ(store->machine().holder(), MachineUse::Frame);
        machine.set("Idle");
        ASSERT_TRUE(drive([&] { return !store->machine().holder(); }));
    }
}

// A machine that refuses a frame's first line was never moved by it: the hold ends there.
TEST_F(HoldsTest, AFrameRefusedAtItsFirstLineEndsAtOnce) {
    begin("Sleep", "ok", "error:9");
    session->frame();
    driveUntilFreeOrAsked();
    EXPECT_EQ(store->machine().holder(), std::nullopt);
    EXPECT_EQ(machine.polls(), pollsBefore) << "ended without asking the machine";
    EXPECT_EQ(console(), (std::vector<std::string>{"! frame error:9"}));
    EXPECT_EQ(store->flash(), "error:9");
}

}  // namespace
}  // namespace pelkor::test
