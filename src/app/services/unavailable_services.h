// unavailable_services.h - Stand-ins for services not built yet that say so instead of pretending.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/device_session.h"
#include "app/services/job_runner.h"

namespace pelkor {

class AppStore;

// The machine links are not built yet: a connection request adds a console line and a flash
// saying that nothing was started; with no link there is nothing to cancel or drop.
class UnavailableDeviceSession final : public DeviceSession {
  public:
    // The store is kept by reference and must outlive the session; AppStore sees to this by
    // resetting its device session in its destructor, while its members still exist.
    explicit UnavailableDeviceSession(AppStore& store) : store_(store) {}

    void reconnectLast() override;
    void cancelConnect() override {}
    void disconnect() override {}
    void connectSimulator() override;
    void connectSimulator(ConnectDone done) override;
    void connectWifi(const std::string&, int, const std::string&, ConnectDone done) override;
    void connectUsb(const std::string&, ConnectDone done) override;
    bool hasLink() const override { return false; }
    void scanBle(double) override { refuse("ble scan"); }
    std::string bluetoothProblem() const override { return {}; }
    // The callback runs before this returns, on the caller's stack, so the caller must be ready
    // for the answer by then. The other function argument is never called.
    void connectBle(const std::string&, const std::string&, bool,
                    std::function<void(const std::string&)>, ConnectDone done) override {
        refuseConnect("ble", done);
    }
    void sendText(const std::string&) override { refuse("send"); }
    // The lease is not looked at: the answer is the same whether or not it still holds, and
    // letting it go stays with the caller.
    void sendTextHeld(const MachineOwner::Lease&, const std::string&) override { refuse("send"); }
    Task<std::optional<std::string>> sendAndWait(std::string command) override;
    Task<std::optional<std::string>> sendAndWaitHeld(const MachineOwner::Lease&,
                                                     std::string command) override;
    // Ends without waiting, since no status report could ever come to say that the machine is at
    // rest.
    Task<void> untilAtRest(const MachineOwner::Lease&) override { co_return; }
    void jog(int, int, std::optional<double>) override { refuse("jog"); }
    void cancelJog() override {}
    void goToOrigin() override { refuse("origin"); }
    void setZero() override { refuse("zero"); }
    void unlock() override { refuse("unlock"); }
    void toggleAir() override { refuse("air"); }
    Task<std::optional<std::string>> readSetting(int n) override;
    Task<void> refreshStatus() override;
    void frame() override { refuse("frame"); }
    void provisionStaViaSettings(const std::string&, const std::string&, PhaseReport,
                                 ConnectDone done) override {
        refuseConnect("wifi setup", done);
    }
    Task<std::optional<std::int64_t>> readWifiModeSetting() override;
    void provisionWifi(const std::string&, const std::string&, PhaseReport,
                       ProvisionDone done) override;
    void confirmStaJoin() override {}
    Task<void> scanWifiNetworks(NetworkList done) override;
    // Answers with an empty list before returning, so a caller that waits for the list is not left
    // waiting.
    void startWifiNetworkScan(NetworkList done) override {
        if (done) {
            done({});
        }
    }
    Task<bool> probeHost(std::string host, std::uint16_t port) override;
    Task<std::optional<std::string>> scanLan(std::uint16_t port, Millis deadline,
                                             std::shared_ptr<LanScanProgress> progress) override;
    std::optional<std::string> localAddress() const override { return std::nullopt; }
    void rememberDevice(const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&, const std::optional<std::string>&,
                        bool) override {
        refuse("remember");
    }
    // The hooks are dropped, not kept: no connection or frame takes place here that could call
    // them.
    void setConnectedHook(std::function<void(DeviceSession&)>) override {}
    void setToast(std::function<void(const std::string&)>) override {}
    void setFrameHook(std::function<void()>) override {}
    // Goes with hasLink() being false; callers must check for null.
    std::shared_ptr<DeviceTransport> transport() const override { return nullptr; }
    void restartHeartbeat() override {}
    // Gives back whatever was last set, and nullopt until then; no machine is asked. Once set, it
    // cannot return to unknown.
    std::optional<bool> sdPresentCached() const override { return sdPresent_; }
    void setSdPresentCached(bool present) override { sdPresent_ = present; }

  private:
    void refuse(std::string_view what);
    void refuseConnect(std::string_view what, const ConnectDone& done);

    AppStore& store_;
    std::optional<bool> sdPresent_;
};

// No job can start without the job runner, so there is nothing to stop; a stored checkpoint is
// left for the runner to judge.
class UnavailableJobRunner final : public JobRunner {
  public:
    // AppStore calls this from its own constructor, so a body here would run before the store is
    // fully set up.
    void pruneCheckpoint() override {}
    void requestStop() override {}
    void onMachineStatus(const std::string&) override {}
    // The store asks this when it works out who holds the machine; with false, its own upload flag
    // decides whether an upload does.
    bool sdUploading() const override { return false; }
    void start() override {}
    void cancelUpload() override {}
};

}  // namespace pelkor
