// job_panel_state.cpp - What the job panel shows: flags, header, buttons, progress, precision.
#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/bars/status_bar.h"
#include "desktop/model/job/job_panel.h"
#include "gcode/emit/precision_live.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/mac_i18n.h"
#include "job/job_file_name.h"
#include "model/device/material_preset.h"
#include "model/text/number_text.h"
#include "phone/model/device/job_progress.h"

namespace pelkor {

namespace {

// Turns the store's device, job and machine-holder state into the values the job panel draws,
// together with a few titles and names shown around it. Nothing is cached, so a caller has to ask
// again after the store changes. The button rules rest on the busy, paused and link flags first
// and on the machine's current holder second. The progress row clamps and formats an estimate made
// elsewhere from the job and the current time. Text comparisons with the device state ignore case
// by lowering both ends of the match here.
std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Matches by prefix, so a state with a suffix such as "Alarm:1" counts too.
bool isAlarm(const AppStore& store) {
    return lowered(store.state().device.state).starts_with("alarm");
}

// An empty holder equals none of these values, so a free machine gives false.
bool holdsForMotion(std::optional<MachineUse> holder) {
    return holder == MachineUse::Job || holder == MachineUse::Home || holder == MachineUse::Frame ||
           holder == MachineUse::Macro || holder == MachineUse::Move;
}

// The power of the parameters a job would run with now.
std::int64_t jobPower(const AppState& state) {
    // Custom parameters win over the active preset as soon as they are present; the preset is
    // looked up only without them.
    return state.customParams ? state.customParams->power
                              : materialPresetFor(state.activePresetId).power;
}

}  // namespace

JobPanelFlags jobPanelFlags(const AppStore& store) {
    const std::optional<JobState>& job = store.state().job;
    JobPanelFlags flags;
    // Streaming alone makes the panel busy, even with no job in the state. A job that is paused
    // while the store still streams is therefore busy and paused at once, which the button rules
    // below have to allow for.
    flags.busy = (job && job->status == "running") || store.jobStreaming();
    flags.paused = job && job->status == "paused";
    flags.linkReady = store.state().device.connected && !store.jobStreaming();
    return flags;
}

JobPanelHeader jobPanelHeader(const AppStore& store) {
    const DeviceState& device = store.state().device;
    JobPanelHeader header;
    // Judged from the state text alone, apart from the connection check that picks the header
    // text.
    header.alarm = isAlarm(store);
    if (!device.connected) {
        header.text = macWorkspaceText("disconnected");
    } else if (lowered(device.state).starts_with("idle")) {
        header.text = macMovePanelText("ready") + " \u00b7 Idle";
    } else {
        // Any state other than idle, an alarm included, is shown as the device words it.
        header.text = device.state;
    }
    return header;
}

JobPanelButtons jobPanelButtons(const AppStore& store) {
    const JobPanelFlags flags = jobPanelFlags(store);
    const bool connected = store.state().device.connected;
    JobPanelButtons buttons;
    // A paused job that still streams is busy as well, so the second test keeps Pause off while
    // Resume is live.
    buttons.pause = flags.busy && !flags.paused;
    // The same owner the session asks: a button is live only for a press it would take.
    const std::optional<MachineUse> holder = store.machine().holder();
    // Whatever of ours holds the machine, a Stop ends it as it ends a job: a card job whose end
    // the machine did not confirm (the card may still run its file), a homing, a frame, a
    // macro, a move of several lines.
    buttons.stop = flags.busy || flags.paused || store.jobPreparing() || holdsForMotion(holder);
    // A paused job keeps Start live without asking who holds the machine. Otherwise the panel must
    // not be busy and the machine must not refuse a job; both cases need a connection.
    buttons.start =
        connected && (flags.paused || (!flags.busy && !store.machine().refusedBy(MachineUse::Job)));
    buttons.resume = flags.paused;
    buttons.linked = flags.linkReady && !holder;
    // Unlike the linked controls, Frame also stays live while a frame is what holds the machine.
    buttons.frame = flags.linkReady && (!holder || holder == MachineUse::Frame);
    return buttons;
}

JobPanelProgress jobPanelProgress(const JobState& job, double nowMs, const AppStore& store) {
    const JobProgress progress = jobProgressEstimate(job, nowMs, store);
    JobPanelProgress row;
    // Clamped as a 64-bit value before the cast, so an estimate out of range cannot wrap in the
    // int: 104 shows as "100%".
    row.percent = static_cast<int>(std::clamp<std::int64_t>(progress.percent, 0, 100));
    row.percentText = std::to_string(row.percent) + "%";
    if (progress.remainingMs) {
        row.remaining = formatRemainingTime(*progress.remainingMs);
    }
    return row;
}

std::string precisionQualityTitle(const AppStore& store, std::string_view id) {
    if (id == "draft") {
        return store.localText("qDraft");
    }
    if (id == "fine") {
        return store.localText("qFine");
    }
    if (id == "custom") {
        return store.localText("qCustom");
    }
    // An unknown or empty id ends here too, so the title is taken from the standard quality.
    return store.localText("qStandard");
}

std::string precisionInfoText(const AppStore& store, const PrecisionLive& precision) {
    const KeyValueStore& kv = store.keyValueStore();
    const double interval = lineIntervalForQuality(kv, precision.quality());
    // Converts the line spacing in mm to lines per inch: 0.1 mm gives 254. The floor of 0.01
    // prevents a division by zero and caps the figure at 2540, while the mm text still shows the
    // interval as it is.
    const auto dpi = static_cast<long long>(std::round(25.4 / std::max(0.01, interval)));
    std::string text = formatFixed(interval, 2) + " mm \u00b7 " + std::to_string(dpi) + " DPI";
    // With automatic material on, power 80 at 0.10 mm adds the note; power 69, or an interval of
    // exactly 0.12 mm, does not.
    if (precisionAutoMaterial(kv) && jobPower(store.state()) > 69 && interval < 0.12) {
        text += " \u00b7 " +
                macTextWithStoreLanguage("高功率至少 0.12 mm", "high power at least 0.12 mm");
    }
    return text;
}

std::string gcodeExportName(const Project* project) {
    // A null project becomes an empty name, and the extension is added after the name has been
    // made safe.
    return safeJobFileName(project != nullptr ? project->name : std::string(), "job") + ".gcode";
}

std::string jobPanelDeviceText(const AppStore& store) {
    const DeviceState& device = store.state().device;
    if (!device.connected) {
        return macWorkspaceText("noMachine");
    }
    // A name that is present but empty counts as no name, so the link type is shown instead.
    if (device.name && !device.name->empty()) {
        return *device.name;
    }
    return linkLabel(device.connectionType);
}

std::string serialPortTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "/dev/cu.usb1" gives "cu.usb1"; a path without a slash comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pelkor
