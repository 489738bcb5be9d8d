// cases_catalog.h - The process-case catalogue: chips, case cards in the user's units, the
// detail sheet's rows and its two apply actions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/palette.h"
#include "library/process_case_item.h"
#include "phone/model/create/create_model.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
struct Settings;

// The chips of the catalogue, in order.
inline constexpr std::string_view kCaseChips[] = {"all",      "animals", "love",
                                                  "seasonal", "flags",   "zodiac"};

// "case_mat_" and the id without "case-", each "-" as "_".
std::string casePictureName(std::string_view caseId);
// The swatch of a case category; unknown ones take the accent colour.
Rgba caseSwatchColor(std::string_view category);
// A speed in mm/min in the user's units: "%.1f" for inches or seconds, else "%.0f".
std::string speedValueText(const Settings& settings, std::int64_t speed);
// "mm/min", "mm/s", "in/min" or "in/s".
std::string speedUnitText(const Settings& settings);

// One parameter tile or detail row.
struct LabelledValue {
    std::string label;
    std::string value;
};

// What a case card shows.
struct CaseCard {
    ProcessCaseItem item;
    std::string title;        // in the interface language
    std::string description;  // in the interface language
    std::string material;     // "<material> · <thickness>"
    std::string mode;         // the badge: the mode in upper case
    std::string pictureName;
    Rgba swatch;
    std::vector<LabelledValue> tiles;  // power, speed, passes
};

// The catalogue's state besides the store's. Main thread only.
class CasesCatalogModel {
  public:
    CasesCatalogModel(AppStore& store, std::function<void()> openEditor);

    std::string text(std::string_view key) const;
    const std::string& category() const { return category_; }
    void setCategory(std::string_view category);
    std::vector<FilterChip> chips() const;
    // The cases of the chosen category, read afresh.
    std::vector<CaseCard> cards() const;

    // ---- The detail sheet
    const std::optional<ProcessCaseItem>& detail() const { return detail_; }
    void openDetail(const ProcessCaseItem& item);
    void closeDetail();
    std::string detailTitle() const;
    std::string detailDescription() const;
    // Material, process mode, power, speed, passes and constant power.
    std::vector<LabelledValue> detailRows() const;
    // The note in the interface language; none when it is empty.
    std::optional<std::string> detailNote() const;
    // A new project from the case with its parameters; the sheet closes, the editor opens.
    void applyAndOpen();
    // Only the case's parameters; the sheet closes, the catalogue stays.
    void applyParamsOnly();

    Signal<>& changed() { return changed_; }

  private:
    CaseCard cardOf(const ProcessCaseItem& item, bool chinese) const;

    AppStore& store_;
    std::function<void()> openEditor_;
    std::string category_ = "all";
    std::optional<ProcessCaseItem> detail_;
    Signal<> changed_;
};

}  // namespace pelkor
