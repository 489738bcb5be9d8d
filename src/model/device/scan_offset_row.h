// scan_offset_row.h - One row of the scan-offset table of two-way photo engraving, and its CSV.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/text/json_path.h"
#include "platform/ids.h"

namespace pelkor {

// Decoded strictly: all four keys are required.
struct ScanOffsetRow {
    ScanOffsetRow() = default;
    explicit ScanOffsetRow(ForDecoding) : id() {}

    std::string id = makeUuid();  // a whole UUID, upper case, with hyphens
    double speed = 0;             // scan speed, mm/s
    double shift = 0;             // line shift of reverse lines at that speed, mm
    double initial = 0;           // initial offset, mm; exchanged through CSV only

    bool operator==(const ScanOffsetRow&) const = default;

    // The rows of every line that `fromCsvLine` accepts, in order; the header and anything
    // else that is not a row are skipped.
    static std::vector<ScanOffsetRow> parseCsv(std::string_view text);
    // "speed,shift[,initial]" with a new id; nothing when the line is not a row.
    static std::optional<ScanOffsetRow> fromCsvLine(std::string_view line);
};

bool writeJson(JsonWriter& out, const ScanOffsetRow& value, const JsonPath& path);
bool readJson(const JsonValue& in, ScanOffsetRow& value, const JsonPath& path);

}  // namespace pelkor
