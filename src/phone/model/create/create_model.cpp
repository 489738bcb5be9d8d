// create_model.cpp - The Create tab: the template chips and cards, the blank start and the
// process-case sheet's flag, with every action as a store action.
#include "phone/model/create/create_model.h"

#include <utility>

#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "phone/model/home/project_thumb.h"

namespace pelkor {

namespace {

// Builds the template chips and cards of the Create tab and starts projects through the store. One
// style table gives a category both its label key and its colour, and a category without a row
// falls back to the general label and the accent colour. genCategory_ picks the cards and the
// selected chip, but has no effect on the count. The editor callback may be empty, so it is tested
// before each use.
struct CategoryStyle {
    std::string_view category;
    std::string_view key;
    std::string_view color;  // empty: the accent colour
};

constexpr CategoryStyle kCategoryStyles[] = {
    {"gift", "genCatGift", "#E67E22"},         {"decor", "genCatDecor", ""},
    {"utility", "genCatUtility", "#0B9DB8"},   {"test", "genCatTest", "#8E44AD"},
    {"occasion", "genCatOccasion", "#E74C6F"}, {"kids", "genCatKids", "#2BB673"},
};

// The pointer refers to the static table, so it stays valid and the caller does not own it; null
// means that the category has no row.
const CategoryStyle* styleOf(std::string_view category) {
    for (const CategoryStyle& style : kCategoryStyles) {
        if (style.category == category) {
            return &style;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<FilterChip> filterChips(std::span<const std::string_view> ids,
                                    std::string_view selected,
                                    const std::function<std::string(std::string_view)>& textOf) {
    // If `selected` equals none of the ids, no chip is marked. `textOf` must hold a function, as
    // calling an empty std::function throws.
    std::vector<FilterChip> chips;
    for (std::string_view id : ids) {
        chips.push_back({std::string(id), textOf(id), id == selected});
    }
    return chips;
}

std::string templateCategoryTitle(const AppStore& store, std::string_view category) {
    const CategoryStyle* style = styleOf(category);
    // "all" has no row of its own, so its chip gets "genCatAll" through the same fallback as an
    // unknown category.
    return store.localText(style ? style->key : "genCatAll");
}

Rgba templateCategoryColor(std::string_view category) {
    const CategoryStyle* style = styleOf(category);
    // The row of "decor" has an empty colour, so finding a row is not enough: the text is tested
    // before it is parsed as hex.
    return style && !style->color.empty() ? colorFromHex(style->color) : Palette::accent;
}

// The speed is the stored number with no unit and no conversion, so this line stays the same when
// the user's units change.
std::string templateParameterLine(const DesignGenerator& entry) {
    return std::to_string(entry.power) + "% · " + std::to_string(entry.speed) + " · ×" +
           std::to_string(entry.passes);
}

bool showsChineseMembers(const AppStore& store) {
    return store.interfaceIsChinese();
}

CreateModel::CreateModel(AppStore& store, std::function<void()> openEditor)
    : store_(store), openEditor_(std::move(openEditor)) {}

std::string CreateModel::text(std::string_view key) const {
    return store_.localText(key);
}

void CreateModel::setGenCategory(std::string_view category) {
    genCategory_ = std::string(category);
    changed_.emit();
}

std::vector<FilterChip> CreateModel::chips() const {
    return filterChips(kTemplateChips, genCategory_,
                       [this](std::string_view id) { return templateCategoryTitle(store_, id); });
}

std::string CreateModel::countText() const {
    return replacePlaceholder(text("genCount"), "{n}", std::to_string(generatorCatalogue().size()));
}

std::vector<TemplateCard> CreateModel::cards() const {
    const bool chinese = showsChineseMembers(store_);
    std::vector<TemplateCard> cards;
    for (DesignGenerator& entry : generatorsInCategory(genCategory_)) {
        TemplateCard card;
        card.title = chinese ? entry.titleZh : entry.titleEn;
        card.description = chinese ? entry.descZh : entry.descEn;
        card.categoryLabel = templateCategoryTitle(store_, entry.category);
        card.color = templateCategoryColor(entry.category);
        card.parameters = templateParameterLine(entry);
        card.pictureName = templatePictureName(entry.id);
        // The move comes last because the lines above still read the entry, whose strings hold
        // unspecified contents once moved from.
        card.entry = std::move(entry);
        cards.push_back(std::move(card));
    }
    return cards;
}

void CreateModel::openGeneratedProject(const DesignGenerator& entry) {
    // The store call is the first operand, so the project is made even when there is no editor
    // callback.
    if (store_.createProjectFromGenerator(entry.id, std::nullopt) && openEditor_) {
        openEditor_();
    }
}

void CreateModel::createBlankAndOpen() {
    if (!store_.createProject()) {
        return;  // the library is full: the store said so
    }
    store_.flashKey("flashProjectCreated");
    if (openEditor_) {
        openEditor_();
    }
}

void CreateModel::openCases() {
    showCases_ = true;
    changed_.emit();
}

void CreateModel::casesDismissed() {
    showCases_ = false;
    changed_.emit();
}

void CreateModel::casesOpenEditor() {
    // Clearing the flag first lets listeners take the sheet down before the editor appears.
    casesDismissed();
    if (openEditor_) {
        openEditor_();
    }
}

}  // namespace pelkor
