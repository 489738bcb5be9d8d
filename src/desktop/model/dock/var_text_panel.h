// var_text_panel.h - The variable-text panel without its widgets: which element, the record it
// shows, one change per row, CSV files, the preview and the column list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/design/design_element.h"
#include "model/design/var_text.h"

namespace pelkor {

class MacWS;

// Numbers typed into the serial rows stay within ± this.
inline constexpr std::int64_t kVarTextNumberLimit = 1'000'000'000;
// The largest CSV file read, as for backups.
inline constexpr std::uintmax_t kMaxCsvBytes = 8'388'608;
// The column list shows at most this many columns.
inline constexpr std::size_t kVarTextColumnLines = 12;

// `bytes` as UTF-8, each invalid sequence replaced by U+FFFD.
std::string utf8WithReplacement(std::string_view bytes);

// Reads the panel's element from the workspace on every call; every change goes through the
// workspace (one undo step each, the template field none). Main thread only.
class VarTextPanelModel {
  public:
    explicit VarTextPanelModel(MacWS& ws) : ws_(ws) {}

    // The one selected element when it is a text; none shows the empty state.
    std::optional<DesignElement> element() const;
    // Its record, or the default one the first edit stores.
    VarText record() const;

    bool csvHasHeader() const { return csvHasHeader_; }
    void setCsvHasHeader(bool on) { csvHasHeader_ = on; }

    // One change per row.
    void setMode(const std::string& mode);
    void setTemplate(const std::string& text);  // no undo step
    void setStart(std::int64_t v);              // the current value follows
    void setEnd(std::int64_t v);
    void setIncrement(std::int64_t v);
    void setDigits(std::int64_t v);  // 0 … 12
    void setCurrent(std::int64_t v);
    void setCsvRowShown(std::int64_t oneBased);
    void setAutoAdvance(bool on);
    void reset();
    void step(int direction);  // Previous (-1) and Next (+1)
    // Reads the file (at most kMaxCsvBytes) into the record with the header switch. An
    // unreadable file changes nothing; a larger one is refused with a flash.
    void loadCsv(const std::filesystem::path& file);

    // The texts of the editor.
    std::string preview() const;
    std::string valueCountText() const;  // "%d values"
    std::string csvInfo() const;         // name · rows; empty without a name
    // "%i  {title}  → field" of the current row for the first columns.
    std::vector<std::string> columnLines() const;
    // csvRow + 1 within the rows, for the current-row field.
    std::int64_t csvRowShown() const;

  private:
    void change(const std::function<void(VarText&)>& change);

    MacWS& ws_;
    bool csvHasHeader_ = true;
};

}  // namespace pelkor
