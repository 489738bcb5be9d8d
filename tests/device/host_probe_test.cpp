// host_probe_test.cpp - The host probe against servers on 127.0.0.1.
#include "device/host_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "device/loopback_web_server.h"
#include "link/grbl_responder.h"
#include "platform/awaitables.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using testing::GrblResponder;
using testing::LoopbackWebServer;

constexpr const char* kLoopback = "127.0.0.1";

// Real sockets, shortened waits; the settle pause passes at once on manual time.
class HostProbeTest : public ::testing::Test {
  protected:
    // The limits are short so that silent machines cost little real time. The clock in the options
    // is the fixture's own, so a test can read from it how long the probe paused.
    HostProbeTest() {
        options.connectTimeout = 1000ms;
        options.queryWindow = 1000ms;
        options.link.statusTimeout = 300ms;
        options.link.replySlice = 50ms;
        options.time = &time;
    }

    ManualSteadyTime time;
    HostProbeOptions options;
    CancelToken token;
};

// A port on 127.0.0.1 where nothing listens.
std::uint16_t closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and must be turned into the host's before use.
    return ntohs(address.sin_port);
}

TEST_F(HostProbeTest, StatusReportAnswersWithoutBuildInfo) {
    GrblResponder machine;
    EXPECT_TRUE(probeHost(kLoopback, machine.port(), token, options));
    EXPECT_EQ(machine.realtimeBytes(), "?");
    EXPECT_TRUE(machine.lines().empty());
    EXPECT_EQ(time.now(), 150ms);  // the settle pause came before the request
}

TEST_F(HostProbeTest, BuildInfoAloneAnswers) {
    GrblResponder machine;
    // The machine stays silent on "?", so the probe has to run into its 300 ms status limit before
    // it sends "$I".
    machine.onRealtime([](char) { return std::string(); });
    machine.onLine([](const std::string& line) {
        return line == "$I" ? std::string("[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\nok\r\n")
                            : std::string("error:1\r\n");
    });
    EXPECT_TRUE(probeHost(kLoopback, machine.port(), token, options));
    EXPECT_EQ(machine.lines(), std::vector<std::string>{"$I"});
}

// A "?" sent back and a bare "ok" are replies that many line-based devices could give, so neither
// proves Grbl. The recorded "$I" shows that the poor status answer did not end the probe early.
TEST_F(HostProbeTest, MachineThatIsNoGrblDoesNotAnswer) {
    GrblResponder machine;
    machine.onRealtime([](char) { return std::string("?\r\n"); });
    machine.onLine([](const std::string&) { return std::string("ok\r\n"); });
    EXPECT_FALSE(probeHost(kLoopback, machine.port(), token, options));
    EXPECT_EQ(machine.lines(), std::vector<std::string>{"$I"});
}

TEST_F(HostProbeTest, WebPageDoesNotAnswerAndTheLinkIsClosed) {
    LoopbackWebServer web;
    EXPECT_FALSE(probeHost(kLoopback, web.port(), token, options));
    // "?" goes out as a single byte with no line end, while "$I" is a line closed by a newline;
    // the server sees the two run together.
    EXPECT_EQ(web.received(), "?$I\n");
    EXPECT_TRUE(web.waitForClosedClients(1));
}

// A refused connection is reported as false, not thrown, so a caller can treat it like a host that
// gives no Grbl answer.
TEST_F(HostProbeTest, RefusedConnectionSendsNothing) {
    EXPECT_FALSE(probeHost(kLoopback, closedPort(), token, options));
}

TEST_F(HostProbeTest, CancellationEndsAWaitingProbe) {
    GrblResponder machine;
    machine.onRealtime([](char) { return std::string(); });
    machine.onLine([](const std::string&) { return std::string(); });  // never answers
    // The window is far longer than the 10 s wait below, so a probe that returns in time was ended
    // by the cancellation and not by its own limit.
    options.queryWindow = 60s;
    // probeHost() blocks its caller, so it runs on a thread of its own while this one cancels.
    auto probe = std::async(std::launch::async,
                            [&] { return probeHost(kLoopback, machine.port(), token, options); });
    // Once "$I" has arrived, the probe is waiting for the reply, so the cancellation meets it in
    // the middle of the query and not before the connection.
    ASSERT_TRUE(machine.waitForLines(1));
    token.cancel();
    ASSERT_EQ(probe.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(probe.get());
}

// A token cancelled in advance gives false before even the "?" is sent.
TEST_F(HostProbeTest, CancelledBeforehandConnectsNowhere) {
    GrblResponder machine;
    token.cancel();
    EXPECT_FALSE(probeHost(kLoopback, machine.port(), token, options));
    EXPECT_TRUE(machine.realtimeBytes().empty());
}

// The task form does the blocking work on the workers while the executor waits for its end.
TEST_F(HostProbeTest, RunsFromATask) {
    GrblResponder machine;
    VirtualExecutor executor;
    WorkerGroup workers;
    auto handle = spawn(executor, probeHostAsync(workers, kLoopback, machine.port(), options));
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    EXPECT_TRUE(handle.result());

    auto cancelled = spawn(executor, probeHostAsync(workers, kLoopback, machine.port(), options));
    // Cancelled before the executor has run again. The result is a plain false, whereas a
    // cancelled handshake probe throws CancelledError, so callers here need no catch for it.
    cancelled.cancel();
    ASSERT_TRUE(executor.runUntil([&] { return cancelled.done(); }));
    EXPECT_FALSE(cancelled.result());
}

}  // namespace
}  // namespace pelkor
