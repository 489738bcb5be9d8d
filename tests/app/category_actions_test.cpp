// category_actions_test.cpp - Creating, renaming, deleting and ordering project categories.
#include <gtest/gtest.h>

#include "app/store/category_order.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

using test::projectNamed;
using test::StoreTest;

// Drives an AppStore through its category calls and checks the returned values, the banner text in
// flash() and the state left behind. openEnglish stores a state with the language set before it
// opens the store, so banners can be compared word for word. The opened store already holds the
// default category at index 0, which is why the first one a test creates is read at index 1. The
// sorting test at the end needs no store and works on a plain vector.
class CategoryActions : public StoreTest {
  protected:
    AppStore& openEnglish() {
        AppState state;
        state.settings.language = "en";
        storeState(state);
        return open();
    }
    std::vector<std::string> names(const AppStore& s) const {
        std::vector<std::string> out;
        for (const ProjectCategory& c : s.state().categories) {
            out.push_back(c.name);
        }
        return out;
    }
};

ProjectCategory category(std::string name, std::int64_t order, bool isDefault = false) {
    ProjectCategory c;
    // The id has to be built before the next line moves the name away.
    c.id = "cat_" + name;
    c.name = std::move(name);
    c.sortOrder = order;
    c.isDefault = isDefault;
    return c;
}

TEST_F(CategoryActions, CreatingRefusesBlankAndClashingNames) {
    AppStore& s = openEnglish();
    // Spaces and line breaks alone count as blank.
    EXPECT_EQ(s.createCategory(" \n", "#112233"), std::nullopt);
    EXPECT_EQ(s.flash(), "Name required");

    std::optional<ProjectCategory> gifts = s.createCategory("  Gifts  ", "#112233");
    ASSERT_TRUE(gifts);
    EXPECT_EQ(gifts->name, "Gifts");
    EXPECT_TRUE(gifts->id.starts_with("cat_"));
    EXPECT_EQ(gifts->sortOrder, 1);
    EXPECT_FALSE(gifts->isDefault);
    EXPECT_EQ(s.flash(), "Category created");
    EXPECT_EQ(s.state().categories.back(), *gifts);
    EXPECT_TRUE(s.savePending());

    // The clash test ignores case and outer spaces, and the default category's own name is taken
    // too.
    for (const char* clash : {"GIFTS", "default", "gifts "}) {
        SCOPED_TRACE(clash);
        // Clears the banner so that the text left by the previous round can't satisfy the check
        // below.
        s.setFlash(std::nullopt);
        EXPECT_EQ(s.createCategory(clash, ""), std::nullopt);
        EXPECT_EQ(s.flash(), "Category exists");
    }
    // Case folding goes beyond ASCII.
    ASSERT_TRUE(s.createCategory("Straße", ""));
    // The sharp s folds to "ss", so both names compare as "strasse".
    EXPECT_EQ(s.createCategory("STRASSE", ""), std::nullopt);
}

TEST_F(CategoryActions, NamesAreCutAfterTheClashTest) {
    AppStore& s = openEnglish();
    const std::string stored(32, 'n');
    ASSERT_TRUE(s.createCategory(stored, ""));
    // The 40 letters are compared whole with the stored 32, so they don't clash; only then are
    // they cut to 32. Two categories may therefore end up with the same name.
    std::optional<ProjectCategory> longer = s.createCategory(std::string(40, 'n'), "");
    ASSERT_TRUE(longer);  // its whole trimmed name differs
    EXPECT_EQ(longer->name, stored);
}

TEST_F(CategoryActions, ColoursAndSortOrder) {
    AppStore& s = openEnglish();
    EXPECT_EQ(s.createCategory("a", "   ")->color, "#4F7CFF");
    // Creating looks only at whether the colour is blank and otherwise keeps it as given, spaces
    // included. Updating, further down, trims it.
    EXPECT_EQ(s.createCategory("b", " #ABCDEF ")->color, " #ABCDEF ");
    // With the last order raised to 5 the next category gets 6. An order taken from the count of
    // categories would give 3 here.
    s.edit([](AppState& st) { st.categories.back().sortOrder = 5; });
    EXPECT_EQ(s.createCategory("c", "")->sortOrder, 6);

    const std::string id = s.state().categories[1].id;
    EXPECT_TRUE(s.updateCategory(id, std::nullopt, " #123456 "));
    EXPECT_EQ(s.state().categories[1].color, "#123456");
    // A blank colour in an update is no error: the call succeeds and the old colour stays.
    EXPECT_TRUE(s.updateCategory(id, std::nullopt, "  "));
    EXPECT_EQ(s.state().categories[1].color, "#123456");
}

TEST_F(CategoryActions, Updating) {
    AppStore& s = openEnglish();
    const std::string gifts = s.createCategory("Gifts", "")->id;
    s.createCategory("Signs", "");

    EXPECT_FALSE(s.updateCategory("cat_nope", " ", std::nullopt));
    EXPECT_EQ(s.flash(), "Name required");  // before the category is looked up
    EXPECT_FALSE(s.updateCategory("cat_nope", "x", std::nullopt));
    EXPECT_EQ(s.flash(), "Update failed");
    EXPECT_FALSE(s.updateCategory(gifts, "SIGNS", std::nullopt));
    EXPECT_EQ(s.flash(), "Category exists");
    EXPECT_EQ(names(s)[1], "Gifts");

    EXPECT_TRUE(s.updateCategory(gifts, "GIFTS", std::nullopt));  // its own name is no clash
    EXPECT_EQ(names(s)[1], "GIFTS");
    EXPECT_EQ(s.flash(), "Category updated");

    // Time must pass first, or the new stamp would equal the one from the last update. An update
    // with neither name nor colour still stamps the category.
    clock.advance(500);
    EXPECT_TRUE(s.updateCategory(gifts, std::nullopt, std::nullopt));
    EXPECT_EQ(s.state().categories[1].updatedAt, clock.nowMs());

    // The default category can be renamed, though it can't be deleted.
    EXPECT_TRUE(s.updateCategory("cat_default", "Everything", "#000000"));
    EXPECT_EQ(names(s)[0], "Everything");
}

TEST_F(CategoryActions, DeletingMovesItsProjectsToTheDefaultCategory) {
    AppStore& s = openEnglish();
    // The braces in the name check that a category name looking like a placeholder reaches the
    // banner unchanged while the real count, 3, is filled in.
    const ProjectCategory gifts = *s.createCategory("Gifts {n}", "");
    for (int i = 0; i < 4; ++i) {
        // p0 to p2 go into the new category; p3 gets an empty id and lands in the default one. New
        // projects come first in the list, so p3 is at index 0 afterwards.
        s.createProject("p" + std::to_string(i), i < 3 ? gifts.id : "");
    }
    s.selectCategory(gifts.id);
    clock.advance(1000);

    EXPECT_EQ(s.deleteCategory(gifts.id), 3);
    EXPECT_EQ(s.flash(), "Deleted “Gifts {n}” · 3 project(s) moved to Default");
    for (const SharedProject& p : s.projects()) {
        EXPECT_EQ(p->categoryId, "cat_default");
    }
    EXPECT_EQ(s.projects()[1]->updatedAt, clock.nowMs());  // the moved ones share one time
    EXPECT_NE(s.projects()[0]->updatedAt, clock.nowMs());  // p3 was not moved
    // The deleted category was the selected one, so the selection falls back to "all".
    EXPECT_EQ(s.state().selectedCategoryId, "all");
    EXPECT_EQ(s.state().categories.size(), 1u);

    const std::string empty = s.createCategory("Empty", "")->id;
    // Zero means deleted with nothing to move, and the banner then leaves out the count; a refusal
    // returns -1.
    EXPECT_EQ(s.deleteCategory(empty), 0);
    EXPECT_EQ(s.flash(), "Category deleted");
}

TEST_F(CategoryActions, TheDefaultAndUnknownCategoriesAreNotDeleted) {
    AppStore& s = openEnglish();
    EXPECT_EQ(s.deleteCategory("cat_default"), -1);
    EXPECT_EQ(s.flash(), "Cannot delete default category");
    EXPECT_EQ(s.deleteCategory("cat_nope"), -1);
    EXPECT_EQ(s.flash(), "Category not found");
    EXPECT_EQ(s.state().categories.size(), 1u);
}

TEST_F(CategoryActions, MovingAndSelecting) {
    AppStore& s = openEnglish();
    const std::string gifts = s.createCategory("Gifts", "")->id;
    const std::string p = s.createProject("p")->id;
    finishSaves();

    s.moveProject(p, gifts);
    EXPECT_EQ(s.project(p)->categoryId, gifts);
    // An unknown target moves the project to the default category instead of leaving it where it
    // was.
    s.moveProject(p, "cat_unknown");
    EXPECT_EQ(s.project(p)->categoryId, "cat_default");
    // Flushes the saves caused by the moves above; otherwise savePending would be true whatever
    // the next call did.
    finishSaves();
    s.moveProject("proj_nope", gifts);
    EXPECT_FALSE(s.savePending());

    s.selectCategory("cat_whatever");  // not checked
    EXPECT_EQ(s.state().selectedCategoryId, "cat_whatever");
    s.selectCategory("");
    EXPECT_EQ(s.state().selectedCategoryId, "all");
    EXPECT_TRUE(s.savePending());
}

TEST(CategoryOrder, DefaultFirstThenSortOrderThenNameIgnoringCase) {
    std::vector<ProjectCategory> categories = {
        category("zeta", 1),       category("Beta", 2),  category("alpha", 2),
        category("Home", 9, true), category("ALPHA", 2), category("gamma", 0),
    };
    // Home leads despite its order of 9 because it is the default. Then come gamma (0), zeta (1)
    // and the three of order 2 by name. "alpha" and "ALPHA" tie when case is ignored and must keep
    // their input order, so the sort has to be stable.
    sortCategories(categories);
    std::vector<std::string> order;
    for (const ProjectCategory& c : categories) {
        order.push_back(c.name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Home", "gamma", "zeta", "alpha", "ALPHA", "Beta"}));

    // The id "cat_default" alone makes a category the default, even without the flag: order 7
    // still goes before order 0. Both directions are checked because a comparison that said true
    // both ways would break sorting.
    ProjectCategory byId = category("x", 7);
    byId.id = "cat_default";
    EXPECT_TRUE(categoryOrder(byId, category("a", 0)));
    EXPECT_FALSE(categoryOrder(category("a", 0), byId));
}

}  // namespace
}  // namespace pelkor
