// live_device_session_connect.cpp - Connecting the simulated machine, Wi-Fi and USB; reconnecting.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>

#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "device/live_device_session.h"
#include "device/recent_wifi.h"
#include "device/wifi_port.h"
#include "i18n/i18n.h"
#include "i18n/mac_i18n.h"
#include "link/ble_peripheral_id.h"
#include "link/line_text.h"
#include "link/link_errors.h"
#include "link/serial_transport.h"
#include "link/simulator_transport.h"
#include "link/wifi_transport.h"
#include "model/device/device_profile.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Written by runUsbConnect and read by reconnectLast; the path is kept here and not in the
// settings.
constexpr std::string_view kLastUsbPathKey = "pk.lastUsbPath";
constexpr Millis kSimulatorSettle{200};

// How a link's connect ended.
struct ConnectOutcome {
    // When this is set, the other two fields stay at their defaults.
    bool cancelled = false;
    std::optional<std::string> error;  // the readable description
    bool noPermission = false;         // the system refused this user the port
};

// The state a freshly connected machine shows; everything else is the default.
DeviceState connectedState(bool isVirtual, std::string type, std::string name, std::string firmware,
                           std::int64_t temperature) {
    // Starting from a default state drops whatever the previous machine had reported.
    DeviceState d;
    d.connected = true;
    d.isVirtual = isVirtual;
    d.connectionType = std::move(type);
    d.name = std::move(name);
    d.firmware = std::move(firmware);
    d.airAssist = false;
    d.temperature = temperature;
    return d;
}

// Only exactly "marlin" counts as Marlin. Any other value, an empty one included, is GRBL, so
// askFirstStatus then insists on an answer to "?".
std::string firmwareOf(const Settings& settings) {
    return settings.mainboard == "marlin" ? "marlin" : "grbl";
}

}  // namespace

// ---- Common steps

Task<void> LiveDeviceSession::releasePrevious(Self self) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    // Stopped first, so that no poll goes out on a link that is about to close.
    s->stopHeartbeat();
    // Held from here to the new link's first status: nothing else may reach either machine.
    s->connectLease_ = s->store_.machine().take(MachineUse::Connect);
    // This copy keeps the old link alive through the waits below, even if `transport_` is replaced
    // meanwhile.
    std::shared_ptr<DeviceTransport> previous = s->transport_;
    if (!previous) {
        co_return;
    }
    // A link that has already dropped can carry no stop commands, so it goes straight to the
    // close.
    if (previous->connected()) {
        // Work on the old machine ends as a stop ends it, its commands (the card's file
        // closed, the reset) on the old link before it closes. The station link's recovery
        // reaches the same machine again: a job its card runs goes on.
        const std::optional<MachineUse> held = s->store_.machine().holder();
        if (!s->staRecovering_ && (held == MachineUse::Job || held == MachineUse::Upload ||
                                   held == MachineUse::Preparing)) {
            s->store_.jobs().requestStop();
        }
        // Awaited even when no stop was requested above, so commands of a stop already under way
        // also get out before the link closes.
        auto stopped = s->store_.jobs().stopCommandsSent();
        co_await stopped;
        if (!(s = alive(self))) {
            co_return;
        }
        // Other code ran during the wait and may have started the heartbeat again, so it is
        // stopped a second time.
        s->stopHeartbeat();
    }
    // The field keeps the link until it is replaced or cleared.
    auto close = onWorkerEvenIfCancelled(workersOf(self), [previous] { previous->disconnect(); });
    // The close runs even when this attempt is cancelled, so no port or socket is left open.
    // Waiting for it matters when both links use the same serial port: the new one opens after the
    // old one has let go.
    co_await close;
}

// True means the connect may go on, with or without an answer. False means it is over: the session
// is gone, or the link was closed here and, if the attempt was still current, its failure
// reported.
Task<bool> LiveDeviceSession::askFirstStatus(Self self, std::shared_ptr<DeviceTransport> link,
                                             std::int64_t generation, std::string kind,
                                             ConnectDone done) {
    std::string reply;
    try {
        auto ask = onWorker(workersOf(self), [link](const CancelToken& token) {
            return link->sendRealtime("?", token);
        });
        reply = co_await ask;
    } catch (...) {
        // An exception, a cancellation included, is treated just like silence; the firmware check
        // below decides what silence means.
        reply.clear();
    }
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return false;
    }
    if (!reply.empty()) {
        s->log("< " + reply);
        s->parseStatusReport(reply);
        co_return true;
    }
    // A GRBL machine answers "?" at once; an open socket with nothing behind it is no machine.
    // Marlin boards do not speak "?": the heartbeat asks them its own way.
    if (firmwareOf(s->store_.state().settings) != "grbl") {
        co_return true;
    }
    // A superseded attempt must not call failConnect, which would release the lease and clear the
    // transport that now belong to the newer one. Its link is closed below all the same.
    if (s->isCurrent(generation)) {
        s->failConnect(kind, I18n::text("machineNoAnswer", s->store_.state().settings.language),
                       done);
    }
    auto close = onWorkerEvenIfCancelled(workersOf(self), [link] { link->disconnect(); });
    co_await close;
    co_return false;
}

// Opens the link on a worker and sorts the outcome. True means it is open and the attempt still
// current, with `done` not yet called. On false nothing is left for the caller to do: a current
// attempt has been reported, and a superseded one ends quietly.
Task<bool> LiveDeviceSession::bringUp(Self self, std::int64_t generation,
                                      std::shared_ptr<DeviceTransport> link,
                                      std::function<void(const CancelToken&)> connect,
                                      std::string kind, ConnectDone done) {
    ConnectOutcome outcome;
    try {
        auto open = onWorker(workersOf(self), std::move(connect));
        co_await open;
    } catch (const CancelledError&) {
        outcome.cancelled = true;
    } catch (const Error& error) {
        outcome.error = error.what();
        // The error text is meant for people, so the permission case is recognised by its code.
        outcome.noPermission = error.code() == linkerr::kUsbNoPermission;
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return false;
    }
    // `noPermission` is set only together with `error`, so the dereference below has a value. The
    // hint is added after the system's own message and does not replace it.
    if (outcome.noPermission) {
        // Whatever the system's language, say what a refused port needs on this system.
        *outcome.error += " · " + MacI18n::text(
                                      "没有权限使用此串口：请把你的用户加入 \"dialout\" "
                                      "组，然后重新登录",
                                      "No permission for this port: add your user to "
                                      "the \"dialout\" group, then log in again",
                                      s->store_.state().settings.language);
    }
    // A cancelled attempt is no error: nothing is flashed or logged and the device state is not
    // reset; only the callback hears of it.
    if (outcome.cancelled) {
        if (s->isCurrent(generation) && done) {
            done(false, std::string("Cancelled"));
        }
        co_return false;
    }
    if (outcome.error) {
        if (s->isCurrent(generation)) {
            s->failConnect(kind, *outcome.error, done);
        }
        co_return false;
    }
    // The link opened, but a newer attempt began meanwhile. `transport_` does not hold this link
    // yet, so it has to be closed here.
    if (!s->isCurrent(generation)) {
        auto close = onWorkerEvenIfCancelled(workersOf(self), [link] { link->disconnect(); });
        co_await close;
        co_return false;
    }
    co_return true;
}

// The last step of the simulator, Wi-Fi and USB connects. The lease goes first, so that the hook
// and the callback find the machine free for commands of their own.
void LiveDeviceSession::finishConnect(const ConnectDone& done) {
    connectLease_.release();
    store_.persist(false);
    restartHeartbeat();
    if (connectedHook_) {
        connectedHook_(*this);
    }
    if (done) {
        done(true, std::nullopt);
    }
}

// Undoes a connect: the lease, the transport and the device state all go, so this may be called
// only for the current attempt.
void LiveDeviceSession::failConnect(std::string_view kind, const std::string& text,
                                    const ConnectDone& done) {
    connectLease_.release();
    {
        // The inner scope ends the batch before `done` runs, so the callback is not called inside
        // it.
        auto batch = store_.batch();
        transport_ = nullptr;
        resetDeviceState();
        log("! " + std::string(kind) + " error: " + text);
        flashText(text);
        store_.persist(false);
    }
    if (done) {
        done(false, text);
    }
}

// ---- Simulator

void LiveDeviceSession::connectSimulator(ConnectDone done) {
    // The number identifies this attempt. The task compares it after its waits, and a later
    // connect makes it stale, which stops the older task from touching the session.
    const std::int64_t generation = beginConnectAttempt();
    connectTask_ =
        spawn(store_.executor(), runSimulatorConnect(Self(self_), generation, std::move(done)));
}

// The simulator lives in this process, so it needs neither bringUp nor a first status: after a
// short pause it is simply marked connected.
Task<void> LiveDeviceSession::runSimulatorConnect(Self self, std::int64_t generation,
                                                  ConnectDone done) {
    Task<void> release = releasePrevious(self);
    co_await release;
    LiveDeviceSession* s = alive(self);
    if (!s || !s->isCurrent(generation)) {
        co_return;
    }
    auto machine = std::make_shared<SimulatorTransport>(*s->options_.simulatorTime);
    // The bed follows the active project with each side at least 1, so a width of 0 becomes 1;
    // without a project it is 400 by 400.
    if (const Project* project = s->store_.activeProject()) {
        machine->setBedSize(std::max(1.0, project->bedW), std::max(1.0, project->bedH));
    } else {
        machine->setBedSize(400, 400);
    }

    bool cancelled = false;
    try {
        // The cancellation is caught here, so the callback can still be told instead of the task
        // just ending.
        co_await sleepFor(kSimulatorSettle);
    } catch (const CancelledError&) {
        cancelled = true;
    }
    s = alive(self);
    if (!s) {
        co_return;
    }
    if (cancelled) {
        if (s->isCurrent(generation) && done) {
            done(false, std::string("Cancelled"));
        }
        co_return;
    }
    machine->setConnected(true);
    machine->setHeld(false);
    if (!s->isCurrent(generation)) {
        co_return;
    }

    {
        auto batch = s->store_.batch();
        s->transport_ = machine;
        // The offset learned from the previous machine must not be applied to positions of this
        // one.
        s->wco_ = {};
        s->store_.edit([&](AppState& state) {
            state.device = connectedState(true, "simulator", machine->name(), "sim-grbl", 22);
            state.settings.lastTransport = "simulator";
        });
        s->log("> simulator connected");
        s->flashKey("flashSimulatorConnected");
    }
    s->finishConnect(done);
}

// ---- Wi-Fi

void LiveDeviceSession::connectWifi(const std::string& host, int port, const std::string& mode,
                                    ConnectDone done) {
    intentionalDisconnect_ = false;
    // A recovery attempt comes through here too and must keep the count, or each retry would start
    // again from zero.
    if (mode == "sta" && !staRecovering_) {
        staRetries_ = 0;
    }
    const std::int64_t generation = beginConnectAttempt();
    // The task takes its own copies of host and mode, since these references end with the call.
    connectTask_ = spawn(store_.executor(), runWifiConnect(Self(self_), generation, host, port,
                                                           mode, std::move(done)));
}

// The order is: check the host, release the old machine, open the link, show the device, ask for a
// status, and only then report success. After each wait the task looks up the session again, and
// it stops if a newer attempt has taken over.
Task<void> LiveDeviceSession::runWifiConnect(Self self, std::int64_t generation,
                                             std::string hostText, int portNumber, std::string mode,
                                             ConnectDone done) {
    const std::string host(spaceTrimmed(hostText));
    const bool station = mode == "sta";
    // Anything but "sta" is stored as "ap", so older or empty mode words are normalised here.
    const std::string modeWord = station ? "sta" : "ap";
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    // Checked before releasePrevious, so a blank host does not cost the user the present
    // connection.
    if (host.empty()) {
        s->flashKey("flashHostRequired");
        if (done) {
            done(false, std::string("Host required"));
        }
        co_return;
    }
    const int port = clampedPort(portNumber);

    Task<void> release = releasePrevious(self);
    co_await release;
    s = alive(self);
    if (!s || !s->isCurrent(generation)) {
        co_return;
    }
    // The option can replace the address that is dialled. The settings, the log and the device
    // name keep the host as it was given.
    const std::string dial = s->options_.wifiDialHost ? s->options_.wifiDialHost(host) : host;
    auto link = std::make_shared<WifiTransport>(dial, port, s->options_.wifiConnectTimeout,
                                                s->options_.wifi);
    s->clearHubStatusHandler();
    // The handlers are attached before the link opens, so a report or a drop right after opening
    // is not missed.
    link->setOnStatus(s->statusHandler());
    link->setOnDropped(s->droppedHandler());
    // Only a station link is given the handler for unexpected closes; an access-point link has
    // just the dropped handler.
    if (station) {
        link->setOnUnexpectedClose(s->closeHandler());
    }

    Task<bool> up = bringUp(
        self, generation, link, [link](const CancelToken& token) { link->connect(token); }, "wifi",
        done);
    // On false bringUp has already reported and closed what was needed, so the task only ends.
    if (!co_await up || !(s = alive(self))) {
        co_return;
    }

    // Host "cutter" and port 23 give "cutter:23", shown as "STA TCP cutter:23" in station mode.
    // The same text goes into the recent list.
    const std::string endpoint = host + ":" + std::to_string(port);
    {
        auto batch = s->store_.batch();
        // The link and a fresh device state are put in place before the first status is asked,
        // because the edit replaces the whole state and would wipe out what that report filled in.
        // If no answer comes, failConnect takes both back.
        s->transport_ = link;
        s->wco_ = {};
        s->store_.edit([&](AppState& state) {
            Settings& settings = state.settings;
            // Stored as soon as the socket is open. failConnect resets the device but not these
            // settings, so the host is still there for another try.
            settings.wifiHost = host;
            settings.wifiPort = std::to_string(port);
            settings.wifiMode = modeWord;
            settings.lastTransport = station ? "wifi-sta" : "wifi-ap";
            settings.recentWifi = withRecentWifi(std::move(settings.recentWifi), endpoint);
            // Reads the transport kind assigned a few lines above, so that assignment has to stay
            // ahead of this one.
            state.device = connectedState(false, settings.lastTransport,
                                          (station ? "STA TCP " : "AP TCP ") + endpoint,
                                          firmwareOf(settings), 28);
        });
    }

    Task<bool> first = askFirstStatus(self, link, generation, "wifi", done);
    if (!co_await first || !(s = alive(self))) {
        co_return;
    }
    if (!s->isCurrent(generation)) {
        co_return;
    }
    {
        auto batch = s->store_.batch();
        s->log("> wifi-" + modeWord + " " + endpoint + " ok");
        s->flashKey(station ? "flashStaConnected" : "flashApConnected");
    }
    if (station) {
        // Recovery counts as over only once the first status step has passed. The earlier exits of
        // this task leave both values alone, so the count carries on.
        s->staRetries_ = 0;
        s->staRecovering_ = false;
    }
    s->finishConnect(done);
}

// ---- USB

void LiveDeviceSession::connectUsb(const std::string& path, ConnectDone done) {
    intentionalDisconnect_ = false;
    const std::int64_t generation = beginConnectAttempt();
    connectTask_ =
        spawn(store_.executor(), runUsbConnect(Self(self_), generation, path, std::move(done)));
}

// Takes the same steps as the Wi-Fi connect, without a host to check and without a handler for
// unexpected closes.
Task<void> LiveDeviceSession::runUsbConnect(Self self, std::int64_t generation, std::string path,
                                            ConnectDone done) {
    Task<void> release = releasePrevious(self);
    co_await release;
    LiveDeviceSession* s = alive(self);
    if (!s || !s->isCurrent(generation)) {
        co_return;
    }
    // The clamp has to come before the cast, as a negative setting would wrap to a huge unsigned
    // rate: -1 becomes 1, and 9000000 becomes 4000000.
    const auto baud = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(s->store_.state().settings.baudRate, 1, 4'000'000));
    auto link = std::make_shared<SerialTransport>(path, baud, s->currentProfile().dtr,
                                                  s->options_.serial, s->options_.serialRoot);
    s->clearHubStatusHandler();
    link->setOnStatus(s->statusHandler());
    link->setOnDropped(s->droppedHandler());

    Task<bool> up = bringUp(
        self, generation, link, [link](const CancelToken& token) { link->connect(token); }, "usb",
        done);
    if (!co_await up || !(s = alive(self))) {
        co_return;
    }

    {
        auto batch = s->store_.batch();
        s->transport_ = link;
        s->wco_ = {};
        // Saved once the port has opened, before the machine has answered, so reconnectLast can
        // try this port again even if the status query fails.
        s->store_.keyValueStore().setString(kLastUsbPathKey, path);
        // "/dev/ttyUSB0" gives "USB ttyUSB0". Without a slash rfind returns npos, adding 1 wraps
        // it to 0, and the whole path is shown.
        const std::string device = "USB " + path.substr(path.rfind('/') + 1);
        s->store_.edit([&](AppState& state) {
            state.settings.lastTransport = "usb";
            state.device = connectedState(false, "usb", device, firmwareOf(state.settings), 28);
        });
    }

    // `transport_` already points to this link, so the reply is read into the new device's state.
    Task<bool> first = askFirstStatus(self, link, generation, "usb", done);
    if (!co_await first || !(s = alive(self))) {
        co_return;
    }
    // A connect started during the query supersedes this one: it reports nothing more.
    if (!s->isCurrent(generation)) {
        co_return;
    }
    {
        auto batch = s->store_.batch();
        s->log("> usb " + path + " ok");
        s->flashKey("flashUsbConnected");
    }
    s->finishConnect(done);
}

// ---- Reconnecting

void LiveDeviceSession::reconnectLast() {
    // Bound devices come before the last transport: once there is one, the remembered simulator,
    // port or host is not tried, even if that device cannot be reached.
    const AppState& state = store_.state();
    if (!state.boundDevices.empty()) {
        const auto active =
            std::find_if(state.boundDevices.begin(), state.boundDevices.end(),
                         [&](const BoundDevice& d) { return d.id == state.activeDeviceId; });
        // When the active id matches no bound device, the first in the list is used; the check
        // above ensures there is one.
        reconnectBound(active != state.boundDevices.end() ? *active : state.boundDevices.front());
        return;
    }
    const Settings& settings = state.settings;
    const std::string& kind = settings.lastTransport;
    if (kind == "simulator") {
        connectSimulator(nullptr);
        return;
    }
    if (kind == "usb") {
        // Without a stored path the search does not end here but goes on to a saved Wi-Fi host.
        const std::optional<std::string> path = store_.keyValueStore().getString(kLastUsbPathKey);
        if (path && !path->empty()) {
            connectUsb(*path, nullptr);
            return;
        }
    }
    const bool wifiKind = kind == "wifi-sta" || kind == "wifi-ap" || kind == "wifi" ||
                          kind == "wifi-tcp" || kind == "wifi-ws";
    // A saved host is enough, whatever the last kind was. A Wi-Fi kind with an empty host also
    // goes in, and runWifiConnect then asks for a host.
    if (wifiKind || !settings.wifiHost.empty()) {
        connectWifi(settings.wifiHost, clampedPort(portFromText(settings.wifiPort)),
                    settings.wifiMode, nullptr);
        return;
    }
    flashKey("flashNoLastDevice");
}

// Wi-Fi is used only when it is preferred, available and has an address; in every other case the
// device is reached over Bluetooth by its identifier.
void LiveDeviceSession::reconnectBound(const BoundDevice& device) {
    // A missing address and one of spaces only both become an empty string, so the test below
    // covers the two.
    const std::string address(device.ip ? spaceTrimmed(*device.ip) : std::string_view());
    if (device.prefer == "wifi" && device.wifiAvailable && !address.empty()) {
        connectWifi(address, clampedPort(portFromText(device.wifiPort)), "sta", nullptr);
        return;
    }
    // Without a usable identifier there is nothing to connect to, so a device that failed the
    // Wi-Fi test ends here with a message.
    if (!isPeripheralId(device.mac)) {
        flashKey("flashNoLastDevice");
        return;
    }
    connectBle(device.mac, device.name, false, nullptr, nullptr);
}

}  // namespace pelkor
