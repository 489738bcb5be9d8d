// status_queue_test.cpp - The reports a link holds for its next status query.
#include "link/status_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelkor {
namespace {

// Checks when a held report may be taken. Each add() needs one told() before take() hands anything
// out, oldest report first; until then, and when nothing is left, it gives nullopt. clear() drops
// what was added before it.
std::string report(int i) {
    return "<Idle|N:" + std::to_string(i) + ">";
}

TEST(StatusQueueTest, AReportWaitsForItsListenerAndAClearDropsWhatCameBefore) {
    StatusQueue queue;
    queue.add({report(1)});
    EXPECT_EQ(queue.take(), std::nullopt) << "the listener is not told yet";
    queue.clear();  // a query begins while the listener is being told
    queue.told();
    EXPECT_EQ(queue.take(), std::nullopt) << "a report from before the query is no answer";

    queue.add({report(2)});
    queue.add({report(3)});
    queue.told();
    EXPECT_EQ(queue.take(), std::nullopt) << "one add is still being told";
    queue.told();
    EXPECT_EQ(queue.take(), report(2));
    EXPECT_EQ(queue.take(), report(3));
    EXPECT_EQ(queue.take(), std::nullopt);
}

TEST(StatusQueueTest, TheNewestReportsStay) {
    StatusQueue queue;
    std::vector<std::string> burst;
    for (int i = 0; i < 10; ++i) {
        burst.push_back(report(i));
    }
    // A whole burst is one add, so a single told() releases it.
    queue.add(burst);
    queue.told();
    // The oldest reports make room: with a limit of 4, say, 6 to 9 would be left.
    for (int i = 10 - static_cast<int>(StatusQueue::kLimit); i < 10; ++i) {
        EXPECT_EQ(queue.take(), report(i));
    }
    EXPECT_EQ(queue.take(), std::nullopt);
}

}  // namespace
}  // namespace pelkor
