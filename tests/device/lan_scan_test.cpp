// lan_scan_test.cpp - The local-network scan with injected probes, in virtual time.
#include "device/lan_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Drives the scan of a /24 network on a virtual clock, with the local address and the probe
// supplied by the fixture. A scan test sets localAddress or answers first, calls start, pumps the
// executor with runToEnd or runUntil, and then compares the result with the hosts recorded in
// probed. Probes run on worker threads while the scan's task runs on the executor, so probed and
// gateOpen are shared under one mutex. Where a batch must be caught in flight, its probes block at
// a gate while the test moves the clock or cancels.
constexpr std::uint16_t kPort = 8080;

TEST(LanScanPlan, HostsOfTheSlash24) {
    struct Case {
        const char* name;
        const char* address;
        std::optional<std::string> prefix;
        std::size_t hosts;
    };
    const std::vector<Case> cases = {
        {"ordinary address", "192.168.1.57", "192.168.1", 253},
        {"wider network, still a /24", "10.0.0.5", "10.0.0", 253},
        {"own number outside the hosts", "10.0.0.0", "10.0.0", 254},
        {"empty pieces dropped", "10..0.0.9", "10.0.0", 253},
        {"three pieces", "10.0.9", std::nullopt, 0},
        {"last piece not a number", "10.0.0.x", std::nullopt, 0},
        {"IPv6", "fe80::1", std::nullopt, 0},
        {"empty", "", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LanScanPlan> plan = lanScanPlan(c.address);
        // A mismatch ends the test here, so *c.prefix below is dereferenced only when both sides
        // hold a value.
        ASSERT_EQ(plan.has_value(), c.prefix.has_value());
        if (!plan) {
            continue;
        }
        EXPECT_EQ(plan->prefix, *c.prefix);
        EXPECT_EQ(plan->hostNumbers.size(), c.hosts);
        EXPECT_TRUE(std::is_sorted(plan->hostNumbers.begin(), plan->hostNumbers.end()));
        // Holds for these cases because no own number among them (57, 5, 0, 9) is 1 or 254.
        EXPECT_EQ(plan->hostNumbers.front(), 1);
        EXPECT_EQ(plan->hostNumbers.back(), 254);
    }
}

// The scan with a local address and a probe of the test's own: no probe leaves the computer.
class LanScanTest : public ::testing::Test {
  protected:
    LanScanTest() {
        // Reads the member when the scan asks, so a test may still change localAddress between
        // construction and start.
        services.localAddress = [this] { return localAddress; };
        services.probe = [this](const std::string& host, std::uint16_t port,
                                const CancelToken& token) {
            EXPECT_EQ(port, kPort);
            {
                // Held for the push alone: answers below may call probeCount or waitAtGate, which
                // lock this same mutex, and one thread cannot lock a std::mutex twice.
                std::lock_guard lock(mutex);
                probed.push_back(host);
            }
            changed.notify_all();
            executor.post([] {});  // wakes a runUntil that waits for a count of probes
            // With answers unset no host is a find. Worker threads read it, so a test assigns it
            // before start.
            return answers ? answers(host, token) : false;
        };
        watch = progress->changed().connect([this](int done) { doneHistory.push_back(done); });
    }

    void start(Millis deadline) {
        handle = spawn(executor, scanLan(executor, workers, kPort, deadline, progress, services));
    }

    // Runs the scan to its end: work first, and virtual time only while it waits for a timer.
    // Probes run on real threads, one per host: under a sanitizer on a busy machine they take
    // far more than the executor's usual wait.
    void runToEnd() {
        while (!handle.done()) {
            // A pending timer ends this wait too; a scan pausing between passes would otherwise
            // hold it until the 120 s are up. A failed ASSERT leaves only this helper, not the
            // test that called it.
            ASSERT_TRUE(executor.runUntil(
                [&] { return handle.done() || executor.pendingTimers() > 0; }, 120s));
            if (!handle.done()) {
                // The clock moves in steps of 1500 ms here, so end times are multiples of it: 1500
                // ms after one pass, 4500 ms after three.
                executor.advance(1500ms);
            }
        }
    }

    // Locks because workers may still be appending. The tests read probed directly only once the
    // handle is done.
    std::size_t probeCount() {
        std::lock_guard lock(mutex);
        return probed.size();
    }

    // Blocks a probe until the test opens the gate or the scan is cancelled.
    void waitAtGate(const CancelToken& token) {
        // Ties a cancellation to the same mutex and condition variable; without it a cancelled
        // probe would sleep on until openGate. Declared before the lock, so it is destroyed after
        // the lock is released.
        CancelRegistration wake = wakeWaitersOnCancel(token, mutex, changed);
        std::unique_lock lock(mutex);
        // The condition is tested before the first sleep, so a probe that comes after the opening
        // or the cancellation passes straight through.
        changed.wait(lock, [&] { return gateOpen || token.cancelled(); });
    }
    void openGate() {
        {
            std::lock_guard lock(mutex);
            // Changed under the mutex, so that a probe between its test and its sleep cannot miss
            // it.
            gateOpen = true;
        }
        changed.notify_all();
    }

    VirtualExecutor executor;
    std::optional<std::string> localAddress = "192.168.1.57";
    std::function<bool(const std::string&, const CancelToken&)> answers;
    LanScanServices services;
    std::shared_ptr<LanScanProgress> progress = std::make_shared<LanScanProgress>();
    std::vector<int> doneHistory;
    Connection watch;
    TaskHandle<std::optional<std::string>> handle;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> probed;
    bool gateOpen = false;
    WorkerGroup workers;  // the probes use the members above: they go first
};

TEST_F(LanScanTest, OnePassProbesEveryOtherHostInBatches) {
    // The clock stands still while the batches run, so even 100 ms leave room for a whole pass.
    start(100ms);
    runToEnd();
    EXPECT_EQ(handle.result(), std::nullopt);
    // A batch takes 32 hosts: 7 * 32 = 224, and the eighth takes the remaining 29.
    EXPECT_EQ(doneHistory, (std::vector<int>{32, 64, 96, 128, 160, 192, 224, 253}));

    // The set drops duplicates, so equal sizes of 253 mean that no host was probed twice.
    const std::set<std::string> hosts(probed.begin(), probed.end());
    EXPECT_EQ(probed.size(), 253u);
    EXPECT_EQ(hosts.size(), 253u);
    EXPECT_EQ(hosts.count("192.168.1.57"), 0u);
    EXPECT_EQ(hosts.count("192.168.1.1"), 1u);
    EXPECT_EQ(hosts.count("192.168.1.254"), 1u);
    EXPECT_EQ(executor.now(), 1500ms);  // the pause after the pass, then the deadline test
}

TEST_F(LanScanTest, MachineInTheThirdBatchEndsTheScanThere) {
    // Without .57 the batches are .1 to .32, .33 to .65 and .66 to .97, so .70 falls into the
    // third.
    answers = [](const std::string& host, const CancelToken&) { return host == "192.168.1.70"; };
    start(90s);
    runToEnd();
    EXPECT_EQ(handle.result(), "192.168.1.70");
    EXPECT_EQ(doneHistory, (std::vector<int>{32, 64, 96}));
    EXPECT_EQ(progress->done(), 96);
    EXPECT_EQ(probed.size(), 96u);
}

TEST_F(LanScanTest, FirstProbeToFinishWins) {
    // .10 finishes only after the thread of .20 has ended, that is after its find was taken.
    std::mutex order;
    std::condition_variable twentyEnded;
    bool twentyDone = false;
    answers = [&](const std::string& host, const CancelToken&) {
        if (host == "192.168.1.20") {
            std::unique_lock lock(order);
            twentyDone = true;
            // The lock moves into this call and stays held until the thread ends. Until then .10
            // cannot take the mutex, and so cannot see twentyDone, however the two threads are
            // scheduled.
            std::notify_all_at_thread_exit(twentyEnded, std::move(lock));
            return true;
        }
        if (host == "192.168.1.10") {
            std::unique_lock lock(order);
            twentyEnded.wait(lock, [&] { return twentyDone; });
            return true;
        }
        return false;
    };
    start(90s);
    runToEnd();
    // Both hosts are in the first batch and both say yes; going by host number would have given
    // .10.
    EXPECT_EQ(handle.result(), "192.168.1.20");
    EXPECT_EQ(progress->done(), 32);
}

TEST_F(LanScanTest, WiderNetworkScansItsOwnSlash24Only) {
    localAddress = "10.0.0.5";
    start(100ms);
    runToEnd();
    EXPECT_EQ(probed.size(), 253u);
    EXPECT_TRUE(std::all_of(probed.begin(), probed.end(),
                            [](const std::string& host) { return host.starts_with("10.0.0."); }));
    EXPECT_EQ(std::count(probed.begin(), probed.end(), "10.0.0.5"), 0);
}

TEST_F(LanScanTest, PassesRepeatUntilTheDeadline) {
    start(4000ms);
    runToEnd();
    EXPECT_EQ(handle.result(), std::nullopt);
    EXPECT_EQ(probed.size(), 3u * 253u);  // passes at 0, 1.5 and 3 s
    // The third pass ends at 3000 ms, still inside the 4000 ms; the next step to 4500 ms is past
    // them, and no fourth pass begins.
    EXPECT_EQ(executor.now(), 4500ms);
    const std::vector<int> pass = {32, 64, 96, 128, 160, 192, 224, 253};
    std::vector<int> threePasses;
    for (int i = 0; i < 3; ++i) {
        threePasses.insert(threePasses.end(), pass.begin(), pass.end());
    }
    EXPECT_EQ(doneHistory, threePasses);
}

TEST_F(LanScanTest, DeadlinePassingDuringABatchEndsTheScanBeforeTheNext) {
    answers = [this](const std::string&, const CancelToken& token) {
        // A probe has recorded its own host before it gets here, so those of the first two batches
        // count at most 64 and return at once, while those of the third count 65 or more and wait.
        if (probeCount() > 64) {
            waitAtGate(token);
        }
        return false;
    };
    start(10s);
    ASSERT_TRUE(executor.runUntil([&] { return probeCount() == 96; }));
    // Lands exactly on the deadline, which already counts as passed: no fourth batch starts.
    executor.advance(10s);
    openGate();
    runToEnd();
    EXPECT_EQ(handle.result(), std::nullopt);
    EXPECT_EQ(progress->done(), 96);
    EXPECT_EQ(probed.size(), 96u);
}

TEST_F(LanScanTest, FindOfTheBatchRunningAtTheDeadlineIsReturned) {
    answers = [this](const std::string& host, const CancelToken& token) {
        if (probeCount() > 64) {
            waitAtGate(token);
        }
        // .90 is in the third batch, so its answer comes after the gate has opened, when the
        // deadline has already passed.
        return host == "192.168.1.90";
    };
    start(10s);
    ASSERT_TRUE(executor.runUntil([&] { return probeCount() == 96; }));
    executor.advance(10s);
    openGate();
    runToEnd();
    EXPECT_EQ(handle.result(), "192.168.1.90");
}

TEST_F(LanScanTest, CancellingStopsTheProbesInFlightAndKeepsTheirFind) {
    answers = [this](const std::string& host, const CancelToken& token) {
        if (probeCount() > 32) {
            waitAtGate(token);  // only the cancellation opens it
            // .40 is in the second batch, .33 to .65. It answers yes only under a cancelled token,
            // so the result shows that the scan still collects what its running probes return.
            return token.cancelled() && host == "192.168.1.40";
        }
        return false;
    };
    start(90s);
    ASSERT_TRUE(executor.runUntil([&] { return probeCount() == 64; }));
    handle.cancel();
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    EXPECT_EQ(handle.result(), "192.168.1.40");
    EXPECT_EQ(doneHistory, (std::vector<int>{32, 64}));
}

TEST_F(LanScanTest, CancellingWithoutAFindEndsWithNothing) {
    answers = [this](const std::string&, const CancelToken& token) {
        if (probeCount() > 32) {
            waitAtGate(token);
        }
        return false;
    };
    start(90s);
    ASSERT_TRUE(executor.runUntil([&] { return probeCount() == 64; }));
    handle.cancel();
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    EXPECT_EQ(handle.result(), std::nullopt);
    EXPECT_EQ(probed.size(), 64u);  // no batch after the cancellation
}

TEST_F(LanScanTest, WithoutALocalAddressNothingIsProbed) {
    localAddress.reset();
    // No batch ends at 7, so the value shows whether the scan touched the progress at all.
    progress->setDone(7);
    // Removes what setDone itself may have added.
    doneHistory.clear();
    start(90s);
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    EXPECT_EQ(handle.result(), std::nullopt);
    EXPECT_TRUE(probed.empty());
    EXPECT_EQ(progress->done(), 7);
    EXPECT_TRUE(doneHistory.empty());
    EXPECT_EQ(executor.now(), 0ms);
}

}  // namespace
}  // namespace pelkor
