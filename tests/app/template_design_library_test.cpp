// template_design_library_test.cpp - The store over the built-in templates and their catalogue.
#include "app/services/template_design_library.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/store/welcome_state.h"
#include "library/generate_design.h"
#include "library/process_cases.h"
#include "library/template_checks.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

// Checks the design library over the built-in templates in two steps. Tests on a bare library
// compare its answers with the functions beneath it, so generatorCatalogue, generateDesign and
// shippedProcessCases serve as the reference. Tests on the fixture then hand the same library to
// an AppStore and compare the projects the store makes with what the templates give. Elements are
// compared with their ids left out.
TEST(TemplateDesignLibrary, AnswersFromTheCatalogueAndTheTemplates) {
    const TemplateDesignLibrary library;
    for (const DesignGenerator& row : generatorCatalogue()) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(library.findGenerator(row.id), row);
        // The padded name must give the same design as the bare one, so the spaces around it must
        // have no effect.
        test::expectSameButIds(library.generateDesign(row.id, " Zoe "),
                               generateDesign(row.id, "Zoe"));
    }
    // An id outside the catalogue has no row, yet generateDesign still answers just as the
    // function beneath it does.
    EXPECT_FALSE(library.findGenerator("gen-nameplate"));
    test::expectSameButIds(library.generateDesign("gen-nameplate", std::nullopt),
                           generateDesign("gen-nameplate", std::nullopt));
    EXPECT_FALSE(library.caseItem("animals-cat"));
}

TEST(TemplateDesignLibrary, TheWelcomePuzzleHoldsTheWavePuzzle) {
    const TemplateDesignLibrary library;
    const AppState state = makeWelcomeState(library);
    ASSERT_EQ(state.projects.size(), 2u);
    const Project& puzzle = state.projects[1];
    EXPECT_EQ(puzzle.name, "Under the waves puzzle");
    ASSERT_EQ(puzzle.elements.size(), 33u);
    test::expectSameButIds(puzzle.elements, generateDesign("kid-wave-puzzle", std::nullopt));
}

class TemplateStoreTest : public test::StoreTest {
  protected:
    AppStore& openWithTemplates() {
        AppStoreServices s = services();
        // The services take the library's address, so the store asks the same object that the
        // tests compare against.
        s.designs = &library;
        store = std::make_unique<AppStore>(executor, kv, std::move(s));
        return *store;
    }
    TemplateDesignLibrary library;
};

TEST_F(TemplateStoreTest, CreatesAProjectForEveryCatalogueRow) {
    AppStore& s = openWithTemplates();
    for (const DesignGenerator& row : generatorCatalogue()) {
        SCOPED_TRACE(row.id);
        SharedProject made = s.createProjectFromGenerator(row.id, std::nullopt);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->sourceGeneratorId, row.id);
        test::expectSameButIds(made->elements, generateDesign(row.id, std::nullopt));
    }
    EXPECT_EQ(s.createProjectFromGenerator("gen-nameplate", "x"), nullptr);
}

TEST(TemplateDesignLibrary, AnswersCaseLookupsFromTheShippedLibrary) {
    const TemplateDesignLibrary library;
    EXPECT_EQ(library.items("").size(), 38u);
    EXPECT_EQ(library.items("zodiac").size(), 12u);
    EXPECT_EQ(library.items("flags").size(), 5u);
    // Categories match by exact case: "zodiac" gives 12 items, "Zodiac" none.
    EXPECT_TRUE(library.items("Zodiac").empty());
    const std::optional<ProcessCaseItem> koi = library.caseItem("design-koi");
    ASSERT_TRUE(koi);
    EXPECT_EQ(koi->category, "animals");
    test::expectSameButIds(library.elementsForCase(*koi),
                           shippedProcessCases().elementsForCase(*koi));
}

TEST_F(TemplateStoreTest, EveryCaseOpensAsAProjectWithItsSettings) {
    AppStore& s = openWithTemplates();
    // Chinese is chosen before the projects are made, because the name expected below is the
    // item's titleZh.
    s.edit([](AppState& state) { state.settings.language = "zh"; });
    for (const ProcessCaseItem& item : library.items("all")) {
        SCOPED_TRACE(item.id);
        SharedProject made = s.createProjectFromCase(item.id, true);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->name, item.titleZh);
        EXPECT_FALSE(made->elements.empty());
        test::expectSameButIds(made->elements, library.elementsForCase(item));
        EXPECT_EQ(s.state().activePresetId, "basswood-3");
        EXPECT_EQ(s.state().customParams, (ProcessParams{45, 2000, 1, true, true, "engrave"}));
    }
    EXPECT_EQ(s.createProjectFromCase("design-unknown", true), nullptr);
}

TEST_F(TemplateStoreTest, AStateSavedEarlierKeepsItsEmptyPuzzle) {
    AppState saved = makeWelcomeState(library);
    saved.projects[1].elements.clear();
    // The state has to be stored before the store opens, since the store takes up saved state as
    // it starts. A start must not fill the emptied puzzle again from the templates.
    storeState(saved);
    AppStore& s = openWithTemplates();
    const auto& projects = s.projects();
    // Looked up by id, so the check does not rest on where the store lists the project.
    const auto puzzle = std::find_if(projects.begin(), projects.end(),
                                     [&](const auto& p) { return p->id == saved.projects[1].id; });
    ASSERT_NE(puzzle, projects.end());
    EXPECT_TRUE((*puzzle)->elements.empty());
}

}  // namespace
}  // namespace pelkor
