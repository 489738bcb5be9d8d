// unavailable_services.cpp - Stand-ins for services not built yet that say so instead of
// pretending.
#include "app/services/unavailable_services.h"

#include "app/store/app_store.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Answers device requests in a program that has no machine link. Requests to act go through
// refuse, which leaves a console line and a flash in the store; connection requests go through
// refuseConnect, which also reports failure to the caller's callback. Reads, probes and scans come
// back empty or false without a word to the user.
constexpr std::string_view kUnavailable = "Machine connections are not available yet";

}  // namespace

void UnavailableDeviceSession::reconnectLast() {
    refuse("reconnect");
}

void UnavailableDeviceSession::connectSimulator() {
    refuse("simulator");
}

void UnavailableDeviceSession::connectSimulator(ConnectDone done) {
    refuseConnect("simulator", done);
}

void UnavailableDeviceSession::connectWifi(const std::string&, int, const std::string&,
                                           ConnectDone done) {
    refuseConnect("wifi", done);
}

void UnavailableDeviceSession::connectUsb(const std::string&, ConnectDone done) {
    refuseConnect("usb", done);
}

Task<std::optional<std::string>> UnavailableDeviceSession::sendAndWait(std::string) {
    refuse("send");
    co_return std::nullopt;
}

Task<std::optional<std::string>> UnavailableDeviceSession::sendAndWaitHeld(
    const MachineOwner::Lease&, std::string) {
    refuse("send");
    co_return std::nullopt;
}

Task<std::optional<std::string>> UnavailableDeviceSession::readSetting(int) {
    co_return std::nullopt;
}

Task<std::optional<std::int64_t>> UnavailableDeviceSession::readWifiModeSetting() {
    co_return std::nullopt;
}

void UnavailableDeviceSession::provisionWifi(const std::string&, const std::string&, PhaseReport,
                                             ProvisionDone done) {
    // This callback takes a third argument, so the refusal is reported here and not through
    // refuseConnect.
    refuse("wifi setup");
    if (done) {
        done(false, std::string(kUnavailable), std::nullopt);
    }
}

Task<void> UnavailableDeviceSession::scanWifiNetworks(NetworkList done) {
    // No link, so no machine to ask.
    if (done) {
        done({});
    }
    // With no co_await in the body, this is what makes the function a coroutine and so gives the
    // caller its Task.
    co_return;
}

Task<bool> UnavailableDeviceSession::probeHost(std::string, std::uint16_t) {
    co_return false;
}

Task<std::optional<std::string>> UnavailableDeviceSession::scanLan(
    std::uint16_t, Millis, std::shared_ptr<LanScanProgress>) {
    co_return std::nullopt;
}

Task<void> UnavailableDeviceSession::refreshStatus() {
    co_return;
}

void UnavailableDeviceSession::refuseConnect(std::string_view what, const ConnectDone& done) {
    refuse(what);
    // Calling an empty std::function throws, so a caller that passes no callback gets only the
    // console line and the flash.
    if (done) {
        done(false, std::string(kUnavailable));
    }
}

void UnavailableDeviceSession::refuse(std::string_view what) {
    // Held to the end of the function, so listeners hear of the changes below in one notice.
    auto batch = store_.batch();
    store_.appendConsole("! " + std::string(what) +
                         ": machine connections are not available in this version");
    // setFlash tells nobody when the text is the one already shown: a second refusal in a row adds
    // a console line but no new flash notice.
    store_.setFlash(
        MacI18n::text("此版本尚不能连接设备", kUnavailable, store_.state().settings.language));
    store_.persist(false);
}

}  // namespace pelkor
