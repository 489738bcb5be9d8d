// var_text.h - Variable text of a text element: a serial number or the fields of a CSV row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/design/csv_rows.h"
#include "model/text/json_path.h"

namespace pelkor {

// Decoded tolerantly; a missing or null "current" takes the decoded "start".
//
// Placeholders, found where canonically equivalent text counts as the same: "{n}" and "%n" in
// serial mode; "{" + column name + "}" and "%" + column number (from 0) in CSV mode.
struct VarText {
    std::string mode = "normal";  // "normal", "serial" or "csv"
    std::string templateText;     // key "template": the text with placeholders
    std::int64_t start = 1;
    std::int64_t end = 9999;
    std::int64_t increment = 1;  // 0 steps by 1 when advancing
    std::int64_t digits = 3;     // zero-padded width; at most 12 are honoured
    std::int64_t current = 1;    // not kept inside start..end by the record itself
    std::string csvName;
    std::vector<std::string> csvHeader;
    CsvRows csvRows;  // without the header row; shared between copies
    std::int64_t csvRow = 0;
    bool autoAdvance = true;  // takes part in the advance after a job

    bool operator==(const VarText&) const = default;

    // `value` in decimal, zero-padded to `digits` (at most 12); a sign is not counted: -7 with
    // 4 digits gives "-0007".
    std::string formatSerial(std::int64_t value) const;
    // The text the variable gives now.
    std::string resolvedText() const;
    // How many values the variable has; at least 1.
    std::int64_t valueCount() const;
    // Steps by `steps` values; false, changing nothing, when that leaves the range or the rows.
    bool advance(std::int64_t steps);

    // CSV text to rows of fields: a leading byte-order mark is dropped, the delimiter is ","
    // or ";" when the first line holds one (else a tab), double quotes quote, CR, LF and CR LF
    // end rows, blank lines give no row. Fields are not trimmed.
    static std::vector<std::vector<std::string>> parseCsv(std::string_view text);
};

bool writeJson(JsonWriter& out, const VarText& value, const JsonPath& path);
bool readJson(const JsonValue& in, VarText& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, VarText& value, const JsonPath& path);

}  // namespace pelkor
