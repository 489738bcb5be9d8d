// device_tab.h - The Device tab: status texts, the jog bars and pad, step presets, machine
// actions and the resume and progress sections.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/services/machine_owner.h"
#include "model/app/app_state.h"

namespace pelkor {

class AppStore;

// "name  ·  type", the trimmed name alone or the type alone; empty when both are empty.
std::string deviceCaption(const DeviceState& device);

// One status cell: its value and the text key of its label ("mm" is shown unchanged).
struct StatusCell {
    std::string value;
    std::string_view labelKey;
};
// State, X, Y and air assist, then feed, spindle, feed override and light.
std::array<StatusCell, 8> deviceStatusCells(const DeviceState& device);

// The range a jog bar covers.
struct JogBarRange {
    double lo;
    double hi;
};
inline constexpr JogBarRange kFeedBar{100, 10000};  // mm/min
inline constexpr JogBarRange kStepBar{0.1, 50};     // mm
inline constexpr std::array<double, 5> kStepPresets{0.1, 1, 5, 10, 25};
inline constexpr double kPresetTolerance = 0.05;
inline constexpr double kSmallestStepChange = 0.02;

// Where a value stands on a bar, 0 at the bottom and 1 at the top.
double jogBarFraction(double value, JogBarRange range);
// The value at `y` points from the top of a bar `height` points high (y clamped to the bar).
double jogBarValueAt(double y, double height, JogBarRange range);

// "%.2f" below 1, else "%.1f", without a unit.
std::string stepLabel(double mm);
bool stepPresetSelected(double stepMm, double preset);
// "F3000 mm/min · 1.00 mm", in inches and per second as the units ask.
std::string jogSummary(const Settings& settings);

// A job is prepared, uploaded, streamed, runs or is paused.
bool deviceJobBusy(const AppStore& store);
// Whether the progress section shows: a job that runs or is paused.
bool deviceProgressShown(const AppState& state);

// The machine tiles of the action card (the console and the monitor are the host's).
enum class DeviceAction { Frame, Air, SetZero, Estop, Disconnect };
// Jogs, the origin, set zero and framing move or shift the machine: not while another owner
// holds it (a job, a stop, a frame, a macro). Air goes on and off during a running job too.
std::optional<MachineUse> deviceActionRefusedBy(const AppStore& store, DeviceAction action);
bool deviceActionAllowed(const AppStore& store, DeviceAction action);

// Edits of the jog settings and machine commands; each write is saved after the debounce.
class DeviceTabModel {
  public:
    explicit DeviceTabModel(AppStore& store) : store_(store) {}

    // A value from the feed bar: rounded and clamped; false when it changes nothing.
    bool setFeedFromBar(double value);
    // A value from the step bar: clamped, and written only when it moves more than 0.02 mm.
    bool setStepFromBar(double value);
    void pickPreset(double mm);

    // The pad: a direction jogs one stored step at the stored feed, the centre goes to the work
    // origin. Refused (with the banner) while a job is busy.
    bool padTap(int dx, int dy);
    bool run(DeviceAction action);
    bool padEnabled() const;

    bool resumeCardShown() const;
    // The resume body with the checkpoint's name and percent.
    std::string resumeBody() const;
    bool resumeEnabled() const;

  private:
    bool refuseWhileBusy();

    AppStore& store_;
};

}  // namespace pelkor
