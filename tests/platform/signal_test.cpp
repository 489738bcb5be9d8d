// signal_test.cpp - Observers connected, called, and disconnected while being called.
#include "platform/signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pelkor {
namespace {

// Checks when a signal calls its observers: in connect order, for as long as the Connection
// returned by connect lives, and with changes made in the middle of an emit. Destroying or
// resetting a Connection ends its calls. The observers record into locals that outlive the emits,
// and the tests compare those records.
TEST(Signal, ObserversRunInConnectOrderUntilTheirConnectionEnds) {
    Signal<std::string> changed;
    std::vector<std::string> seen;
    Connection first =
        changed.connect([&](const std::string& what) { seen.push_back("1:" + what); });
    {
        // Lives only to the end of this block, so "b" reaches the first observer alone.
        Connection second =
            changed.connect([&](const std::string& what) { seen.push_back("2:" + what); });
        changed.emit("a");
    }
    changed.emit("b");
    first.reset();
    changed.emit("c");
    EXPECT_EQ(seen, (std::vector<std::string>{"1:a", "2:a", "1:b"}));
    EXPECT_EQ(changed.size(), 0u);
}

// Under AddressSanitizer: ending the connection must not write to the freed slot.
TEST(Signal, AConnectionOutlivingItsSignalEndsWithoutTouchingIt) {
    int calls = 0;
    Connection outliving;
    {
        Signal<int> gone;
        outliving = gone.connect([&](int) { ++calls; });
        gone.emit(1);
        EXPECT_EQ(gone.size(), 1u);
    }
    outliving.reset();
    Connection alsoOutliving;
    {
        Signal<> gone;
        alsoOutliving = gone.connect([] {});
    }
    EXPECT_EQ(calls, 1);
}  // alsoOutliving ends here, after its signal

TEST(Signal, ChangesDuringAnEmitTakeEffectSafely) {
    Signal<> changed;
    std::vector<std::string> seen;
    // Starts empty, because its connection is made only inside the first emit.
    std::optional<Connection> later;
    Connection second;
    Connection first = changed.connect([&] {
        seen.push_back("first");
        second.reset();  // disconnected before its turn: not called
        later.emplace(changed.connect([&] { seen.push_back("later"); }));
    });
    second = changed.connect([&] { seen.push_back("second"); });
    Connection self;
    self = changed.connect([&] {
        seen.push_back("self");
        // Ends the connection whose observer is running at this moment, so the emit must cope with
        // losing the current entry.
        self.reset();
    });
    changed.emit();
    // "later" is missing because an observer connected during an emit waits for the next one.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "self"}));
    seen.clear();
    // Without this the first observer would run again and replace the connection held in later.
    first.reset();
    changed.emit();
    EXPECT_EQ(seen, (std::vector<std::string>{"later"}));
}

}  // namespace
}  // namespace pelkor
