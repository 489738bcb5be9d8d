// start_gate_test.cpp - The start gate's countdown, run now and cancel, in virtual time.
#include "job/start_gate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Records when each sound played, in virtual ms.
class RecordingSound final : public StartGateSound {
  public:
    explicit RecordingSound(const Executor& clock) : clock_(clock) {}
    void play() override { at.push_back(clock_.now().count()); }
    std::vector<long long> at;

  private:
    // Held by reference, so the executor must outlive the sound.
    const Executor& clock_;
};

// One gate per test with its sound and both closures recorded as virtual times, so a test can
// check when something happened as well as how often.
class StartGateTest : public ::testing::Test {
  protected:
    // The cancel closure comes before the execute closure. Both note the time at which the gate
    // calls them.
    StartGateTest()
        : gate(std::make_unique<StartGate>(
              executor, sound, [this] { cancelAt.push_back(executor.now().count()); },
              [this] { executeAt.push_back(executor.now().count()); })) {}
    // The gate goes first, then the steps it left in the executor run while the sound and the
    // vectors still exist. A step that used the destroyed gate would show up here.
    ~StartGateTest() override {
        gate.reset();
        executor.runReady();
    }

    // The order of the members matters: the sound is built on the executor, and the gate on both.
    // Destruction goes the other way round.
    VirtualExecutor executor;
    RecordingSound sound{executor};
    std::vector<long long> cancelAt;
    std::vector<long long> executeAt;
    std::unique_ptr<StartGate> gate;
};

TEST_F(StartGateTest, StartsWaitingWithFiveAndNoDotLit) {
    // Time alone starts nothing, however long the gate waits.
    executor.advance(10s);
    EXPECT_EQ(gate->phase(), StartGate::Phase::Waiting);
    EXPECT_EQ(gate->remaining(), 5);
    EXPECT_EQ(gate->beeped(), 0);
    EXPECT_TRUE(gate->startEnabled());
    EXPECT_TRUE(sound.at.empty());
    EXPECT_TRUE(executeAt.empty());
}

TEST_F(StartGateTest, CountdownSoundsFiveTimesAndRunsOnceAfterFiveSeconds) {
    std::vector<std::pair<int, int>> shown;  // remaining, beeped at each change
    auto watch =
        gate->changed().connect([&] { shown.emplace_back(gate->remaining(), gate->beeped()); });
    gate->pressStart();
    EXPECT_EQ(gate->phase(), StartGate::Phase::Counting);
    // One millisecond short of the end: all five sounds have played, the first at 0 and the last
    // at 4000, yet nothing has run.
    executor.advance(4999ms);
    EXPECT_EQ(sound.at, (std::vector<long long>{0, 1000, 2000, 3000, 4000}));
    EXPECT_TRUE(executeAt.empty());
    EXPECT_EQ(gate->remaining(), 1);
    EXPECT_EQ(gate->beeped(), 5);
    executor.advance(1ms);
    EXPECT_EQ(executeAt, (std::vector<long long>{5000}));
    EXPECT_EQ(gate->remaining(), 0);
    EXPECT_EQ(gate->phase(), StartGate::Phase::Run);
    EXPECT_FALSE(gate->startEnabled());
    // The press shows {5, 0}, then the first step at 0 ms lights a dot without lowering the
    // number. From 1000 to 4000 ms both move together, up to {1, 5}. The end reports {0, 5} twice,
    // so a listener must accept a change that alters neither number.
    const std::vector<std::pair<int, int>> expected{{5, 0}, {5, 1}, {4, 2}, {3, 3},
                                                    {2, 4}, {1, 5}, {0, 5}, {0, 5}};
    EXPECT_EQ(shown, expected);
    // Once the gate has run, further time and both buttons have no effect.
    executor.advance(30s);
    gate->pressStart();
    gate->pressCancel();
    EXPECT_EQ(executeAt.size(), 1u);
    EXPECT_TRUE(cancelAt.empty());
    EXPECT_EQ(sound.at.size(), 5u);
}

TEST_F(StartGateTest, SecondStartRunsNowAndAThirdDoesNothing) {
    gate->pressStart();
    // Between two steps: the sounds of 0 and 1000 have played and the next is due at 2000.
    executor.advance(1500ms);
    gate->pressStart();
    // Checked before time advances again, so the second press must run the closure inside the call
    // itself.
    EXPECT_EQ(executeAt, (std::vector<long long>{1500}));
    EXPECT_EQ(gate->phase(), StartGate::Phase::Run);
    gate->pressStart();
    executor.advance(10s);
    EXPECT_EQ(executeAt.size(), 1u);
    EXPECT_EQ(sound.at, (std::vector<long long>{0, 1000}));
    EXPECT_TRUE(cancelAt.empty());
}

// The first sound is a step queued on the executor, not played inside pressStart. Two presses with
// no advance between them therefore run at 0 ms with no sound at all.
TEST_F(StartGateTest, TwoQuickStartsRunBeforeTheFirstStep) {
    gate->pressStart();
    gate->pressStart();
    executor.advance(10s);
    EXPECT_EQ(executeAt, (std::vector<long long>{0}));
    EXPECT_TRUE(sound.at.empty());
}

TEST_F(StartGateTest, CancelDuringCountdownSilencesTheRestAndNeverRuns) {
    gate->pressStart();
    executor.advance(2200ms);
    gate->pressCancel();
    EXPECT_EQ(cancelAt, (std::vector<long long>{2200}));
    EXPECT_EQ(gate->phase(), StartGate::Phase::Cancelled);
    // Runs past 3000 and 4000, when the remaining sounds would have been due, and past the run at
    // 5000.
    executor.advance(10s);
    EXPECT_EQ(sound.at, (std::vector<long long>{0, 1000, 2000}));
    EXPECT_TRUE(executeAt.empty());
    // Cancelled is final: a new start does not count, and a second cancel does not call the
    // closure again.
    gate->pressStart();
    gate->pressCancel();
    EXPECT_EQ(cancelAt.size(), 1u);
    EXPECT_TRUE(executeAt.empty());
}

// A cancel is accepted before the countdown has begun, and it blocks a later start.
TEST_F(StartGateTest, CancelWhileWaitingNeverCounts) {
    gate->pressCancel();
    gate->pressStart();
    executor.advance(10s);
    EXPECT_EQ(cancelAt, (std::vector<long long>{0}));
    EXPECT_TRUE(sound.at.empty());
    EXPECT_TRUE(executeAt.empty());
    EXPECT_EQ(gate->remaining(), 5);
}

TEST_F(StartGateTest, GateGoneMidCountdownCallsNothing) {
    gate->pressStart();
    executor.advance(1500ms);
    // Destroying the gate is not a cancel, so neither closure is called, and the step due at 2000
    // must do nothing.
    gate.reset();
    executor.advance(10s);
    EXPECT_EQ(sound.at.size(), 2u);
    EXPECT_TRUE(executeAt.empty());
    EXPECT_TRUE(cancelAt.empty());
}

// The caller's closure closes the sheet: the gate is destroyed inside its own call.
TEST(StartGateClosure, MayDestroyTheGate) {
    VirtualExecutor executor;
    RecordingSound sound{executor};
    // Declared empty first, because the closures capture this variable by reference and reset it
    // later.
    std::unique_ptr<StartGate> gate;
    int runs = 0;
    gate = std::make_unique<StartGate>(
        executor, sound, [] {},
        [&] {
            ++runs;
            gate.reset();
        });
    gate->pressStart();
    // The run at 5000 ms destroys the gate while its own step is still on the stack, so the gate
    // must not touch its members after calling the closure.
    executor.advance(6s);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(gate, nullptr);

    // Run now before the countdown's first step: the step finds the gate gone.
    gate = std::make_unique<StartGate>(
        executor, sound, [] {},
        [&] {
            ++runs;
            gate.reset();
        });
    gate->pressStart();
    gate->pressStart();
    executor.advance(6s);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(gate, nullptr);

    // The same for the cancel closure, which destroys the gate inside pressCancel. The count
    // staying at 2 shows that the countdown left behind does not run.
    gate = std::make_unique<StartGate>(
        executor, sound, [&] { gate.reset(); }, [&] { ++runs; });
    gate->pressStart();
    executor.advance(500ms);
    gate->pressCancel();
    executor.advance(6s);
    EXPECT_EQ(gate, nullptr);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace pelkor
