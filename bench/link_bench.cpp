// link_bench.cpp - Streaming a program over the Wi-Fi and USB links and the simulated machine.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "link/grbl_responder.h"
#include "link/pty_machine.h"
#include "link/serial_transport.h"
#include "link/simulator_transport.h"
#include "link/wifi_transport.h"
#include "platform/serial_port.h"

namespace {

using pelkor::testing::GrblResponder;
using pelkor::testing::PtyMachine;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 100000;
constexpr int kRounds = 5;

std::vector<std::string> program(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "G1 X%d.%03d Y%d.250 S%d", i % 400, i % 1000, i % 300,
                      i % 1000);
        lines.emplace_back(line);
    }
    return lines;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The limit of any line-by-line link on this machine: a bare blocking socket that writes one
// line and reads until its "ok", with nothing else in between. Seconds for the program.
double bareSocketPingPong(std::uint16_t port, const std::vector<std::string>& lines) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char reply[256];
    auto start = Clock::now();
    for (const auto& line : lines) {
        std::string bytes = line + "\n";
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        std::size_t got = 0;
        while (got < 4) {  // "ok\r\n"
            ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    double seconds = secondsSince(start);
    ::close(fd);
    return seconds;
}

// The same program streamed over the link, each line waiting for its "ok".
double wifiStream(std::uint16_t port, const std::vector<std::string>& lines) {
    pelkor::WifiTransport link("127.0.0.1", port, std::chrono::seconds(2));
    pelkor::CancelToken token;
    link.connect(token);
    pelkor::StreamHooks hooks;
    hooks.progress = [](std::size_t, std::size_t) {};
    hooks.isPaused = [] { return false; };
    hooks.isCancelled = [] { return false; };
    auto start = Clock::now();
    link.stream(lines, hooks, token);
    return secondsSince(start);
}

// Both, interleaved round by round so that both see the same machine load; the best round of
// each counts. The benchmark's time is the link's.
void BM_WifiStreamAgainstPingPong(benchmark::State& state) {
    GrblResponder responder(false);
    auto lines = program(kLines);
    for (auto _ : state) {
        double bare = 1e9;
        double link = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            bare = std::min(bare, bareSocketPingPong(responder.port(), lines));
            link = std::min(link, wifiStream(responder.port(), lines));
        }
        state.SetIterationTime(link);
        state.counters["link_lines_per_s"] = kLines / link;
        state.counters["bare_lines_per_s"] = kLines / bare;
        state.counters["link_share_of_bare"] = bare / link;
    }
}
BENCHMARK(BM_WifiStreamAgainstPingPong)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The same for USB: a bare raw serial port on a pseudo-terminal that writes one line and waits
// for its "ok", against the program streamed over the link. The far end answers at once, so the
// figures are the link's own cost; a real adapter adds the wire time of each line on top
// (2.6 ms for a 30-byte line at 115200 bit/s).
constexpr int kUsbLines = 20000;

double bareSerialPingPong(const std::string& path, const std::vector<std::string>& lines) {
    auto port = pelkor::SerialPort::open(path, 115200, false);
    char reply[256];
    auto start = Clock::now();
    for (const auto& line : lines) {
        port.writeAll(line + "\n", [] { return true; });
        std::size_t got = 0;
        while (got < 4) {  // "ok\r\n"
            auto result = port.read(reply + got, sizeof reply - got, std::chrono::seconds(1));
            if (result.status != pelkor::SerialPort::ReadStatus::data) {
                break;
            }
            got += result.count;
        }
    }
    return secondsSince(start);
}

double usbStream(const std::string& path, const std::string& root,
                 const std::vector<std::string>& lines) {
    pelkor::SerialTimings timings;
    timings.settle = std::chrono::milliseconds(1);
    pelkor::SerialTransport link(path, 115200, false, timings, root);
    pelkor::CancelToken token;
    link.connect(token);
    auto start = Clock::now();
    link.stream(lines, {}, token);
    return secondsSince(start);
}

void BM_UsbStreamAgainstPingPong(benchmark::State& state) {
    PtyMachine machine;
    const auto root = std::filesystem::temp_directory_path() / "pelkor-bench-dev";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const auto path = (root / "ttyUSB0").string();
    std::filesystem::create_symlink(machine.devicePath(), path);
    auto lines = program(kUsbLines);
    for (auto _ : state) {
        double bare = 1e9;
        double link = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            bare = std::min(bare, bareSerialPingPong(machine.devicePath(), lines));
            link = std::min(link, usbStream(path, root.string(), lines));
        }
        state.SetIterationTime(link);
        state.counters["link_lines_per_s"] = kUsbLines / link;
        state.counters["bare_lines_per_s"] = kUsbLines / bare;
        state.counters["link_share_of_bare"] = bare / link;
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_UsbStreamAgainstPingPong)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The simulated machine answers each line after 8 ms of real time: 125 lines/s at most.
void BM_SimulatorStream(benchmark::State& state) {
    pelkor::SimulatorTransport sim;
    auto lines = program(static_cast<int>(state.range(0)));
    pelkor::CancelToken token;
    for (auto _ : state) {
        sim.stream(lines, {}, token);
    }
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatorStream)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
