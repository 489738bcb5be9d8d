// create_model_test.cpp - The Create tab over a real store: chips, cards and their texts in
// several languages, templates and the blank start opening the editor, the case sheet's flag.
#include "phone/model/create/create_model.h"

#include <gtest/gtest.h>

#include "app/services/template_design_library.h"
#include "app/store_fixture.h"
#include "i18n/i18n.h"

namespace pelkor::test {
namespace {

// The Create tab's model runs over a store holding the shipped templates, with English set before
// the model is built. Tests change the category or language and then ask for cards, chips and
// texts again. Opening the editor is seen only through the counting callback, and the projects
// made are checked in the store.
class CreateModelTest : public StoreTest {
  protected:
    CreateModelTest() {
        AppStoreServices s = services();
        // Passed by address. The member is already constructed when this constructor body runs.
        s.designs = &shipped;
        store = std::make_unique<AppStore>(executor, kv, std::move(s));
        setLanguage("en");
        model = std::make_unique<CreateModel>(*store, [this] { ++editorOpened; });
    }

    void setLanguage(const std::string& language) {
        store->edit([&](AppState& s) { s.settings.language = language; });
    }

    TemplateDesignLibrary shipped;
    int editorOpened = 0;
    std::unique_ptr<CreateModel> model;
};

TEST_F(CreateModelTest, AllAndKidsShowTheSixteenCardsAndTheCountOfTheWholeCatalogue) {
    EXPECT_EQ(model->genCategory(), "all");
    const std::vector<TemplateCard> all = model->cards();
    ASSERT_EQ(all.size(), 16u);
    EXPECT_EQ(model->countText(), "16 designs");
    const std::vector<FilterChip> chips = model->chips();
    // Only categories that have templates get a chip, so "gift" has a title and a colour but no
    // chip here.
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0].text, "All");
    EXPECT_TRUE(chips[0].selected);
    EXPECT_EQ(chips[1].text, "Kids & Education");

    model->setGenCategory("kids");
    EXPECT_TRUE(model->chips()[1].selected);
    const std::vector<TemplateCard> kids = model->cards();
    ASSERT_EQ(kids.size(), 16u);
    // The count stays that of the whole catalogue whichever category is chosen. Under "gift" below
    // there are no cards, yet the text still says 16.
    EXPECT_EQ(model->countText(), "16 designs");
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // The filter keeps the catalogue's order, so both lists can be compared index by index.
        EXPECT_EQ(kids[i].entry.id, all[i].entry.id);
        EXPECT_EQ(kids[i].categoryLabel, "Kids & Education");
        EXPECT_EQ(kids[i].color, colorFromHex("#2BB673"));
    }
    model->setGenCategory("gift");
    EXPECT_TRUE(model->cards().empty());
    EXPECT_EQ(model->countText(), "16 designs");
}

TEST_F(CreateModelTest, CategoryColoursAndTitles) {
    struct Case {
        const char* category;
        const char* title;
        Rgba color;
    };
    // "decor" has a title but no colour of its own, so it takes the accent. Unknown ids and a
    // wrong case, such as "Kids", get the title "All" and the accent.
    const Case cases[] = {
        {"gift", "Gift", colorFromHex("#E67E22")},
        {"utility", "Utility", colorFromHex("#0B9DB8")},
        {"test", "Test", colorFromHex("#8E44AD")},
        {"occasion", "Occasion", colorFromHex("#E74C6F")},
        {"kids", "Kids & Education", colorFromHex("#2BB673")},
        {"decor", "Decor", Palette::accent},
        {"Kids", "All", Palette::accent},
        {"toys", "All", Palette::accent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(templateCategoryTitle(*store, c.category), c.title);
        EXPECT_EQ(templateCategoryColor(c.category), c.color);
    }
}

TEST_F(CreateModelTest, CardTextsFollowTheLanguage) {
    // Looks the card up by id rather than by position and returns a copy, because cards() builds a
    // new list on each call. If it is missing, the failure is recorded and an empty card is
    // returned.
    const auto glider = [this] {
        for (const TemplateCard& card : model->cards()) {
            if (card.entry.id == "kid-glider-kit") {
                return card;
            }
        }
        ADD_FAILURE() << "no glider";
        return TemplateCard{};
    };
    TemplateCard card = glider();
    EXPECT_EQ(card.title, "Slot-together glider");
    EXPECT_EQ(card.description, "Body, wings, and tail that slot in");
    // Power, speed and passes in one line, with the speed written without its unit.
    EXPECT_EQ(card.parameters, "40% · 1200 · ×1");
    EXPECT_EQ(card.pictureName, "case_kid_glider_kit");

    for (const char* chinese : {"zh", "zh-Hant"}) {
        setLanguage(chinese);
        EXPECT_EQ(glider().title, "插接滑翔机") << chinese;
        EXPECT_EQ(glider().description, "机身、机翼与尾翼插接组装") << chinese;
    }
    // The templates have no German texts, so the title falls back to English while the count is
    // translated.
    setLanguage("de");
    card = glider();
    EXPECT_EQ(card.title, "Slot-together glider");
    EXPECT_EQ(model->countText(), "16 Designs");
    EXPECT_EQ(model->text("openBlankEditor"), I18n::text("openBlankEditor", "de"));
    // Shows that the key has a German text of its own. If it fell back to English, the check above
    // would still pass.
    EXPECT_NE(model->text("openBlankEditor"), I18n::text("openBlankEditor", "en"));
}

TEST_F(CreateModelTest, ATemplateMakesItsProjectAndOpensTheEditor) {
    const TemplateCard card = model->cards().front();
    model->openGeneratedProject(card.entry);
    EXPECT_EQ(editorOpened, 1);
    // Has to be fatal, as the next lines dereference the project.
    ASSERT_NE(store->activeProject(), nullptr);
    EXPECT_EQ(store->activeProject()->sourceGeneratorId, card.entry.id);
    EXPECT_FALSE(store->activeProject()->elements.empty());

    // An entry the store does not know makes nothing and leaves the editor shut.
    const std::size_t before = store->projects().size();
    // Only the id differs from a valid entry, so the id alone must be what makes the store refuse
    // it.
    DesignGenerator unknown = card.entry;
    unknown.id = "kid-unknown";
    model->openGeneratedProject(unknown);
    EXPECT_EQ(store->projects().size(), before);
    EXPECT_EQ(editorOpened, 1);
}

TEST_F(CreateModelTest, ABlankProjectFlashesAndOpensTheEditor) {
    const std::size_t before = store->projects().size();
    model->createBlankAndOpen();
    EXPECT_EQ(store->flash(), "Project created");
    EXPECT_EQ(editorOpened, 1);
    ASSERT_EQ(store->projects().size(), before + 1);
    // The new project is put at the front of the list and also becomes the active one.
    EXPECT_EQ(store->activeProject()->id, store->projects().front()->id);
    EXPECT_TRUE(store->activeProject()->elements.empty());
}

TEST_F(CreateModelTest, TheCaseSheetClosesBeforeTheEditorOpens) {
    // Left empty until the callback runs, which tells "never called" apart from "called with the
    // sheet closed".
    std::optional<bool> sheetOpenWhenEditorOpened;
    // The callback reads the model through the fixture when it is called, so it sees this new
    // model and its flag at the moment the editor opens.
    model = std::make_unique<CreateModel>(*store,
                                          [&] { sheetOpenWhenEditorOpened = model->showCases(); });
    model->openCases();
    EXPECT_TRUE(model->showCases());
    model->casesDismissed();
    EXPECT_FALSE(model->showCases());
    model->openCases();
    model->casesOpenEditor();
    EXPECT_FALSE(model->showCases());
    // An empty optional does not equal false, so this also fails if the editor was never opened.
    EXPECT_EQ(sheetOpenWhenEditorOpened, false);
}

}  // namespace
}  // namespace pelkor::test
