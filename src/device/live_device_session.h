// live_device_session.h - The one live connection to a machine: links, status, commands, framing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/device_session.h"
#include "device/device_link_options.h"
#include "device/lan_scan.h"
#include "device/lan_scan_progress.h"
#include "device/status_report.h"
#include "platform/executor.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class AppStore;
struct BoundDevice;
struct DeviceProfile;

// Owns the installed link and the tasks around it, on the store's main executor. Connect
// attempts carry a generation: an attempt superseded by a newer connect, a cancel or a
// disconnect changes nothing and reports nothing, and the link it built is dropped. Links hand
// their status reports to the session from their own threads; each becomes one main-executor
// work item (parser first, then the job runner), dropped once the session is gone.
//
// Every task holds the session only weakly and ends when it is gone, so the store may destroy
// the session at any time.
class LiveDeviceSession final : public DeviceSession {
  public:
    explicit LiveDeviceSession(AppStore& store, DeviceLinkOptions options = {});
    ~LiveDeviceSession() override;
    LiveDeviceSession(const LiveDeviceSession&) = delete;
    LiveDeviceSession& operator=(const LiveDeviceSession&) = delete;

    // ---- Lifecycle
    void reconnectLast() override;
    void cancelConnect() override;
    void disconnect() override;
    void connectSimulator() override { connectSimulator(nullptr); }
    void connectSimulator(ConnectDone done) override;
    void connectWifi(const std::string& host, int port, const std::string& mode,
                     ConnectDone done) override;
    void connectUsb(const std::string& path, ConnectDone done) override;
    bool hasLink() const override { return transport_ != nullptr; }

    // ---- Commands
    void sendText(const std::string& text) override;
    void sendTextHeld(const MachineOwner::Lease& lease, const std::string& text) override;
    Task<std::optional<std::string>> sendAndWait(std::string command) override;
    Task<std::optional<std::string>> sendAndWaitHeld(const MachineOwner::Lease& lease,
                                                     std::string command) override;
    Task<void> untilAtRest(const MachineOwner::Lease& lease) override;
    void jog(int dx, int dy, std::optional<double> step) override;
    void cancelJog() override;
    void goToOrigin() override;
    void setZero() override;
    void unlock() override;
    void toggleAir() override;
    Task<std::optional<std::string>> readSetting(int n) override;
    Task<void> refreshStatus() override;
    void frame() override;

    // ---- Home network
    void provisionStaViaSettings(const std::string& ssid, const std::string& password,
                                 PhaseReport onPhase, ConnectDone done) override;
    Task<std::optional<std::int64_t>> readWifiModeSetting() override;
    void provisionWifi(const std::string& ssid, const std::string& password, PhaseReport onPhase,
                       ProvisionDone done) override;
    Task<void> scanWifiNetworks(NetworkList done) override;
    void startWifiNetworkScan(NetworkList done) override;
    // Returns at once when the user has confirmed the join, else parks in the join gate until
    // confirmStaJoin or the next provisioning run opens it; throws CancelledError when the
    // calling task is cancelled meanwhile.
    Task<void> waitForPhoneJoin();

    void setConnectedHook(std::function<void(DeviceSession&)> hook) override {
        connectedHook_ = std::move(hook);
    }
    void setToast(std::function<void(const std::string&)> toast) override {
        toast_ = std::move(toast);
    }
    void setFrameHook(std::function<void()> hook) override { frameHook_ = std::move(hook); }

    // ---- Job runner
    std::shared_ptr<DeviceTransport> transport() const override { return transport_; }
    void restartHeartbeat() override;
    std::optional<bool> sdPresentCached() const override { return sdPresentCached_; }
    void setSdPresentCached(bool present) override { sdPresentCached_ = present; }

    // ---- Status
    // Applies a status report to the device state; anything else changes nothing.
    void parseStatusReport(std::string_view text);
    // A station-mode Wi-Fi link was lost: by a close the link noticed itself, or a failed
    // heartbeat poll on a link that is down.
    void onStaLinkLost();
    // Releases a provisioning step parked until the user confirms joining the home network.
    void confirmStaJoin() override;

    // ---- Bluetooth
    using PhaseHandler = std::function<void(const std::string& phase)>;
    // Scans for `seconds`, publishing each list the hub reports (btDevices) while btScanning
    // holds, then flashes how many were found. Cancels the running connect-class task without
    // superseding it.
    void scanBle(double seconds) override;
    std::string bluetoothProblem() const override;
    // Connects the peripheral `id` (a device address or a UUID, any case) as the live link and,
    // with `handshake`, proves that a GRBL machine answers. Reports "gatt", "services", then
    // "notify", "handshake"; `done` as the other connects.
    void connectBle(const std::string& id, const std::string& name, bool handshake,
                    PhaseHandler onPhase, ConnectDone done) override;

    // ---- Remembered machines and station-link recovery
    // Binds a machine after a first connect (kind "wifi" or "ble"), found again by `mac`
    // ignoring case, and makes it the one to reconnect to.
    void rememberDevice(const std::string& name, const std::string& mac, const std::string& model,
                        const std::string& firmware, const std::string& kind,
                        const std::optional<std::string>& ip, bool wifiAvailable) override;
    // One attempt of the station-link recovery; the fourth gives up.
    void staReconnect(const std::string& host, int port, int attempt);
    bool staRecovering() const { return staRecovering_; }
    int staRetries() const { return staRetries_; }

    // ---- Probes
    // Whether the machine behind a freshly opened link answers like GRBL; throws
    // handshakeFailedError() after 5 s, CancelledError when cancelled.
    Task<void> probe(std::shared_ptr<DeviceTransport> link);
    // Whether a GRBL-type machine listens at host:port; never throws.
    Task<bool> probeHost(std::string host, std::uint16_t port) override;
    // The first host of the local /24 network that answers, by `deadline` (executor time).
    Task<std::optional<std::string>> scanLan(std::uint16_t port, Millis deadline,
                                             std::shared_ptr<LanScanProgress> progress) override;
    // The scan's own lookup of this computer's address.
    std::optional<std::string> localAddress() const override;
    // What probeHost and scanLan use of the network; tests keep them on loopback.
    void setLanScanServices(LanScanServices services) { lanScan_ = std::move(services); }

    // For tests and the later set-up flows.
    std::int64_t connectGeneration() const { return connectGen_; }
    bool frameLooping() const { return frameLooping_; }
    bool heartbeatRunning() const { return heartbeatTask_.valid() && !heartbeatTask_.done(); }
    const WorkOffset& workOffset() const { return wco_; }
    // Calls to the link under way on workers: replies the session awaits in real time.
    std::size_t workersRunning() const { return workers_.running(); }

  private:
    using Self = std::weak_ptr<LiveDeviceSession*>;
    static LiveDeviceSession* alive(const Self& self);
    // Where the session's tasks start their workers; an empty group, in which none starts,
    // once the session has gone.
    static WorkerGroup::Ref workersOf(const Self& self);

    // Console lines pass the password mask.
    void log(std::string_view line);
    void flashText(std::string text);
    void flashKey(std::string_view key);
    bool linkConnected() const;
    // The connected link, or none after flashing "Connect device first" (when asked to).
    std::shared_ptr<DeviceTransport> connectedLinkOrFlash(bool flash);
    // The connected link for one line, or none after flashing why not: no link (when asked
    // to), or another owner holds the machine (always).
    std::shared_ptr<DeviceTransport> linkForLine(bool flashNoLink);
    // Tells why `use` may not have the machine now, when it may not.
    bool refusedFor(MachineUse use);
    // Why a set-up run may not send its settings now (another owner holds the machine), in
    // the user's language; none when it may.
    std::optional<std::string> machineRefusal() const;
    // A console line through the gate; `held`: the lease of the run it belongs to, if any.
    void sendConsoleLine(const std::string& text, const MachineOwner::Lease* held);
    DeviceProfile currentProfile() const;
    bool marlinBoard() const;
    // Status polls stand aside while a job streams or uploads.
    bool jobOwnsLink() const;
    void resetDeviceState();
    void stopHeartbeat();
    // Starts a connect-class task in the one slot: cancels the one before and raises the
    // generation, which the new attempt keeps.
    std::int64_t beginConnectAttempt();
    bool isCurrent(std::int64_t generation) const { return generation == connectGen_; }
    // The connected-link steps every kind ends with.
    void finishConnect(const ConnectDone& done);
    void failConnect(std::string_view kind, const std::string& text, const ConnectDone& done);
    // Handlers given to a link; they keep the session weakly and hop to the main executor.
    std::function<void(const std::string&)> statusHandler();
    // Junk the link dropped before a reply, as a console line.
    std::function<void(const std::string&)> droppedHandler();
    std::function<void()> closeHandler();
    void clearHubStatusHandler();
    void reconnectBound(const BoundDevice& device);
    void linkLostByHeartbeat();
    // A poll's reply into the device state and, unless the job heard it already, the job.
    void takeHeartbeatReply(const std::string& reply, bool jobHeardIt = false);

    // Closes `link` once the stop's commands went out; the state and the texts only while no
    // connect took over meanwhile (`generation`).
    static Task<void> dropLink(Self self, bool cancelled, std::shared_ptr<DeviceTransport> link,
                               std::int64_t generation, MachineOwner::Lease lease);
    static Task<void> runSimulatorConnect(Self self, std::int64_t generation, ConnectDone done);
    static Task<void> runWifiConnect(Self self, std::int64_t generation, std::string host, int port,
                                     std::string mode, ConnectDone done);
    static Task<void> runUsbConnect(Self self, std::int64_t generation, std::string path,
                                    ConnectDone done);
    static Task<void> releasePrevious(Self self);
    // Connects a freshly built link for the attempt `generation`. False when the attempt has
    // ended here: cancelled or failed (reported while current) or superseded (the link closed,
    // nothing reported).
    // Asks a just installed link for one status report and shows it.
    // The first "?" of a new link: false when a GRBL machine did not answer it, the connect
    // then failed with a clear text and the link is closed.
    static Task<bool> askFirstStatus(Self self, std::shared_ptr<DeviceTransport> link,
                                     std::int64_t generation, std::string kind, ConnectDone done);
    static Task<bool> bringUp(Self self, std::int64_t generation,
                              std::shared_ptr<DeviceTransport> link,
                              std::function<void(const CancelToken&)> connect, std::string kind,
                              ConnectDone done);
    struct BleConnectRequest {
        std::string id;
        std::string name;
        bool handshake = false;
        PhaseHandler onPhase;
        ConnectDone done;
    };
    static Task<void> runBleScan(Self self, Millis period, std::uint64_t run);
    static Task<void> runBleConnect(Self self, std::int64_t generation, BleConnectRequest request);
    void endBleAttempt(const BleConnectRequest& request, bool droppedPrevious,
                       const std::optional<std::string>& error);
    static Task<void> heartbeat(Self self);
    // A machine that stopped answering the heartbeat: the link is closed and the machine shown
    // disconnected (a station link goes to its recovery instead).
    static Task<void> dropSilentLink(Self self, std::shared_ptr<DeviceTransport> link);
    // `home`: the homing's hold on the machine, let go once the machine rests after its reply,
    // or at the reply when the machine refused the homing.
    static Task<void> runCommand(Self self, std::shared_ptr<DeviceTransport> link,
                                 std::string command, MachineOwner::Lease home);
    // `held`: the lease of the run the line belongs to, if any.
    static Task<std::optional<std::string>> askAndWait(Self self, std::string command,
                                                       const MachineOwner::Lease* held);
    // untilAtRest's polls, on the link of the moment it began: true once the machine said it
    // rests.
    static Task<bool> awaitRest(Self self, const MachineOwner::Lease& lease);
    static Task<std::optional<std::string>> readSettingTask(Self self, int n);
    static Task<void> refreshTask(Self self);
    static Task<void> runJog(Self self, std::shared_ptr<DeviceTransport> link, std::string line,
                             double x, double y);
    static Task<void> runCancelJog(Self self, std::shared_ptr<DeviceTransport> link);
    static Task<void> runGoToOrigin(Self self, std::shared_ptr<DeviceTransport> link, long feed);
    static Task<void> runSetZero(Self self, std::shared_ptr<DeviceTransport> link);
    static Task<void> runUnlock(Self self, std::shared_ptr<DeviceTransport> link);
    static Task<void> runToggleAir(Self self, std::shared_ptr<DeviceTransport> link, bool on);
    // A setting line sent until the machine acknowledges it: up to three attempts 400 ms apart,
    // logged once as "> " and `masked` (or the command). Throws -2 without a connected link,
    // -21 with the last failure text after three failures, CancelledError. `tolerant` (a line
    // after which the machine may drop the link) ends without error on a lost link or on three
    // unanswered attempts, but not when the machine refused the line.
    static Task<void> sendUntilOk(Self self, std::string command, std::optional<std::string> masked,
                                  bool tolerant);
    static Task<void> runStaViaSettings(Self self, std::int64_t generation, std::string ssid,
                                        std::string password, PhaseReport onPhase,
                                        ConnectDone done);
    static Task<std::optional<std::int64_t>> readWifiModeTask(Self self);
    // A reply as a console line shows it: the password masked first, then cut to `count`
    // characters, so that no piece of it survives the cut.
    std::string replyShown(std::string_view reply, std::size_t count) const;
    struct ProvisionRequest {
        std::string ssid;
        std::string password;
        PhaseReport onPhase;
        ProvisionDone done;
    };
    static Task<void> runProvisionWifi(Self self, std::int64_t generation,
                                       ProvisionRequest request);
    // A firmware command whose reply is only logged (`masked` in place of the command); never
    // fails but by cancellation.
    static Task<void> sendEsp(Self self, std::string command, std::optional<std::string> masked);
    // Asks "[ESP111]" and "[ESP420]" in turn, 1.5 s between passes, for the machine's station
    // address (stationAddressIn) until `budget` has passed or the link is gone.
    static Task<std::optional<std::string>> waitForStaIp(Self self, Millis budget);
    static Task<void> joinGateTask(Self self);
    static Task<void> scanWifiTask(Self self, NetworkList done);
    static Task<void> runFrame(Self self, std::shared_ptr<DeviceTransport> link,
                               std::vector<std::string> lines, bool loop, std::uint64_t run,
                               MachineOwner::Lease lease);
    // The passes of a frame: true when a line went that the machine may be moving for (one it
    // did not refuse, or whose reply never came); runFrame then holds the machine until the head
    // rests.
    static Task<bool> framePasses(Self self, std::shared_ptr<DeviceTransport> link,
                                  std::vector<std::string> lines, bool loop, std::uint64_t run,
                                  const MachineOwner::Lease& lease);

    AppStore& store_;
    const DeviceLinkOptions options_;

    std::shared_ptr<DeviceTransport> transport_;
    std::optional<bool> sdPresentCached_;
    TaskHandle<void> heartbeatTask_;
    TaskHandle<void> connectTask_;  // connect attempts, station set-up, later scans
    // The machine held by the connect attempt under way, from the old link's release to the
    // new link's first status.
    MachineOwner::Lease connectLease_;
    bool intentionalDisconnect_ = false;
    bool staRecovering_ = false;
    int staRetries_ = 0;
    std::function<void()> staJoinGate_;  // resumes a parked provisioning step, once
    bool staJoinDone_ = false;
    std::int64_t connectGen_ = 0;
    WorkOffset wco_;
    bool frameLooping_ = false;
    // Command lines handed to the link whose reply (or its wait's end) has not come back.
    std::size_t linesInFlight_ = 0;
    std::uint64_t frameRun_ = 0;    // a framing task stops once a newer one started
    std::uint64_t bleScanRun_ = 0;  // only the newest scan publishes its end
    LanScanServices lanScan_ = defaultLanScanServices();
    // The password of the Wi-Fi set-up run of that generation: no console line shows it, even
    // where the machine echoes it.
    struct ConsoleSecret {
        std::int64_t generation = 0;
        std::string text;
    };
    ConsoleSecret consoleSecret_;

    std::function<void(DeviceSession&)> connectedHook_;
    std::function<void(const std::string&)> toast_;
    std::function<void()> frameHook_;
    std::shared_ptr<LiveDeviceSession*> self_;
    // Every worker of the session's tasks: the session waits for them when it goes, as they
    // reach into the links, the Bluetooth hub and the machine's clock.
    WorkerGroup workers_;
};

}  // namespace pelkor
