// scripted_session.h - A device session whose every answer the test gives, on virtual time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "device/lan_scan_progress.h"
#include "platform/awaitables.h"

namespace pelkor::test {

// Keeps each completion for the test to call; the awaited reads end after `answerDelay` of
// executor time with the scripted value. Calls are noted in `calls`, in order.
class ScriptedSession final : public DeviceSession {
  public:
    // Applies to readWifiModeSetting, probeHost and scanLan; a test has to let this much virtual
    // time pass before their answers arrive.
    static constexpr Millis kAnswerDelay{1000};

    // Keeps a reference only, so the store must outlive the session.
    explicit ScriptedSession(AppStore& store) : store_(store) {}

    // Each entry is the call's name followed by its arguments, such as "probeHost box:80".
    // Overrides with an empty body add no entry.
    std::vector<std::string> calls;
    std::optional<std::string> local = "192.168.1.57";  // this computer's address
    std::optional<std::int64_t> wifiMode;               // $50
    std::optional<std::string> scanFinds;               // the host the search finds
    // Reported when the search ends, whether or not it finds a host.
    int scanProgressTo = 253;
    std::map<std::string, bool> answering;  // probed hosts that answer
    std::string adapterProblem;             // the Bluetooth stack's complaint

    // The scripted answers back to their first values.
    void rescript() {
        // The call log, the cancel count and the kept completions stay, so a test can change the
        // script midway and still check what came before.
        local = "192.168.1.57";
        wifiMode.reset();
        scanFinds.reset();
        answering.clear();
        remembered.clear();
    }

    // Shared by connectWifi, connectBle and provisionStaViaSettings: a newer call replaces the
    // completion of an older one, so call it before starting the next.
    ConnectDone connectDone;
    // Set by connectBle and both provisioning calls. connectWifi leaves it alone, so it may still
    // belong to an earlier attempt.
    PhaseReport phaseReport;
    ProvisionDone provisionDone;
    // Only startWifiNetworkScan fills this; scanWifiNetworks drops its callback and ends at once.
    NetworkList networksDone;
    // rememberDevice fills this by position, and the first four members are all strings, so
    // reordering them would still compile but mix up the values.
    struct Remembered {
        std::string name, mac, firmware, kind;
        std::optional<std::string> ip;
        bool wifi = false;
    };
    std::vector<Remembered> remembered;
    int cancels = 0;

    void reconnectLast() override { calls.push_back("reconnectLast"); }
    void cancelConnect() override {
        ++cancels;
        calls.push_back("cancelConnect");
        // Only the notice is shown; `connectDone` is not called, so the test decides whether and
        // when the cancelled connect still ends.
        store_.flashKey("connectCancelled");
    }
    void disconnect() override { calls.push_back("disconnect"); }
    void connectSimulator() override {}
    void connectSimulator(ConnectDone) override {}
    void connectWifi(const std::string& host, int port, const std::string& mode,
                     ConnectDone done) override {
        calls.push_back("connectWifi " + host + ":" + std::to_string(port) + " " + mode);
        connectDone = std::move(done);
    }
    void connectUsb(const std::string&, ConnectDone) override {}
    // Stays false even after markConnected, which changes only the store's state.
    bool hasLink() const override { return false; }
    void scanBle(double seconds) override {
        // The fraction is cut off: 4.5 seconds is noted as "scanBle 4".
        calls.push_back("scanBle " + std::to_string(static_cast<int>(seconds)));
    }
    std::string bluetoothProblem() const override { return adapterProblem; }
    void connectBle(const std::string& id, const std::string& name, bool handshake,
                    std::function<void(const std::string&)> onPhase, ConnectDone done) override {
        calls.push_back("connectBle " + id + " " + name + (handshake ? " handshake" : ""));
        phaseReport = std::move(onPhase);
        connectDone = std::move(done);
    }
    void sendText(const std::string&) override {}
    void sendTextHeld(const MachineOwner::Lease&, const std::string&) override {}
    // Ends without the delay and without an entry in `calls`.
    Task<std::optional<std::string>> sendAndWait(std::string) override { co_return std::nullopt; }
    Task<std::optional<std::string>> sendAndWaitHeld(const MachineOwner::Lease&,
                                                     std::string) override {
        co_return std::nullopt;
    }
    Task<void> untilAtRest(const MachineOwner::Lease&) override { co_return; }
    void jog(int, int, std::optional<double>) override {}
    void cancelJog() override {}
    void goToOrigin() override {}
    void setZero() override {}
    void unlock() override {}
    void toggleAir() override {}
    Task<std::optional<std::string>> readSetting(int) override { co_return std::nullopt; }
    Task<void> refreshStatus() override { co_return; }
    void frame() override {}
    void provisionStaViaSettings(const std::string& ssid, const std::string& password,
                                 PhaseReport onPhase, ConnectDone done) override {
        calls.push_back("provisionSta " + ssid + " " + password);
        phaseReport = std::move(onPhase);
        connectDone = std::move(done);
    }
    Task<std::optional<std::int64_t>> readWifiModeSetting() override {
        calls.push_back("readWifiMode");
        // The call is noted and the answer copied right here, before the wait, so changing the
        // script during the delay does not affect a read already under way.
        return later(wifiMode);
    }
    void provisionWifi(const std::string& ssid, const std::string& password, PhaseReport onPhase,
                       ProvisionDone done) override {
        calls.push_back("provisionWifi " + ssid + " " + password);
        phaseReport = std::move(onPhase);
        provisionDone = std::move(done);
    }
    void confirmStaJoin() override { calls.push_back("confirmStaJoin"); }
    Task<void> scanWifiNetworks(NetworkList) override { co_return; }
    void startWifiNetworkScan(NetworkList done) override {
        calls.push_back("scanWifiNetworks");
        networksDone = std::move(done);
    }
    Task<bool> probeHost(std::string host, std::uint16_t port) override {
        calls.push_back("probeHost " + host + ":" + std::to_string(port));
        // A host missing from the map is added with false, so unlisted hosts do not answer.
        return later(answering[host]);
    }
    Task<std::optional<std::string>> scanLan(std::uint16_t port, Millis deadline,
                                             std::shared_ptr<LanScanProgress> progress) override {
        // The deadline is a point in time, so what is left of it is noted: at 2000 ms with a
        // deadline of 12000 the entry ends in "10000ms". The search itself does not obey it and
        // ends after the usual delay.
        calls.push_back("scanLan " + std::to_string(port) + " " +
                        std::to_string((deadline - store_.executor().now()).count()) + "ms");
        return searchLater(std::move(progress), scanProgressTo, scanFinds);
    }
    std::optional<std::string> localAddress() const override { return local; }
    void rememberDevice(const std::string& name, const std::string& mac, const std::string&,
                        const std::string& firmware, const std::string& kind,
                        const std::optional<std::string>& ip, bool wifiAvailable) override {
        // Kept in `remembered` and not in `calls`; the unnamed third text is dropped.
        remembered.push_back({name, mac, firmware, kind, ip, wifiAvailable});
    }
    // The hooks are not stored, so this session never calls them.
    void setConnectedHook(std::function<void(DeviceSession&)>) override {}
    void setToast(std::function<void(const std::string&)>) override {}
    void setFrameHook(std::function<void()>) override {}
    std::shared_ptr<DeviceTransport> transport() const override { return nullptr; }
    void restartHeartbeat() override {}
    std::optional<bool> sdPresentCached() const override { return std::nullopt; }
    void setSdPresentCached(bool) override {}

    // The session's side of a connect that succeeded: the machine shows as connected.
    void markConnected(const std::string& type) {
        // This does not run `connectDone`; a test that wants the whole success calls that as well.
        store_.edit([&type](AppState& s) {
            s.device.connected = true;
            s.device.connectionType = type;
            s.device.firmware = "grbl";
        });
    }
    void markDisconnected() {
        // The connection type and firmware keep their last values.
        store_.edit([](AppState& s) { s.device.connected = false; });
    }

  private:
    template <class T>
    static Task<T> later(T value) {
        co_await sleepFor(kAnswerDelay);
        co_return value;
    }
    static Task<std::optional<std::string>> searchLater(std::shared_ptr<LanScanProgress> progress,
                                                        int count,
                                                        std::optional<std::string> host) {
        co_await sleepFor(kAnswerDelay);
        // Set before the result is returned, so whoever awaits the search finds the final count in
        // place. `progress` must not be null.
        progress->setDone(count);
        co_return host;
    }

    AppStore& store_;
};

// `services` with a scripted session; `made` points to it once the store made it.
inline AppStoreServices withScriptedSession(AppStoreServices services, ScriptedSession*& made) {
    // `made` is captured by reference and written when the factory runs, so the caller's pointer
    // variable must still exist then. Each further run overwrites it.
    services.makeDeviceSession = [&made](AppStore& store) {
        auto session = std::make_unique<ScriptedSession>(store);
        // The pointer does not own the session: the caller of the factory does, and `made` must
        // not be used once that session is destroyed.
        made = session.get();
        return session;
    };
    return services;
}

}  // namespace pelkor::test
