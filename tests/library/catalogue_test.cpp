// catalogue_test.cpp - The sixteen children's templates: rows, lookup by id and by category.
#include "library/generator_catalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace pelkor {
namespace {

// Holds the catalogue to a fixed list of sixteen rows, in order, and checks both lookups against
// that same list. The first and last rows are compared whole, while the rows between are checked
// by the rules they share and by the few that differ. A row that is added, moved or renamed
// therefore has to be changed here too.
TEST(Catalogue, HoldsTheSixteenKidsRowsInOrder) {
    const std::vector<DesignGenerator>& rows = generatorCatalogue();
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows.front(), (DesignGenerator{"kid-name-puzzle", "Name block puzzle", "名字拼块",
                                             "Cut-out letters in a tray", "托盘里的镂空字母拼块",
                                             "kids", "textformat.abc", 70, 450, 2, "cut"}));
    EXPECT_EQ(rows.back(), (DesignGenerator{"kid-number-tiles", "Number tiles 0–9", "数字块 0–9",
                                            "Ten square tiles, 0 to 9", "0 到 9 十块数字方块",
                                            "kids", "number", 70, 450, 2, "cut"}));
    // Equal ids collapse in the set, so a size of 16 proves that no two rows share one.
    std::set<std::string> ids;
    for (const DesignGenerator& row : rows) {
        SCOPED_TRACE(row.id);
        // Searching backwards from position 0 can match only at the start, so 0 means the id has
        // the prefix.
        EXPECT_EQ(row.id.rfind("kid-", 0), 0u);
        EXPECT_EQ(row.category, "kids");
        EXPECT_FALSE(row.descEn.empty());
        EXPECT_FALSE(row.descZh.empty());
        EXPECT_FALSE(row.icon.empty());
        ids.insert(row.id);
    }
    EXPECT_EQ(ids.size(), 16u);
}

TEST(Catalogue, OnlyTheCheckersAreEngravedAndOnlyTheGliderIsACutInOnePass) {
    for (const DesignGenerator& row : generatorCatalogue()) {
        SCOPED_TRACE(row.id);
        const bool checkers = row.id == "kid-pocket-checkers";
        const bool glider = row.id == "kid-glider-kit";
        // Comparing two bools checks both directions: the checkers must be engraved, and no other
        // row may be.
        EXPECT_EQ(row.mode == "engrave", checkers);
        EXPECT_EQ(row.passes == 1, checkers || glider);
        EXPECT_EQ(row.speed == 1800, checkers);
    }
}

TEST(Catalogue, FindsByExactId) {
    const std::optional<DesignGenerator> tiles = findGenerator("kid-number-tiles");
    ASSERT_TRUE(tiles.has_value());
    EXPECT_EQ(*tiles, generatorCatalogue()[15]);
    // Near misses: another family's id, wrong case, nothing, and a trailing space. The lookup
    // neither trims nor folds case.
    for (const char* id : {"gen-nameplate", "KID-NAME-PUZZLE", "", "kid-name-puzzle "}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(findGenerator(id).has_value());
    }
}

TEST(Catalogue, ListsByCategory) {
    struct Case {
        const char* category;
        std::size_t count;
    };
    // An empty category and "all" both mean the whole list. An unknown one, or a known one in the
    // wrong case, gives an empty list and not an error.
    for (const Case c : {Case{"", 16}, {"all", 16}, {"kids", 16}, {"KIDS", 0}, {"gifts", 0}}) {
        SCOPED_TRACE(c.category);
        const std::vector<DesignGenerator> rows = generatorsInCategory(c.category);
        ASSERT_EQ(rows.size(), c.count);
        if (c.count == 16) {
            EXPECT_EQ(rows, generatorCatalogue());
        }
    }
}

}  // namespace
}  // namespace pelkor
