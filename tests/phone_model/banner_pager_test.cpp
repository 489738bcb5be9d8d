// banner_pager_test.cpp - The banner's automatic advance on virtual time.
#include "phone/model/home/banner_pager.h"

#include <gtest/gtest.h>

#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

using Turns = std::vector<std::pair<Millis, std::size_t>>;

// A two-page pager whose page changes are noted with their virtual time.
class BannerPagerTest : public ::testing::Test {
  protected:
    BannerPagerTest() {
        connection = pager.changed().connect(
            [this] { seen.emplace_back(executor.now() - start, pager.index()); });
    }

    VirtualExecutor executor;
    Millis start = executor.now();
    BannerPager pager{executor, 2};
    Turns seen;
    Connection connection;
};

TEST_F(BannerPagerTest, TurnsAtTheFirstTickThreeSecondsAfterAChangeAndWraps) {
    pager.start();
    executor.advance(10s);
    const Turns expected = {{3s, 1}, {6s, 0}, {9s, 1}};
    EXPECT_EQ(seen, expected);
}

TEST_F(BannerPagerTest, ADragPostponesTheNextTurn) {
    pager.start();
    executor.advance(1500ms);
    pager.step(+1);  // at 1.5 s by hand
    executor.advance(4s);
    // Ticks at 2, 3, 4 s are too early; the one at 5 s is 3.5 s after the drag.
    const Turns expected = {{1500ms, 1}, {5s, 0}};
    EXPECT_EQ(seen, expected);

    // Dragging every two seconds keeps it from turning by itself.
    seen.clear();
    for (int i = 0; i < 5; ++i) {
        executor.advance(2s);
        pager.step(-1);
    }
    EXPECT_EQ(seen.size(), 5u);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i + 1].first - seen[i].first, 2s);
    }
}

TEST_F(BannerPagerTest, OnePageNeverTurnsAndNoPageStartsNothing) {
    BannerPager one(executor, 1);
    int changes = 0;
    Connection c = one.changed().connect([&] { ++changes; });
    one.start();
    executor.advance(20s);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(one.index(), 0u);

    BannerPager none(executor, 0);
    EXPECT_FALSE(none.hasPages());
    none.start();
    none.step(1);
    none.showPage(0);
    EXPECT_FALSE(none.running());
    one.stop();
    executor.advance(5s);
    EXPECT_EQ(executor.pendingTimers(), 0u);
}

TEST_F(BannerPagerTest, StoppingEndsTheTicks) {
    pager.start();
    executor.advance(1s);
    pager.stop();
    executor.advance(10s);
    EXPECT_EQ(pager.index(), 0u);
}

}  // namespace
}  // namespace pelkor
