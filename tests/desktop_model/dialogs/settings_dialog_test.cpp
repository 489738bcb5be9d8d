// settings_dialog_test.cpp - The Settings dialog's working copy, its rows and what OK and Cancel
// write, over a real store and preferences owner.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "desktop/model/dialogs/lb_num_model.h"
#include "desktop/model/dialogs/settings_dialog.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/mac_i18n.h"
#include "model/text/json_record.h"
#include "platform/key_value_store.h"

namespace pelkor {
namespace {

namespace rows = settings_rows;

// Runs the dialog over a real key-value store, workspace and preferences owner. A test edits the
// draft, ends with commit or cancel, and then looks at what reached the stores.
class SettingsDialogTest : public test::WorkspaceTest {
  protected:
    void SetUp() override { openWorkspace({}); }
    // The dialog refers to the preferences and the workspace, so it is dropped first, then the
    // preferences, before the base fixture takes down the rest.
    void TearDown() override {
        dialog.reset();
        prefs.reset();
    }

    // Can be called again within a test to start from another state. The old dialog and
    // preferences are dropped before the workspace is opened, and the preferences are built
    // afterwards because they take the new one.
    void openWorkspace(AppState state) {
        dialog.reset();
        prefs.reset();
        Project p;
        p.id = "proj_main";
        openWith({p}, std::move(state));
        prefs = std::make_unique<MacPrefs>(kv, *ws);
    }

    // Replaces the previous dialog, so a reference from an earlier call is dead after the next
    // one. The draft is filled by loadOnAppear, not by the constructor.
    SettingsDialog& openDialog() {
        dialog = std::make_unique<SettingsDialog>(*store, *prefs, *ws, [this] { ++closes; });
        dialog->loadOnAppear();
        return *dialog;
    }

    // What the user's typing leaves in a number row: the house field's rules, then the row.
    double typeInto(const NumRow& row, const std::string& typed) {
        LBNumModel field(row.format, row.get(dialog->draft()));
        field.onValue = [this, &row](double value) { dialog->setNumber(row, value); };
        field.setText(typed);
        field.commitText();
        return row.get(dialog->draft());
    }

    // For the scope v75 this gives pelkor.precision.v75.curve, the key of the quality level.
    std::string curveKey(std::string_view scope) const {
        return "pelkor.precision." + std::string(scope) + ".curve";
    }
    // The key of a custom tolerance in millimetres, kept beside the level key of the same scope.
    std::string tolKey(std::string_view scope) const {
        return "pelkor.precision." + std::string(scope) + ".curveTolMm";
    }

    std::unique_ptr<MacPrefs> prefs;
    std::unique_ptr<SettingsDialog> dialog;
    int closes = 0;
};

// OK writes all its targets even when nothing was edited, so the defaults become stored values.
// The checks before opening show that the keys were absent.
TEST_F(SettingsDialogTest, OkWithoutChangesRewritesEveryTargetAndCloses) {
    ASSERT_FALSE(kv.has(MacPrefs::kStorageKey));
    ASSERT_FALSE(kv.has("macText.family"));
    SettingsDialog& d = openDialog();
    EXPECT_EQ(d.draft().d, MacPrefsData{});
    EXPECT_FALSE(d.draft().inch);
    EXPECT_EQ(d.draft().theme, "system");
    // A rewrite of equal settings can't be seen in the state itself, so the store's save counter
    // serves as proof.
    const std::uint64_t savesBefore = store->persistGeneration();
    d.commit();
    EXPECT_EQ(MacPrefs::load(kv), MacPrefsData{});
    EXPECT_TRUE(kv.has(MacPrefs::kStorageKey));
    EXPECT_EQ(store->state().settings.unit, "mm");
    EXPECT_EQ(store->state().settings.theme, "system");
    EXPECT_GT(store->persistGeneration(), savesBefore);
    EXPECT_EQ(kv.getString("macText.family"), "sans");
    EXPECT_EQ(kv.getDouble("macText.size"), ws->textSize());
    EXPECT_EQ(kv.getString(curveKey("v75")), "high");
    EXPECT_EQ(closes, 1);
}

TEST_F(SettingsDialogTest, CurveToleranceIsStoredAsALevelOrAsMillimetres) {
    struct Case {
        const char* name;
        std::optional<double> storedTol;
        double shown;
        std::optional<std::string> curve;  // after OK
        std::optional<double> tol;         // after OK
    };
    // On OK a tolerance that equals a named level is stored as that level alone: 0.05 becomes
    // normal and its millimetre key goes. Another value, such as 0.03, is stored in millimetres
    // with low as its level. With nothing stored the draft shows 0.02, which is written as high.
    const std::vector<Case> cases = {
        {"a custom 0.05 is the normal level", 0.05, 0.05, "normal", std::nullopt},
        {"a custom 0.03 stays custom", 0.03, 0.03, "low", 0.03},
        {"nothing stored is the high level", std::nullopt, 0.02, "high", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The commit of the previous case left its keys behind; the case with nothing stored needs
        // both gone.
        kv.remove(curveKey("v75"));
        kv.remove(tolKey("v75"));
        if (c.storedTol) {
            kv.setString(curveKey("v75"), "low");
            kv.setDouble(tolKey("v75"), *c.storedTol);
        }
        SettingsDialog& d = openDialog();
        EXPECT_DOUBLE_EQ(d.draft().curveTol, c.shown);
        d.commit();
        EXPECT_EQ(kv.getString(curveKey("v75")), c.curve);
        // An empty optional on the expected side means that the key has to be absent.
        EXPECT_EQ(kv.getDouble(tolKey("v75")), c.tol);
    }
}

TEST_F(SettingsDialogTest, TheAllScopeWritesNoPerDeviceKey) {
    // With this switch on, precision belongs to the shared scope all instead of a single device
    // type.
    setPrecisionApplyAll(kv, true);
    SettingsDialog& d = openDialog();
    // 0.07 matches no named level, so it has to appear as millimetres under the shared scope.
    d.setNumber(rows::curveTolerance(), 0.07);
    d.commit();
    EXPECT_EQ(kv.getDouble(tolKey("all")), 0.07);
    EXPECT_FALSE(kv.has(curveKey("v75")));
    EXPECT_FALSE(kv.has(tolKey("v75")));
}

// Commit has to save the state before it writes the curve keys: saving sets the device type from
// the active device, and the curve keys are named after that type. In the other order the level
// would land under v75.
TEST_F(SettingsDialogTest, TheDeviceTypeLeftByTheStateSaveDecidesTheCurveKeys) {
    AppState state;
    BoundDevice device;
    device.id = "dev1";
    device.model = "PELKOR V9 Pro";
    state.boundDevices = {device};
    state.activeDeviceId = "dev1";
    openWorkspace(state);
    // Deliberately disagrees with the active device, so the keys found afterwards tell which of
    // the two types was used.
    kv.setString(kPrecisionDeviceTypeKey, "v75");
    SettingsDialog& d = openDialog();
    d.commit();
    EXPECT_EQ(kv.getString(kPrecisionDeviceTypeKey), "v9");
    EXPECT_EQ(kv.getString(curveKey("v9")), "high");
    EXPECT_FALSE(kv.has(curveKey("v75")));
}

TEST_F(SettingsDialogTest, TheTextHeightIsAtLeastOneAndANonNumberIsOne) {
    // NaN needs a case of its own, because every ordering comparison with it is false and a simple
    // lower-bound test can let it through.
    for (double stored : {0.5, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(stored);
        ws->setTextSize(stored);
        // Nothing is edited: opening and pressing OK is enough to correct the height, both in the
        // workspace and under its key.
        openDialog().commit();
        EXPECT_EQ(ws->textSize(), 1.0);
        EXPECT_EQ(kv.getDouble("macText.size"), 1.0);
    }
}

// The edits change only the draft, so cancel has nothing to undo. Preferences, app state, text
// settings and precision keys are separate targets, and each is compared with its earlier content.
TEST_F(SettingsDialogTest, CancelAfterEditsOnSeveralTabsWritesNothing) {
    // A stored level that differs from the default high, so that a stray write of the curve
    // settings would show.
    kv.setString(curveKey("v75"), "normal");
    const AppState stateBefore = store->fullState();
    // Taken as raw bytes, or as absence, so even a rewrite with equal content would be noticed if
    // the key wasn't there before.
    const std::optional<KvBytes> prefsBefore = kv.getBytes(MacPrefs::kStorageKey);
    const std::uint64_t savesBefore = store->persistGeneration();
    SettingsDialog& d = openDialog();
    d.setSwitch(rows::editorLeft()[1], false);
    d.setNumber(rows::autosave(), 9);
    d.setFont("mono");
    d.setNumber(rows::textHeight(), 40);
    d.pickRadio(rows::designUnits()[1]);
    d.pickContrast("2");
    d.setSlider(rows::slidersLeft()[1], 3);
    d.setTheme("dark");
    d.pickRadio(rows::svgDpi()[1]);
    d.setNumber(rows::curveTolerance(), 0.2);
    // Makes sure the edits reached the draft; if the setters did nothing, the checks below would
    // pass for the wrong reason.
    EXPECT_NE(d.draft().d, prefs->d());
    d.cancel();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(kv.getBytes(MacPrefs::kStorageKey), prefsBefore);
    EXPECT_EQ(prefs->d(), MacPrefsData{});
    EXPECT_EQ(store->fullState(), stateBefore);
    EXPECT_EQ(store->persistGeneration(), savesBefore);
    EXPECT_EQ(ws->textFamily(), "sans");
    EXPECT_FALSE(kv.has("macText.family"));
    EXPECT_EQ(kv.getString(curveKey("v75")), "normal");
    EXPECT_FALSE(kv.has(tolKey("v75")));
    // The next opening shows the stored values again.
    EXPECT_EQ(openDialog().draft().d, MacPrefsData{});
}

// Disabled rows are shown but not editable, and their stored values still have to survive a load
// and an OK. The setters themselves refuse the input, so the rule doesn't depend on the view.
TEST_F(SettingsDialogTest, EveryDisabledRowIgnoresInputAndOkWritesTheLoadedValueBack) {
    // This record is the expected result twice: for the draft after the refused inputs, and for
    // the preferences loaded after OK.
    MacPrefsData stored;
    stored.beginner = true;
    stored.loadDefLayers = false;
    stored.internalDialogs = false;
    stored.reduceMotion = true;
    stored.curveQuality = 0;
    stored.dxfUnit = "yd";
    stored.dxfAutoClose = 0.5;
    stored.dxfArcs = false;
    stored.hpgl = 1000;
    stored.printLine = 0.7;
    stored.camSystem = 0;
    stored.camOverlay = 5;
    stored.camQuality = 0.4;
    stored.camFps = 12.5;
    prefs->save(stored);
    SettingsDialog& d = openDialog();
    const rows::AllRows& all = rows::all();
    int disabled = 0;
    for (const SwitchRow& row : all.switches) {
        if (!row.enabled) {
            // The opposite of the present value, so that an accepted input would be sure to change
            // the draft.
            d.setSwitch(row, !(d.draft().d.*row.field));
            ++disabled;
        }
    }
    for (const NumRow& row : all.numbers) {
        if (!row.enabled) {
            d.setNumber(row, row.get(d.draft()) + 1);
            ++disabled;
        }
    }
    for (const RadioRow& row : all.radios) {
        if (!row.enabled) {
            d.pickRadio(row);
            ++disabled;
        }
    }
    for (const SliderRow& row : all.sliders) {
        if (!row.enabled) {
            d.setSlider(row, 2);
            ++disabled;
        }
    }
    // The number of disabled switches, numbers, radios and sliders, 38 in all. It keeps the loops
    // from passing with no row tested, and it has to be adjusted when a row is enabled or
    // disabled.
    EXPECT_EQ(disabled, 15 + 5 + 17 + 1);
    EXPECT_EQ(d.draft().d, stored);
    d.commit();
    EXPECT_EQ(MacPrefs::load(kv), stored);
}

// The chosen tab lives in the preferences object and not in the draft or the store: it survives
// cancel and a new dialog, but not a new MacPrefs.
TEST_F(SettingsDialogTest, TheTabIsKeptByThePreferencesAndAnUnknownOneShowsTheEditor) {
    SettingsDialog& d = openDialog();
    EXPECT_EQ(d.page(), "editor");
    d.selectTab("camera");
    EXPECT_EQ(prefs->settingsTab(), "camera");
    d.cancel();
    EXPECT_EQ(openDialog().page(), "camera");
    // The open dialog follows at once, since its page is worked out from the preferences when
    // asked. The unknown name falls back to the editor.
    prefs->setSettingsTab("network");
    EXPECT_EQ(dialog->page(), "editor");
    EXPECT_EQ(MacPrefs(kv, *ws).settingsTab(), "editor") << "a new run starts on the editor";
}

TEST_F(SettingsDialogTest, TypedNumbersFollowTheHouseFieldAndTheRowsRanges) {
    struct Case {
        const char* name;
        // A reference, so the rows have to outlive this table.
        const NumRow& row;
        const char* typed;
        double expected;
    };
    // Where the text is no number, the expected value is the one loaded into the draft: 16, 0.02
    // and 10.
    const std::vector<Case> cases = {
        {"autosave rounds half away", rows::autosave(), "2.5", 3},
        {"autosave at most 120", rows::autosave(), "200", 120},
        {"autosave at least 0", rows::autosave(), "-5", 0},
        {"height with a decimal comma", rows::textHeight(), "12,5", 12.5},
        {"height at least 1", rows::textHeight(), "0.5", 1},
        {"height at most 500", rows::textHeight(), "600", 500},
        {"grid snap at least 0.01", rows::grids()[1], "0", 0.01},
        {"grid snap not rounded", rows::grids()[1], "3.333", 3.333},
        {"click tolerance at most 20", rows::grids()[2], "25", 20},
        {"grid spacing at least 0.5", rows::grids()[0], "0.2", 0.5},
        {"tolerance at least 0.005", rows::curveTolerance(), "0.001", 0.005},
        {"tolerance at most 1", rows::curveTolerance(), "2", 1},
        {"tolerance with a decimal comma", rows::curveTolerance(), "0,03", 0.03},
        {"nan is not a number", rows::textHeight(), "nan", 16},
        {"inf is not a number", rows::curveTolerance(), "inf", 0.02},
        {"a word is not a number", rows::grids()[3], "ten", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The draft takes its text height from the workspace, so this fixes the value that the
        // refused nan has to leave in place.
        ws->setTextSize(16);
        openDialog();
        EXPECT_DOUBLE_EQ(typeInto(c.row, c.typed), c.expected);
        EXPECT_TRUE(std::isfinite(c.row.get(dialog->draft())));
    }
    // Starting from 2, a typed 2.5 has to end as 3; the rounding belongs to the autosave row, as
    // 3.333 in the grid row stays whole.
    openDialog();
    EXPECT_EQ(dialog->draft().d.autosaveMin, 2);
    typeInto(rows::autosave(), "2.5");
    EXPECT_EQ(dialog->draft().d.autosaveMin, 3);
    // The model refuses a non-finite value whatever field hands it on.
    dialog->setNumber(rows::grids()[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(dialog->draft().d.gridSpacing, 10);
}

// The row's format alone carries the digits and bounds, so a bare field is enough. The second step
// down stays on the lower bound 0.005, and a step up from 0.995 ends on the upper bound 1.
TEST_F(SettingsDialogTest, TheCurveToleranceShowsThreeDecimalsAndStepsWithinItsRange) {
    const LBNumModel shown(rows::curveTolerance().format, 0.05);
    EXPECT_EQ(shown.text(), "0.050");
    LBNumModel field(rows::curveTolerance().format, 0.010);
    field.step(-1);
    EXPECT_DOUBLE_EQ(field.value(), 0.005);
    field.step(-1);
    EXPECT_DOUBLE_EQ(field.value(), 0.005);
    LBNumModel top(rows::curveTolerance().format, 0.995);
    top.step(+1);
    EXPECT_DOUBLE_EQ(top.value(), 1.0);
    LBNumModel camera(rows::cameraRates()[0].format, 2.5);
    EXPECT_EQ(camera.text(), "2.5fps");
}

// The picker works with text ids while the preferences hold an integer. An id has to be a whole
// number in full: both x and 1.5 give 0, and 1.5 isn't cut to 1.
TEST_F(SettingsDialogTest, TheContrastPickerMapsIdsAndIntegers) {
    EXPECT_EQ(SettingsDialog::contrastId(2), "2");
    EXPECT_EQ(SettingsDialog::contrastOfId("1"), 1);
    EXPECT_EQ(SettingsDialog::contrastOfId("x"), 0);
    EXPECT_EQ(SettingsDialog::contrastOfId("1.5"), 0);
    EXPECT_EQ(pickerShownTitle(SettingsDialog::contrastItems(), "2"), "High Contrast");
    SettingsDialog& d = openDialog();
    d.pickContrast("2");
    d.commit();
    EXPECT_EQ(prefs->d().gridContrast, 2);
    EXPECT_EQ(openDialog().draft().d.gridContrast, 2);
}

// Out-of-range positions are treated differently on each path: a stored 7 is shown as the last
// name but kept in the draft, whereas a move to 9 is clamped and stored as 3.
TEST_F(SettingsDialogTest, SliderNamesAreClampedAndMovesStoreWholePositions) {
    const SliderRow& icons = rows::slidersLeft()[1];
    EXPECT_EQ(icons.names[sliderShownIndex(7, icons.names.size())].en, "Larger");
    EXPECT_EQ(icons.names[sliderShownIndex(-2, icons.names.size())].en, "Small");
    MacPrefsData stored;
    stored.iconSize = 7;
    prefs->save(stored);
    SettingsDialog& d = openDialog();
    EXPECT_EQ(d.draft().d.iconSize, 7) << "kept until the slider moves";
    d.setSlider(icons, 9);
    EXPECT_EQ(d.draft().d.iconSize, 3);
}

// The revision rises by one for each OK that changes the icon size or the font size. The first
// commit alters only switches and must leave it alone, although it saves preferences too.
TEST_F(SettingsDialogTest, UiRevRisesOnlyForIconOrFontSizeChanges) {
    const std::int64_t start = prefs->uiRev();
    SettingsDialog& a = openDialog();
    a.setSwitch(rows::displayLeft()[3], true);
    a.setSwitch(rows::displayRight()[0], true);
    a.commit();
    EXPECT_EQ(prefs->uiRev(), start);
    SettingsDialog& b = openDialog();
    b.setSlider(rows::slidersLeft()[1], 3);
    b.commit();
    EXPECT_EQ(prefs->uiRev(), start + 1);
    SettingsDialog& c = openDialog();
    c.setSlider(rows::slidersRight()[1], 2);
    c.commit();
    EXPECT_EQ(prefs->uiRev(), start + 2);
}

TEST_F(SettingsDialogTest, RadiosWriteOnlyTheirOwnChoice) {
    MacPrefsData stored;
    // 90 is none of the choices offered, so no radio is selected, and the load doesn't force the
    // value to the nearest one.
    stored.svgDpi = 90;
    prefs->save(stored);
    SettingsDialog& d = openDialog();
    for (const RadioRow& row : rows::svgDpi()) {
        EXPECT_FALSE(row.selected(d.draft()));
    }
    d.pickRadio(rows::svgDpi()[1]);
    EXPECT_EQ(d.draft().d.svgDpi, 72);
    // The unit belongs to the app state and the resolution to the preferences; picking one must
    // not disturb the 72 picked before.
    d.pickRadio(rows::designUnits()[1]);
    d.commit();
    EXPECT_EQ(store->state().settings.unit, "inch");
    EXPECT_EQ(prefs->d().svgDpi, 72);
    EXPECT_TRUE(openDialog().draft().inch);
}

TEST_F(SettingsDialogTest, TheFontPopUpListsTheBuiltInDesignsThenTheInstalledFamilies) {
    // Four built-in designs come first, so two installed families make six items, with the last at
    // index 5. An installed family serves as its own id and title, and that id is what the store
    // receives.
    const PickerItems items = SettingsDialog::fontItems({"DejaVu Sans", "Noto Serif"});
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[2], (std::pair<std::string, std::string>{"mono", "Mono (System)"}));
    EXPECT_EQ(items[5], (std::pair<std::string, std::string>{"Noto Serif", "Noto Serif"}));
    SettingsDialog& d = openDialog();
    d.setFont("DejaVu Sans");
    d.commit();
    EXPECT_EQ(kv.getString("macText.family"), "DejaVu Sans");
}

// Every label and tip of the rows is in the desktop text tables (languages of other scripts,
// where no text reads as its English).
TEST(SettingsRows, EveryTextIsTranslated) {
    // Texts are gathered from the same tables the dialog uses, so a new row is checked without a
    // change here.
    std::vector<TextPair> texts;
    const rows::AllRows& all = rows::all();
    // Takes an optional because a row may have no tip; a missing one adds nothing to the list.
    auto add = [&texts](const std::optional<TextPair>& pair) {
        if (pair) {
            texts.push_back(*pair);
        }
    };
    for (const SwitchRow& r : all.switches) {
        add(r.label);
        add(r.tip);
    }
    for (const NumRow& r : all.numbers) {
        add(r.label);
        add(r.tip);
    }
    for (const RadioRow& r : all.radios) {
        // Labels with DPI or an inch mark are left out of the comparison with English; the tips of
        // these rows are still checked.
        if (r.label.en.find("DPI") == std::string_view::npos &&
            r.label.en.find('"') == std::string_view::npos) {
            add(r.label);
        }
        add(r.tip);
    }
    for (const SliderRow& r : all.sliders) {
        add(r.label);
        add(r.tip);
        for (const TextPair& name : r.names) {
            add(name);
        }
    }
    for (const SettingsTab& tab : SettingsDialog::tabs()) {
        add(tab.title);
    }
    for (const char* language : {"ar", "ja", "ru", "ko", "th"}) {
        for (const TextPair& pair : texts) {
            // A text equal to its English counts as untranslated. The check doesn't stop the test,
            // so one run names every gap with its language.
            EXPECT_NE(MacI18n::text(pair.zh, pair.en, language), pair.en)
                << language << ": " << pair.en;
        }
    }
}

}  // namespace
}  // namespace pelkor
