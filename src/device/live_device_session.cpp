// live_device_session.cpp - The session's state, its link handlers, cancel and disconnect.
#include "device/live_device_session.h"

#include <utility>

#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "device/console_mask.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/i18n.h"
#include "link/ble_hub.h"
#include "link/device_transport.h"
#include "model/device/device_profile.h"
#include "model/device/machine_kind.h"
#include "platform/awaitables.h"
#include "platform/clock.h"

namespace pelkor {

// Keeps the session's basic state, turns what links report into main-executor work, and takes the
// link down on cancel or disconnect. Link callbacks and coroutines carry a weak reference to
// self_, which alive() turns back into the session, or into null once the destructor has reset
// self_. cancelConnect and disconnect first raise the connect generation, then spawn dropLink,
// which waits for the job's stop commands, closes the link on a worker and checks the generation
// before it touches the machine state. The session may go during a wait, so its pointer is looked
// up again afterwards.
LiveDeviceSession::LiveDeviceSession(AppStore& store, DeviceLinkOptions options)
    : store_(store),
      options_(std::move(options)),
      self_(std::make_shared<LiveDeviceSession*>(this)) {}

LiveDeviceSession::~LiveDeviceSession() {
    // Goes first: from here alive() returns null, so handlers already posted and tasks resumed by
    // the cancels below turn back before touching members.
    self_.reset();
    heartbeatTask_.cancel();
    connectTask_.cancel();
    clearHubStatusHandler();
    if (staJoinGate_) {
        // The gate is emptied before it is called, so nothing the resumed step does can open it a
        // second time.
        std::exchange(staJoinGate_, nullptr)();
    }
    // Cancelled above or by the close: what a worker holds of the session's world stays until
    // it has left.
    workers_.close();
}

// The shared cell holds only the session's address, so the pointer returned keeps nothing alive.
// It is good until the next co_await, after which it must be fetched again.
LiveDeviceSession* LiveDeviceSession::alive(const Self& self) {
    const std::shared_ptr<LiveDeviceSession*> held = self.lock();
    return held ? *held : nullptr;
}

WorkerGroup::Ref LiveDeviceSession::workersOf(const Self& self) {
    LiveDeviceSession* s = alive(self);
    return s ? WorkerGroup::Ref(s->workers_) : WorkerGroup::Ref();
}

// ---- Small helpers

void LiveDeviceSession::log(std::string_view line) {
    // The set-up password is replaced first, while the line is still as it came; the general
    // console mask then runs over the result.
    store_.appendConsole(maskedConsoleLine(withSecretMasked(line, consoleSecret_.text)));
}

void LiveDeviceSession::flashText(std::string text) {
    store_.setFlash(std::move(text));
}

void LiveDeviceSession::flashKey(std::string_view key) {
    store_.flashKey(key);
}

bool LiveDeviceSession::linkConnected() const {
    return transport_ && transport_->connected();
}

std::shared_ptr<DeviceTransport> LiveDeviceSession::connectedLinkOrFlash(bool flash) {
    if (linkConnected()) {
        return transport_;
    }
    if (flash) {
        flashKey("flashConnectFirst");
    }
    return nullptr;
}

DeviceProfile LiveDeviceSession::currentProfile() const {
    const KeyValueStore& kv = store_.keyValueStore();
    return DeviceProfile::load(kv, precisionDeviceType(kv));
}

bool LiveDeviceSession::marlinBoard() const {
    return machineKindOf(store_.state().settings.mainboard) == MachineKind::marlin;
}

bool LiveDeviceSession::jobOwnsLink() const {
    return store_.jobStreaming() || store_.jobs().sdUploading();
}

void LiveDeviceSession::resetDeviceState() {
    store_.edit([](AppState& s) { s.device = DeviceState(); });
}

void LiveDeviceSession::stopHeartbeat() {
    heartbeatTask_.cancel();
    heartbeatTask_ = {};
}

std::int64_t LiveDeviceSession::beginConnectAttempt() {
    connectTask_.cancel();
    connectTask_ = {};
    connectLease_.release();
    // With connectGen_ at 4 the new attempt gets 5. isCurrent(4) is false from then on, so an
    // older task that wakes up ends without reporting.
    return ++connectGen_;
}

void LiveDeviceSession::clearHubStatusHandler() {
    if (options_.ble) {
        options_.ble->setOnStatus(nullptr);
        options_.ble->setOnDropped(nullptr);
    }
}

// ---- Handlers given to links

std::function<void(const std::string&)> LiveDeviceSession::statusHandler() {
    // Links call this from their own threads, so it touches no session member: it copies the line
    // and posts it. The weak reference is resolved only inside the posted work, and the poster is
    // fetched now so that the link's thread need not reach the store.
    return [self = Self(self_), poster = store_.executor().poster()](const std::string& line) {
        poster.post([self, line] {
            LiveDeviceSession* s = alive(self);
            if (!s) {
                return;
            }
            s->parseStatusReport(line);
            s->store_.jobs().onMachineStatus(line);
        });
    };
}

std::function<void(const std::string&)> LiveDeviceSession::droppedHandler() {
    return [self = Self(self_), poster = store_.executor().poster()](const std::string& junk) {
        poster.post([self, junk] {
            if (LiveDeviceSession* s = alive(self)) {
                s->log("! dropped before a reply: " + junk);
            }
        });
    };
}

std::function<void()> LiveDeviceSession::closeHandler() {
    return [self = Self(self_), poster = store_.executor().poster()] {
        // Posting also means that onStaLinkLost does not run inside the link's own close call.
        poster.post([self] {
            if (LiveDeviceSession* s = alive(self)) {
                s->onStaLinkLost();
            }
        });
    };
}

// ---- Dropping the link

void LiveDeviceSession::cancelConnect() {
    intentionalDisconnect_ = true;
    staRecovering_ = false;
    // Raised before connectGen_ is handed to dropLink below, so dropLink carries the new number
    // and only a later attempt can make it stale.
    beginConnectAttempt();
    confirmStaJoin();
    if (options_.ble) {
        // The hub is told directly because a Bluetooth attempt still opening has not put its link
        // into transport_, so dropLink would not reach it.
        options_.ble->stopScan();
        options_.ble->disconnect();
    }
    stopHeartbeat();
    clearHubStatusHandler();
    spawn(store_.executor(), dropLink(Self(self_), true, transport_, connectGen_,
                                      store_.machine().take(MachineUse::Disconnect)));
}

void LiveDeviceSession::disconnect() {
    intentionalDisconnect_ = true;
    staRecovering_ = false;
    beginConnectAttempt();
    confirmStaJoin();
    const std::optional<JobState>& job = store_.state().job;
    // Streaming, preparing, or a status of running or paused is each enough to ask for the stop.
    // The request must precede dropLink, which waits for the stop's commands to go out before
    // closing the link.
    if (store_.jobStreaming() || store_.jobPreparing() ||
        (job && (job->status == "running" || job->status == "paused"))) {
        store_.jobs().requestStop();
    }
    stopHeartbeat();
    clearHubStatusHandler();
    spawn(store_.executor(), dropLink(Self(self_), false, transport_, connectGen_,
                                      store_.machine().take(MachineUse::Disconnect)));
}

Task<void> LiveDeviceSession::dropLink(Self self, bool cancelled,
                                       std::shared_ptr<DeviceTransport> link,
                                       std::int64_t generation, MachineOwner::Lease lease) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    // A stop's commands (the card's file closed, the reset) go out before the link closes.
    auto stopped = s->store_.jobs().stopCommandsSent();
    co_await stopped;
    if (!(s = alive(self))) {
        co_return;
    }
    // The link asked to close, never one a connect installed meanwhile.
    if (link) {
        // The lambda holds its own reference to the link, so the object outlasts the close
        // whatever happens to transport_ meanwhile.
        auto close = onWorkerEvenIfCancelled(workersOf(self), [link] { link->disconnect(); });
        co_await close;
        s = alive(self);
        if (!s) {
            co_return;
        }
        if (s->transport_ == link) {
            s->transport_ = nullptr;
        }
    }
    // Let go before the generation check, so that a superseded drop gives the machine back too.
    lease.release();
    if (!s->isCurrent(generation)) {
        co_return;  // a connect took over: the machine state and the texts are its own
    }
    auto batch = s->store_.batch();
    if (cancelled) {
        // A cancelled attempt resets only a machine shown as connected and otherwise leaves the
        // device state as it is; a disconnect resets it in either case.
        if (s->store_.state().device.connected) {
            s->resetDeviceState();
        }
        s->log("> connect cancelled");
        s->flashKey("connectCancelled");
    } else {
        s->resetDeviceState();
        s->log("> disconnected");
        s->flashKey("flashDisconnected");
        s->store_.updateKeepAwake();
    }
    s->store_.persist(false);
}

}  // namespace pelkor
