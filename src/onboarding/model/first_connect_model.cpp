// first_connect_model.cpp - The wizard's frame, the hotspot road and the station set-up.
#include "onboarding/model/first_connect_model.h"

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "device/lan_scan_progress.h"
#include "onboarding/model/wifi_form_checks.h"

namespace pelkor {

// alive_ holds a pointer back to this model. Callbacks from later() keep only a weak reference to
// it, so they turn into no-ops once the model is destroyed. Search progress is passed on as an
// ordinary change.
FirstConnectModel::FirstConnectModel(AppStore& store, std::uint16_t port)
    : store_(store),
      port_(port),
      alive_(std::make_shared<FirstConnectModel*>(this)),
      scanProg_(std::make_shared<LanScanProgress>()) {
    progressConnection_ = scanProg_->changed().connect([this](int) { changed(); });
}

FirstConnectModel::~FirstConnectModel() {
    cancelSearch();
}

DeviceSession& FirstConnectModel::device() {
    return store_.device();
}

void FirstConnectModel::changed() {
    if (onChange_) {
        onChange_();
    }
}

// Starts a new piece of work and returns its number. Callbacks keep that number and compare it on
// arrival: if work 5 has begun, an answer still carrying 4 is dropped.
std::int64_t FirstConnectModel::begin() {
    startedWork_ = true;
    return ++gen_;
}

// Wraps work for a callback that may outlive the model. The lock keeps the pointer's holder alive,
// not the model itself, so callbacks have to run on the thread that destroys the model. Whether
// the answer is still wanted is a separate question, settled by the generation.
std::function<void(std::function<void(FirstConnectModel&)>)> FirstConnectModel::later() {
    return [weak = std::weak_ptr<FirstConnectModel*>(alive_)](
               std::function<void(FirstConnectModel&)> then) {
        if (const std::shared_ptr<FirstConnectModel*> model = weak.lock()) {
            then(**model);
        }
    };
}

void FirstConnectModel::cancelLink() {
    // Raised before the session is told, so an answer that the cancelling itself brings about is
    // already stale.
    ++gen_;
    scanningWifi_ = false;  // a cancelled network scan never reports
    device().cancelConnect();
}

void FirstConnectModel::setSsid(std::string ssid) {
    ssid_ = std::move(ssid);
    // staFormLine shows a stored error ahead of a fresh check, so an edit has to drop it or the
    // old message would stay.
    if (step_ == FcStep::staForm) {
        staError_.reset();
    }
    changed();
}

void FirstConnectModel::setPassword(std::string password) {
    password_ = std::move(password);
    if (step_ == FcStep::staForm) {
        staError_.reset();
    }
    changed();
}

void FirstConnectModel::toggleShowPass() {
    showPass_ = !showPass_;
    changed();
}

void FirstConnectModel::setManualIp(std::string text) {
    manualIp_ = std::move(text);
    changed();
}

// ---- The frame

void FirstConnectModel::goBack() {
    // Saved before busy_ is cleared: the search and not-found steps below need it to tell whether
    // a link attempt is running.
    const bool wasBusy = busy_;
    error_.reset();
    busy_ = false;
    switch (step_) {
        // There is nothing before the first step, so going back leaves the wizard.
        case FcStep::welcome:
            skipSetup();
            return;
        case FcStep::scan:
        case FcStep::apJoin:
            step_ = FcStep::welcome;
            break;
        case FcStep::connecting:
        case FcStep::wifi:
        case FcStep::testing:
            cancelLink();
            step_ = FcStep::scan;
            break;
        case FcStep::apConnecting:
        case FcStep::apReady:
        case FcStep::staForm:
            cancelLink();
            step_ = FcStep::apJoin;
            break;
        case FcStep::staScan:
            // This step covers both the search and the connect to the machine it found. The search
            // is always stopped, the link only if a connect had begun, so the session isn't told
            // to cancel something that never started.
            cancelSearch();
            if (wasBusy) {
                cancelLink();  // the found machine's connect is under way
            }
            // Forgotten so that the question about the found machine doesn't come back.
            found_.reset();
            step_ = FcStep::staNotFound;
            break;
        case FcStep::staNotFound:
            if (wasBusy) {
                cancelLink();  // a typed address is being probed or connected
            }
            step_ = FcStep::staSwitch;
            break;
        // These steps have no earlier one to return to and stay where they are.
        case FcStep::done:
        case FcStep::staWriting:
        case FcStep::staSwitch:
            break;
    }
    changed();
}

void FirstConnectModel::skipSetup() {
    cancelSearch();
    busy_ = false;
    if (startedWork_) {
        // Having started nothing, the wizard cancels nothing: the session would only flash
        // "Connect cancelled" for nothing.
        cancelLink();
    }
    // Raised even when nothing was started, so no callback taken out earlier can move the wizard
    // after it has been left.
    ++gen_;
    enterHome();
}

void FirstConnectModel::enterHome() {
    // The flag is set before persist, so the saved state already includes it.
    store_.edit([](AppState& s) { s.onboardingDone = true; });
    store_.persist(false);
}

// Stores the machine and moves to the done step. A device picked in this run comes first, then the
// last one in the settings; without any name the address serves as the name. `ip` may be set even
// when wifiOk is false, which is why doneLines checks both.
void FirstConnectModel::finishBinding(bool useWifi, const std::optional<std::string>& ip,
                                      bool wifiOk) {
    const Settings& settings = store_.state().settings;
    const std::string address = pickedId_ ? *pickedId_ : settings.lastBtAddress;
    std::string name = pickedName_;
    if (name.empty()) {
        name = settings.lastBtName.empty() ? address : settings.lastBtName;
    }
    // An unknown firmware version is stored as empty text.
    const std::string firmware = store_.state().device.firmware.value_or("");
    device().rememberDevice(name, address, "", firmware, useWifi ? "wifi" : "ble", ip, wifiOk);
    wifiOk_ = wifiOk;
    wifiIp_ = ip;
    bleOnly_ = !wifiOk;
    step_ = FcStep::done;
    changed();
}

// ---- Hotspot road

void FirstConnectModel::startHotspotRoad() {
    error_.reset();
    // Lets doneLines add the "found" line for a machine set up by way of the hotspot.
    apFlow_ = true;
    step_ = FcStep::apJoin;
    changed();
}

// Also the action given to the view's hotspot panel. Failure returns to the join step with an
// error; success keeps busy_ set and goes on through hotspotConnected and applyWifiMode.
void FirstConnectModel::connectHotspot() {
    if (busy_) {
        return;
    }
    busy_ = true;
    error_.reset();
    step_ = FcStep::apConnecting;
    const std::int64_t generation = begin();
    changed();
    device().connectWifi(std::string(kHotspotHost), port_, "ap",
                         [run = later(), generation](bool ok, const std::optional<std::string>&) {
                             run([&](FirstConnectModel& m) {
                                 if (!m.current(generation)) {
                                     return;
                                 }
                                 // The answer is current but the step has moved on: only the busy
                                 // mark is cleared, and the step the user is on stays.
                                 if (m.step_ != FcStep::apConnecting) {
                                     m.busy_ = false;
                                 } else if (!ok) {
                                     m.busy_ = false;
                                     m.error_ = m.store_.localText("apConnectFail");
                                     m.step_ = FcStep::apJoin;
                                 } else {
                                     m.hotspotConnected(generation);
                                     // Returns without a change notice, since busy_ and the step
                                     // stay the same until the mode has been read.
                                     return;
                                 }
                                 m.changed();
                             });
                         });
}

namespace {

// Joins a coroutine task to an ordinary callback. Both parameters are taken by value so that they
// live in the coroutine's frame; references could dangle once the caller has returned and the task
// is still waiting.
template <class T>
Task<void> thenRun(Task<T> task, std::function<void(T)> done) {
    T value = co_await std::move(task);
    done(std::move(value));
}

}  // namespace

// Reads the machine's Wi-Fi mode to decide the next step. The task's handle isn't kept, so going
// back doesn't stop the read here; applyWifiMode drops an answer that comes too late.
void FirstConnectModel::hotspotConnected(std::int64_t generation) {
    spawn(store_.executor(),
          thenRun<std::optional<std::int64_t>>(
              device().readWifiModeSetting(),
              [run = later(), generation](std::optional<std::int64_t> mode) {
                  run([&](FirstConnectModel& m) { m.applyWifiMode(generation, mode); });
              }));
}

void FirstConnectModel::applyWifiMode(std::int64_t generation, std::optional<std::int64_t> mode) {
    // A read that ends after the user went back or skipped moves nothing on.
    if (!current(generation) || step_ != FcStep::apConnecting) {
        return;
    }
    busy_ = false;
    // An empty optional doesn't equal 2, so a failed read takes the other branch and asks the
    // user, as any other mode does.
    if (mode == 2) {
        wifiOk_ = true;
        wifiIp_.reset();
        bleOnly_ = false;
        step_ = FcStep::done;
    } else {
        step_ = FcStep::apReady;
        showStaAsk_ = true;
    }
    changed();
}

void FirstConnectModel::answerStaAsk(bool now) {
    showStaAsk_ = false;
    if (now) {
        step_ = FcStep::staForm;
        changed();
    } else {
        staLater();
    }
}

// Ends with the hotspot as the working link: Wi-Fi counts as fine, but no address is kept, so
// doneLines adds nothing.
void FirstConnectModel::staLater() {
    wifiOk_ = true;
    wifiIp_.reset();
    bleOnly_ = false;
    step_ = FcStep::done;
    changed();
}

// ---- Station set-up

std::optional<std::string> FirstConnectModel::validateStaForm() const {
    // The first failing check decides the message, so a form with both fields empty complains
    // about the name.
    if (ssid_.empty()) {
        return store_.localText("staErrSsidEmpty");
    }
    if (password_.empty()) {
        return store_.localText("staErrPassEmpty");
    }
    // White space anywhere is refused: "Home Net" fails here. wifiFormProblem has no such test of
    // its own for the Bluetooth road.
    if (hasWhiteSpace(ssid_) || hasWhiteSpace(password_)) {
        return store_.localText("staErrSpace");
    }
    return credentialsRefusal(store_, ssid_, password_);
}

// The line shown while typing. A half-filled form gets no complaint: with a name and no password
// yet, only a stored error appears. Empty fields are reported when the form is sent.
std::optional<std::string> FirstConnectModel::staFormLine() const {
    if (staError_ || ssid_.empty() || password_.empty()) {
        return staError_;
    }
    return validateStaForm();
}

// Only checks the form and raises the warning; nothing is written until answerStaWarn gets a yes.
void FirstConnectModel::sendStaForm() {
    staError_ = validateStaForm();
    if (!staError_) {
        showStaWarn_ = true;
    }
    changed();
}

void FirstConnectModel::answerStaWarn(bool confirm) {
    showStaWarn_ = false;
    if (confirm) {
        sendStaSettings();
    }
    // Covers both answers, because sendStaSettings changes the step without giving notice itself.
    changed();
}

void FirstConnectModel::sendStaSettings() {
    // Checked again at the moment of writing, so the values sent are ones that pass now and not
    // just when the warning was raised.
    if (validateStaForm() || busy_) {
        return;
    }
    busy_ = true;
    staError_.reset();
    step_ = FcStep::staWriting;
    const std::int64_t generation = begin();
    device().provisionStaViaSettings(
        ssid_, password_,
        [run = later(), generation](const std::string& phase) {
            run([&](FirstConnectModel& m) {
                if (m.current(generation)) {
                    // The phase is recorded without a change notice, so by itself it causes no
                    // rebuild.
                    m.phase_ = phase;
                }
            });
        },
        [run = later(), generation](bool ok, const std::optional<std::string>& message) {
            run([&](FirstConnectModel& m) {
                if (!m.current(generation)) {
                    return;
                }
                m.busy_ = false;
                if (ok) {
                    m.step_ = FcStep::staSwitch;
                } else {
                    m.staError_ =
                        m.store_.localText("staWriteFail", {{"{err}", message.value_or("?")}});
                    // Back to the form with the name and password still filled in, and the reason
                    // in staError_; "?" fills the message when the session gave none.
                    m.step_ = FcStep::staForm;
                }
                m.changed();
            });
        });
}

std::string FirstConnectModel::staWarnMessage() const {
    return store_.localText("staWarnBody", {{"{ssid}", ssid_}});
}

std::string FirstConnectModel::staSwitchText() const {
    return store_.localText("staSwitchPhone", {{"{ssid}", ssid_}});
}

// ---- Search and typed address

bool FirstConnectModel::searching() const {
    return scanTask_.valid() && !scanTask_.done();
}

int FirstConnectModel::searchProgress() const {
    return scanProg_->done();
}

void FirstConnectModel::cancelSearch() {
    if (scanTask_.valid()) {
        scanTask_.cancel();
        // Emptying the handle makes searching() false and turns a second call into a no-op.
        scanTask_ = {};
    }
}

// Searches the local network for the machine. Any earlier search is stopped first, so at most one
// is running, and its found host is forgotten.
void FirstConnectModel::startLanSearch() {
    if (busy_) {
        return;
    }
    cancelSearch();
    staError_.reset();
    found_.reset();
    const std::optional<std::string> local = device().localAddress();
    if (!local || local->starts_with("192.168.4.")) {
        staError_ = store_.localText("staScanOnAp", {{"{ssid}", ssid_}});
        // A search started from the not-found step shows its error there; otherwise the user is
        // sent back to the step about switching networks.
        if (step_ != FcStep::staNotFound) {
            step_ = FcStep::staSwitch;
        }
        changed();
        return;
    }
    // Reset before the step is shown, or the text would start from the previous search's count.
    scanProg_->setDone(0);
    step_ = FcStep::staScan;
    const std::int64_t generation = begin();
    scanTask_ = spawn(store_.executor(),
                      thenRun<std::optional<std::string>>(
                          device().scanLan(port_, store_.executor().now() + kSearchTime, scanProg_),
                          [run = later(), generation](std::optional<std::string> host) {
                              run([&](FirstConnectModel& m) { m.searchEnded(generation, host); });
                          }));
    // Given after scanTask_ is set, so a listener that asks searching() sees the new task.
    changed();
}

// A found host leaves the step unchanged and waits for connectFound; finding none leads to the
// step where an address can be typed.
void FirstConnectModel::searchEnded(std::int64_t generation,
                                    const std::optional<std::string>& host) {
    if (!current(generation) || step_ != FcStep::staScan) {
        return;
    }
    scanTask_ = {};
    if (host) {
        found_ = host;  // the user decides whether this is the machine
    } else {
        staError_.reset();
        step_ = FcStep::staNotFound;
    }
    changed();
}

void FirstConnectModel::connectFound() {
    if (!found_ || busy_) {
        return;
    }
    connectStation(*found_);
}

// Takes a typed address through three stages: normalising, a probe, then the connect. Bad text
// stops before busy_ is set, so the user can correct it at once.
void FirstConnectModel::connectManualIp() {
    if (busy_) {
        return;
    }
    const std::optional<std::string> address = normalisedIPv4(manualIp_);
    if (!address) {
        staError_ = store_.localText("staIpInvalid");
        changed();
        return;
    }
    // Held during the probe so that a second attempt can't start and goBack knows there is
    // something to cancel.
    busy_ = true;
    staError_.reset();
    const std::int64_t generation = begin();
    spawn(store_.executor(),
          thenRun<bool>(device().probeHost(*address, port_), [run = later(), generation,
                                                              host = *address](bool answered) {
              run([&](FirstConnectModel& m) { m.probed(generation, host, answered); });
          }));
    changed();
}

void FirstConnectModel::probed(std::int64_t generation, const std::string& host, bool answered) {
    if (!current(generation)) {
        return;
    }
    // Released here for both outcomes; connectStation sets it again for the connect.
    busy_ = false;
    if (!answered) {
        staError_ = store_.localText("staIpInvalid");
        changed();
        return;
    }
    connectStation(host);  // a typed address is the user's own choice
}

// Shared last stage for found and typed addresses. It doesn't test busy_ itself, so callers must
// have made sure that no other attempt is running. Failure always leads to the not-found step,
// even for a host from the search.
void FirstConnectModel::connectStation(const std::string& host) {
    busy_ = true;
    const std::int64_t generation = begin();
    changed();
    device().connectWifi(
        host, port_, "sta",
        [run = later(), generation, host](bool ok, const std::optional<std::string>&) {
            run([&](FirstConnectModel& m) {
                if (!m.current(generation)) {
                    return;
                }
                m.busy_ = false;
                // `host` may have come from found_, but the callback holds its own copy, so
                // clearing found_ here leaves the address used below intact.
                m.found_.reset();
                if (!ok) {
                    m.staError_ = m.store_.localText("staIpInvalid");
                    m.step_ = FcStep::staNotFound;
                } else {
                    const std::string firmware = m.store_.state().device.firmware.value_or("");
                    // Stored under a fixed name and identifier, since this road has no picked
                    // Bluetooth device to take them from.
                    m.device().rememberDevice("PELKOR", "wifi-sta", "", firmware, "wifi", host,
                                              true);
                    m.wifiOk_ = true;
                    m.wifiIp_ = host;
                    m.bleOnly_ = false;
                    m.step_ = FcStep::done;
                }
                m.changed();
            });
        });
}

// Shows the host being tried and not the number finished: 0 done gives 1 and 253 gives 254. The
// cap keeps a finished search from showing 255.
std::string FirstConnectModel::searchText() const {
    return store_.localText("staScanning",
                            {{"{n}", std::to_string(std::min(searchProgress() + 1, 254))}});
}

// Empty text when there is no found machine to ask about.
std::string FirstConnectModel::foundText() const {
    return found_ ? store_.localText("staFoundAsk", {{"{ip}", *found_}}) : std::string();
}

}  // namespace pelkor
