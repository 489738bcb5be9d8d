// lan_scan.h - Finding a GRBL-type machine on the computer's /24 network by probing every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/host_probe.h"
#include "device/lan_scan_progress.h"
#include "platform/executor.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

// The hosts a scan from `localAddress` probes: every host number 1 to 254 of its /24 network
// except its own, whatever the interface's real mask.
struct LanScanPlan {
    std::string prefix;            // the first three numbers, "192.168.1"
    std::vector<int> hostNumbers;  // ascending

    std::string host(int number) const { return prefix + "." + std::to_string(number); }
};

// Nothing unless the address is four dot-separated pieces whose last reads as a whole number.
std::optional<LanScanPlan> lanScanPlan(std::string_view localAddress);

// What the scan uses of the world; tests put their own in, so no probe leaves the computer.
struct LanScanServices {
    std::function<std::optional<std::string>()> localAddress;  // the default: localIPv4
    HostProbe probe;                                           // the default: probeHost
    std::size_t batchSize = 32;
    Millis passPause{1500};
};
// The program's own: the default-route address and the real probe.
LanScanServices defaultLanScanServices();

// Probes the hosts of the plan `batchSize` at once, pass after pass with a pause between, until
// one answers like GRBL or `deadline` (executor time) passes, and returns the host found first
// in its batch (by completion). After each batch `progress` shows the hosts probed in the
// current pass. Checked before each batch: the deadline and the task's token; cancelling the
// task cancels the probes in flight, and a host their batch found is still returned. Every
// blocking call runs on workers of `workers`. Nothing without a local address; never throws.
Task<std::optional<std::string>> scanLan(Executor& executor, WorkerGroup::Ref workers,
                                         std::uint16_t port, Millis deadline,
                                         std::shared_ptr<LanScanProgress> progress,
                                         LanScanServices services = defaultLanScanServices());

}  // namespace pelkor
