// var_text_panel.cpp - The variable-text panel without its widgets: which element, the record it
// shows, one change per row, CSV files, the preview and the column list.
#include "desktop/model/dock/var_text_panel.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/dock/var_text_advance.h"
#include "desktop/model/tools/dlg_rows.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

namespace {

// Turns the panel's input into edits of the one selected text element. The element is looked up in
// the workspace on each call, so the only state kept here is the header switch. Most setters hand
// a small lambda to change(), which passes it to the workspace with the element's id; the template
// uses a plain edit and stepping goes through advanceVariableText. The display methods read a copy
// of the record, or a default one when no single text is selected.
std::int64_t clampNumber(std::int64_t v) {
    return std::clamp(v, -kVarTextNumberLimit, kVarTextNumberLimit);
}

}  // namespace

std::string utf8WithReplacement(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // U8_NEXT indexes with int32_t, so bytes beyond INT32_MAX are left out.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX));
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 cp = 0;
        // U8_NEXT moves `i` on by at least one byte even when the sequence is bad, so the loop
        // ends, and it marks the bad one with a negative `cp`. The bytes 'a', 0xFF, 'b' give "a",
        // U+FFFD, "b".
        U8_NEXT(bytes.data(), i, length, cp);
        if (cp < 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(
                bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return out;
}

std::optional<DesignElement> VarTextPanelModel::element() const {
    const std::vector<DesignElement> selected = ws_.selectedElements();
    if (selected.size() != 1 || selected.front().type != "text") {
        return std::nullopt;
    }
    return selected.front();
}

VarText VarTextPanelModel::record() const {
    const std::optional<DesignElement> e = element();
    return e ? varTextOrDefault(*e) : VarText{};
}

void VarTextPanelModel::change(const std::function<void(VarText&)>& change) {
    // element() returns a copy, so the edit has to go by id to reach the project. Without a single
    // selected text the change is dropped.
    if (const std::optional<DesignElement> e = element()) {
        ws_.editVarText(true, e->id, change);
    }
}

void VarTextPanelModel::setMode(const std::string& mode) {
    change([&](VarText& vt) { vt.mode = mode; });
}

void VarTextPanelModel::setTemplate(const std::string& text) {
    const std::optional<DesignElement> e = element();
    if (!e) {
        return;
    }
    ws_.edit(false, [&](Project& p) { setVarTextTemplate(p, e->id, text); });
}

void VarTextPanelModel::setStart(std::int64_t v) {
    change([v = clampNumber(v)](VarText& vt) { vt.start = vt.current = v; });
}

void VarTextPanelModel::setEnd(std::int64_t v) {
    change([v = clampNumber(v)](VarText& vt) { vt.end = v; });
}

void VarTextPanelModel::setIncrement(std::int64_t v) {
    change([v = clampNumber(v)](VarText& vt) { vt.increment = v; });
}

void VarTextPanelModel::setDigits(std::int64_t v) {
    change([v = std::clamp<std::int64_t>(v, 0, 12)](VarText& vt) { vt.digits = v; });
}

void VarTextPanelModel::setCurrent(std::int64_t v) {
    change([v = clampNumber(v)](VarText& vt) { vt.current = v; });
}

// With 5 rows, 3 stores row 2, both 0 and 1 store row 0, and 99 stores row 4. Without rows the
// inner value is -1, which the outer max lifts to 0.
void VarTextPanelModel::setCsvRowShown(std::int64_t oneBased) {
    change([oneBased](VarText& vt) {
        const auto rows = static_cast<std::int64_t>(vt.csvRows.size());
        // Both sides within the rows before subtracting: no overflow at the extremes.
        vt.csvRow =
            std::max<std::int64_t>(std::min(std::max(oneBased, std::int64_t{0}), rows) - 1, 0);
    });
}

void VarTextPanelModel::setAutoAdvance(bool on) {
    change([on](VarText& vt) { vt.autoAdvance = on; });
}

// Rewinds both the serial value and the CSV row, whatever the mode is.
void VarTextPanelModel::reset() {
    change([](VarText& vt) {
        vt.current = vt.start;
        vt.csvRow = 0;
    });
}

void VarTextPanelModel::step(int direction) {
    if (const std::optional<DesignElement> e = element()) {
        // Not automatic, so the record's autoAdvance is not asked. A text in "normal" mode is no
        // candidate there and stays as it is.
        advanceVariableText(ws_, false, direction, IdSet{e->id});
    }
}

void VarTextPanelModel::loadCsv(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // file_size returns the largest value when it fails, so `ec` is tested first; otherwise a
    // missing file would be flashed as too large.
    if (!ec && size > kMaxCsvBytes) {
        macFlash(ws_, "CSV 文件超过 8 MB", "The CSV file is larger than 8 MB");
        return;
    }
    std::string bytes;
    try {
        // The limit is passed again because the file can grow after the size check.
        bytes = readFileLimited(file, kMaxCsvBytes);
    } catch (const Error&) {
        return;  // an unreadable file changes nothing
    }
    std::vector<std::vector<std::string>> rows = VarText::parseCsv(utf8WithReplacement(bytes));
    std::vector<std::string> header;
    // The header leaves the rows, so csvRow 0 is the first row of data.
    if (csvHasHeader_ && !rows.empty()) {
        header = std::move(rows.front());
        rows.erase(rows.begin());
    }
    // Rows and row index change in the same edit, so the index is not left pointing into the
    // previous file's rows.
    change([&](VarText& vt) {
        vt.csvName = file.filename().string();
        vt.csvHeader = std::move(header);
        vt.csvRows = std::move(rows);
        vt.csvRow = 0;
    });
}

std::string VarTextPanelModel::preview() const {
    return record().resolvedText();
}

std::string VarTextPanelModel::valueCountText() const {
    return fillInOrder(macText("共 %d 个", "%d values"), "%d",
                       {std::to_string(record().valueCount())});
}

std::string VarTextPanelModel::csvInfo() const {
    const VarText vt = record();
    if (vt.csvName.empty()) {
        return {};
    }
    return vt.csvName + " · " + std::to_string(vt.csvRows.size()) + " " + macText("行", "rows");
}

std::int64_t VarTextPanelModel::csvRowShown() const {
    const VarText vt = record();
    // Without rows the upper bound of the clamp would be -1, below its lower bound, which
    // std::clamp does not allow.
    if (vt.csvRows.empty()) {
        return 1;
    }
    return std::clamp<std::int64_t>(vt.csvRow, 0,
                                    static_cast<std::int64_t>(vt.csvRows.size()) - 1) +
           1;
}

std::vector<std::string> VarTextPanelModel::columnLines() const {
    const VarText vt = record();
    std::vector<std::string> lines;
    if (vt.csvRows.empty()) {
        return lines;
    }
    // The same clamp as in csvRowShown, so the fields listed belong to the row number shown: with
    // 3 rows, a stored csvRow of 7 lists the third.
    const std::vector<std::string>& row = vt.csvRows[static_cast<std::size_t>(
        std::clamp<std::int64_t>(vt.csvRow, 0, static_cast<std::int64_t>(vt.csvRows.size()) - 1))];
    // The wider of header and first row sets the count, up to the limit: a header of 3 over a
    // first row of 5 gives 5 lines. Further fields of a longer current row are not listed.
    const std::size_t columns =
        std::min(std::max(vt.csvHeader.size(), vt.csvRows.front().size()), kVarTextColumnLines);
    for (std::size_t i = 0; i < columns; ++i) {
        std::string line = "%" + std::to_string(i);
        if (i < vt.csvHeader.size() && !vt.csvHeader[i].empty()) {
            line += "  {" + vt.csvHeader[i] + "}";
        }
        line += "  \u2192 ";
        // A current row shorter than the column count leaves nothing after the arrow.
        if (i < row.size()) {
            line += row[i];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace pelkor
