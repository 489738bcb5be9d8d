// device_tab.cpp - The Device tab: status texts, the jog bars and pad, step presets, machine
// actions and the resume and progress sections.
#include "phone/model/device/device_tab.h"

#include <algorithm>
#include <cmath>

#include "app/services/device_session.h"
#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "model/text/number_text.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// Formats the machine's status, maps jog bar positions to settings and guards the commands sent to
// the machine. deviceActionRefusedBy decides for the action tiles, both when asked whether an
// action is allowed and when run carries it out, while the pad asks for the Command use through
// refuseWhileBusy. A refusal flashes a message and sends nothing. Settings changes edit the store
// first and then call persist(false), and the bar setters skip values that would change nothing.
constexpr double kMmPerInch = 25.4;

std::string onOff(bool on) {
    return on ? "ON" : "OFF";
}

}  // namespace

std::string deviceCaption(const DeviceState& device) {
    // Trimming comes before the empty test, so a name made of spaces counts as missing and the
    // type stands alone.
    const std::string name = trimWhitespace(device.name.value_or(""));
    const std::string type = device.connectionType.value_or("");
    if (!name.empty() && !type.empty()) {
        return name + "  \u00b7  " + type;
    }
    return name.empty() ? type : name;
}

std::array<StatusCell, 8> deviceStatusCells(const DeviceState& device) {
    return {{
        {device.state.empty() ? "\u2014" : device.state, "status"},
        {"X " + formatFixed(device.mposX, 1), "mm"},
        {"Y " + formatFixed(device.mposY, 1), "mm"},
        {onOff(device.airAssist), "airAssist"},
        {"F " + formatFixed(device.feedRate, 0), "statFeed"},
        {"S " + formatFixed(device.spindle, 0), "spindle"},
        {std::to_string(device.ovFeed) + "%", "ovF"},
        {onOff(device.lightOn), "light"},
    }};
}

double jogBarFraction(double value, JogBarRange range) {
    // Written as a negation so that an empty, reversed or NaN range gives 0 instead of a division
    // by zero. On the feed bar 5050 gives 0.5.
    if (!(range.hi > range.lo) || !std::isfinite(value)) {
        return 0;
    }
    return std::clamp((value - range.lo) / (range.hi - range.lo), 0.0, 1.0);
}

double jogBarValueAt(double y, double height, JogBarRange range) {
    // A bar with no height yet counts as one point high, which keeps the division below valid.
    const double h = std::max(height, 1.0);
    // A y that is not finite counts as the bottom edge and gives range.lo.
    const double at = std::isfinite(y) ? std::clamp(y, 0.0, h) : h;
    // y grows downwards while values grow upwards, hence the flip: y 50 on a feed bar 200 points
    // high is 100 + 9900 * 0.75 = 7525.
    return range.lo + (range.hi - range.lo) * (1 - at / h);
}

std::string stepLabel(double mm) {
    return formatFixed(mm, mm < 1 ? 2 : 1);
}

bool stepPresetSelected(double stepMm, double preset) {
    // The presets lie much further apart than the tolerance, so at most one is selected, and a
    // step such as 7 selects none.
    return std::abs(stepMm - preset) < kPresetTolerance;
}

std::string jogSummary(const Settings& settings) {
    const bool inch = settings.unit == "inch";
    const bool perSecond = settings.speedUnit == "s";
    const std::string length = inch ? "in" : "mm";
    // The settings hold mm and mm/min, and only this text is converted: 3000 mm/min with a 1 mm
    // step reads "F2 in/s" and "0.04 in".
    double feed = static_cast<double>(settings.jogFeed);
    double step = settings.jogStepMm;
    if (inch) {
        feed /= kMmPerInch;
        step /= kMmPerInch;
    }
    if (perSecond) {
        feed /= 60;
    }
    return "F" + formatFixed(feed, 0) + " " + length + "/" + (perSecond ? "s" : "min") +
           " \u00b7 " + formatFixed(step, 2) + " " + length;
}

bool deviceJobBusy(const AppStore& store) {
    return store.jobIsActive();
}

bool deviceProgressShown(const AppState& state) {
    return state.job && (state.job->status == "running" || state.job->status == "paused");
}

std::optional<MachineUse> deviceActionRefusedBy(const AppStore& store, DeviceAction action) {
    switch (action) {
        case DeviceAction::Frame: {
            // A press during continuous framing stops it.
            const std::optional<MachineUse> holder = store.machine().refusedBy(MachineUse::Frame);
            // Framing held by itself is not a refusal, so the press reaches frame(); other holders
            // still refuse it.
            return holder == MachineUse::Frame ? std::nullopt : holder;
        }
        case DeviceAction::SetZero:
            return store.machine().refusedBy(MachineUse::Command);
        case DeviceAction::Air:
            return store.machine().refusedBy(MachineUse::Air);
        case DeviceAction::Estop:
        case DeviceAction::Disconnect:
            // These two are not refused whoever holds the machine, so the user can stop or
            // disconnect at any time.
            return std::nullopt;
    }
    return std::nullopt;
}

bool deviceActionAllowed(const AppStore& store, DeviceAction action) {
    return !deviceActionRefusedBy(store, action);
}

bool DeviceTabModel::setFeedFromBar(double value) {
    // NaN would pass through the clamp, and casting it to an integer is undefined.
    if (!std::isfinite(value)) {
        return false;
    }
    const auto feed =
        static_cast<std::int64_t>(std::clamp(std::round(value), kFeedBar.lo, kFeedBar.hi));
    // Dragging often gives the same whole number again; returning here avoids a needless edit and
    // save.
    if (feed == store_.state().settings.jogFeed) {
        return false;
    }
    store_.edit([feed](AppState& s) { s.settings.jogFeed = feed; });
    store_.persist(false);
    return true;
}

bool DeviceTabModel::setStepFromBar(double value) {
    if (!std::isfinite(value)) {
        return false;
    }
    const double step = std::clamp(value, kStepBar.lo, kStepBar.hi);
    // The comparison is with the stored step, so small moves add up during a slow drag: from 1.00,
    // 1.01 is dropped and 1.03 is written.
    if (!(std::abs(step - store_.state().settings.jogStepMm) > kSmallestStepChange)) {
        return false;
    }
    store_.edit([step](AppState& s) { s.settings.jogStepMm = step; });
    store_.persist(false);
    return true;
}

// Unlike the bar, a preset is written as given, without clamping or a test for change.
void DeviceTabModel::pickPreset(double mm) {
    store_.edit([mm](AppState& s) { s.settings.jogStepMm = mm; });
    store_.persist(false);
}

// True means refused, with the message already flashed, so the caller just returns.
bool DeviceTabModel::refuseWhileBusy() {
    const std::optional<MachineUse> holder = store_.machine().refusedBy(MachineUse::Command);
    if (!holder) {
        return false;
    }
    store_.flashKey(MachineOwner::refusalKey(*holder, MachineUse::Command));
    return true;
}

bool DeviceTabModel::padEnabled() const {
    // Asks for the same use as padTap, so the pad looks enabled exactly when a tap would be
    // accepted.
    return !store_.machine().refusedBy(MachineUse::Command);
}

bool DeviceTabModel::padTap(int dx, int dy) {
    if (refuseWhileBusy()) {
        return false;
    }
    // The centre of the pad arrives as (0, 0).
    if (dx == 0 && dy == 0) {
        store_.device().goToOrigin();
    } else {
        store_.device().jog(dx, dy, std::nullopt);
    }
    return true;
}

bool DeviceTabModel::run(DeviceAction action) {
    // Asked again at the moment of the press, because another owner may have taken the machine
    // since the tile was drawn.
    if (const std::optional<MachineUse> holder = deviceActionRefusedBy(store_, action)) {
        store_.flashKey(MachineOwner::refusalKey(*holder, MachineUse::Command));
        return false;
    }
    switch (action) {
        case DeviceAction::Frame:
            store_.device().frame();
            break;
        case DeviceAction::Air:
            store_.device().toggleAir();
            break;
        case DeviceAction::SetZero:
            store_.device().setZero();
            break;
        case DeviceAction::Estop:
            // The stop goes through the job runner, while the other actions go to the device
            // session.
            store_.jobs().requestStop();
            break;
        case DeviceAction::Disconnect:
            store_.device().disconnect();
            break;
    }
    return true;
}

bool DeviceTabModel::resumeCardShown() const {
    return store_.jobs().canResume();
}

bool DeviceTabModel::resumeEnabled() const {
    // Independent of resumeCardShown: the card can show while the machine is disconnected, with
    // resuming disabled.
    return store_.state().device.connected;
}

std::string DeviceTabModel::resumeBody() const {
    return replacePlaceholder(store_.localText("jobResumeBody"), "{name}",
                              store_.jobs().resumeInfo());
}

}  // namespace pelkor
