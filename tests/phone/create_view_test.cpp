// create_view_test.cpp - The Create tab and the case catalogue as widgets: template cards, the
// chips, the blank start, the catalogue sheet with its detail sheet, and their pictures.
#include "phone/create/create_view.h"
#include "desktop/shot_file.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/services/template_design_library.h"
#include "desktop/looks.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"
#include "phone/create/cases_catalog_view.h"
#include "phone/create/create_controls.h"
#include "phone/main_tab_view.h"

namespace pelkor::test {
namespace {

using test::saveShot;

// Collects label texts at every depth below the widget. `isHidden()` is true just for a label
// hidden itself, so one that is scrolled out of sight, or whose parent isn't showing, still
// counts. That lets the tests search the whole page without scrolling.
QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (!label->isHidden()) {
            texts << label->text();
        }
    }
    return texts;
}

// Drives the Create tab inside the whole tab view, because a template or a blank start has to
// bring up the editor, which lies outside the tab.
class CreateViewTest : public UiTest {
  protected:
    ~CreateViewTest() override {
        view.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    // The tab view on the Create tab, over the shipped templates and cases.
    void openTabs(const std::string& language = "en", const std::string& theme = "light") {
        // Takes the fixture's usual services but swaps in the shipped designs, then builds a new
        // store from them. A view from an earlier call refers to the store replaced here, so it
        // has to be reset before calling this again.
        AppStoreServices s = services();
        s.designs = &shipped;
        store = std::make_unique<AppStore>(executor, kv, std::move(s));
        store->edit([&](AppState& state) {
            state.settings.language = language;
            state.settings.theme = theme;
        });
        view = std::make_unique<MainTabView>(*store);
        view->resize(420, 900);
        view->show();
        // Switches through the model, as other parts of the app would, and then lets the tab come
        // up. The ASSERT below leaves just this helper on failure, not the calling test.
        view->model().goToCreateTab();
        settle();
        ASSERT_NE(view->create(), nullptr);
    }

    CreateView& create() { return *view->create(); }

    // Fails on a missing button instead of sending a click to null. It settles afterwards, so that
    // sheets have opened or closed before the caller looks.
    void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // Finds the catalogue inside its sheet on each call, since the sheet comes and goes. The
    // checks are EXPECT because ASSERT can't be used in a function that returns a value.
    CasesCatalogView& catalogue() {
        EXPECT_NE(create().casesSheet(), nullptr);
        auto* found = create().casesSheet()->findChild<CasesCatalogView*>();
        EXPECT_NE(found, nullptr);
        return *found;
    }

    TemplateDesignLibrary shipped;
    std::unique_ptr<MainTabView> view;
};

TEST_F(CreateViewTest, ATemplateCardMakesItsProjectAndShowsTheEditor) {
    openTabs();
    EXPECT_EQ(view->tabs()->currentWidget(), &create());
    EXPECT_EQ(create().templateCards().size(), 16);
    EXPECT_TRUE(labelTexts(create()).contains(QStringLiteral("16 designs")));
    EXPECT_TRUE(labelTexts(create()).contains(QStringLiteral("40% · 1200 · ×1")));
    EXPECT_TRUE(create().chip("all")->selected());
    saveShot(*view, "create-en-light.png");

    // The chip takes over the selection, yet 16 cards remain: the shipped templates show under
    // "kids" just as under "all". The count label has to agree with the cards in both states.
    click(create().chip("kids"));
    EXPECT_TRUE(create().chip("kids")->selected());
    EXPECT_FALSE(create().chip("all")->selected());
    EXPECT_EQ(create().templateCards().size(), 16);
    EXPECT_TRUE(labelTexts(create()).contains(QStringLiteral("16 designs")));

    // Counts from the present number, so the test doesn't depend on how many projects a new store
    // starts with.
    const std::size_t before = store->projects().size();
    click(create().templateCard("kid-glider-kit"));
    EXPECT_EQ(store->projects().size(), before + 1);
    ASSERT_NE(store->activeProject(), nullptr);
    // The project remembers which template it came from by id, while its name is the template's
    // title in the current language.
    EXPECT_EQ(store->activeProject()->sourceGeneratorId, "kid-glider-kit");
    EXPECT_EQ(store->activeProject()->name, "Slot-together glider");
    EXPECT_TRUE(view->editorShown());
}

TEST_F(CreateViewTest, TheBlankStartFlashesAndShowsTheEditor) {
    openTabs();
    const std::size_t before = store->projects().size();
    click(create().blankButton());
    EXPECT_EQ(store->projects().size(), before + 1);
    EXPECT_EQ(store->flash(), "Project created");
    EXPECT_TRUE(view->editorShown());
}

TEST_F(CreateViewTest, TheCatalogueSheetItsDetailAndApplyAndOpen) {
    openTabs();
    click(create().casesCard());
    QDialog* sheet = create().casesSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Window modality blocks the tab view below the sheet and leaves other windows alone.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    CasesCatalogView& cases = catalogue();
    EXPECT_TRUE(cases.chip("all")->selected());

    click(cases.chip("animals"));
    // Keeps a copy of the filtered cards, so the id and title taken from it stay usable after
    // sheets open and close. The first and last are looked up as widgets to show that the list was
    // built through to its end.
    const std::vector<CaseCard> animals = cases.model().cards();
    ASSERT_FALSE(animals.empty());
    EXPECT_TRUE(cases.chip("animals")->selected());
    const std::string id = animals.front().item.id;
    ASSERT_NE(cases.caseCard(id), nullptr);
    EXPECT_NE(cases.caseCard(animals.back().item.id), nullptr);
    // Asks the model for the cards again and checks each one, so a card of another category
    // anywhere in the list is caught.
    for (const CaseCard& card : cases.model().cards()) {
        EXPECT_EQ(card.item.category, "animals");
    }
    EXPECT_TRUE(labelTexts(*cases.caseCard(id)).contains(QStringLiteral("2000 mm/min")));
    EXPECT_TRUE(labelTexts(*cases.caseCard(id)).contains(QStringLiteral("ENGRAVE")));
    saveShot(*sheet, "cases-catalogue-en-light.png");

    // A card opens its detail; "Apply parameters only" closes it and keeps the catalogue.
    click(cases.caseCard(id));
    QDialog* detail = cases.detailSheet();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->windowModality(), Qt::WindowModal);
    const QStringList rows = labelTexts(*detail);
    // Values and a caption from the detail's rows. The mode is in lower case here, while the card
    // above shows it as "ENGRAVE". Each value is named on failure, since the loop gives the same
    // line for all.
    for (const char* value : {"engrave", "45%", "2000 mm/min", "×1", "M3", "Material"}) {
        EXPECT_TRUE(rows.contains(QString::fromUtf8(value))) << value;
    }
    saveShot(*detail, "case-detail-en-light.png");
    // The units follow the settings while the sheet is up.
    store->edit([](AppState& s) { s.settings.unit = "inch"; });
    settle();
    // Reads the labels anew, as `rows` still holds the metric texts. 2000 / 25.4 = 78.74, shown as
    // 78.7.
    EXPECT_TRUE(labelTexts(*cases.detailSheet()).contains(QStringLiteral("78.7 in/min")));

    // The doubled ampersand is Qt's way to write a plain one on a button; a single one would be
    // taken as the mark of a shortcut letter.
    EXPECT_EQ(detail->findChild<QPushButton*>(QStringLiteral("caseApplyOpen"))->text(),
              QStringLiteral("Apply && open editor"));
    const std::size_t before = store->projects().size();
    // Applying the parameters makes no project and leaves the catalogue up. The flash with the
    // case's English title is the visible sign that something was applied.
    click(detail->findChild<QPushButton*>(QStringLiteral("caseApplyParams")));
    EXPECT_EQ(cases.detailSheet(), nullptr);
    EXPECT_NE(create().casesSheet(), nullptr);
    EXPECT_EQ(store->projects().size(), before);
    EXPECT_EQ(store->flash(), "Case: " + animals.front().item.titleEn);
    EXPECT_FALSE(view->editorShown());

    // "Apply & open editor" closes the detail and the catalogue and shows the editor.
    click(cases.caseCard(id));
    ASSERT_NE(cases.detailSheet(), nullptr);
    // Takes `cases` down with the catalogue, so the lines after it ask the Create view and the
    // store. `before` still holds, because applying the parameters added no project.
    click(cases.detailSheet()->findChild<QPushButton*>(QStringLiteral("caseApplyOpen")));
    EXPECT_EQ(create().casesSheet(), nullptr);
    EXPECT_EQ(store->projects().size(), before + 1);
    EXPECT_TRUE(view->editorShown());
}

TEST_F(CreateViewTest, PictureInArabic) {
    openTabs("ar", "light");
    view->setLayoutDirection(Qt::RightToLeft);
    settle();
    EXPECT_EQ(create().templateCards().size(), 16);
    // The same 16 cards are there, so the missing English text means that the count was
    // translated, not that it was lost.
    EXPECT_FALSE(labelTexts(create()).contains(QStringLiteral("16 designs"))) << "in Arabic";
    saveShot(*view, "create-ar-light.png");
}

TEST_F(CreateViewTest, TheCatalogueCloseAndChineseDark) {
    // Sets the dark style before the tabs are built, so they are dark from their first showing.
    applyInterfaceStyle(InterfaceStyle::Dark);
    openTabs("zh", "dark");
    EXPECT_TRUE(labelTexts(create()).contains(QStringLiteral("插接滑翔机")));
    EXPECT_EQ(create().blankButton()->text(), QStringLiteral("打开空白编辑器"));
    saveShot(*view, "create-zh-dark.png");

    click(create().casesCard());
    ASSERT_NE(create().casesSheet(), nullptr);
    click(catalogue().closeButton());
    EXPECT_EQ(create().casesSheet(), nullptr);
    // The model's flag must go down with the sheet; were it left up, model and screen would
    // disagree about whether the catalogue is open.
    EXPECT_FALSE(create().model().showCases());
    EXPECT_FALSE(view->editorShown());
}

// The Create tab in English light and dark, Arabic and Chinese: the fixed texts by key in the
// language, the template titles in Chinese or English as the catalogue holds them.
TEST_F(CreateViewTest, PicturesInEachLook) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name());
        // Drops the last look's view first: `openTabs` replaces the store it refers to, and the
        // style and direction are about to change.
        view.reset();
        applyInterfaceStyle(look.dark() ? InterfaceStyle::Dark : InterfaceStyle::Light);
        // Sets the direction for the application instead of the view, so the check below shows
        // that a new tab view takes it up by itself.
        applyLanguageDirection(look.language);
        openTabs(look.language, look.theme);
        EXPECT_EQ(view->layoutDirection(), look.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        ASSERT_EQ(create().templateCards().size(), 16);
        const QStringList texts = labelTexts(create());
        // Builds the expected count from the language's own text; in English "{n}" becomes 16 and
        // gives "16 designs".
        const QString count =
            phoneText(*store, "genCount").replace(QStringLiteral("{n}"), QStringLiteral("16"));
        EXPECT_TRUE(texts.contains(count)) << count.toStdString();
        const bool english = std::string(look.language) == "en";
        // Compares in both directions: the English count must be there in English and must be
        // absent in the other languages.
        EXPECT_EQ(texts.contains(QStringLiteral("16 designs")), english);
        // Chinese shows the Chinese members; every other language the English ones.
        const bool chinese = std::string(look.language) == "zh";
        EXPECT_EQ(texts.contains(QStringLiteral("Name block puzzle")), !chinese);
        saveShot(*view, "create-" + look.name() + "-look.png");
    }
    // Puts the direction back for later tests; the fixture's destructor resets the style but not
    // this.
    applyLanguageDirection("en");
}

}  // namespace
}  // namespace pelkor::test
