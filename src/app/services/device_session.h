// device_session.h - The live connection to one machine, as the store and the screens call it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/machine_owner.h"
#include "platform/executor.h"
#include "platform/task.h"

namespace pelkor {

class DeviceTransport;
class LanScanProgress;

// Made by the store on first use (through the factory it was given) and kept for the store's
// life; it keeps a non-owning reference back to the store. Construction connects nothing.
// Every call returns at once unless it is a Task; outcomes appear in the store's device state,
// console log and flash.
class DeviceSession {
  public:
    // The end of a connect attempt: success, or failure with its readable description
    // ("Cancelled", "Host required", the link's error). A superseded attempt never calls it.
    using ConnectDone = std::function<void(bool ok, const std::optional<std::string>& message)>;

    virtual ~DeviceSession() = default;

    // Reconnects over the last used kind of link (`Settings::lastTransport`).
    virtual void reconnectLast() = 0;
    // Abandons a connection attempt under way and drops the link.
    virtual void cancelConnect() = 0;
    // Drops the link; a running job is asked to stop first.
    virtual void disconnect() = 0;
    // Connects the built-in simulated machine.
    virtual void connectSimulator() = 0;
    virtual void connectSimulator(ConnectDone done) = 0;
    // Connects a machine over TCP; `mode` "sta" is the machine on the home network, anything
    // else its own access point. The port is clamped to 1...65535.
    virtual void connectWifi(const std::string& host, int port, const std::string& mode,
                             ConnectDone done) = 0;
    // Connects a machine on a USB serial device.
    virtual void connectUsb(const std::string& path, ConnectDone done) = 0;
    // Whether the session holds a link (connected or not yet closed).
    virtual bool hasLink() const = 0;
    // Scans for Bluetooth LE machines for `seconds`; results appear in the store (btDevices).
    virtual void scanBle(double seconds) = 0;
    // Why Bluetooth cannot work here, in the stack's words ("Cannot find local adapter");
    // empty when it can.
    virtual std::string bluetoothProblem() const = 0;
    // Connects the Bluetooth peripheral `id` (an address or a UUID); with `handshake`, proves
    // that a GRBL machine answers. `onPhase` may be empty.
    virtual void connectBle(const std::string& id, const std::string& name, bool handshake,
                            std::function<void(const std::string& phase)> onPhase,
                            ConnectDone done) = 0;

    // ---- Machine commands (each needs a connected link, else flashes "Connect device first")
    // Sends one console command line (trimmed; an empty or multi-line text is refused with
    // "Invalid command"); the outcome goes to the console log and the flash.
    // While another owner holds the machine (the store's machine(): a job, a stop, a frame, a
    // macro, a homing, a connect) every line but a real-time one is refused with its reason,
    // here and in every command below.
    virtual void sendText(const std::string& text) = 0;
    // The same, a line of the run that holds `lease` (a macro, a frame's trace): refused once
    // the lease no longer holds the machine.
    virtual void sendTextHeld(const MachineOwner::Lease& lease, const std::string& text) = 0;
    // Sends one command line and gives its reply; none on failure or without a link. A homing
    // ("$H") holds the machine until it reports that it rests, and gives its reply then.
    virtual Task<std::optional<std::string>> sendAndWait(std::string command) = 0;
    // The same, a line of the run that holds `lease` (a command of several lines): none once
    // the lease no longer holds the machine. The caller keeps the lease until it returns.
    virtual Task<std::optional<std::string>> sendAndWaitHeld(const MachineOwner::Lease& lease,
                                                             std::string command) = 0;
    // Waits while `lease` holds the machine until every line sent so far has its reply (or its
    // wait gave up) and the machine reports that it rests (Idle or Alarm): a homing replies,
    // and a run of moves is acknowledged, before the head stops. Returns at once when the
    // machine cannot be asked (no status query, a Marlin board) and once the link changes or
    // goes. The caller keeps the lease until it returns.
    virtual Task<void> untilAtRest(const MachineOwner::Lease& lease) = 0;
    // Jogs by dx and dy steps of `step` mm (none: the settings' jog step).
    virtual void jog(int dx, int dy, std::optional<double> step) = 0;
    virtual void cancelJog() = 0;
    virtual void goToOrigin() = 0;
    virtual void setZero() = 0;
    virtual void unlock() = 0;
    virtual void toggleAir() = 0;
    // The value of GRBL setting `n`, or none (silently none without a link).
    virtual Task<std::optional<std::string>> readSetting(int n) = 0;
    // One status poll now (not while a job streams or uploads, not for Marlin boards).
    virtual Task<void> refreshStatus() = 0;
    // Traces the design's outline once, or continuously when the machine's profile asks for it;
    // during continuous framing, stops it.
    virtual void frame() = 0;

    // ---- Putting the machine on the home network
    // The stage a set-up run reached, as a short name.
    using PhaseReport = std::function<void(const std::string& phase)>;
    // Writes the home network's name and password into the machine's settings ($53, $54), reads
    // them back and switches the machine to station mode ($50=2), after which it reboots and the
    // link is closed. Phases "write", "verify", "reboot". The run takes the connect-task slot as
    // a connect does. A name or password the machine cannot take unchanged is refused at once
    // with the reason, and nothing else happens. `done`: (true, none) once the reboot was asked
    // for; (false, "Cancelled"); (false, the reason). A superseded run reports nothing.
    virtual void provisionStaViaSettings(const std::string& ssid, const std::string& password,
                                         PhaseReport onPhase, ConnectDone done) = 0;
    // The machine's Wi-Fi mode setting ($50; 2 is station mode), or none when it cannot be read
    // as a whole number. Never fails.
    virtual Task<std::optional<std::int64_t>> readWifiModeSetting() = 0;
    // The end of a provisioning run: success, the readable reason, and the machine's address on
    // the home network once it is known.
    using ProvisionDone = std::function<void(bool ok, const std::optional<std::string>& message,
                                             const std::optional<std::string>& address)>;
    // Over the live link (in practice Bluetooth): gives the machine the home network's name and
    // password, waits for the address it gets there, waits for the user to join that network
    // (confirmStaJoin), switches the machine to station mode, closes the link and connects over
    // Wi-Fi at that address. Phases "provision", "wait-ip", "join-phone", "sta-mode", "ble-off",
    // "sta-connect". Takes the connect-task slot as a connect does. A name or password the
    // machine cannot take unchanged is refused at once with the reason ("SSID required" for a
    // blank name), and nothing else happens. `done`: (true, none, address) once the Wi-Fi
    // connect succeeded; (false, "Cancelled", address or none); (false, the reason, address or
    // none). A superseded run reports nothing, except one waiting for the join, which reports
    // "Cancelled".
    virtual void provisionWifi(const std::string& ssid, const std::string& password,
                               PhaseReport onPhase, ProvisionDone done) = 0;
    // The user has joined the home network: releases a provisioning run waiting for it, or lets
    // the next wait of the current run pass at once.
    virtual void confirmStaJoin() = 0;
    using NetworkList = std::function<void(const std::vector<std::string>& ssids)>;
    // The network names the machine sees ("[ESP410]"), empty without a connected link. Not
    // called back when the calling task is cancelled.
    virtual Task<void> scanWifiNetworks(NetworkList done) = 0;
    // scanWifiNetworks run as the connect task, so that a cancel or a provisioning run stops
    // it (and `done` is then never called).
    virtual void startWifiNetworkScan(NetworkList done) = 0;

    // ---- Finding a machine on the home network
    // Whether a GRBL-type machine listens at host:port; never throws.
    virtual Task<bool> probeHost(std::string host, std::uint16_t port) = 0;
    // The first host of this computer's /24 network that answers like GRBL, by `deadline`
    // (executor time); none at the deadline or when cancelled. Counts `progress` up as it goes.
    virtual Task<std::optional<std::string>> scanLan(std::uint16_t port, Millis deadline,
                                                     std::shared_ptr<LanScanProgress> progress) = 0;
    // This computer's own address on the network scanLan searches, or none.
    virtual std::optional<std::string> localAddress() const = 0;
    // Binds a machine after a first connect (kind "wifi" or "ble"), found again by `mac`
    // ignoring case, and makes it the one to reconnect to.
    virtual void rememberDevice(const std::string& name, const std::string& mac,
                                const std::string& model, const std::string& firmware,
                                const std::string& kind, const std::optional<std::string>& ip,
                                bool wifiAvailable) = 0;

    // ---- Hooks of the desktop
    // Runs after every successful connect, after the heartbeat restarted.
    virtual void setConnectedHook(std::function<void(DeviceSession&)> hook) = 0;
    // Shows a short notice on the workspace (a design outside the bed when framing).
    virtual void setToast(std::function<void(const std::string&)> toast) = 0;
    // Runs when a framing goes to the machine (a design to frame, inside the work area).
    virtual void setFrameHook(std::function<void()> hook) = 0;

    // ---- What the job runner uses (the session and the runner never include each other)
    // The installed link, or null; it may be a link that is no longer connected.
    virtual std::shared_ptr<DeviceTransport> transport() const = 0;
    // Starts the status heartbeat anew (after a job took the link for its stream).
    virtual void restartHeartbeat() = 0;
    // Whether the machine has an SD card, as the runner's card probe last found it; the
    // session itself neither reads nor clears it.
    virtual std::optional<bool> sdPresentCached() const = 0;
    virtual void setSdPresentCached(bool present) = 0;
};

}  // namespace pelkor
