// device_settings.cpp - The device settings dialog's working copy: load, table edits, the CSV
// exchange, Read From Controller and what OK writes.
#include "desktop/model/dialogs/device_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/mac_i18n.h"
#include "model/text/number_text.h"
#include "model/text/text_lines.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

namespace {

// Lets the user change a private copy of the device profile and writes it out when OK is pressed.
// loadOnAppear fills the copy from the key-value store, the settings and the open project; the
// table, CSV and option methods then work on that copy. ok hands it to apply, which clamps it,
// saves the profile, edits the settings and resizes the bed. readFromController runs beside this
// as a coroutine that holds the copy weakly and fills in each value as its reply arrives.
constexpr double kFieldMax = 100000;
constexpr double kRateMin = 0.1;  // the speed and acceleration fields start here

// Whether a CSV field reads as a number that is not finite ("inf", "nan", "1e400").
bool nonFiniteNumber(std::string_view field) {
    field = trimSpacesAndTabs(field);
    // std::from_chars does not accept a leading plus, so "+inf" would otherwise pass as ordinary
    // text.
    if (!field.empty() && field.front() == '+') {
        field.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field has to be read as a number: a heading such as "speed", or "12mm", is not
    // judged here.
    if (field.empty() || end != field.data() + field.size()) {
        return false;
    }
    // For "1e400" from_chars reports result_out_of_range and leaves value at 0, so testing
    // isfinite alone would miss it.
    return ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(value));
}

bool holdsNonFinite(std::string_view text) {
    for (std::string_view line : splitAtLineBreaks(text)) {
        std::size_t begin = 0;
        // The bound includes line.size() because a line ending in a comma has one more, empty
        // field there; substr at that position is valid.
        while (begin <= line.size()) {
            const std::size_t comma = line.find(',', begin);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            if (nonFiniteNumber(line.substr(begin, end - begin))) {
                return true;
            }
            if (comma == std::string_view::npos) {
                break;
            }
            begin = comma + 1;
        }
    }
    return false;
}

// A controller reply that counts: the whole text a finite number above 0.
std::optional<double> positiveSetting(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    const std::optional<double> value = parseDecimal(*text);
    // Zero and negative replies are treated like a missing one: the field keeps its value and the
    // setting is not counted as read.
    if (!value || *value <= 0) {
        return std::nullopt;
    }
    return value;
}

double intoRateField(double value) {
    return std::clamp(value, kRateMin, kFieldMax);
}

// Stores setting n ($110, $111 mm/min; $120, $121 mm/s²) in the profile.
void storeSetting(DeviceProfile& p, int n, double value) {
    switch (n) {
        case 110:
            // The controller gives mm/min and the profile holds mm/s: 30000 becomes 500. A reply
            // of 3 would give 0.05 and is raised to 0.1.
            p.maxX = intoRateField(value / 60);
            break;
        case 111:
            p.maxY = intoRateField(value / 60);
            break;
        case 120:
            // The controller has one acceleration per axis, so cutting and engraving both receive
            // it.
            p.cutAccX = p.engAccX = intoRateField(value);
            break;
        case 121:
            p.cutAccY = p.engAccY = intoRateField(value);
            break;
        default:
            break;
    }
}

std::string readOutcome(std::size_t count, std::string_view language) {
    if (count == 0) {
        return MacI18n::text("控制器没有返回设置", "The controller returned no settings", language);
    }
    const std::string n = std::to_string(count);
    return MacI18n::text("已读取 " + n + " 项设置",
                         count == 1 ? "Read 1 setting" : "Read " + n + " settings", language);
}

// Asks for one setting at a time, each request waiting for the reply before it. The store is held
// by reference and must outlive the task, while the copy may vanish between two replies.
Task<void> readSettings(AppStore& store, std::weak_ptr<DeviceSettingsCopy> copy) {
    std::size_t count = 0;
    for (int n : {110, 111, 120, 121}) {
        const std::optional<std::string> reply = co_await store.device().readSetting(n);
        const std::optional<double> value = positiveSetting(reply);
        if (!value) {
            // One missing reply does not end the run; the remaining settings are still requested.
            continue;
        }
        ++count;
        // The dialog may have closed meanwhile; its copy is then gone with it.
        if (auto alive = copy.lock()) {
            // The copy is locked after the wait and released again before the next request, so a
            // suspended read does not keep it alive.
            storeSetting(alive->p, n, *value);
        }
    }
    // Reached whatever the replies were, so the button leaves its reading state even when no
    // setting came back.
    if (auto alive = copy.lock()) {
        alive->reading = false;
    }
    // Shown even if the dialog has closed, and the count then includes values that had no copy to
    // go to.
    store.setFlash(readOutcome(count, store.state().settings.language));
}

}  // namespace

DeviceSettings::DeviceSettings(AppStore& store, MacWS& ws) : store_(store), ws_(ws) {}

void DeviceSettings::loadOnAppear() {
    DeviceSettingsCopy& c = *copy_;
    // A second appearance must not reload, or it would discard the edits made so far.
    if (c.loaded) {
        return;
    }
    c.loaded = true;
    const KeyValueStore& kv = store_.keyValueStore();
    c.type = precisionDeviceType(kv);
    c.p = DeviceProfile::load(kv, c.type);
    const Settings& settings = store_.state().settings;
    // These come after the profile load on purpose: the application settings replace the values
    // the profile brought along.
    c.p.sMax = settings.grblMaxS;
    c.p.baud = settings.baudRate;
    c.p.ctrlPerSec = settings.speedUnit == "s";
    // The open project's bed size wins over the stored one; without a project the profile's size
    // stays.
    if (const Project* project = ws_.project()) {
        c.p.width = project->bedW;
        c.p.height = project->bedH;
    }
}

std::string DeviceSettings::pageOf(std::string_view tab) {
    if (tab == "basic" || tab == "gcode" || tab == "more") {
        return std::string(tab);
    }
    return "dims";
}

double DeviceSettings::gcodeEditorHeight(double contentHeight) {
    // Half of what remains after 210, kept within 80 to 220: a height of 610 gives 200, 650 or
    // more gives 220, and 370 or less gives 80.
    return std::max(std::min((contentHeight - 210) * 0.5, 220.0), 80.0);
}

void DeviceSettings::addScanRow() {
    std::vector<ScanOffsetRow>& scan = copy_->p.scan;
    ScanOffsetRow row;
    // Continues the table from its last row: after speed 300 with shift 0.05 comes speed 400 with
    // shift 0.05. An empty table starts at speed 100 and shift 0.
    row.speed = scan.empty() ? 100 : scan.back().speed + 100;
    row.shift = scan.empty() ? 0 : scan.back().shift;
    row.initial = 0;
    scan.push_back(row);
    copy_->scanSel = scan.back().id;
}

void DeviceSettings::deleteScanRow() {
    if (copy_->scanSel) {
        std::erase_if(copy_->p.scan,
                      [&](const ScanOffsetRow& row) { return row.id == *copy_->scanSel; });
    }
    // Cleared even when no row matched, so the selection cannot go on naming a deleted row.
    copy_->scanSel.reset();
}

void DeviceSettings::selectScanRow(std::string id) {
    copy_->scanSel = std::move(id);
}

bool DeviceSettings::setScanCell(std::size_t row, ScanColumn column, double value) {
    if (!std::isfinite(value) || row >= copy_->p.scan.size()) {
        return false;
    }
    ScanOffsetRow& r = copy_->p.scan[row];
    switch (column) {
        case ScanColumn::kSpeed:
            r.speed = value;
            break;
        case ScanColumn::kShift:
            r.shift = value;
            break;
        case ScanColumn::kInitial:
            r.initial = value;
            break;
    }
    return true;
}

std::string DeviceSettings::exportCsv() const {
    return copy_->p.scanOffsetsCsv();
}

std::optional<std::string> DeviceSettings::importCsv(std::string_view text) {
    // The whole text is checked before the table is touched, so a refused import leaves every row
    // in place.
    if (holdsNonFinite(text)) {
        return MacI18n::text(
            "CSV 文件含有无效的数值，表格未改变",
            "The CSV file holds a number that is not finite; the table is unchanged",
            store_.state().settings.language);
    }
    copy_->p.scan = ScanOffsetRow::parseCsv(text);
    return std::nullopt;
}

std::optional<std::string> DeviceSettings::importCsvFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // Checked ahead of the read so that an oversized file gets its own message. If the size cannot
    // be determined, the read below still applies the same limit.
    if (!ec && size > kScanCsvMaxBytes) {
        return MacI18n::text("CSV 文件超过 1 MiB，表格未改变",
                             "The CSV file is larger than 1 MiB; the table is unchanged",
                             store_.state().settings.language);
    }
    std::string text;
    try {
        text = readFileLimited(file, kScanCsvMaxBytes);
    } catch (const Error&) {
        // An unreadable pick changes nothing, as a cancelled one.
        return std::nullopt;
    }
    return importCsv(text);
}

bool DeviceSettings::framingOn() const {
    return copy_->p.fireBtn && copy_->p.framePct > 0;
}

void DeviceSettings::setFramingOn(bool on) {
    DeviceProfile& p = copy_->p;
    // Switching off discards the power: 4 becomes 0, and switching on again gives 1. Switching on
    // when the power is already 4 keeps it.
    p.framePct = on ? std::max(1.0, p.framePct) : 0.0;
}

std::string DeviceSettings::baudId(std::int64_t rate) {
    return std::to_string(rate);
}

void DeviceSettings::pickBaud(std::string_view id) {
    std::int64_t rate = 0;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), rate);
    // The whole text must be a number: "9600x" falls back to 115200. A number outside
    // kDeviceBaudRates is accepted.
    copy_->p.baud =
        ec == std::errc() && end == id.data() + id.size() && !id.empty() ? rate : 115200;
}

void DeviceSettings::setSMax(double value) {
    // std::clamp passes NaN through, and converting that to an integer is undefined; infinities
    // are clamped to the ends.
    if (std::isnan(value)) {
        return;
    }
    copy_->p.sMax = static_cast<std::int64_t>(std::round(std::clamp(value, 1.0, kFieldMax)));
}

std::optional<std::string> DeviceSettings::airChoice() const {
    const std::string& air = copy_->p.air;
    if (air == "M7" || air == "M8") {
        return air;
    }
    // Another stored command shows as no choice and is left unchanged in the profile.
    return std::nullopt;
}

std::string DeviceSettings::readButtonLabel() const {
    const std::string& language = store_.state().settings.language;
    return copy_->reading ? MacI18n::text("正在读取…", "Reading…", language)
                          : MacI18n::text("从控制器读取", "Read From Controller", language);
}

TaskHandle<void> DeviceSettings::readFromController() {
    if (!store_.state().device.connected) {
        store_.flashKey("connectFirst");
        return {};
    }
    // Set before the task is spawned, since the task clears the flag when it ends and a later
    // assignment could undo that.
    copy_->reading = true;
    return spawn(store_.executor(), readSettings(store_, copy_));
}

bool DeviceSettings::ok() {
    const std::optional<std::string> failure = apply(copy_->p, copy_->type, store_, ws_);
    if (failure) {
        store_.setFlash(*failure);
    }
    return !failure;
}

std::optional<std::string> DeviceSettings::apply(const DeviceProfile& profile,
                                                 std::string_view type, AppStore& store,
                                                 MacWS& ws) {
    // Clamping works on a separate copy, so the dialog's own values stay as entered.
    DeviceProfile p = profile;
    p.width = std::max(p.width, 10.0);
    p.height = std::max(p.height, 10.0);
    p.framePct = std::min(std::max(p.framePct, 0.0), 10.0);
    std::optional<std::string> failure;
    if (!p.save(store.keyValueStore(), type)) {
        // Remembered instead of returned, because the settings and the bed are still to be
        // written.
        failure = MacI18n::text("设备配置无法保存，已保留原有配置",
                                "The device profile could not be saved; the stored one is kept",
                                store.state().settings.language);
    }
    store.edit([&](AppState& state) {
        state.settings.grblMaxS = p.sMax >= 2 ? p.sMax : 1;
        state.settings.baudRate = p.baud;
        state.settings.speedUnit = p.ctrlPerSec ? "s" : "min";
    });
    store.persist(false);
    if (const Project* project = ws.project()) {
        // The tolerance keeps rounding noise from making an undoable edit when the size has not
        // really changed.
        if (std::abs(project->bedW - p.width) > 1e-9 || std::abs(project->bedH - p.height) > 1e-9) {
            ws.setBedSize(true, p.width, p.height);
            // Follows the resize so that the view is fitted to the new bed.
            ws.fitToBed();
        }
    }
    return failure;
}

}  // namespace pelkor
