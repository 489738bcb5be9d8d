// scan_offset_row.cpp - One row of the scan-offset table of two-way photo engraving, and its CSV.
#include "model/device/scan_offset_row.h"

#include "model/text/json_record.h"
#include "model/text/number_text.h"
#include "model/text/text_lines.h"

namespace pelkor {

namespace {

using R = ScanOffsetRow;
// Reads scan-offset rows from CSV text and converts single rows to and from JSON. parseCsv cuts
// the text into lines and leaves each to fromCsvLine, dropping those that give no row. The JSON
// functions share this one table of keys.
constexpr auto kCoding =
    jsonRecord<R>(JsonDiscipline::Strict, jsonField("id", &R::id), jsonField("speed", &R::speed),
                  jsonField("shift", &R::shift), jsonField("initial", &R::initial));

}  // namespace

std::optional<ScanOffsetRow> ScanOffsetRow::fromCsvLine(std::string_view line) {
    std::vector<std::optional<double>> fields;
    std::size_t begin = 0;
    while (begin <= line.size()) {
        std::size_t comma = line.find(',', begin);
        std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        // Empty pieces are not counted, so a trailing comma adds no field.
        if (end > begin) {
            fields.push_back(parseDecimal(trimSpacesAndTabs(line.substr(begin, end - begin))));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        begin = comma + 1;
    }
    // Speed and shift are both required. This also drops a header such as
    // "speed,lineShift,initialOffset" without a special case, as its fields are not numbers.
    if (fields.size() < 2 || !fields[0] || !fields[1]) {
        return std::nullopt;
    }
    ScanOffsetRow row;
    row.speed = *fields[0];
    row.shift = *fields[1];
    // The third field is optional: missing or unreadable, it counts as 0. The row's id keeps its
    // default.
    row.initial = fields.size() > 2 && fields[2] ? *fields[2] : 0;
    return row;
}

std::vector<ScanOffsetRow> ScanOffsetRow::parseCsv(std::string_view text) {
    std::vector<ScanOffsetRow> rows;
    for (std::string_view line : splitAtLineBreaks(text)) {
        if (line.empty()) {
            continue;
        }
        if (auto row = fromCsvLine(line)) {
            rows.push_back(std::move(*row));
        }
    }
    return rows;
}

bool writeJson(JsonWriter& out, const ScanOffsetRow& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, ScanOffsetRow& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
