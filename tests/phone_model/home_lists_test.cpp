// home_lists_test.cpp - Category membership, list order, chip counts, subtitles, greeting.
#include "phone/model/home/home_lists.h"

#include <gtest/gtest.h>

#include <limits>

namespace pelkor {
namespace {

// Returns the shared, read-only form that the list functions take. Archived defaults to false, so
// only the archived rows have to name it.
SharedProject project(std::string id, std::string category, double updatedAt,
                      bool archived = false) {
    Project p;
    p.id = std::move(id);
    p.categoryId = std::move(category);
    p.updatedAt = updatedAt;
    p.archived = archived;
    return std::make_shared<const Project>(std::move(p));
}

// Keeps the order of the list, so one comparison checks both which projects were picked and how
// they were sorted.
std::vector<std::string> ids(const ProjectList& projects) {
    std::vector<std::string> out;
    for (const SharedProject& p : projects) {
        out.push_back(p->id);
    }
    return out;
}

// "cat_gone" names a deleted category; "blank" has no category.
const ProjectList kProjects = {
    project("wood", "cat_wood", 10),     project("blank", "", 30),
    project("def", "cat_default", 20),   project("gone", "cat_gone", 30),
    project("old", "cat_wood", 5, true), project("oldBlank", "", 6, true),
    project("wood2", "cat_wood", 30),
};

// Active and archived projects are asked for separately, newest update first: def (20) comes
// before wood (10), and oldBlank (6) before old (5). A project without a category is listed under
// cat_default, but one whose category was deleted is found only under its own id or “all”. Ids
// match by exact case, so CAT_WOOD finds nothing.
TEST(HomeLists, MembershipByCategory) {
    struct Case {
        const char* category;
        std::vector<std::string> active;
        std::vector<std::string> archived;
    };
    const Case cases[] = {
        // Equal update times keep the stored order: blank, gone, wood2.
        {"all", {"blank", "gone", "wood2", "def", "wood"}, {"oldBlank", "old"}},
        {"cat_default", {"blank", "def"}, {"oldBlank"}},
        {"cat_wood", {"wood2", "wood"}, {"old"}},
        {"cat_gone", {"gone"}, {}},
        {"cat_none", {}, {}},
        {"CAT_WOOD", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(ids(projectsInCategory(kProjects, c.category, false)), c.active);
        EXPECT_EQ(ids(projectsInCategory(kProjects, c.category, true)), c.archived);
    }
}

TEST(HomeLists, AnEmptySelectionIsAllAndGridIsAnyCase) {
    AppState state;
    state.selectedCategoryId = "";
    EXPECT_EQ(currentCategoryId(state), "all");
    state.selectedCategoryId = "cat_wood";
    EXPECT_EQ(currentCategoryId(state), "cat_wood");
    // Only the letter case may vary; a leading blank or an extra letter makes it a list view.
    for (const char* grid : {"grid", "GRID", "Grid", "gRiD"}) {
        EXPECT_TRUE(isGridView(grid)) << grid;
    }
    for (const char* list : {"list", "", "grids", " grid", "LIST"}) {
        EXPECT_FALSE(isGridView(list)) << list;
    }
}

// The two counts differ on purpose. For cat_wood the chip counts wood and wood2, giving 2, and the
// manager adds the archived one, giving 3. For cat_default the chip counts def and blank, the
// manager def alone.
TEST(HomeLists, ChipCountsLeaveArchivedOutAndTheManagerCountsEveryProject) {
    struct Case {
        const char* category;
        int chip;
        int manager;
    };
    const Case cases[] = {
        {"cat_default", 2, 1},  // the blank id counts for the chip only
        {"cat_wood", 2, 3},     // the archived one counts for the manager only
        {"cat_gone", 1, 1},
        {"cat_none", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(chipProjectCount(kProjects, c.category), c.chip);
        EXPECT_EQ(managerProjectCount(kProjects, c.category), c.manager);
    }
}

TEST(HomeLists, SubtitleNamesTheCategoryAndCutsTheBed) {
    ProjectCategory wood;
    wood.id = "cat_wood";
    wood.name = "Wood";
    ProjectCategory def = ProjectCategory::builtInDefault();
    // The renamed default shows which text is used: an unknown id takes the default category's
    // current name, “Standard”, and the passed “Default” serves only when the list holds no
    // default category.
    def.name = "Standard";
    const std::vector<ProjectCategory> both = {def, wood};

    Project p;
    // Sizes are cut, not rounded: 300.9 shows as 300 and 199.99 as 199.
    p.bedW = 300.9;
    p.bedH = 199.99;
    EXPECT_EQ(projectSubtitle(p, categoryDisplayName(both, "cat_wood", "Default")),
              "Wood · 0 · 300×199 mm");
    p.elements.resize(3);
    EXPECT_EQ(projectSubtitle(p, categoryDisplayName(both, "cat_gone", "Default")),
              "Standard · 3 · 300×199 mm");
    EXPECT_EQ(categoryDisplayName({wood}, "cat_gone", "Default"), "Default");

    // A broken stored size reaches no integer conversion.
    p.bedW = std::numeric_limits<double>::infinity();
    p.bedH = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(projectSubtitle(p, "Wood"), "Wood · 3 · —×— mm");
    // A finite number can still be too large for an integer type, so testing for infinity and NaN
    // alone would not be enough here.
    p.bedW = 1e300;
    EXPECT_EQ(projectSubtitle(p, "Wood"), "Wood · 3 · —×— mm");
}

TEST(HomeLists, GreetingTakesTheFirstWord) {
    // Outer whitespace, line breaks included, is dropped before the cut at the first space. A tab
    // inside the name does not end the word.
    const std::pair<const char*, const char*> cases[] = {
        {"  Ada Lovelace \n", "Ada"}, {"", ""}, {"   ", ""}, {"Ada\tLovelace", "Ada\tLovelace"},
        {"Grace  Hopper", "Grace"},
    };
    for (const auto& [name, first] : cases) {
        EXPECT_EQ(greetingName(name), first) << name;
    }
}

}  // namespace
}  // namespace pelkor
