// session_probe_test.cpp - The session's host probe and network scan on the services it is given.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "device/session_fixture.h"

namespace pelkor::test {
namespace {

// A loopback port nobody listens on: connecting there is refused at once.
std::uint16_t refusedPort() {
    // The responder takes a real port and gives it up when it is destroyed at the end of this
    // function, so the returned number has no listener any more.
    testing::GrblResponder gone;
    return gone.port();
}

TEST_F(SessionTest, ProbeHostUsesTheGivenProbeAndNeverThrows) {
    HostProbeOptions fast;
    fast.link = linkOptions().wifi;
    fast.time = &machineTime;  // the settle pause passes at once
    LanScanServices services;
    services.probe = hostProbe(fast);
    session->setLanScanServices(services);

    struct Case {
        std::string name;
        std::uint16_t port;
        bool cancel;
        bool expect;
    };
    // Determined once before the table is built, so that the case holds a fixed number.
    const std::uint16_t closed = refusedPort();
    const std::vector<Case> cases = {
        {"a GRBL machine", responder.port(), false, true},
        {"a refused port", closed, false, false},
        {"cancelled before it ran", responder.port(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto handle = spawn(executor, session->probeHost("127.0.0.1", c.port));
        if (c.cancel) {
            // The task has been spawned but the executor has not run yet, so the cancel arrives
            // before its first step. It must yield false like a failed probe, not an exception
            // from result().
            handle.cancel();
        }
        ASSERT_TRUE(settle([&] { return handle.done(); }));
        EXPECT_EQ(handle.result(), c.expect);
    }
}

TEST_F(SessionTest, ScanLanProbesTheLocalNetworkWithTheGivenServices) {
    // Atomic because the probes of a batch run on several worker threads.
    std::atomic<int> probes{0};
    LanScanServices services;
    services.localAddress = [] { return std::optional<std::string>("192.168.1.57"); };
    services.probe = [&](const std::string& host, std::uint16_t port, const CancelToken&) {
        ++probes;
        return host == "192.168.1.70" && port == 8080;
    };
    session->setLanScanServices(services);
    auto progress = std::make_shared<LanScanProgress>();
    auto handle = spawn(executor, session->scanLan(8080, executor.now() + 90s, progress));
    ASSERT_TRUE(settle([&] { return handle.done(); }));
    EXPECT_EQ(handle.result(), "192.168.1.70");
    // Three batches for 96 probes make 32 a batch. The batch containing the match is completed and
    // no fourth one is started.
    EXPECT_EQ(probes.load(), 96);  // the third batch found it
    // Progress is brought up to date through the executor, so pending work has to run before the
    // count is compared.
    executor.runReady();
    EXPECT_EQ(progress->done(), 96);
}

}  // namespace
}  // namespace pelkor::test
