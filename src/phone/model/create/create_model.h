// create_model.h - The Create tab: the template chips and cards, the blank start and the
// process-case sheet's flag, with every action as a store action.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/palette.h"
#include "library/generator_catalogue.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;

// One chip of a filter row; `id` is the category it selects.
struct FilterChip {
    std::string id;
    std::string text;
    bool selected = false;
};

// One chip per id, in order, each labelled by `textOf`; the one equal to `selected` is chosen.
std::vector<FilterChip> filterChips(std::span<const std::string_view> ids,
                                    std::string_view selected,
                                    const std::function<std::string(std::string_view)>& textOf);

// What a template card shows.
struct TemplateCard {
    DesignGenerator entry;
    std::string title;        // in the interface language
    std::string description;  // in the interface language
    std::string categoryLabel;
    Rgba color;               // the category's colour
    std::string parameters;   // "40% · 1200 · ×1"
    std::string pictureName;  // "case_" and the id with "_" for "-"
};

// The two chips of the template grid, in order.
inline constexpr std::string_view kTemplateChips[] = {"all", "kids"};

// The label of a template category; unknown ones read as "all".
std::string templateCategoryTitle(const AppStore& store, std::string_view category);
// The colour of a template category; "decor" and unknown ones take the accent colour.
Rgba templateCategoryColor(std::string_view category);
// "<power>% · <speed> · ×<passes>".
std::string templateParameterLine(const DesignGenerator& entry);
// Whether the interface shows the Chinese members of the catalogue data.
bool showsChineseMembers(const AppStore& store);

// The Create tab's state besides the store's. Main thread only.
class CreateModel {
  public:
    CreateModel(AppStore& store, std::function<void()> openEditor);

    AppStore& store() const { return store_; }
    std::string text(std::string_view key) const;

    const std::string& genCategory() const { return genCategory_; }
    void setGenCategory(std::string_view category);
    std::vector<FilterChip> chips() const;
    // "{n} designs" of the whole catalogue, whatever chip is chosen.
    std::string countText() const;
    std::vector<TemplateCard> cards() const;

    // The project of the entry, then the editor; nothing when the store makes none.
    void openGeneratedProject(const DesignGenerator& entry);
    void createBlankAndOpen();

    bool showCases() const { return showCases_; }
    void openCases();
    void casesDismissed();
    // The catalogue made a project: its sheet goes first, then the editor opens.
    void casesOpenEditor();

    Signal<>& changed() { return changed_; }

  private:
    AppStore& store_;
    std::function<void()> openEditor_;
    std::string genCategory_ = "all";
    bool showCases_ = false;
    Signal<> changed_;
};

}  // namespace pelkor
