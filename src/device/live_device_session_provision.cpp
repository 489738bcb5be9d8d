// live_device_session_provision.cpp - Putting the machine on the home network over its live
// (Bluetooth) link, then reaching it there over Wi-Fi.
#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <utility>

#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "device/console_mask.h"
#include "device/live_device_session.h"
#include "device/station_address.h"
#include "device/wifi_credentials.h"
#include "device/wifi_port.h"
#include "device/wifi_setup_errors.h"
#include "link/device_transport.h"
#include "link/line_text.h"
#include "link/link_errors.h"
#include "link/wifi_setup_replies.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

namespace {

using std::chrono::milliseconds;

constexpr Millis kHeartbeatSettle{200};
constexpr Millis kSettlePause{2000};  // after the credentials, and after closing the link
constexpr Millis kStaIpBudget{20000};
constexpr Millis kStaIpPassPause{1500};
constexpr milliseconds kEspReplyWindow{2800};
constexpr milliseconds kNetworkScanWindow{4000};
constexpr std::size_t kEspReplyShown = 120;
constexpr std::size_t kAddressReplyShown = 160;

// Spaces and tabs off both ends; line breaks stay, and the credential check refuses them.
std::string_view spacesAndTabsTrimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The reply on one line: trimmed, each line break (CR LF as one) shown as " | ".
std::string flattened(std::string_view reply) {
    const std::string_view text = trimmed(reply);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += " | ";
        } else {
            out += text[i];
        }
    }
    return out;
}

// The reply to `command`, or the empty text when the link fails. A cancellation, also one that
// comes while the call is out, ends the task.
Task<std::string> replyOrEmpty(WorkerGroup::Ref workers, std::shared_ptr<DeviceTransport> link,
                               std::string command, milliseconds window,
                               std::optional<std::string> until) {
    std::string reply;
    try {
        auto ask = onWorker(workers, [link, command, window, until](const CancelToken& token) {
            return link->query(command, window, until, token);
        });
        reply = co_await ask;
    } catch (const CancelledError&) {
        throw;
    } catch (const std::exception&) {
        reply.clear();
    }
    const CancelToken token = co_await currentToken();
    token.throwIfCancelled();
    co_return reply;
}

// Parks the awaiting task in the session's join gate until the gate is opened or the task is
// cancelled, whichever comes first; either resumes it once, through the executor.
class JoinGateAwaiter {
  public:
    explicit JoinGateAwaiter(std::function<void()>& gate) : gate_(gate) {}

    bool await_ready() const noexcept { return false; }

    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> frame) {
        const detail::TaskContext& context = detail::contextOf(frame);
        if (context.token.cancelled()) {
            state_->cancelled = true;
            return false;
        }
        auto state = state_;
        const Poster poster = context.executor->poster();
        const std::coroutine_handle<> root = context.root;
        gate_ = [state, frame, poster, root] {
            if (!state->claimed.exchange(true)) {
                detail::resumeThrough(poster, frame, root);
            }
        };
        state->registration = context.token.onCancel([state, frame, poster, root] {
            if (!state->claimed.exchange(true)) {
                state->cancelled = true;
                detail::resumeThrough(poster, frame, root);
            }
        });
        return true;
    }

    void await_resume() {
        state_->registration.reset();
        if (state_->cancelled) {
            throw CancelledError();
        }
    }

  private:
    struct State {
        std::atomic<bool> claimed{false};
        bool cancelled = false;
        CancelRegistration registration;
    };
    std::function<void()>& gate_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

// ---- Console

std::string LiveDeviceSession::replyShown(std::string_view reply, std::size_t count) const {
    return firstCharacters(withSecretMasked(maskedConsoleLine(reply), consoleSecret_.text), count);
}

// ---- The join gate

Task<void> LiveDeviceSession::waitForPhoneJoin() {
    return joinGateTask(Self(self_));
}

Task<void> LiveDeviceSession::joinGateTask(Self self) {
    LiveDeviceSession* s = alive(self);
    if (!s || s->staJoinDone_) {
        co_return;
    }
    JoinGateAwaiter gate(s->staJoinGate_);
    co_await gate;
}

// ---- Firmware commands

Task<void> LiveDeviceSession::sendEsp(Self self, std::string command,
                                      std::optional<std::string> masked) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        throw CancelledError();
    }
    s->log("> " + masked.value_or(command));
    std::string reply;
    // Sent even over a link that no longer says it is connected: the link decides.
    if (std::shared_ptr<DeviceTransport> link = s->transport_) {
        Task<std::string> ask =
            replyOrEmpty(workersOf(self), link, command, kEspReplyWindow, std::nullopt);
        reply = co_await ask;
        if (!(s = alive(self))) {
            throw CancelledError();
        }
    }
    const std::string_view text = trimmed(reply);
    if (!text.empty()) {
        s->log("< " + s->replyShown(text, kEspReplyShown));
    }
}

Task<std::optional<std::string>> LiveDeviceSession::waitForStaIp(Self self, Millis budget) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        throw CancelledError();
    }
    // The deadline is looked at before each pass only, so a pass may run past it.
    const Millis deadline = s->store_.executor().now() + budget;
    while (s->store_.executor().now() < deadline) {
        for (const char* command : {"[ESP111]", "[ESP420]"}) {
            std::shared_ptr<DeviceTransport> link = s->connectedLinkOrFlash(false);
            if (!link) {
                co_return std::nullopt;
            }
            Task<std::string> ask =
                replyOrEmpty(workersOf(self), link, command, kEspReplyWindow, std::nullopt);
            const std::string reply = co_await ask;
            if (!(s = alive(self))) {
                throw CancelledError();
            }
            const std::string flat = flattened(reply);
            s->log(flat.empty() ? "< " + std::string(command) + " (empty)"
                                : "< " + std::string(command) + " " +
                                      s->replyShown(flat, kAddressReplyShown));
            if (std::optional<std::string> address = stationAddressIn(reply)) {
                co_return address;
            }
        }
        co_await sleepFor(kStaIpPassPause);
        if (!(s = alive(self))) {
            throw CancelledError();
        }
    }
    co_return std::nullopt;
}

// ---- Provisioning

void LiveDeviceSession::provisionWifi(const std::string& ssidText, const std::string& password,
                                      PhaseReport onPhase, ProvisionDone done) {
    const std::string ssid(spacesAndTabsTrimmed(ssidText));
    // Both go into machine commands: refused as they are, never cleaned.
    if (std::optional<std::string> problem = wifiCredentialsProblem(ssid, password)) {
        if (done) {
            done(false, problem, std::nullopt);
        }
        return;
    }
    if (std::optional<std::string> held = machineRefusal()) {
        if (done) {
            done(false, held, std::nullopt);
        }
        return;
    }
    const std::int64_t generation = beginConnectAttempt();
    // A run parked at the join step resumes, finds itself superseded and says "Cancelled".
    if (std::function<void()> gate = std::exchange(staJoinGate_, nullptr)) {
        gate();
    }
    staJoinDone_ = false;
    connectTask_ = spawn(store_.executor(),
                         runProvisionWifi(Self(self_), generation,
                                          {ssid, password, std::move(onPhase), std::move(done)}));
}

Task<void> LiveDeviceSession::runProvisionWifi(Self self, std::int64_t generation,
                                               ProvisionRequest request) {
    LiveDeviceSession* s = alive(self);
    if (!s || !s->isCurrent(generation)) {
        co_return;
    }
    const std::string& ssid = request.ssid;
    const std::string& password = request.password;
    s->consoleSecret_ = {generation, password};
    const auto phase = [&request](const char* name) {
        if (request.onPhase) {
            request.onPhase(name);
        }
    };
    const CancelToken token = co_await currentToken();
    // Superseded by a newer connect-class operation, the task cancelled, or the session gone.
    const auto throwIfStopped = [&](LiveDeviceSession* session) {
        if (!session || !session->isCurrent(generation) || token.cancelled()) {
            throw CancelledError();
        }
    };
    // Clears the secret once the run's last line is written, unless a newer run holds its own.
    const auto releaseSecret = [generation](LiveDeviceSession* session) {
        if (session->consoleSecret_.generation == generation) {
            session->consoleSecret_ = {};
        }
    };
    const int port = clampedPort(portFromText(s->store_.state().settings.wifiPort));

    std::optional<std::string> ip;
    bool linkClosed = false;
    bool cancelled = false;
    std::optional<std::string> failure;
    try {
        if (!s->connectedLinkOrFlash(false)) {
            throw notConnectedError();
        }
        // No status poll may compete with the set-up commands.
        s->stopHeartbeat();
        co_await sleepFor(kHeartbeatSettle);
        throwIfStopped(s = alive(self));

        phase("provision");
        // The name was checked to be at most 32 ASCII characters: logged whole.
        s->log("> wifi provision ssid=" + ssid);
        Task<void> writeSsid = sendUntilOk(self, "$53=" + ssid, std::nullopt, false);
        co_await writeSsid;
        Task<void> writePassword = sendUntilOk(self, "$54=" + password, "$54=***", false);
        co_await writePassword;
        const std::pair<std::string, std::optional<std::string>> firmwareCommands[] = {
            {"[ESP100]" + ssid, std::nullopt}, {"[ESP101]" + password, "[ESP101]***"},
            {"[ESP110]STA", std::nullopt},     {"[ESP131]" + std::to_string(port), std::nullopt},
            {"[ESP115]ON", std::nullopt},
        };
        for (const auto& [command, masked] : firmwareCommands) {
            Task<void> esp = sendEsp(self, command, masked);
            co_await esp;
        }
        throwIfStopped(s = alive(self));

        phase("wait-ip");
        co_await sleepFor(kSettlePause);
        throwIfStopped(s = alive(self));
        Task<std::optional<std::string>> waitIp = waitForStaIp(self, kStaIpBudget);
        ip = co_await waitIp;
        throwIfStopped(s = alive(self));
        if (!ip) {
            throw noStaIpError();
        }

        phase("join-phone");
        if (s->linkConnected()) {
            s->restartHeartbeat();
        }
        bool joinCancelled = false;
        try {
            Task<void> join = s->waitForPhoneJoin();
            co_await join;
        } catch (const CancelledError&) {
            joinCancelled = true;
        }
        if (!(s = alive(self))) {
            co_return;
        }
        if (joinCancelled || !s->isCurrent(generation) || token.cancelled()) {
            // Said even when superseded: the screens still show the join prompt of this run.
            releaseSecret(s);
            if (request.done) {
                request.done(false, std::string("Cancelled"), ip);
            }
            co_return;
        }

        s->stopHeartbeat();
        co_await sleepFor(kHeartbeatSettle);
        throwIfStopped(s = alive(self));
        phase("sta-mode");
        // The machine may drop the link as it switches; a refusal still fails the run.
        Task<void> staMode = sendUntilOk(self, "$50=2", std::nullopt, true);
        co_await staMode;
        throwIfStopped(s = alive(self));

        phase("ble-off");
        s->stopHeartbeat();
        linkClosed = true;
        if (std::shared_ptr<DeviceTransport> link = s->transport_) {
            auto close = onWorkerEvenIfCancelled(workersOf(self), [link] { link->disconnect(); });
            co_await close;
            if (!(s = alive(self))) {
                co_return;
            }
            if (s->transport_ == link) {
                s->transport_ = nullptr;
            }
        }
        {
            // With its link closed the machine is not shown as connected, whatever follows.
            auto batch = s->store_.batch();
            if (!s->transport_ && s->store_.state().device.connected) {
                s->resetDeviceState();
            }
            s->log("> ble disconnected");
            s->store_.persist(false);
        }
        co_await sleepFor(kSettlePause);
        throwIfStopped(s = alive(self));

        phase("sta-connect");
        releaseSecret(s);
        s->connectWifi(
            *ip, port, "sta",
            [done = request.done, address = *ip](bool ok,
                                                 const std::optional<std::string>& message) {
                if (!done) {
                    return;
                }
                if (ok) {
                    done(true, std::nullopt, address);
                    return;
                }
                done(false,
                     message && !message->empty() ? *message : std::string("STA connect failed"),
                     address);
            });
        co_return;
    } catch (const CancelledError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = error.what();
    }

    if (!(s = alive(self))) {
        co_return;
    }
    releaseSecret(s);
    if (!s->isCurrent(generation)) {
        co_return;
    }
    // The link the run started on stays; so does its status on screen.
    if (!linkClosed && s->linkConnected()) {
        s->restartHeartbeat();
    }
    if (request.done) {
        // A machine's reply may echo the password; the message must not show it.
        request.done(
            false, cancelled ? std::string("Cancelled") : withSecretMasked(*failure, password), ip);
    }
}

// ---- Network scan

Task<void> LiveDeviceSession::scanWifiNetworks(NetworkList done) {
    return scanWifiTask(Self(self_), std::move(done));
}

void LiveDeviceSession::startWifiNetworkScan(NetworkList done) {
    connectTask_ = spawn(store_.executor(), scanWifiNetworks(std::move(done)));
}

Task<void> LiveDeviceSession::scanWifiTask(Self self, NetworkList done) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    std::string reply;
    if (std::shared_ptr<DeviceTransport> link = s->linkForLine(false)) {
        // No status poll may compete with the scan's reply; the polls go on after it, however
        // it ended, or nothing would follow the machine any more. A connect-class run that
        // took over meanwhile has its own say over them.
        const std::int64_t generation = s->connectGen_;
        s->stopHeartbeat();
        bool cancelled = false;
        try {
            Task<std::string> ask = replyOrEmpty(workersOf(self), link, "[ESP410]",
                                                 kNetworkScanWindow, std::string("ok"));
            reply = co_await ask;
        } catch (const CancelledError&) {
            cancelled = true;
        }
        if (!(s = alive(self))) {
            co_return;
        }
        if (s->linkConnected() && s->isCurrent(generation)) {
            s->restartHeartbeat();
        }
        if (cancelled) {
            co_return;
        }
    } else {
        const CancelToken token = co_await currentToken();
        if (token.cancelled()) {
            co_return;
        }
    }
    if (done) {
        done(WifiProvision::parseSsidList(reply));
    }
}

}  // namespace pelkor
