// device_settings.h - The device settings dialog's working copy: load, table edits, the CSV
// exchange, Read From Controller and what OK writes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/device/device_profile.h"
#include "platform/task.h"

namespace pelkor {

class AppStore;
class MacWS;

// The rates the baud picker offers, in order.
inline constexpr std::array<std::int64_t, 9> kDeviceBaudRates = {
    9600, 19200, 38400, 57600, 115200, 230400, 250000, 500000, 921600};

// The largest scan-offset CSV file read in.
inline constexpr std::uintmax_t kScanCsvMaxBytes = 1024 * 1024;

enum class ScanColumn { kSpeed, kShift, kInitial };

// What the dialog edits. Shared with a running Read From Controller, which holds it weakly, so
// that a read finishing after the dialog closed touches nothing.
struct DeviceSettingsCopy {
    DeviceProfile p;
    std::string type = "v75";
    bool loaded = false;
    std::optional<std::string> scanSel;
    bool reading = false;
};

class DeviceSettings {
  public:
    DeviceSettings(AppStore& store, MacWS& ws);

    // Fills the copy once: the profile of the current device type, then S maximum, baud rate
    // and speed unit from the settings, then the size of the open bed.
    void loadOnAppear();

    const DeviceProfile& profile() const { return copy_->p; }
    // For fields edited in place; callers keep values finite.
    DeviceProfile& profile() { return copy_->p; }
    const std::string& type() const { return copy_->type; }
    bool loaded() const { return copy_->loaded; }

    // "dims", "basic", "gcode" or "more"; any other tab shows the dimensions.
    static std::string pageOf(std::string_view tab);
    // Height of the GCode editors for a content height h.
    static double gcodeEditorHeight(double contentHeight);

    // ---- Scan-offset table
    const std::optional<std::string>& scanSel() const { return copy_->scanSel; }
    void addScanRow();
    void deleteScanRow();
    void selectScanRow(std::string id);
    // Stores an edited cell; a value that is not finite, or a row that is gone, keeps the old
    // value and gives false.
    bool setScanCell(std::size_t row, ScanColumn column, double value);
    std::string exportCsv() const;
    // Replaces the table with the rows of `text`; a row holding a number that is not finite
    // keeps the table and gives the reason.
    std::optional<std::string> importCsv(std::string_view text);
    // importCsv of a picked file, at most kScanCsvMaxBytes.
    std::optional<std::string> importCsvFile(const std::filesystem::path& file);

    // ---- Other options
    // The framing laser switch: on while the fire button is on and the power above 0.
    bool framingOn() const;
    void setFramingOn(bool on);
    static std::string baudId(std::int64_t rate);
    void pickBaud(std::string_view id);
    // S-value Max through the integer field: 1 to 100000, rounded half away from zero.
    void setSMax(double value);
    // "M7" or "M8" when the stored command is one of them.
    std::optional<std::string> airChoice() const;

    // ---- Simulation settings
    bool reading() const { return copy_->reading; }
    std::string readButtonLabel() const;
    // Reads $110, $111, $120, $121 one after the other on the main executor; without a
    // connection only flashes "connectFirst". The handle is invalid when no run started.
    TaskHandle<void> readFromController();

    // ---- OK
    // Writes the copy (see apply); false with a message in the flash when the profile could
    // not be stored.
    bool ok();
    // Stores `profile` under `type` with the size and framing power clamped, the S maximum,
    // baud rate and speed unit into the settings, and resizes the open bed as one undoable
    // edit when it differs. Gives the reason when the profile could not be encoded (the stored
    // one stays; the settings and bed are written all the same).
    static std::optional<std::string> apply(const DeviceProfile& profile, std::string_view type,
                                            AppStore& store, MacWS& ws);

  private:
    AppStore& store_;
    MacWS& ws_;
    std::shared_ptr<DeviceSettingsCopy> copy_ = std::make_shared<DeviceSettingsCopy>();
};

}  // namespace pelkor
