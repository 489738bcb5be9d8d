// host_probe.cpp - Whether a GRBL-type machine listens at a host and port: a short test link.
#include "device/host_probe.h"

#include <string_view>
#include <utility>

#include "link/line_protocol.h"
#include "link/wifi_setup_replies.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

namespace {

constexpr std::string_view kBuildInfo = "$I";
constexpr std::string_view kBuildInfoEnd = "ok";

// The answer to one request, or "" when the call failed; a cancellation goes on up.
template <class Call>
std::string answerOrEmpty(Call&& call) {
    try {
        return call();
    } catch (const Error&) {
        return {};
    }
}

bool askConnected(WifiTransport& link, const CancelToken& token, const HostProbeOptions& options) {
    try {
        options.time->sleepFor(options.settlePause, token);
    } catch (const CancelledError&) {
        // The requests below see the cancellation and end the probe.
    }
    const std::string status =
        answerOrEmpty([&] { return link.sendRealtime(realtime::kStatus, token); });
    if (WifiProvision::looksLikeGrbl(status)) {
        return true;
    }
    const std::string info = answerOrEmpty(
        [&] { return link.query(kBuildInfo, options.queryWindow, kBuildInfoEnd, token); });
    return WifiProvision::looksLikeGrbl(info);
}

}  // namespace

bool probeHost(const std::string& host, std::uint16_t port, const CancelToken& token,
               const HostProbeOptions& options) {
    try {
        WifiTransport link(host, port, options.connectTimeout, options.link);
        try {
            link.connect(token);
        } catch (...) {
            return false;  // nothing was sent; the object closes what it opened
        }
        bool answer = false;
        try {
            answer = askConnected(link, token, options);
        } catch (...) {
            answer = false;
        }
        link.disconnect();
        return answer;
    } catch (...) {
        return false;
    }
}

Task<bool> probeHostAsync(WorkerGroup::Ref workers, std::string host, std::uint16_t port,
                          HostProbeOptions options) {
    auto call =
        onWorker(workers, [host = std::move(host), port, options](const CancelToken& token) {
            return probeHost(host, port, token, options);
        });
    try {
        co_return co_await call;
    } catch (const CancelledError&) {
        co_return false;
    }
}

HostProbe hostProbe(HostProbeOptions options) {
    return [options](const std::string& host, std::uint16_t port, const CancelToken& token) {
        return probeHost(host, port, token, options);
    };
}

}  // namespace pelkor
