// live_device_session_status.cpp - The status heartbeat, the on-demand poll and the parser.
#include <chrono>
#include <exception>

#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "device/live_device_session.h"
#include "device/status_report.h"
#include "i18n/i18n.h"
#include "link/device_transport.h"
#include "link/line_protocol.h"
#include "link/line_text.h"
#include "link/link_errors.h"
#include "model/device/device_profile.h"
#include "platform/awaitables.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace pelkor {

namespace {

constexpr Millis kHeartbeatPeriod{1000};
// A machine that answered no poll for this long, and no fewer polls than kSilentPolls in a
// row, has stopped answering (a streaming job's watch gives up after the same time).
constexpr Millis kSilentSpan{8000};
constexpr int kSilentPolls = 3;
constexpr std::chrono::milliseconds kMarlinQueryWindow{900};
constexpr std::string_view kMarlinQuery = "M997";
// How often a hold that ends when the machine rests asks for its state.
constexpr Millis kRestPoll{250};

}  // namespace

void LiveDeviceSession::parseStatusReport(std::string_view text) {
    DeviceState device = store_.state().device;
    WorkOffset offset = wco_;
    if (!applyStatusReport(text, nowMs(), device, offset)) {
        return;
    }
    wco_ = offset;
    store_.editDevice([&](DeviceState& d) { d = std::move(device); });
}

void LiveDeviceSession::restartHeartbeat() {
    if (connectLease_.holds()) {
        return;  // the old link is on its way out; the connect starts the heartbeat of the new
    }
    stopHeartbeat();
    heartbeatTask_ = spawn(store_.executor(), heartbeat(Self(self_)));
}

void LiveDeviceSession::takeHeartbeatReply(const std::string& reply, bool jobHeardIt) {
    if (reply.empty()) {
        return;
    }
    parseStatusReport(reply);
    if (!jobHeardIt) {
        store_.jobs().onMachineStatus(reply);
    }
    if (containsIgnoringCase(reply, "alarm") || containsIgnoringCase(reply, "error")) {
        log("< " + reply);
    }
}

// A failed poll on a link that is down: a station link has its own handling; any other link
// shows the machine disconnected, so no screen keeps offering a dead connection.
void LiveDeviceSession::linkLostByHeartbeat() {
    if (store_.state().device.connectionType == std::optional<std::string>("wifi-sta")) {
        onStaLinkLost();
        return;
    }
    if (!store_.state().device.connected) {
        return;
    }
    resetDeviceState();
    store_.persist(false);
}

Task<void> LiveDeviceSession::heartbeat(Self self) {
    // Unanswered polls in a row, and when the machine was last heard (executor time).
    int unanswered = 0;
    Millis heardAt{0};
    if (LiveDeviceSession* s = alive(self)) {
        heardAt = s->store_.executor().now();
    }
    while (true) {
        try {
            co_await sleepFor(kHeartbeatPeriod);
        } catch (const CancelledError&) {
            co_return;
        }
        LiveDeviceSession* s = alive(self);
        auto ownToken = currentToken();
        const CancelToken token = co_await ownToken;
        if (!s || token.cancelled()) {
            co_return;
        }
        if (s->jobOwnsLink()) {
            // The job watches the link itself; the silence counts from its end.
            unanswered = 0;
            heardAt = s->store_.executor().now();
            continue;
        }
        const std::shared_ptr<DeviceTransport> link = s->transport_;
        if (!link) {
            co_return;
        }
        if (!link->connected()) {
            // The link went down between two polls: the same end as a poll that fails on it.
            s->log("! " + notConnectedError().description());
            s->linkLostByHeartbeat();
            co_return;
        }
        if (!s->currentProfile().query || s->marlinBoard()) {
            // Silence counts only between "?" polls.
            unanswered = 0;
            heardAt = s->store_.executor().now();
        }
        if (!s->currentProfile().query) {
            continue;
        }

        if (s->marlinBoard()) {
            std::string reply;
            try {
                auto ask = onWorker(workersOf(self), [link](const CancelToken& t) {
                    return link->query(kMarlinQuery, kMarlinQueryWindow, kMarlinQuery, t);
                });
                reply = co_await ask;
            } catch (const CancelledError&) {
                co_return;
            } catch (const std::exception&) {
                continue;  // a Marlin board that does not answer is polled again
            }
            if ((s = alive(self))) {
                s->takeHeartbeatReply(reply);
            }
            continue;
        }

        std::string reply;
        std::optional<std::string> failure;
        try {
            auto ask = onWorker(workersOf(self), [link](const CancelToken& t) {
                return link->sendRealtime("?", t);
            });
            reply = co_await ask;
        } catch (const CancelledError&) {
            co_return;
        } catch (const Error& error) {
            failure = error.description();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        s = alive(self);
        if (!s) {
            co_return;
        }
        if (!failure && !reply.empty()) {
            unanswered = 0;
            heardAt = s->store_.executor().now();
            // A real link hands every report it reads to the status handler, which tells the
            // job: this copy of it is no second reply.
            s->takeHeartbeatReply(reply, !link->isVirtual());
            continue;
        }
        if (!failure) {
            // An open link with nobody answering behind it must not show a connected machine.
            if (++unanswered >= kSilentPolls &&
                s->store_.executor().now() - heardAt >= kSilentSpan) {
                auto drop = dropSilentLink(self, link);
                co_await drop;
                co_return;
            }
            continue;
        }
        if (containsIgnoringCase(*failure, "timed out")) {
            continue;
        }
        s->log("! " + *failure);
        if (!s->linkConnected()) {
            s->linkLostByHeartbeat();
        }
        co_return;
    }
}

Task<void> LiveDeviceSession::dropSilentLink(Self self, std::shared_ptr<DeviceTransport> link) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    {
        auto batch = s->store_.batch();
        s->log("! machine stopped answering");
        s->flashText(I18n::text("machineNoAnswer", s->store_.state().settings.language));
    }
    if (s->store_.state().device.connectionType == std::optional<std::string>("wifi-sta")) {
        s->onStaLinkLost();  // the station link's own recovery connects again
        co_return;
    }
    auto close = onWorkerEvenIfCancelled(workersOf(self), [link] { link->disconnect(); });
    co_await close;
    if (!(s = alive(self)) || s->transport_ != link) {
        co_return;  // a newer link took over meanwhile
    }
    s->transport_ = nullptr;
    auto batch = s->store_.batch();
    s->resetDeviceState();
    s->store_.updateKeepAwake();
    s->store_.persist(false);
}

Task<void> LiveDeviceSession::untilAtRest(const MachineOwner::Lease& lease) {
    Task<bool> rest = awaitRest(Self(self_), lease);
    co_await rest;
}

Task<bool> LiveDeviceSession::awaitRest(Self self, const MachineOwner::Lease& lease) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return false;
    }
    const std::shared_ptr<DeviceTransport> link = s->transport_;
    while (true) {
        s = alive(self);
        if (!s || !lease.holds() || !link || s->transport_ != link || !link->connected() ||
            !s->currentProfile().query || s->marlinBoard()) {
            co_return false;
        }
        // Lines still on their way queue before the poll's answer would mean anything.
        if (s->linesInFlight_ == 0) {
            std::string reply;
            try {
                auto ask = onWorker(workersOf(self), [link](const CancelToken& t) {
                    return link->sendRealtime("?", t);
                });
                reply = co_await ask;
            } catch (const CancelledError&) {
                co_return false;
            } catch (const std::exception&) {
                reply.clear();  // asked again; a link that went ends the wait above
            }
            if (!(s = alive(self))) {
                co_return false;
            }
            if (isStatusReport(reply)) {
                s->parseStatusReport(reply);
                if (reportSaysAtRest(reply)) {
                    co_return true;
                }
            }
        }
        try {
            co_await sleepFor(kRestPoll);
        } catch (const CancelledError&) {
            co_return false;
        }
    }
}

Task<void> LiveDeviceSession::refreshStatus() {
    return refreshTask(Self(self_));
}

Task<void> LiveDeviceSession::refreshTask(Self self) {
    LiveDeviceSession* s = alive(self);
    if (!s || !s->linkConnected() || s->jobOwnsLink() || s->marlinBoard()) {
        co_return;
    }
    const std::shared_ptr<DeviceTransport> link = s->transport_;
    std::string reply;
    try {
        auto ask = onWorker(workersOf(self),
                            [link](const CancelToken& t) { return link->sendRealtime("?", t); });
        reply = co_await ask;
    } catch (...) {
        co_return;
    }
    s = alive(self);
    if (s && !reply.empty()) {
        s->parseStatusReport(reply);
    }
}

}  // namespace pelkor
