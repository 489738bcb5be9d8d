// var_text.cpp - Variable text of a text element: a serial number or the fields of a CSV row.
#include "model/design/var_text.h"

#include <algorithm>
#include <limits>

#include "model/text/json_record.h"
#include "model/text/json_view.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// Wide enough that no sum or product of two 64-bit values overflows.
__extension__ using Wide = __int128;

// Turns a variable text record into the text to show, counts and steps its values, splits CSV text
// and codes the record as JSON. The mode string picks the branch in resolvedText, valueCount and
// advance; a mode other than "serial" or "csv" gives the template unchanged, one value and no
// stepping. The position lives in current for serials and in csvRow for CSV, and only advance
// moves it.
constexpr Wide kInt64Max = std::numeric_limits<std::int64_t>::max();

using V = VarText;
constexpr auto kCoding = jsonRecord<V>(
    JsonDiscipline::Tolerant, jsonField("mode", &V::mode), jsonField("template", &V::templateText),
    jsonField("start", &V::start), jsonField("end", &V::end), jsonField("increment", &V::increment),
    jsonField("digits", &V::digits), jsonField("current", &V::current),
    jsonField("csvName", &V::csvName), jsonField("csvHeader", &V::csvHeader),
    jsonField("csvRows", &V::csvRows), jsonField("csvRow", &V::csvRow),
    jsonField("autoAdvance", &V::autoAdvance));

// Limits the zero padding, not the number: a longer number is written in full.
constexpr std::size_t kMaxSerialWidth = 12;

// Takes a whole grapheme cluster. CR LF forms one cluster, so it ends one row, not two.
bool isLineBreak(std::string_view c) {
    return c == "\n" || c == "\r" || c == "\r\n";
}

}  // namespace

std::string VarText::formatSerial(std::int64_t value) const {
    // The magnitude of the most negative value does not fit in a signed integer.
    std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                        : static_cast<std::uint64_t>(value);
    std::string number = std::to_string(magnitude);
    // The test for zero or less comes before the cast, which would turn a negative count into a
    // huge width. With 20 digits asked for and the value 42, the width is 12 and ten zeros are
    // added.
    std::size_t width =
        digits <= 0 ? 0 : std::min(static_cast<std::size_t>(digits), kMaxSerialWidth);
    std::string text = value < 0 ? "-" : "";
    if (width > number.size()) {
        text.append(width - number.size(), '0');
    }
    text += number;
    return text;
}

std::string VarText::resolvedText() const {
    if (mode == "serial") {
        std::string serial = formatSerial(current);
        // A template without a placeholder still shows the number, at its end: "A" with current 5
        // and 3 digits gives "A005".
        if (containsText(templateText, "{n}") || containsText(templateText, "%n")) {
            return replaceText(replaceText(templateText, "{n}", serial), "%n", serial);
        }
        return templateText + serial;
    }
    if (mode == "csv") {
        if (csvRows.empty()) {
            return templateText;
        }
        auto last = static_cast<std::int64_t>(csvRows.size()) - 1;
        // A row number outside the table takes the nearest row: with 3 rows, 7 reads row 2 and -1
        // reads row 0.
        const std::vector<std::string>& row = csvRows[std::clamp<std::int64_t>(csvRow, 0, last)];
        // A row shorter than the header gives empty text for its missing columns.
        auto field = [&row](std::size_t i) { return i < row.size() ? row[i] : std::string(); };
        std::string text = templateText;
        for (std::size_t i = 0; i < csvHeader.size(); ++i) {
            // An unnamed column would make "{}" a placeholder; it can be reached by number only.
            if (!csvHeader[i].empty()) {
                text = replaceText(text, "{" + csvHeader[i] + "}", field(i));
            }
        }
        // Highest first, so that "%10" is replaced before "%1" can take its prefix.
        for (std::size_t h = std::max(row.size(), csvHeader.size()); h-- > 0;) {
            text = replaceText(text, "%" + std::to_string(h), field(h));
        }
        return text;
    }
    return templateText;
}

std::int64_t VarText::valueCount() const {
    if (mode == "serial") {
        // Also keeps the division below from dividing by zero.
        if (increment == 0) {
            return 1;
        }
        // The division drops the remainder: 1 to 10 by 4 gives 9 / 4 + 1 = 3 values, namely 1, 5
        // and 9. An increment pointing away from the end can give zero or less, which the clamp
        // raises to 1.
        Wide count = (Wide{end} - Wide{start}) / Wide{increment} + 1;
        return static_cast<std::int64_t>(std::clamp<Wide>(count, 1, kInt64Max));
    }
    if (mode == "csv") {
        return std::max<std::int64_t>(1, static_cast<std::int64_t>(csvRows.size()));
    }
    return 1;
}

bool VarText::advance(std::int64_t steps) {
    if (mode == "serial") {
        Wide step = increment == 0 ? 1 : increment;
        Wide next = Wide{current} + Wide{steps} * step;
        // The ends may come in either order, so counting down from 10 to 1 by -1 works. A next
        // that passes lies between two 64-bit values, so the cast below loses nothing.
        if (next < std::min(start, end) || next > std::max(start, end)) {
            return false;
        }
        current = static_cast<std::int64_t>(next);
        return true;
    }
    if (mode == "csv") {
        Wide next = Wide{csvRow} + Wide{steps};
        // Without rows any step is refused.
        if (next < 0 || next >= static_cast<Wide>(csvRows.size())) {
            return false;
        }
        csvRow = static_cast<std::int64_t>(next);
        return true;
    }
    return false;
}

std::vector<std::vector<std::string>> VarText::parseCsv(std::string_view text) {
    std::vector<std::string_view> chars = graphemeClusters(text);
    std::size_t at = 0;
    if (!chars.empty() && chars.front() == "\xEF\xBB\xBF") {
        at = 1;
    }

    std::string_view delimiter = "\t";
    auto lineStart = chars.begin() + static_cast<std::ptrdiff_t>(at);
    auto lineEnd = std::find_if(lineStart, chars.end(), isLineBreak);
    // The comma is tried first, so "a;b,c" splits into "a;b" and "c".
    if (std::find(lineStart, lineEnd, ",") != lineEnd) {
        delimiter = ",";
    } else if (std::find(lineStart, lineEnd, ";") != lineEnd) {
        delimiter = ";";
    }

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool inQuotes = false;
    for (; at < chars.size(); ++at) {
        std::string_view c = chars[at];
        if (inQuotes) {
            // Inside quotes, delimiters and line breaks are ordinary text.
            if (c != "\"") {
                field += c;
            } else if (at + 1 < chars.size() && chars[at + 1] == "\"") {
                field += '"';
                // Skips the second quote of a doubled pair, which would otherwise close the quoted
                // part.
                ++at;
            } else {
                inQuotes = false;
            }
            continue;
        }
        if (c == "\"") {
            inQuotes = true;
        } else if (c == delimiter) {
            row.push_back(std::move(field));
            field.clear();
        } else if (isLineBreak(c)) {
            row.push_back(std::move(field));
            field.clear();
            // A line holding just a delimiter has two empty fields and is kept.
            bool blank = row.size() == 1 && row.front().empty();
            if (!blank) {
                rows.push_back(std::move(row));
            }
            row.clear();
        } else {
            field += c;
        }
    }
    // The last row may lack a line break. A text ending in a delimiter still gets its final empty
    // field: "a," gives "a" and "".
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

bool writeJson(JsonWriter& out, const VarText& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

namespace {
template <class In>
bool readVarText(const In& in, VarText& value, const JsonPath& path) {
    if (!kCoding.read(in, value, path)) {
        return false;
    }
    // Looks at the input again, because the decoded value alone does not tell a missing key from a
    // given one. This has to follow the decode, since it copies the decoded start.
    const auto current = json_detail::member(in, "current");
    if (!current || json_detail::isNull(*current)) {
        value.current = value.start;
    }
    return true;
}
}  // namespace

bool readJson(const JsonValue& in, VarText& value, const JsonPath& path) {
    return readVarText(in, value, path);
}

template <>
bool readJson(const JsonView& in, VarText& value, const JsonPath& path) {
    return readVarText(in, value, path);
}

}  // namespace pelkor
