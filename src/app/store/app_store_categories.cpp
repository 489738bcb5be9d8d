// app_store_categories.cpp - Category actions: create, rename, recolour, delete, move, select.
#include <algorithm>

#include "app/store/app_store.h"
#include "app/store/category_order.h"
#include "app/store/name_text.h"
#include "i18n/i18n.h"
#include "platform/clock.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// Edits the category list in state_ and the projects that refer to it. Projects live apart in
// projects_ and hold only a category id, so deleting a category also means retagging its projects.
// Create, update and delete follow one course: refuse bad input with a flash message, call
// normalizeCategories, change the state, then notify, persist and flash the outcome. Moving a
// project normalizes the list too, while selecting only records the choice.
constexpr std::size_t kCategoryNameLength = 32;
constexpr const char* kDefaultCategoryColor = "#4F7CFF";

// Whether `name` clashes with the name of a category whose id is not `exceptId`.
bool nameTaken(const std::vector<ProjectCategory>& categories, std::string_view name,
               std::optional<std::string_view> exceptId = std::nullopt) {
    // With no `exceptId`, the empty optional is unequal to every id, so all categories are
    // compared.
    return std::any_of(categories.begin(), categories.end(), [&](const ProjectCategory& c) {
        return c.id != exceptId && sameTextIgnoringCase(c.name, name);
    });
}

}  // namespace

std::optional<ProjectCategory> AppStore::createCategory(std::string_view name,
                                                        std::string_view color) {
    Batch batch(*this);
    const std::string trimmed = trimWhitespace(name);
    if (trimmed.empty()) {
        flashKey("flashNameRequired");
        return std::nullopt;
    }
    normalizeCategories();
    if (nameTaken(state_.categories, trimmed)) {
        flashKey("flashCategoryExists");
        return std::nullopt;
    }
    ProjectCategory category;  // a fresh "cat" id, stamped now
    // A long name is cut, not refused: of 40 characters the first 32 stay.
    category.name = firstCharacters(trimmed, kCategoryNameLength);
    category.color =
        trimWhitespace(color).empty() ? std::string(kDefaultCategoryColor) : std::string(color);
    // Starting from 0 keeps the new order at 1 or more. Orders 1, 2 and 5 give 6: the new category
    // sorts last and gaps are not refilled.
    std::int64_t highest = 0;
    for (const ProjectCategory& c : state_.categories) {
        highest = std::max(highest, c.sortOrder);
    }
    category.sortOrder = state_.categories.empty() ? 1 : highest + 1;
    category.isDefault = false;
    state_.categories.push_back(category);
    notify(StoreChange::State);
    persist(false);
    flashKey("flashCategoryCreated");
    return category;
}

// An absent name or colour leaves that field as it is. A blank name refuses the whole update,
// while a blank colour is just ignored.
bool AppStore::updateCategory(std::string_view id, std::optional<std::string> name,
                              std::optional<std::string> color) {
    Batch batch(*this);
    std::optional<std::string> trimmed;
    if (name) {
        trimmed = trimWhitespace(*name);
        if (trimmed->empty()) {
            flashKey("flashNameRequired");
            return false;
        }
    }
    normalizeCategories();
    auto& categories = state_.categories;
    // `found` points into the vector, so nothing may add or erase categories between here and its
    // last use.
    auto found = std::find_if(categories.begin(), categories.end(),
                              [id](const ProjectCategory& c) { return c.id == id; });
    if (found == categories.end()) {
        flashKey("flashUpdateFailed");
        return false;
    }
    // Leaving out the category's own id lets a rename change only the case, such as "tools" to
    // "Tools".
    if (trimmed && nameTaken(categories, *trimmed, std::string_view(found->id))) {
        flashKey("flashCategoryExists");
        return false;
    }
    if (trimmed) {
        found->name = firstCharacters(*trimmed, kCategoryNameLength);
    }
    if (color) {
        std::string trimmedColor = trimWhitespace(*color);
        if (!trimmedColor.empty()) {
            found->color = std::move(trimmedColor);
        }
    }
    found->updatedAt = nowMs();
    notify(StoreChange::State);
    persist(false);
    flashKey("flashCategoryUpdated");
    return true;
}

// Returns how many projects went to the default category, or -1 when refused; 0 is a successful
// delete of an unused category.
int AppStore::deleteCategory(std::string_view id) {
    Batch batch(*this);
    if (id == kDefaultCategoryId) {
        flashKey("flashCannotDeleteDefault");
        return -1;
    }
    normalizeCategories();
    auto& categories = state_.categories;
    auto found = std::find_if(categories.begin(), categories.end(),
                              [id](const ProjectCategory& c) { return c.id == id; });
    if (found == categories.end()) {
        flashKey("flashCategoryNotFound");
        return -1;
    }
    // The id test above has already returned for kDefaultCategoryId, so this stops a record that
    // counts as default under another id.
    if (isDefaultCategory(*found)) {
        flashKey("flashCannotDeleteDefault");
        return -1;
    }
    // Copied because the erase below destroys the record, while its id and name are still needed
    // for the selection check and the message.
    const std::string categoryId = found->id;
    const std::string categoryName = found->name;

    const double now = nowMs();
    int moved = 0;
    for (SharedProject& slot : projects_) {
        if (slot->categoryId != categoryId) {
            continue;
        }
        // Projects are shared and immutable: a change makes a new object, so a snapshot holding
        // the old pointer keeps its contents.
        auto copy = std::make_shared<Project>(*slot);
        copy->categoryId = kDefaultCategoryId;
        copy->updatedAt = now;
        SharedProject retagged = std::move(copy);
        // Needs both the old and the new project, so it comes before the slot is overwritten.
        sizes_.learnRetagged(slot, retagged);  // never measured again on the main thread
        slot = std::move(retagged);
        ++moved;
    }
    std::erase_if(categories,
                  [&categoryId](const ProjectCategory& c) { return c.id == categoryId; });
    // A selection of the deleted category would point at nothing, so it falls back to "all".
    if (state_.selectedCategoryId == categoryId) {
        state_.selectedCategoryId = "all";
    }
    notify(StoreChange::State | StoreChange::Projects);
    normalizeCategories();
    persist(false);

    if (moved == 0) {
        flashKey("flashCategoryDeleted");
        return 0;
    }
    // The count first, so that a "{n}" inside the name stays as typed.
    std::string text = I18n::text("flashCategoryDeletedMove", state_.settings.language);
    text = replacePlaceholder(text, "{n}", std::to_string(moved));
    setFlash(replacePlaceholder(text, "{name}", categoryName));
    return moved;
}

void AppStore::moveProject(std::string_view projectId, std::string_view categoryId) {
    Batch batch(*this);
    normalizeCategories();
    // An unknown category id sends the project to the default category instead of failing.
    const std::string category =
        hasCategory(categoryId) ? std::string(categoryId) : std::string(kDefaultCategoryId);
    const bool found = editProject(projectId, [&category](Project& p) {
        p.categoryId = category;
        p.updatedAt = nowMs();
    });
    if (found) {
        persist(false);
    }
}

void AppStore::selectCategory(std::string_view id) {
    // An empty id means "all"; any other id is stored without checking that it exists.
    state_.selectedCategoryId = id.empty() ? std::string("all") : std::string(id);
    notify(StoreChange::State);
    persist(false);
}

}  // namespace pelkor
