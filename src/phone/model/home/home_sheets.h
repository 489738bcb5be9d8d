// home_sheets.h - The Home tab's sheets as view state: project create and edit, category
// manager, move to category, and the delete confirmations.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app/app_state.h"
#include "phone/model/home/device_card.h"

namespace pelkor {

inline constexpr std::size_t kProjectNameLimit = 48;   // user-perceived characters
inline constexpr std::size_t kCategoryNameLimit = 32;  // user-perceived characters
inline constexpr std::array<std::string_view, 7> kCategoryPalette = {
    "#4F7CFF", "#3DDC97", "#E8C36A", "#FF6B4A", "#9B7BFF", "#5B9CFF", "#8B93A7"};

// "Default (default)" in the project sheets and the move sheet, "Default · default" in the
// manager: the name, and for the default category the tag between `open` and `close`.
std::string categoryRowLabel(const ProjectCategory& category, const TextLookup& text,
                             std::string_view open, std::string_view close);

// The create or edit sheet of a project: its name (capped before trimming) and category.
class ProjectSheet {
  public:
    // The create sheet: `defaultCategoryId` preselected when listed, else "cat_default".
    static ProjectSheet forCreate(const std::vector<ProjectCategory>& categories,
                                  std::string_view defaultCategoryId);
    // The edit sheet of `project`: its name, its category when listed, else "cat_default".
    static ProjectSheet forEdit(const std::vector<ProjectCategory>& categories,
                                const Project& project);

    const std::string& name() const { return name_; }
    const std::string& categoryId() const { return categoryId_; }
    void setName(std::string_view name);
    void selectCategory(std::string_view id) { categoryId_ = std::string(id); }
    // The name Create passes: trimmed, or `untitled` when blank.
    std::string createName(std::string_view untitled) const;
    // Save is offered while the trimmed name is not blank; this is the name it passes.
    bool canSave() const;
    std::string saveName() const;

  private:
    std::string name_;
    std::string categoryId_;
};

// The category manager's view state: the new category's draft and the one edited in place.
class CategoryManager {
  public:
    const std::string& draftName() const { return draftName_; }
    const std::string& draftColor() const { return draftColor_; }
    void setDraftName(std::string_view name);
    void setDraftColor(std::string_view color) { draftColor_ = std::string(color); }
    bool canAdd() const;
    // The name and colour Add passes (as typed); the name field empties, the colour stays.
    std::pair<std::string, std::string> takeDraft();

    const std::optional<std::string>& editingId() const { return editingId_; }
    const std::string& editName() const { return editName_; }
    const std::string& editColor() const { return editColor_; }
    // Starts editing the category, dropping unsaved input of another one.
    void startEditing(const ProjectCategory& category);
    void setEditName(std::string_view name);
    void setEditColor(std::string_view color) { editColor_ = std::string(color); }
    bool canSaveEdit() const;
    void stopEditing() { editingId_.reset(); }

    // The category whose delete question is open.
    const std::optional<ProjectCategory>& pendingDelete() const { return pendingDelete_; }
    void askDelete(const ProjectCategory& category) { pendingDelete_ = category; }
    void clearDelete() { pendingDelete_.reset(); }

  private:
    std::string draftName_;
    std::string draftColor_{kCategoryPalette[0]};
    std::optional<std::string> editingId_;
    std::string editName_;
    std::string editColor_{kCategoryPalette[0]};
    std::optional<ProjectCategory> pendingDelete_;
};

// A swatch is selected when the colours agree without regard to letter case.
bool sameColor(std::string_view a, std::string_view b);
// Whether a category offers the delete button.
bool categoryDeletable(const ProjectCategory& category);
// "{n} projects" with the count.
std::string categoryCountLine(int count, const TextLookup& text);
// The delete question: with a move count when projects will move, else without.
std::string categoryDeleteMessage(const ProjectCategory& category, int count,
                                  const TextLookup& text);
// The project delete question with the project's name.
std::string projectDeleteMessage(const Project& project, const TextLookup& text);
// The move sheet's title with the project's name.
std::string moveSheetTitle(const Project& project, const TextLookup& text);

}  // namespace pelkor
