// device_profile.cpp - The per-model machine configuration: coding, storage, scan table, limits.
#include "model/device/device_profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/device/product_profile.h"
#include "model/text/json_record.h"
#include "model/text/number_text.h"
#include "model/text/unicode_text.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

using D = DeviceProfile;
// Keeps one machine profile per model in a key-value store and derives working numbers from it.
// load decodes the text under storageKey and otherwise falls back to defaultsFor, which lays the
// product's values over the struct's own; save writes the profile under the same key. scanShift
// and simMotionLimits handle odd table rows and too small settings at the time of use and leave
// the profile itself unchanged.
constexpr auto kCoding = jsonRecord<D>(
    JsonDiscipline::PerMember, jsonField("width", &D::width), jsonField("height", &D::height),
    jsonField("cnc", &D::cnc), jsonField("machineCoords", &D::machineCoords),
    jsonField("ptrOn", &D::ptrOn), jsonField("ptrX", &D::ptrX), jsonField("ptrY", &D::ptrY),
    jsonField("origin", &D::origin), jsonField("zEnable", &D::zEnable),
    jsonField("zReverse", &D::zReverse), jsonField("zRelative", &D::zRelative),
    jsonField("zOptimize", &D::zOptimize), jsonField("imperial", &D::imperial),
    jsonField("ctrlPerSec", &D::ctrlPerSec), jsonField("linkUnits", &D::linkUnits),
    jsonField("tabPulse", &D::tabPulse), jsonField("checklistOn", &D::checklistOn),
    jsonField("checklist", &D::checklist), jsonField("frameLoop", &D::frameLoop),
    jsonField("swapXY", &D::swapXY), jsonField("rotarySave", &D::rotarySave),
    jsonField("scanOn", &D::scanOn), jsonField("scanLaser", &D::scanLaser),
    jsonField("scan", &D::scan), jsonField("autoHome", &D::autoHome),
    jsonField("fastWS", &D::fastWS), jsonField("fastWSSpeed", &D::fastWSSpeed),
    jsonField("jogJ", &D::jogJ), jsonField("dtr", &D::dtr), jsonField("fireBtn", &D::fireBtn),
    jsonField("framePct", &D::framePct), jsonField("oobWarn", &D::oobWarn),
    jsonField("clustering", &D::clustering), jsonField("retFinish", &D::retFinish),
    jsonField("finX", &D::finX), jsonField("finY", &D::finY), jsonField("query", &D::query),
    jsonField("air", &D::air), jsonField("sMax", &D::sMax), jsonField("baud", &D::baud),
    jsonField("transfer", &D::transfer), jsonField("targetBuffer", &D::targetBuffer),
    jsonField("startG", &D::startG), jsonField("endG", &D::endG),
    jsonField("g0Overscan", &D::g0Overscan), jsonField("sEvery", &D::sEvery),
    jsonField("fetchOnConnect", &D::fetchOnConnect), jsonField("checkOffsets", &D::checkOffsets),
    jsonField("maxX", &D::maxX), jsonField("maxY", &D::maxY), jsonField("cutAccX", &D::cutAccX),
    jsonField("cutAccY", &D::cutAccY), jsonField("engAccX", &D::engAccX),
    jsonField("engAccY", &D::engAccY), jsonField("rapid", &D::rapid),
    jsonField("cornerAcc", &D::cornerAcc), jsonField("minCorner", &D::minCorner),
    jsonField("cutScale", &D::cutScale), jsonField("globalScale", &D::globalScale));

// `value`, or `bound` when it is below it or not a number (std::max would keep a NaN).
double atLeast(double value, double bound) {
    return value >= bound ? value : bound;
}

}  // namespace

// The model is lower-cased, so spellings that differ only in case share one profile.
std::string DeviceProfile::storageKey(std::string_view model) {
    return "pk.device.profile." + toLowerCase(model);
}

DeviceProfile DeviceProfile::defaultsFor(std::string_view model) {
    DeviceProfile profile;
    // A model without a product profile keeps the struct's defaults throughout.
    if (std::optional<ProductProfile> product = productProfileFor(model)) {
        profile.width = product->bedW;
        profile.height = product->bedH;
        profile.sMax = product->grblMaxS;
        profile.baud = product->baudRate;
    }
    return profile;
}

DeviceProfile DeviceProfile::load(const KeyValueStore& store, std::string_view model) {
    if (std::optional<KvBytes> data = store.getBytes(storageKey(model))) {
        // A view into the bytes of data, which stays alive until the decoding is done.
        std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
        // Text that does not decode counts as no profile at all. The stored bytes stay as they
        // are.
        if (std::optional<DeviceProfile> stored = decodeJsonText<DeviceProfile>(text)) {
            return *stored;
        }
    }
    return defaultsFor(model);
}

// Tests presence only: it is true even for bytes that load cannot decode and answers with
// defaults.
bool DeviceProfile::hasStored(const KeyValueStore& store, std::string_view model) {
    return store.getBytes(storageKey(model)).has_value();
}

// The error text is set on failure only, and the pointer may be null.
bool DeviceProfile::save(KeyValueStore& store, std::string_view model, std::string* error) const {
    std::string reason;
    std::optional<std::string> text = encodeJsonText(*this, &reason);
    if (!text) {
        // Keep what is stored: removing it would lose the user's profile over one bad value.
        if (error != nullptr) {
            *error = "Device profile not saved: " + reason;
        }
        return false;
    }
    store.setBytes(storageKey(model), KvBytes(text->begin(), text->end()));
    return true;
}

double DeviceProfile::scanShift(double feed) const {
    if (!scanOn || scanLaser != 1 || scan.empty()) {
        return 0;
    }
    // The feed counts per minute and the table per second: a feed of 6000 looks up speed 100.
    const double speed = feed / 60;
    // Comparisons with a NaN are false, so without this test such a feed would fall through to the
    // last row's shift.
    if (std::isnan(speed)) {
        return 0;
    }
    // A speed that is not a number sorts last, keeping the ordering strict.
    auto key = [](const ScanOffsetRow& row) {
        return std::isnan(row.speed) ? std::numeric_limits<double>::infinity() : row.speed;
    };
    // Sorts a copy, because the rows may be stored in any order and the method must not change
    // them. The sort is stable, so rows of equal speed keep their stored order.
    std::vector<ScanOffsetRow> rows = scan;
    std::stable_sort(rows.begin(), rows.end(), [&](const ScanOffsetRow& a, const ScanOffsetRow& b) {
        return key(a) < key(b);
    });
    // Outside the table the shift of the nearest end row holds; nothing is extrapolated.
    if (speed <= rows.front().speed) {
        return rows.front().shift;
    }
    if (speed >= rows.back().speed) {
        return rows.back().shift;
    }
    // The search can start at the second row, as speeds up to the first were answered above. Its
    // predecessor is therefore always there.
    auto upper = std::find_if(rows.begin() + 1, rows.end(),
                              [&](const ScanOffsetRow& row) { return speed <= row.speed; });
    // Reached when the last rows have NaN speeds, which fail both the comparison above and the
    // search.
    if (upper == rows.end()) {
        return rows.back().shift;
    }
    const ScanOffsetRow& below = *(upper - 1);
    // Interpolates linearly between the two rows around the speed. With shift 0.1 at speed 100 and
    // 0.3 at 200, a feed of 9000 is speed 150 and gives 0.1 + 0.2 * 50 / 100 = 0.2. The lower
    // bound on the divisor keeps it above zero for nearly equal speeds.
    return below.shift + (upper->shift - below.shift) * (speed - below.speed) /
                             std::max(upper->speed - below.speed, 0.000000001);
}

// Writes the rows in stored order, not sorted as in scanShift. An empty table still gives the
// heading line.
std::string DeviceProfile::scanOffsetsCsv() const {
    std::string csv = "speed,lineShift,initialOffset\n";
    for (const ScanOffsetRow& row : scan) {
        appendGeneral(csv, row.speed);
        csv += ',';
        appendGeneral(csv, row.shift);
        csv += ',';
        appendGeneral(csv, row.initial);
        csv += '\n';
    }
    return csv;
}

SimMotionLimits DeviceProfile::simMotionLimits() const {
    // A setting that is too small or NaN becomes its lower bound: 1 for speeds, accelerations and
    // scales, 0 for minCorner. The scales are percentages turned into factors after the bound is
    // applied, so a cutScale of 50 gives 0.5 and one of 0 gives 0.01, never zero.
    return {
        .maxX = atLeast(maxX, 1),
        .maxY = atLeast(maxY, 1),
        .cutAccX = atLeast(cutAccX, 1),
        .cutAccY = atLeast(cutAccY, 1),
        .engAccX = atLeast(engAccX, 1),
        .engAccY = atLeast(engAccY, 1),
        .rapid = atLeast(rapid, 1),
        .minCorner = atLeast(minCorner, 0),
        .cutScale = atLeast(cutScale, 1) / 100,
        .globalScale = atLeast(globalScale, 1) / 100,
    };
}

bool writeJson(JsonWriter& out, const DeviceProfile& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, DeviceProfile& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
