// home_sheets_test.cpp - Name caps, preselection, create and save names, the category manager's
// drafts and the delete and move texts.
#include "phone/model/home/home_sheets.h"

#include <gtest/gtest.h>

#include "i18n/i18n.h"

namespace pelkor {
namespace {

// The text functions take the lookup as an argument; this one fixes the language, so expected
// strings do not depend on any settings.
std::string english(std::string_view key) {
    return I18n::text(key, "en");
}

ProjectCategory category(std::string id, std::string name, bool isDefault = false) {
    ProjectCategory c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.isDefault = isDefault;
    return c;
}

const std::vector<ProjectCategory> kCategories = {category("cat_default", "Default", true),
                                                  category("cat_wood", "Wood")};

// The cut works on the text as typed, blanks included: one blank and 48 letters keep the blank and
// 47 letters. Trimming happens later, when the name is used.
TEST(HomeSheets, NamesAreCappedInUserPerceivedCharactersBeforeTrimming) {
    struct Case {
        const char* name;
        std::string typed;
        std::size_t limit;
        std::string kept;
    };
    const std::string accented = "e\u0301";  // one character of two code points
    // The accent case holds 49 characters in 50 code points, so only the “b” is dropped. Cutting
    // at 48 code points would keep the “e” and lose its accent.
    const Case cases[] = {
        {"49 letters", std::string(49, 'a'), 48, std::string(48, 'a')},
        {"accent counted once", std::string(47, 'a') + accented + "b", 48,
         std::string(47, 'a') + accented},
        {"blanks count", " " + std::string(48, 'a'), 48, " " + std::string(47, 'a')},
        {"33 letters", std::string(33, 'c'), 32, std::string(32, 'c')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit also chooses what is tested: a project sheet for kProjectNameLimit, otherwise
        // both name fields of the category manager.
        if (c.limit == kProjectNameLimit) {
            ProjectSheet sheet = ProjectSheet::forCreate(kCategories, "all");
            sheet.setName(c.typed);
            EXPECT_EQ(sheet.name(), c.kept);
        } else {
            CategoryManager manager;
            manager.setDraftName(c.typed);
            manager.setEditName(c.typed);
            EXPECT_EQ(manager.draftName(), c.kept);
            EXPECT_EQ(manager.editName(), c.kept);
        }
    }
}

// “all” is a filter, not a listed category, so it gives the default. With no categories listed the
// answer is still cat_default, even for an id that exists elsewhere.
TEST(HomeSheets, CreatePreselectsAListedCategoryElseTheDefault) {
    EXPECT_EQ(ProjectSheet::forCreate(kCategories, "cat_wood").categoryId(), "cat_wood");
    EXPECT_EQ(ProjectSheet::forCreate(kCategories, "all").categoryId(), "cat_default");
    EXPECT_EQ(ProjectSheet::forCreate({}, "cat_wood").categoryId(), "cat_default");

    ProjectSheet sheet = ProjectSheet::forCreate(kCategories, "cat_wood");
    // The fallback name is used both when nothing was typed and when only whitespace was.
    // Otherwise line breaks and tabs are trimmed like blanks.
    EXPECT_EQ(sheet.createName("Untitled"), "Untitled");
    sheet.setName(" \n\t ");
    EXPECT_EQ(sheet.createName("Untitled"), "Untitled");
    sheet.setName("\n  Sign \t");
    EXPECT_EQ(sheet.createName("Untitled"), "Sign");
}

TEST(HomeSheets, EditStartsFromTheProjectAndSavesOnlyANonBlankName) {
    Project p;
    // A stored name over the limit is cut when the sheet opens, here from 50 letters to 48. A
    // category that is not listed is replaced by the default.
    p.name = std::string(50, 'n');
    p.categoryId = "cat_gone";
    ProjectSheet sheet = ProjectSheet::forEdit(kCategories, p);
    EXPECT_EQ(sheet.name(), std::string(48, 'n'));
    EXPECT_EQ(sheet.categoryId(), "cat_default");
    p.categoryId = "cat_wood";
    EXPECT_EQ(ProjectSheet::forEdit(kCategories, p).categoryId(), "cat_wood");

    // Unlike creating, editing has no fallback name, so whitespace alone turns Save off.
    sheet.setName("   ");
    EXPECT_FALSE(sheet.canSave());
    sheet.setName("  x ");
    EXPECT_TRUE(sheet.canSave());
    EXPECT_EQ(sheet.saveName(), "x");
}

TEST(HomeSheets, CategoryManagerDraftsAndEditing) {
    CategoryManager manager;
    EXPECT_EQ(manager.draftColor(), "#4F7CFF");
    EXPECT_FALSE(manager.canAdd());
    manager.setDraftName(" Glass ");
    manager.setDraftColor("#3DDC97");
    ASSERT_TRUE(manager.canAdd());
    // The draft is handed over untrimmed. Taking it clears the name but keeps the colour for the
    // next category.
    EXPECT_EQ(manager.takeDraft(), (std::pair<std::string, std::string>{" Glass ", "#3DDC97"}));
    EXPECT_EQ(manager.draftName(), "");
    EXPECT_EQ(manager.draftColor(), "#3DDC97");

    ProjectCategory wood = category("cat_wood", "Wood");
    wood.color = "";
    manager.startEditing(wood);
    EXPECT_EQ(manager.editColor(), "#4F7CFF");
    // This unsaved name must vanish when editing starts on another category; otherwise “Oak” could
    // be saved to Slate.
    manager.setEditName("Oak");
    manager.startEditing(category("cat_slate", "Slate"));
    EXPECT_EQ(manager.editingId(), "cat_slate");
    EXPECT_EQ(manager.editName(), "Slate");
    manager.setEditName("  ");
    EXPECT_FALSE(manager.canSaveEdit());

    // Letter case is ignored in hex colours, but a difference in one digit still counts.
    EXPECT_TRUE(sameColor("#e8c36a", "#E8C36A"));
    EXPECT_FALSE(sameColor("#E8C36B", "#E8C36A"));
    EXPECT_FALSE(categoryDeletable(kCategories[0]));
    // The helper leaves isDefault false here, so the id alone has to protect the default category,
    // whatever its name is.
    EXPECT_FALSE(categoryDeletable(category("cat_default", "Renamed")));
    EXPECT_TRUE(categoryDeletable(kCategories[1]));
}

// A name may itself contain “{n}” or “{name}”. It has to appear as written, so inserted text must
// not be searched for placeholders again.
TEST(HomeSheets, TextsFillTheirPlaceholdersOnce) {
    const ProjectCategory braces = category("cat_x", "A {n} {name}");
    EXPECT_EQ(categoryDeleteMessage(braces, 0, english), "Delete category “A {n} {name}”?");
    // With a count above zero the message also says where the projects go; with zero it only asks.
    EXPECT_EQ(categoryDeleteMessage(braces, 3, english),
              "Delete “A {n} {name}”? 3 project(s) will move to Default.");
    EXPECT_EQ(categoryCountLine(1, english), "1 project");
    EXPECT_EQ(categoryCountLine(1200, english), "1200 projects");

    Project p;
    p.name = "Sign {name}";
    EXPECT_EQ(projectDeleteMessage(p, english), "“Sign {name}” will be permanently removed.");
    EXPECT_EQ(moveSheetTitle(p, english), "Move “Sign {name}”");

    // The caller supplies the text before and after the default mark, so one function serves both
    // layouts. Other categories get neither.
    EXPECT_EQ(categoryRowLabel(kCategories[0], english, " (", ")"), "Default (default)");
    EXPECT_EQ(categoryRowLabel(kCategories[0], english, " · ", ""), "Default · default");
    EXPECT_EQ(categoryRowLabel(kCategories[1], english, " (", ")"), "Wood");
}

}  // namespace
}  // namespace pelkor
