// cases_catalog.cpp - The process-case catalogue: chips, case cards in the user's units, the
// detail sheet's rows and its two apply actions.
#include "phone/model/create/cases_catalog.h"

#include <algorithm>
#include <utility>

#include "app/services/design_library.h"
#include "app/store/app_store.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Shapes stored process cases into chips, cards and detail rows, and turns the case open in the
// detail sheet into a project. The category set by setCategory drives both chips and cards, while
// the case copied by openDetail feeds the title, description, rows, note and both apply actions,
// which do nothing while no case is open. Language and units are read from the store on each call,
// so a rebuilt view follows a settings change. Setters change their field before they emit
// changed_, so a listener that reads back sees the new state.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty, since an empty pattern matches at each position
    // and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string upper(std::string text) {
    // Only the bytes a to z change, whatever the locale, so the bytes of multi-byte UTF-8
    // characters pass through intact.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    });
    return text;
}

// "caseCat" and the chip's name with a capital first letter.
std::string chipKey(std::string_view chip) {
    std::string name(chip);
    // front() needs at least one character; an empty chip gives plain "caseCat", and "love" gives
    // "caseCatLove".
    if (!name.empty()) {
        name.front() = upper(name.substr(0, 1)).front();
    }
    return "caseCat" + name;
}

}  // namespace

std::string casePictureName(std::string_view caseId) {
    std::string name(caseId);
    // Must run before the dashes are turned into underscores, or "case-" would no longer match. It
    // is dropped wherever it occurs, not just at the front: "case-oak-box" ends as
    // "case_mat_oak_box".
    replaceAll(name, "case-", "");
    std::replace(name.begin(), name.end(), '-', '_');
    return "case_mat_" + name;
}

Rgba caseSwatchColor(std::string_view category) {
    static constexpr std::pair<std::string_view, std::string_view> kSwatches[] = {
        {"wood", "#C48A4A"},  {"acrylic", "#6EC6FF"}, {"leather", "#8B5A2B"}, {"paper", "#E8DCC8"},
        {"metal", "#9AA3B2"}, {"glass", "#B8E0E8"},   {"organic", "#6B9E4A"}};
    for (const auto& [name, hex] : kSwatches) {
        if (name == category) {
            return colorFromHex(hex);
        }
    }
    return Palette::accent;
}

std::string speedValueText(const Settings& settings, std::int64_t speed) {
    const bool inch = settings.unit == "inch";
    const bool perSecond = settings.speedUnit == "s";
    double value = static_cast<double>(speed);
    // The two conversions are independent and can both apply: 3000 mm/min is 118.1 in/min, 50.0
    // mm/s or 2.0 in/s.
    if (inch) {
        value /= 25.4;
    }
    if (perSecond) {
        value /= 60;
    }
    return formatFixed(value, inch || perSecond ? 1 : 0);
}

std::string speedUnitText(const Settings& settings) {
    return std::string(settings.unit == "inch" ? "in" : "mm") + "/" +
           (settings.speedUnit == "s" ? "s" : "min");
}

CasesCatalogModel::CasesCatalogModel(AppStore& store, std::function<void()> openEditor)
    : store_(store), openEditor_(std::move(openEditor)) {}

std::string CasesCatalogModel::text(std::string_view key) const {
    return store_.localText(key);
}

void CasesCatalogModel::setCategory(std::string_view category) {
    category_ = std::string(category);
    changed_.emit();
}

std::vector<FilterChip> CasesCatalogModel::chips() const {
    // A category_ that is not among kCaseChips leaves the row with no chip selected.
    return filterChips(kCaseChips, category_,
                       [this](std::string_view id) { return text(chipKey(id)); });
}

// The language is passed in so that cards() asks the store once for the whole list.
CaseCard CasesCatalogModel::cardOf(const ProcessCaseItem& item, bool chinese) const {
    const Settings& settings = store_.state().settings;
    CaseCard card;
    card.title = chinese ? item.titleZh : item.titleEn;
    card.description = chinese ? item.descZh : item.descEn;
    card.material = item.material + " · " + item.thickness;
    card.mode = upper(item.mode);
    card.pictureName = casePictureName(item.id);
    card.swatch = caseSwatchColor(item.category);
    card.tiles = {
        {text("power"), std::to_string(item.power) + "%"},
        {text("speed"), speedValueText(settings, item.speed) + " " + speedUnitText(settings)},
        {text("passes"), "×" + std::to_string(item.passes)}};
    card.item = item;
    return card;
}

std::vector<CaseCard> CasesCatalogModel::cards() const {
    const bool chinese = showsChineseMembers(store_);
    std::vector<CaseCard> cards;
    for (const ProcessCaseItem& item : store_.designs().items(category_)) {
        cards.push_back(cardOf(item, chinese));
    }
    return cards;
}

void CasesCatalogModel::openDetail(const ProcessCaseItem& item) {
    // Holds a copy, so the sheet does not depend on the card or list the item came from.
    detail_ = item;
    changed_.emit();
}

void CasesCatalogModel::closeDetail() {
    detail_.reset();
    changed_.emit();
}

std::string CasesCatalogModel::detailTitle() const {
    return detail_ ? (showsChineseMembers(store_) ? detail_->titleZh : detail_->titleEn)
                   : std::string();
}

std::string CasesCatalogModel::detailDescription() const {
    return detail_ ? (showsChineseMembers(store_) ? detail_->descZh : detail_->descEn)
                   : std::string();
}

// The mode is shown as stored here, whereas the card's badge is in upper case.
std::vector<LabelledValue> CasesCatalogModel::detailRows() const {
    if (!detail_) {
        return {};
    }
    const ProcessCaseItem& item = *detail_;
    const Settings& settings = store_.state().settings;
    return {
        {text("material"), item.material + " (" + item.thickness + ")"},
        {text("paramsMode"), item.mode},
        {text("power"), std::to_string(item.power) + "%"},
        {text("speed"), speedValueText(settings, item.speed) + " " + speedUnitText(settings)},
        {text("passes"), "×" + std::to_string(item.passes)},
        {text("paramsConstantPower"), item.constantPower ? "M3" : "M4"},
    };
}

std::optional<std::string> CasesCatalogModel::detailNote() const {
    if (!detail_) {
        return std::nullopt;
    }
    const std::string& note = showsChineseMembers(store_) ? detail_->noteZh : detail_->noteEn;
    return note.empty() ? std::nullopt : std::optional<std::string>(note);
}

void CasesCatalogModel::applyAndOpen() {
    if (!detail_) {
        return;
    }
    // A copy of the id stays valid even if detail_ is reset while the store call runs.
    const std::string id = detail_->id;
    const bool made = store_.createProjectFromCase(id, true) != nullptr;
    // The sheet closes whether or not a project was made, and before the editor opens.
    closeDetail();
    // Refused (the library is full, or its saved state would pass the limit): the store said
    // so, and there is no new project to edit.
    if (made && openEditor_) {
        openEditor_();
    }
}

void CasesCatalogModel::applyParamsOnly() {
    if (!detail_) {
        return;
    }
    const std::string id = detail_->id;
    // The result is not looked at: the sheet closes either way and the editor callback is not run.
    store_.createProjectFromCase(id, false);
    closeDetail();
}

}  // namespace pelkor
