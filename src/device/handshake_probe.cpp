// handshake_probe.cpp - Whether the machine at the far end of a freshly opened link speaks GRBL.
#include "device/handshake_probe.h"

#include <cassert>
#include <string>
#include <string_view>
#include <utility>

#include "link/device_transport.h"
#include "link/line_protocol.h"
#include "link/wifi_setup_replies.h"
#include "platform/awaitables.h"

namespace pelkor {

namespace {

constexpr std::string_view kBuildInfo = "$I";
// "$I" answers in several lines before its "ok"; `send` would give back only the "ok".
constexpr Millis kBuildInfoWindow{1200};
constexpr std::string_view kBuildInfoEnd = "ok";

enum class Request { status, buildInfo };

// One request on a worker. Any failure, cancellation included, is an empty answer: the pause
// that follows ends the probe when the task was cancelled.
Task<std::string> answerOrEmpty(WorkerGroup::Ref workers, std::shared_ptr<DeviceTransport> link,
                                Request request) {
    auto call = onWorker(workers, [link = std::move(link), request](const CancelToken& token) {
        return request == Request::status
                   ? link->sendRealtime(realtime::kStatus, token)
                   : link->query(kBuildInfo, kBuildInfoWindow, kBuildInfoEnd, token);
    });
    try {
        co_return co_await call;
    } catch (...) {
        co_return std::string();
    }
}

}  // namespace

Error handshakeFailedError() {
    return Error(kHandshakeFailedCode, "Connection failed. Move closer and retry.");
}

Task<void> probeHandshake(Executor& executor, WorkerGroup::Ref workers,
                          std::shared_ptr<DeviceTransport> link, HandshakeTimings timings) {
    assert(link && "the probe needs the link it tests");
    const Millis deadline = executor.now() + timings.deadline;
    std::string status;
    std::string version;
    while (executor.now() < deadline) {
        // Named tasks: GCC 12 may destroy a temporary of a co_await expression twice.
        if (status.empty()) {
            auto ask = answerOrEmpty(workers, link, Request::status);
            status = co_await ask;
        }
        if (WifiProvision::looksLikeGrbl(status)) {
            co_return;
        }
        if (version.empty()) {
            auto ask = answerOrEmpty(workers, link, Request::buildInfo);
            version = co_await ask;
        }
        if (WifiProvision::looksLikeGrbl(version)) {
            co_return;
        }
        co_await sleepFor(timings.pause);
    }
    throw handshakeFailedError();
}

}  // namespace pelkor
