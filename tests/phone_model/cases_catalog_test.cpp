// cases_catalog_test.cpp - The process-case catalogue over a real store: chips, cards, speeds
// in the user's units, the detail rows and note, and the two apply actions.
#include "phone/model/create/cases_catalog.h"

#include <gtest/gtest.h>

#include <set>

#include "app/services/template_design_library.h"
#include "app/store_fixture.h"

namespace pelkor::test {
namespace {

// Each test works on an AppStore rebuilt over a chosen design library, with a catalogue model on
// top of it. Settings are changed through store edits, and the model's texts are then asked for
// again, since its getters return fresh values. The callback given to the model only counts how
// often the editor would open.
class CasesCatalogTest : public StoreTest {
  protected:
    CasesCatalogTest() { openWith(designs); }

    // Replaces both store and model, so values read from the earlier pair must be fetched again.
    // The library is passed by address and has to outlive its use by the store. The editorOpened
    // count is not reset here.
    void openWith(const DesignLibrary& library) {
        AppStoreServices s = services();
        s.designs = &library;
        store = std::make_unique<AppStore>(executor, kv, std::move(s));
        // The expected strings in the tests assume English, millimetres and minutes unless they
        // set something else.
        setSettings("en", "mm", "min");
        model = std::make_unique<CasesCatalogModel>(*store, [this] { ++editorOpened; });
    }

    void setSettings(const std::string& language, const std::string& unit,
                     const std::string& speedUnit) {
        store->edit([&](AppState& s) {
            s.settings.language = language;
            s.settings.unit = unit;
            s.settings.speedUnit = speedUnit;
        });
    }

    // Finds a detail row by its label in the current language, so the same key works after a
    // language change. A missing row records a failure and returns an empty string, which lets the
    // test go on.
    std::string row(const std::string& key) {
        for (const LabelledValue& r : model->detailRows()) {
            if (r.label == store->localText(key)) {
                return r.value;
            }
        }
        ADD_FAILURE() << key;
        return {};
    }

    TemplateDesignLibrary shipped;
    int editorOpened = 0;
    // Declared last so that it is destroyed first, while the counter its callback writes to still
    // exists.
    std::unique_ptr<CasesCatalogModel> model;
};

TEST_F(CasesCatalogTest, NamesAndSwatches) {
    EXPECT_EQ(casePictureName("design-tribal-wolf"), "case_mat_design_tribal_wolf");
    EXPECT_EQ(casePictureName("design-koi"), "case_mat_design_koi");
    // A leading "case-" is dropped before the prefix is added, while "design-" stays part of the
    // name.
    EXPECT_EQ(casePictureName("case-slate-coaster"), "case_mat_slate_coaster");
    EXPECT_EQ(caseSwatchColor("wood"), colorFromHex("#C48A4A"));
    EXPECT_EQ(caseSwatchColor("organic"), colorFromHex("#6B9E4A"));
    // A category without a colour of its own gets the accent. The match is case-sensitive, so
    // "Wood" falls back in the same way.
    EXPECT_EQ(caseSwatchColor("animals"), Palette::accent);
    EXPECT_EQ(caseSwatchColor("Wood"), Palette::accent);
}

TEST_F(CasesCatalogTest, SpeedInTheUsersUnits) {
    struct Case {
        const char* unit;
        const char* speedUnit;
        std::int64_t speed;
        const char* text;
    };
    // Speeds are held in mm/min: 2000 / 60 = 33.3 mm/s, 2000 / 25.4 = 78.7 in/min, and that / 60 =
    // 1.3 in/s. Plain mm/min has no decimals, and the unknown units "cm" and "h" read as mm and
    // min.
    const Case cases[] = {
        {"mm", "min", 2000, "2000 mm/min"},   {"mm", "s", 2000, "33.3 mm/s"},
        {"inch", "min", 2000, "78.7 in/min"}, {"inch", "s", 2000, "1.3 in/s"},
        {"mm", "min", 1000, "1000 mm/min"},   {"cm", "h", 1500, "1500 mm/min"},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.unit = c.unit;
        settings.speedUnit = c.speedUnit;
        EXPECT_EQ(speedValueText(settings, c.speed) + " " + speedUnitText(settings), c.text);
    }
}

TEST_F(CasesCatalogTest, ShippedCasesByChipWithTheirCards) {
    openWith(shipped);
    const std::vector<FilterChip> chips = model->chips();
    ASSERT_EQ(chips.size(), 6u);
    EXPECT_EQ(chips[0].text, "All");
    EXPECT_EQ(chips[5].text, "Zodiac");
    EXPECT_TRUE(chips[0].selected);
    const std::vector<CaseCard> all = model->cards();
    // An exact count, so adding or removing a shipped case means changing this number too.
    ASSERT_EQ(all.size(), 38u);
    const CaseCard& first = all.front();
    EXPECT_EQ(first.mode, "ENGRAVE");
    EXPECT_EQ(first.material, first.item.material + " · 3mm");
    ASSERT_EQ(first.tiles.size(), 3u);
    EXPECT_EQ(first.tiles[0].label, "Power");
    EXPECT_EQ(first.tiles[0].value, "45%");
    EXPECT_EQ(first.tiles[1].value, "2000 mm/min");
    EXPECT_EQ(first.tiles[2].value, "×1");

    model->setCategory("animals");
    // The chips are fetched again because the earlier vector is a copy that still marks "All" as
    // selected.
    EXPECT_TRUE(model->chips()[1].selected);
    const std::vector<CaseCard> animals = model->cards();
    EXPECT_FALSE(animals.empty());
    // Strictly fewer cards than under "All", otherwise a filter that does nothing would pass.
    EXPECT_LT(animals.size(), all.size());
    for (const CaseCard& card : animals) {
        EXPECT_EQ(card.item.category, "animals");
        EXPECT_EQ(card.swatch, Palette::accent);
    }

    // The detail rows of a shipped case, and a speed unit change while it is open.
    model->openDetail(first.item);
    EXPECT_EQ(row("material"), first.item.material + " (3mm)");
    EXPECT_EQ(row("paramsMode"), "engrave");
    EXPECT_EQ(row("power"), "45%");
    EXPECT_EQ(row("speed"), "2000 mm/min");
    EXPECT_EQ(row("passes"), "×1");
    EXPECT_EQ(row("paramsConstantPower"), "M3");
    // The detail stays open here, so its rows must be worked out from the current settings on each
    // call.
    setSettings("en", "inch", "min");
    EXPECT_EQ(row("speed"), "78.7 in/min");
}

TEST_F(CasesCatalogTest, ChineseShowsTheChineseMembersAndTheNoteOnlyWhereItIsWritten) {
    // The case is edited before openDetail because the detail is opened from the item handed over
    // there.
    designs.cases[1].noteEn = "";
    designs.cases[1].noteZh = "慢速切割";
    designs.cases[1].descEn = "Cut slowly";
    designs.cases[1].descZh = "慢慢切";
    model->openDetail(designs.cases[1]);
    EXPECT_EQ(model->detailTitle(), "Plain cut");
    EXPECT_EQ(model->detailDescription(), "Cut slowly");
    // An empty English note gives no note at all, neither an empty text nor the Chinese one.
    EXPECT_EQ(model->detailNote(), std::nullopt);
    EXPECT_EQ(row("paramsConstantPower"), "M4");
    for (const char* chinese : {"zh", "zh-Hant"}) {
        setSettings(chinese, "mm", "min");
        EXPECT_EQ(model->detailTitle(), "普通切割");
        EXPECT_EQ(model->detailDescription(), "慢慢切");
        EXPECT_EQ(model->detailNote(), "慢速切割");
        EXPECT_EQ(model->cards()[1].title, "普通切割");
    }
}

TEST_F(CasesCatalogTest, ApplyParametersOnlyTwiceMakesNoProjectAndFlashesTwice) {
    const std::size_t before = store->projects().size();
    for (int i = 0; i < 2; ++i) {
        // Cleared each round so that the second check cannot pass on the first round's flash.
        store->setFlash(std::nullopt);
        model->openDetail(designs.cases[0]);
        model->applyParamsOnly();
        EXPECT_FALSE(model->detail());
        EXPECT_EQ(store->flash(), "Case: Slate coaster");
        EXPECT_EQ(store->state().customParams->power, 70);
        EXPECT_EQ(store->state().activePresetId, "slate-5mm");
    }
    EXPECT_EQ(store->projects().size(), before);
    EXPECT_EQ(editorOpened, 0);
}

TEST_F(CasesCatalogTest, ApplyAndOpenTwiceMakesTwoProjectsWithNewElementIds) {
    openWith(shipped);
    // A copy is needed, since the vector returned by cards() is gone at the end of this statement.
    const ProcessCaseItem item = model->cards().front().item;
    const std::size_t before = store->projects().size();
    for (int i = 0; i < 2; ++i) {
        model->openDetail(item);
        model->applyAndOpen();
        EXPECT_FALSE(model->detail());
    }
    EXPECT_EQ(editorOpened, 2);
    ASSERT_EQ(store->projects().size(), before + 2);
    std::set<std::string> ids;
    std::size_t count = 0;
    // New projects go to the front, so the first two entries are the ones just made.
    for (const SharedProject& project : {store->projects()[0], store->projects()[1]}) {
        // Without elements the comparison of ids and count below would pass as 0 == 0.
        ASSERT_FALSE(project->elements.empty());
        for (const DesignElement& element : project->elements) {
            ids.insert(element.id);
            ++count;
        }
    }
    // The set drops repeated ids, so equal sizes mean that no id occurs twice, within one project
    // or across both.
    EXPECT_EQ(ids.size(), count);
    EXPECT_EQ(store->state().activeProjectId, store->projects().front()->id);
}

}  // namespace
}  // namespace pelkor::test
