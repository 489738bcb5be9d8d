// home_sheets.cpp - The Home tab's sheets as view state: project create and edit, category
// manager, move to category, and the delete confirmations.
#include "phone/model/home/home_sheets.h"

#include <algorithm>

#include "app/store/name_text.h"
#include "i18n/i18n.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// Holds what the user types and picks in the project and category sheets, and builds the texts of
// their rows, titles and delete questions. ProjectSheet comes from forCreate or forEdit, which
// fall back to the default category when the wanted id is not listed. CategoryManager keeps a
// draft, an in-place edit and a pending delete independently of one another. Names are capped when
// set and trimmed when tested for blankness. Neither class calls the store: the owner checks
// canAdd or canSave, takes the values and saves them.
bool listed(const std::vector<ProjectCategory>& categories, std::string_view id) {
    return std::any_of(categories.begin(), categories.end(),
                       [id](const ProjectCategory& c) { return c.id == id; });
}

}  // namespace

std::string categoryRowLabel(const ProjectCategory& category, const TextLookup& text,
                             std::string_view open, std::string_view close) {
    if (!category.isDefault) {
        return category.name;
    }
    return category.name + std::string(open) + text("catDefaultTag") + std::string(close);
}

ProjectSheet ProjectSheet::forCreate(const std::vector<ProjectCategory>& categories,
                                     std::string_view defaultCategoryId) {
    ProjectSheet sheet;
    sheet.categoryId_ = listed(categories, defaultCategoryId) ? std::string(defaultCategoryId)
                                                              : std::string(kDefaultCategoryId);
    return sheet;
}

ProjectSheet ProjectSheet::forEdit(const std::vector<ProjectCategory>& categories,
                                   const Project& project) {
    ProjectSheet sheet;
    sheet.setName(project.name);
    // A project with an empty or unlisted category shows the default one, and saving the sheet
    // unchanged then passes that id on.
    sheet.categoryId_ = listed(categories, project.categoryId) ? project.categoryId
                                                               : std::string(kDefaultCategoryId);
    return sheet;
}

void ProjectSheet::setName(std::string_view name) {
    // Leading spaces use up the limit: 3 spaces and 47 letters are cut to 48 characters, which
    // trim to 45 letters.
    name_ = firstCharacters(name, kProjectNameLimit);
}

std::string ProjectSheet::createName(std::string_view untitled) const {
    std::string trimmed = trimWhitespace(name_);
    return trimmed.empty() ? std::string(untitled) : trimmed;
}

bool ProjectSheet::canSave() const {
    return !trimWhitespace(name_).empty();
}

std::string ProjectSheet::saveName() const {
    return trimWhitespace(name_);
}

void CategoryManager::setDraftName(std::string_view name) {
    draftName_ = firstCharacters(name, kCategoryNameLimit);
}

bool CategoryManager::canAdd() const {
    return !trimWhitespace(draftName_).empty();
}

std::pair<std::string, std::string> CategoryManager::takeDraft() {
    // The exchange empties the name while handing it over, so canAdd is false right afterwards.
    return {std::exchange(draftName_, std::string()), draftColor_};
}

void CategoryManager::startEditing(const ProjectCategory& category) {
    editingId_ = category.id;
    // Goes through the setter, so a stored name above the limit is cut as soon as editing starts.
    setEditName(category.name);
    // A category without a colour starts on the first palette entry, and saving without a pick
    // passes that colour on.
    editColor_ = category.color.empty() ? std::string(kCategoryPalette[0]) : category.color;
}

void CategoryManager::setEditName(std::string_view name) {
    editName_ = firstCharacters(name, kCategoryNameLimit);
}

bool CategoryManager::canSaveEdit() const {
    // stopEditing leaves the name in place, so the id is what tells whether an edit is open.
    return editingId_ && !trimWhitespace(editName_).empty();
}

bool sameColor(std::string_view a, std::string_view b) {
    return toLowerCase(a) == toLowerCase(b);
}

bool categoryDeletable(const ProjectCategory& category) {
    // Either mark alone protects a category: the default flag or the fixed default id.
    return !category.isDefault && category.id != kDefaultCategoryId;
}

std::string categoryCountLine(int count, const TextLookup& text) {
    return fillPlaceholders(
        text(I18n::countKey("catProjectCount", static_cast<std::size_t>(count))),
        {{"{n}", std::to_string(count)}});
}

std::string categoryDeleteMessage(const ProjectCategory& category, int count,
                                  const TextLookup& text) {
    // A count of 2 fills both the name and the number; 0 takes the text that needs only the name.
    if (count > 0) {
        return fillPlaceholders(text("catDeleteBodyMove"),
                                {{"{name}", category.name}, {"{n}", std::to_string(count)}});
    }
    return fillPlaceholders(text("catDeleteBody"), {{"{name}", category.name}});
}

std::string projectDeleteMessage(const Project& project, const TextLookup& text) {
    return fillPlaceholders(text("deleteProjectBody"), {{"{name}", project.name}});
}

std::string moveSheetTitle(const Project& project, const TextLookup& text) {
    return fillPlaceholders(text("catMoveTitle"), {{"{name}", project.name}});
}

}  // namespace pelkor
