// clock_and_ids_test.cpp - Time stamps in the stored form and record identifiers.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "platform/clock.h"
#include "platform/ids.h"

namespace pelkor {
namespace {

// Checks time stamps and identifiers by what callers can see of them: stamps are doubles in
// milliseconds read through a process-wide clock that a test can replace, and identifiers must fit
// fixed patterns. The installed clock is shared state, so the test that replaces it puts the
// default back before it ends.
TEST(Clock, SystemTimeIsMillisecondsSince1970WithFraction) {
    auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    double now = nowMs();
    EXPECT_GE(now, static_cast<double>(before));
    EXPECT_LT(now, static_cast<double>(before) + 60'000);
    bool sawFraction = false;
    for (int i = 0; i < 50 && !sawFraction; ++i) {
        double t = SystemClock().nowMs();
        // The cast drops the fraction, so only a whole stamp equals its own cast. One reading may
        // land on a whole millisecond, hence up to 50 tries.
        sawFraction = t != static_cast<double>(static_cast<long long>(t));
    }
    EXPECT_TRUE(sawFraction) << "time stamps keep their fraction of a millisecond";
}

TEST(Clock, AnInstalledClockIsWhatRecordsSee) {
    ManualClock manual(1'700'000'000'123.25);
    setProcessClock(&manual);
    EXPECT_EQ(nowMs(), 1'700'000'000'123.25);
    manual.advance(0.5);
    // Quarters are exact in a double of this size, so exact comparison holds.
    EXPECT_EQ(nowMs(), 1'700'000'000'123.75);
    // The installed clock is a local, so it must be uninstalled before it goes out of scope.
    setProcessClock(nullptr);
    EXPECT_GT(nowMs(), 1'700'000'000'000.0 + 1e9);
}

TEST(Ids, PrefixUnderscoreAndTenUpperCaseHexDigits) {
    const std::regex shape("el_[0-9A-F]{10}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = makeId("el");
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    // The fixed 4 and the [89AB] digit are the version and variant marks of a random UUID.
    EXPECT_TRUE(std::regex_match(
        makeUuid(), std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-"
                               "[0-9A-F]{12}")));
}

}  // namespace
}  // namespace pelkor
