// ble_nus_transport.cpp - The Bluetooth LE link to a machine: the link interface over the hub.
#include "link/ble_nus_transport.h"
#include "link/soft_reset.h"

#include <utility>

#include "link/line_protocol.h"
#include "link/link_errors.h"
#include "link/stream_rule.h"

namespace pelkor {

namespace {

using namespace std::chrono_literals;

// Maps the link interface onto one shared BleHub. Single commands pass straight to the hub, while
// reset and streaming hand their sequence to shared helpers and lend them the hub's time source.
// The caller's cancel token goes along on each of these paths. The object holds only a reference,
// so the hub must outlive it.
constexpr auto kReplyTimeout = 8s;
constexpr auto kStreamLineTimeout = 180s;
constexpr auto kResetPause = 200ms;
constexpr auto kStreamPausePoll = 40ms;

}  // namespace

BleNusTransport::BleNusTransport(BleHub& hub, std::string id, std::string displayName)
    : hub_(hub), id_(std::move(id)), displayName_(std::move(displayName)) {}

std::string BleNusTransport::send(std::string_view cmd, const CancelToken& token) {
    return hub_.send(cmd, kReplyTimeout, token);
}

std::string BleNusTransport::query(std::string_view cmd, std::chrono::milliseconds window,
                                   std::optional<std::string_view> until,
                                   const CancelToken& token) {
    return hub_.query(cmd, window, until, token);
}

std::string BleNusTransport::sendRealtime(std::string_view cmd, const CancelToken& token) {
    return hub_.sendRealtime(cmd, token);
}

void BleNusTransport::softReset(const CancelToken& token) {
    resetThenUnlock(*this, hub_.time(), kResetPause, token);
}

void BleNusTransport::stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                             const CancelToken& token) {
    StreamRuleValues values{.pauseInterval = kStreamPausePoll,
                            .examineReplies = true,
                            .stopCode = linkerr::kStreamStopped};
    // The stream rule picks the entries; this callback sends one and returns its reply. It
    // captures locals by reference, so it is valid only while this call runs.
    runStreamRule(lines, hooks, token, values, hub_.time(), [&](std::string_view entry) {
        return hub_.sendAndWait(entry, kStreamLineTimeout, hooks, token);
    });
}

}  // namespace pelkor
