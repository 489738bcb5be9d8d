// live_device_session_station.cpp - Putting the machine on the home network through its settings.
#include <charconv>
#include <chrono>
#include <exception>
#include <utility>

#include "app/store/app_store.h"
#include "device/console_mask.h"
#include "device/live_device_session.h"
#include "device/wifi_credentials.h"
#include "device/wifi_setup_errors.h"
#include "link/device_transport.h"
#include "link/line_text.h"
#include "link/link_errors.h"
#include "link/wifi_setup_replies.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

namespace {

constexpr int kAckAttempts = 3;
constexpr Millis kAckRetryPause{400};
constexpr Millis kHeartbeatSettle{200};
constexpr std::size_t kReplyShown = 80;

// A link error that means the machine went away, as it does when it reboots.
bool namesLostLink(const std::string& description) {
    const std::string text = lowerCased(description);
    for (std::string_view word : {"disconnect", "closed", "connection lost", "not connected"}) {
        if (text.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A whole number with an optional sign that fits 64 bits; none for anything else.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// ---- Acknowledged setting writes

Task<void> LiveDeviceSession::sendUntilOk(Self self, std::string command,
                                          std::optional<std::string> masked, bool tolerant) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        throw CancelledError();
    }
    s->log("> " + masked.value_or(command));
    const CancelToken token = co_await currentToken();
    const Millis window = s->options_.settingAckWindow;
    std::string lastFailure;
    bool refused = false;
    for (int attempt = 1; attempt <= kAckAttempts; ++attempt) {
        if (attempt > 1) {
            co_await sleepFor(kAckRetryPause);
            if (!(s = alive(self))) {
                throw CancelledError();
            }
        }
        std::shared_ptr<DeviceTransport> link = s->connectedLinkOrFlash(false);
        if (!link) {
            if (tolerant) {
                co_return;
            }
            throw notConnectedError();
        }
        std::string reply;
        std::optional<std::string> linkFailure;
        try {
            auto call =
                onWorker(workersOf(self), [link, command, window](const CancelToken& token) {
                    return link->query(command, window, std::nullopt, token);
                });
            reply = co_await call;
        } catch (const CancelledError&) {
            throw;
        } catch (const std::exception& error) {
            linkFailure = error.what();
        }
        // A reply that comes in after the run was cancelled is not shown: a newer run may
        // already mask its own password in place of this one's.
        if (!(s = alive(self)) || token.cancelled()) {
            throw CancelledError();
        }
        if (linkFailure) {
            if (tolerant && namesLostLink(*linkFailure)) {
                co_return;
            }
            lastFailure = *linkFailure;
            continue;
        }
        const std::string text(trimmed(reply));
        if (!text.empty()) {
            s->log("< " + s->replyShown(text, kReplyShown));
        }
        if (lowerCased(text).find("error") != std::string::npos) {
            lastFailure = text;
            refused = true;
            continue;
        }
        if (WifiProvision::replyIsOk(text)) {
            co_return;
        }
        lastFailure = "no ok";
    }
    // A machine that refused the line was not switched, whatever else happened.
    if (tolerant && !refused) {
        co_return;
    }
    throw notAcknowledgedError(lastFailure);
}

// ---- Station set-up over the machine's settings

void LiveDeviceSession::provisionStaViaSettings(const std::string& ssid,
                                                const std::string& password, PhaseReport onPhase,
                                                ConnectDone done) {
    if (std::optional<std::string> problem = wifiCredentialsProblem(ssid, password)) {
        if (done) {
            done(false, problem);
        }
        return;
    }
    if (std::optional<std::string> held = machineRefusal()) {
        if (done) {
            done(false, held);
        }
        return;
    }
    const std::int64_t generation = beginConnectAttempt();
    connectTask_ =
        spawn(store_.executor(), runStaViaSettings(Self(self_), generation, ssid, password,
                                                   std::move(onPhase), std::move(done)));
}

Task<void> LiveDeviceSession::runStaViaSettings(Self self, std::int64_t generation,
                                                std::string ssid, std::string password,
                                                PhaseReport onPhase, ConnectDone done) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    s->consoleSecret_ = {generation, password};
    const auto phase = [&onPhase](const char* name) {
        if (onPhase) {
            onPhase(name);
        }
    };
    const CancelToken token = co_await currentToken();
    // Superseded by a newer connect-class operation, the task cancelled, or the session gone.
    const auto throwIfStopped = [&](LiveDeviceSession* session) {
        if (!session || !session->isCurrent(generation) || token.cancelled()) {
            throw CancelledError();
        }
    };

    std::shared_ptr<DeviceTransport> link;
    bool cancelled = false;
    std::optional<std::string> failure;
    try {
        link = s->connectedLinkOrFlash(false);
        if (!link) {
            throw notConnectedError();
        }
        // No status poll may compete with the setting commands.
        s->stopHeartbeat();
        co_await sleepFor(kHeartbeatSettle);
        throwIfStopped(s = alive(self));

        phase("write");
        // The name was checked to be at most 32 ASCII characters: logged whole.
        s->log("> sta provision ssid=" + ssid);
        Task<void> writeSsid = sendUntilOk(self, "$53=" + ssid, std::nullopt, false);
        co_await writeSsid;
        Task<void> writePassword = sendUntilOk(self, "$54=" + password, "$54=***", false);
        co_await writePassword;

        throwIfStopped(s = alive(self));
        phase("verify");
        Task<std::optional<std::string>> readSsid = s->readSetting(53);
        const std::optional<std::string> ssidRead = co_await readSsid;
        s = alive(self);
        throwIfStopped(s);
        if (ssidRead && *ssidRead != ssid) {
            throw ssidReadBackError(*ssidRead);
        }
        Task<std::optional<std::string>> readPassword = s->readSetting(54);
        const std::optional<std::string> passwordRead = co_await readPassword;
        s = alive(self);
        throwIfStopped(s);
        // A firmware that masks the stored password shows asterisks.
        if (passwordRead && passwordRead->find('*') == std::string::npos &&
            *passwordRead != password) {
            throw passwordReadBackError();
        }

        phase("reboot");
        Task<void> reboot = sendUntilOk(self, "$50=2", std::nullopt, true);
        co_await reboot;
    } catch (const CancelledError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = error.what();
    }

    s = alive(self);
    if (!s) {
        co_return;
    }
    // Clears the secret once the run's last line is written, unless a newer run holds its own.
    const auto releaseSecret = [&] {
        if (s->consoleSecret_.generation == generation) {
            s->consoleSecret_ = {};
        }
    };

    if (cancelled || failure) {
        if (!s->isCurrent(generation)) {
            releaseSecret();
            co_return;
        }
        if (s->linkConnected()) {
            s->restartHeartbeat();
        }
        releaseSecret();
        if (done) {
            // A machine's reply may echo the password; the message must not show it.
            done(false,
                 cancelled ? std::string("Cancelled") : withSecretMasked(*failure, password));
        }
        co_return;
    }

    // The machine reboots into station mode: its link goes away on purpose. A connect that
    // superseded the run keeps its own say.
    if (s->isCurrent(generation)) {
        s->intentionalDisconnect_ = true;
    }
    auto close = onWorkerEvenIfCancelled(workersOf(self), [link] { link->disconnect(); });
    co_await close;
    if (!(s = alive(self))) {
        co_return;
    }
    {
        auto batch = s->store_.batch();
        // A connect that installed a newer link meanwhile keeps it and its device state.
        if (s->transport_ == link) {
            s->transport_ = nullptr;
            s->resetDeviceState();
        }
        s->store_.edit([](AppState& state) { state.settings.wifiMode = "sta"; });
        s->log("> $50=2 sent, device rebooting into STA");
        releaseSecret();
        s->store_.persist(false);
    }
    if (done) {
        done(true, std::nullopt);
    }
}

// ---- Wi-Fi mode

Task<std::optional<std::int64_t>> LiveDeviceSession::readWifiModeSetting() {
    return readWifiModeTask(Self(self_));
}

Task<std::optional<std::int64_t>> LiveDeviceSession::readWifiModeTask(Self self) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return std::nullopt;
    }
    s->stopHeartbeat();
    Task<std::optional<std::string>> read = s->readSetting(50);
    const std::optional<std::string> value = co_await read;
    if (!(s = alive(self))) {
        co_return std::nullopt;
    }
    if (s->linkConnected()) {
        s->restartHeartbeat();
    }
    if (!value) {
        co_return std::nullopt;
    }
    co_return wholeNumber(*value);
}

}  // namespace pelkor
