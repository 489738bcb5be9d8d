// command_gate_test.cpp - One holder at a time, handed to waiters in the order they came.
#include "link/command_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Spins (with short sleeps) until `done` holds; the gate offers no other signal.
template <class Pred>
bool eventually(Pred done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

TEST(CommandGateTest, ThreeWaitersGetTheGateInTheOrderTheyAsked) {
    CommandGate gate;
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        order.push_back(what);
    };

    gate.acquire();  // the first command is in flight
    std::vector<std::thread> threads;
    for (std::string name : {"second", "third", "fourth"}) {
        std::size_t before = gate.waiting();
        threads.emplace_back([&, name] {
            CommandGate::Hold hold(gate);
            note(name + " in");
            std::this_thread::sleep_for(2ms);  // a newcomer would get in here if it could
            note(name + " out");
        });
        ASSERT_TRUE(eventually([&] { return gate.waiting() == before + 1; }));
    }
    note("first out");
    gate.release();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first out", "second in", "second out", "third in",
                                               "third out", "fourth in", "fourth out"}));
    EXPECT_EQ(gate.waiting(), 0u);
}

TEST(CommandGateTest, AnEarlyReleaseOfAHoldIsNotRepeated) {
    CommandGate gate;
    {
        CommandGate::Hold hold(gate);
        hold.release();
        CommandGate::Hold next(gate);  // would block forever if the first were still held
    }
    gate.acquire();
    gate.release();
    EXPECT_EQ(gate.waiting(), 0u);
}

}  // namespace
}  // namespace pelkor
