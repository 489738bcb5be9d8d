// live_device_session_probes.cpp - The session's probes: handshake, one host, the local network.
#include <utility>

#include "app/store/app_store.h"
#include "device/handshake_probe.h"
#include "device/live_device_session.h"
#include "platform/awaitables.h"

namespace pelkor {

namespace {

// Gives the session's callers their probes by passing the shared workers and the functions held in
// lanScan_ to free coroutines. Checking one host runs on a worker and yields false both when no
// probe function is set and when the probe throws, so callers get a plain yes or no.
Task<bool> runHostProbe(WorkerGroup::Ref workers, HostProbe probe, std::string host,
                        std::uint16_t port) {
    if (!probe) {
        co_return false;
    }
    try {
        auto call =
            onWorker(workers, [probe = std::move(probe), host = std::move(host), port](
                                  const CancelToken& token) { return probe(host, port, token); });
        co_return co_await call;
    } catch (const std::exception&) {
        co_return false;
    }
}

}  // namespace

Task<void> LiveDeviceSession::probe(std::shared_ptr<DeviceTransport> link) {
    return probeHandshake(store_.executor(), workers_, std::move(link));
}

Task<bool> LiveDeviceSession::probeHost(std::string host, std::uint16_t port) {
    return runHostProbe(workers_, lanScan_.probe, std::move(host), port);
}

Task<std::optional<std::string>> LiveDeviceSession::scanLan(
    std::uint16_t port, Millis deadline, std::shared_ptr<LanScanProgress> progress) {
    // The qualifier is needed: inside this method the bare name would find the member, not the
    // free function.
    return pelkor::scanLan(store_.executor(), workers_, port, deadline, std::move(progress),
                           lanScan_);
}

std::optional<std::string> LiveDeviceSession::localAddress() const {
    // Without a lookup function the address is simply unknown.
    return lanScan_.localAddress ? lanScan_.localAddress() : std::nullopt;
}

}  // namespace pelkor
