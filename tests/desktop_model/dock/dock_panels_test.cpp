// dock_panels_test.cpp - The dock's panels as models: status bar texts, the layers panel, the
// material library and the palette bar, over a real store and no QApplication.
#include <gtest/gtest.h>

#include <limits>

#include "desktop/model/bars/num_field_model.h"
#include "desktop/model/bars/palette_bar.h"
#include "desktop/model/bars/status_bar.h"
#include "desktop/model/dock/cuts_panel.h"
#include "desktop/model/dock/library_panel.h"
#include "desktop_model/workspace_fixture.h"
#include "i18n/layer_palette.h"
#include "model/device/material_preset.h"
#include "model/record_samples.h"

namespace pelkor {
namespace {

using test::rectAt;

// Works on its own copy of the element and returns it, so calls can be nested inside a list. An
// empty layer puts the shape under Default.
DesignElement on(DesignElement e, std::optional<std::int64_t> layer, bool fill = false) {
    e.layer = layer;
    e.fill = fill;
    return e;
}

// An image that starts out filled, so that a test can tell whether a layer change has touched its
// fill.
DesignElement photo(std::string id, std::optional<std::int64_t> layer = std::nullopt) {
    DesignElement e = rectAt(std::move(id), 0, 0, 5, 5);
    e.type = "image";
    e.layer = layer;
    e.fill = true;
    return e;
}

using DockPanels = test::WorkspaceTest;

// ---- Status bar

TEST_F(DockPanels, StatusTextsFollowPointerSelectionUnitAndConnection) {
    // The size is a whole number of inches, 25.4 by 50.8 mm being 1 by 2, so the same shape checks
    // both units without rounding.
    MacWS& w = openWithElements({rectAt("a", 0, 0, 25.4, 50.8)});
    EXPECT_EQ(statusPointerText(w), "x: \u2014, y: \u2014") << "no unit off the canvas";
    EXPECT_EQ(statusSelectionText(w), std::nullopt) << "absent, not empty";
    w.setCursor(Point{12.5, 3});
    EXPECT_EQ(statusPointerText(w), "x: 12.50, y: 3.00 mm");
    w.setSel({"a"});
    EXPECT_EQ(statusSelectionText(w), "Selection: 25.40 \u00d7 50.80 mm");

    // The unit is changed in the store and not through the workspace. The texts must pick it up at
    // the next call, with three decimals for inches where millimetres have two.
    store->edit([](AppState& s) { s.settings.unit = "inch"; });
    w.setCursor(Point{25.4, 2.54});
    EXPECT_EQ(statusPointerText(w), "x: 1.000, y: 0.100 in");
    EXPECT_EQ(statusSelectionText(w), "Selection: 1.000 \u00d7 2.000 in");

    // The connection and machine texts are computed from the state passed in, so a state filled by
    // hand is enough and no session is involved.
    DeviceState device;
    device.connected = true;
    device.connectionType = "wifi";
    device.state = "Run";
    device.mposX = 12.345;
    device.mposY = -3;
    EXPECT_EQ(statusConnectionText(device), "Connected \u00b7 Wi-Fi");
    EXPECT_EQ(statusMachineText(device), "Run \u00b7 X12.3 Y-3.0");
    // State and position keep their old values here. Only the connected flag changes, which shows
    // that it alone decides whether the machine text exists.
    device.connected = false;
    EXPECT_EQ(statusConnectionText(device), "Disconnected");
    EXPECT_EQ(statusMachineText(device), std::nullopt) << "the position goes with the link";

    // The simulator is named in the interface language; technical link names stand as they are.
    device.connected = true;
    device.connectionType = "simulator";
    EXPECT_EQ(statusConnectionText(device), "Connected \u00b7 Simulator");
    for (const auto& [language, simulator] :
         {std::pair{"zh", "\u6a21\u62df\u5668"},
          std::pair{"ar", "\u0627\u0644\u0645\u062d\u0627\u0643\u064a"}}) {
        // The lambda needs a named copy, because a structured binding cannot be captured before
        // C++20.
        const std::string code = language;
        store->edit([code](AppState& s) { s.settings.language = code; });
        EXPECT_EQ(linkLabel("simulator"), simulator) << language;
        EXPECT_EQ(linkLabel("wifi"), "Wi-Fi") << language;
    }
}

TEST_F(DockPanels, TheShearSwitchOutlivesARestartAndTheOthersDoNot) {
    MacWS& w = openWithElements({});
    std::vector<StatusSwitch> switches = statusSwitches(w);
    // The switches are read by position below, Move at 0 and Shear at 3, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(switches.size(), 4u);
    EXPECT_EQ(switches[3].label, "Shear");
    setHandlePermission(w, HandlePermission::Shear, false);
    setHandlePermission(w, HandlePermission::Move, false);
    EXPECT_FALSE(statusSwitches(w)[0].on);

    // A second workspace from the same fixture plays the restart: it sees only what the first one
    // stored. Both switches were turned off before, so the difference below comes from what is
    // kept.
    MacWS& again = makeWorkspace();
    switches = statusSwitches(again);
    EXPECT_TRUE(switches[0].on) << "Move starts on at each launch";
    EXPECT_FALSE(switches[3].on) << "Shear is kept off";
}

// ---- Layers panel

TEST_F(DockPanels, RowsCountShapesAndARecordlessLayerCountsUnderDefault) {
    // Four shapes cover the ways of counting: two on a layer with a record, one on layer 7 without
    // a record and one with no layer. Layer 30 has a record but no shapes and must still get a
    // row.
    MacWS& w = openLayered({on(rectAt("a", 0, 0, 1, 1), 3), on(rectAt("b", 0, 0, 1, 1), 3),
                            on(rectAt("c", 0, 0, 1, 1), 7), on(rectAt("d", 0, 0, 1, 1), {})},
                           {test::plainLayer(3, "fill"), test::plainLayer(30)});
    CutsPanelView view = cutsPanelView(w);
    ASSERT_EQ(view.rows.size(), 3u);
    // The Default row comes first and carries no layer, which is how it is told from the rows of
    // real records.
    EXPECT_FALSE(view.rows[0].layer);
    EXPECT_EQ(view.rows[0].modeText, "Default (2)") << "c names layer 7, which has no record";
    // With no hand-set parameters, the Default row shows the speed and power of the active preset,
    // oak-3mm.
    EXPECT_EQ(view.rows[0].speedPower, "1800/55");
    // While no layer is picked, the Default row counts as the picked one.
    EXPECT_TRUE(view.rows[0].picked);
    EXPECT_EQ(view.rows[1].name, "C03");
    EXPECT_EQ(view.rows[1].modeText, "Fill (2)");
    EXPECT_EQ(view.rows[1].speedPower, "1000/50");
    // Row names put a C before the palette label, so layer 30, labelled T1, becomes CT1.
    EXPECT_EQ(view.rows[2].name, "CT1");
    EXPECT_EQ(view.rows[2].modeText, "Line (0)");
    EXPECT_FALSE(view.hint);
    EXPECT_FALSE(view.buttonsEnabled());

    selectLayer(w, 3);
    view = cutsPanelView(w);
    EXPECT_TRUE(view.rows[1].picked);
    EXPECT_FALSE(view.rows[0].picked);
    ASSERT_TRUE(view.picked);
    EXPECT_EQ(view.picked->index, 3);

    // An id without a record is still a pick. No row is marked then, not even Default, and the
    // buttons stay disabled as they do when nothing is picked.
    selectLayer(w, 9);
    view = cutsPanelView(w);
    EXPECT_FALSE(view.picked) << "an id without a record shows the defaults";
    EXPECT_FALSE(view.buttonsEnabled());
    for (const CutsRow& row : view.rows) {
        EXPECT_FALSE(row.picked);
    }

    // The Default row is there only for shapes that need it. With neither shapes nor layers the
    // list is empty and the hint takes its place.
    MacWS& onLayers = openLayered({on(rectAt("a", 0, 0, 1, 1), 3)}, {test::plainLayer(3)});
    EXPECT_EQ(cutsPanelView(onLayers).rows.size(), 1u) << "no Default row";
    MacWS& empty = openLayered({}, {});
    EXPECT_TRUE(cutsPanelView(empty).hint);
    EXPECT_TRUE(cutsPanelView(empty).rows.empty());
}

// Typed text passes two stages: the field parses it and refuses what is not a finite number, then
// the commit rounds and clamps the value and stores it.
TEST_F(DockPanels, LayerFieldsRoundAndClampAndRefuseWhatIsNoNumber) {
    struct Case {
        LayerField field;
        const char* typed;
        std::optional<double> stored;  // none: nothing stored, no undo step
    };
    // Passes run from 1 to 50 and speed from 10 to 20000, with halves rounded up, so 2.5 passes
    // become 3. The interval keeps its fraction, has a floor of 0.01 and accepts a comma as the
    // decimal sign. "1e999" is written as a number but overflows a double, so it is refused like
    // "inf".
    const Case cases[] = {
        {LayerField::Passes, "0", 1},        {LayerField::Passes, "60", 50},
        {LayerField::Passes, "2.5", 3},      {LayerField::Speed, "5", 10},
        {LayerField::Speed, "25000", 20000}, {LayerField::Power, "-2.5", 0},
        {LayerField::MinPower, "49.5", 50},  {LayerField::Interval, "0", 0.01},
        {LayerField::Interval, "1,5", 1.5},  {LayerField::Interval, "5", 5},
        {LayerField::Interval, "inf", {}},   {LayerField::Speed, "nan", {}},
        {LayerField::Power, "1e999", {}},    {LayerField::Passes, "two", {}},
        {LayerField::Passes, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MacWS& w = openLayered({}, {test::plainLayer(4)});
        selectLayer(w, 4);
        // Read before the field is used, so that a refused entry can be compared with the value it
        // must leave alone.
        const double before = layerFieldValue(*w.layerById(4), c.field);
        // The field of the panel: Return hands a finite typed number to the commit.
        NumFieldModel field(layerFieldDigits(c.field), before);
        field.commit = layerFieldCommit(*pickedLayerBinding(w), c.field);
        field.setText(c.typed);
        // The result of submit tells whether the text was accepted, not whether it was stored as
        // typed: "60" passes returns true and stores 50.
        EXPECT_EQ(field.submit(), c.stored.has_value());
        EXPECT_EQ(layerFieldValue(*w.layerById(4), c.field), c.stored.value_or(before));
        // An accepted entry costs exactly one undo step, and a refused one must not leave an empty
        // step behind.
        EXPECT_EQ(w.undoStack().size(), c.stored ? 1u : 0u);
        EXPECT_TRUE(std::isfinite(w.layerById(4)->interval));
    }
}

// A shape's fill follows the mode of its layer. The fill and line modes set it on the shapes that
// are not images, while the image mode leaves it as it was.
TEST_F(DockPanels, ModeAndFieldChangesKeepTheFillOfTheLayersShapesInStep) {
    struct Case {
        const char* name;
        std::function<void(MacWS&)> change;
        bool lineFill;   // the non-image shape on the layer
        bool photoFill;  // an image keeps its own
    };
    // The speed case shows that any field commit brings the fills in line, not just a change of
    // mode. The shape starts filled on a line layer, and storing a speed of 700 clears its fill.
    const Case cases[] = {
        {"fill", [](MacWS& w) { setLayerMode(w, 2, "fill"); }, true, true},
        {"line", [](MacWS& w) { setLayerMode(w, 2, "line"); }, false, true},
        {"image leaves fills", [](MacWS& w) { setLayerMode(w, 2, "image"); }, true, true},
        {"speed of a line layer",
         [](MacWS& w) { layerFieldCommit(*pickedLayerBinding(w), LayerField::Speed)(700); }, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = openLayered({on(rectAt("a", 0, 0, 1, 1), 2, true), photo("p", 2)},
                               {test::plainLayer(2)});
        selectLayer(w, 2);
        c.change(w);
        EXPECT_EQ(element("a").fill, c.lineFill);
        EXPECT_EQ(element("p").fill, c.photoFill);
        // The layer's record and the fills of its shapes change in one step, so a single undo must
        // bring back both.
        EXPECT_EQ(w.undoStack().size(), 1u);
        w.undo();
        EXPECT_EQ(element("a").fill, true);
    }
}

TEST_F(DockPanels, RowSwitchesAndTabSwitchesWriteTheirRecord) {
    MacWS& w = openLayered({}, {test::plainLayer(1), test::plainLayer(2)});
    flipLayerSwitch(w, 2, LayerSwitch::Air);
    flipLayerSwitch(w, 2, LayerSwitch::Output);
    EXPECT_TRUE(w.layerById(2)->air);
    EXPECT_FALSE(w.layerById(2)->output);
    EXPECT_TRUE(w.layerById(1)->output) << "only the row's own layer";

    selectLayer(w, 1);
    // The tabsOn value is optional, and an absent one is read as on. Code that tests it directly
    // would take an untouched layer for one with tabs off.
    EXPECT_TRUE(skipInnerEnabled(*w.layerById(1))) << "an absent tabsOn counts as on";
    pickedLayerBinding(w)->setTabsOn(false);
    EXPECT_EQ(w.layerById(1)->tabsOn, false);
    EXPECT_FALSE(skipInnerEnabled(*w.layerById(1)));
    // The tab switch is off by now, yet the binding still stores skipInner. Being disabled
    // concerns the control and not the record.
    pickedLayerBinding(w)->setSkipInner(true);
    EXPECT_EQ(w.layerById(1)->tabSkipInner, true);
    // Two flips and two tab switches make four steps. Picking a layer adds none.
    EXPECT_EQ(w.undoStack().size(), 4u);
}

TEST_F(DockPanels, MovingDeletingAndDuplicatingThePickedLayer) {
    MacWS& w = openLayered({on(rectAt("a", 0, 0, 1, 1), 5), on(rectAt("b", 0, 0, 1, 1), 6)},
                           {test::plainLayer(5), test::plainLayer(6), test::plainLayer(7)});
    selectLayer(w, 5);
    // Layer 5 is already first, so the order stays the same, but the move still adds an undo step.
    // The count of 3 below includes this one and the equally idle move of the last layer.
    moveSelectedLayer(w, -1);
    EXPECT_EQ(order(), (std::vector<std::int64_t>{5, 6, 7})) << "the first does not move up";
    EXPECT_EQ(w.undoStack().size(), 1u) << "but the step is recorded";
    moveSelectedLayer(w, +1);
    EXPECT_EQ(order(), (std::vector<std::int64_t>{6, 5, 7}));
    selectLayer(w, 7);
    moveSelectedLayer(w, +1);
    EXPECT_EQ(order(), (std::vector<std::int64_t>{6, 5, 7})) << "the last does not move down";
    EXPECT_EQ(w.undoStack().size(), 3u);

    selectLayer(w, 6);
    // Deleting a layer keeps its shapes. It removes the record, clears the pick and takes the
    // layer from the shapes, so b moves to the Default row while a stays on layer 5.
    deleteSelectedLayer(w);
    EXPECT_EQ(order(), (std::vector<std::int64_t>{5, 7}));
    EXPECT_EQ(w.selLayer(), std::nullopt);
    EXPECT_EQ(element("b").layer, std::nullopt);
    CutsPanelView view = cutsPanelView(w);
    EXPECT_EQ(view.rows[0].modeText, "Default (1)") << "its shapes come back under Default";
    EXPECT_TRUE(view.rows[0].picked);

    selectLayer(w, 5);
    duplicateSelectedLayer(w);
    // Layers 5 and 7 remain at this point, so the lowest free number is 0.
    EXPECT_EQ(w.selLayer(), 0) << "the copy takes the lowest free number and is picked";
    // The speed comes from layer 5, whose plain record has 1000. A layer made from the defaults
    // would have 1800.
    EXPECT_EQ(w.layerById(0)->speed, 1000);

    // Records 0 to 29 use up all the numbers a copy may take. Duplicating then does nothing: no
    // record, no new pick and no undo step.
    std::vector<LayerParams> full;
    for (std::int64_t i = 0; i < 30; ++i) {
        full.push_back(test::plainLayer(i));
    }
    MacWS& crowded = openLayered({}, full);
    selectLayer(crowded, 12);
    duplicateSelectedLayer(crowded);
    EXPECT_EQ(crowded.layers().size(), 30u) << "30 and 31 are never used for copies";
    EXPECT_EQ(crowded.selLayer(), 12);
    EXPECT_TRUE(crowded.undoStack().empty());
}

TEST_F(DockPanels, DefaultFieldsStoreHandSetParametersAndSaveThem) {
    openLayered({rectAt("a", 0, 0, 1, 1)}, {});
    // The first commit creates the hand-set parameters. It starts from the active preset, oak-3mm,
    // and replaces one field, here with 5 raised to the minimum of 10.
    defaultFieldCommit(*store, DefaultField::Speed)(5);
    // The optional is dereferenced next, so the test has to stop here if the commit stored
    // nothing.
    ASSERT_TRUE(store->state().customParams);
    const ProcessParams& p = *store->state().customParams;
    const MaterialPreset& oak = materialPresetFor("oak-3mm");
    EXPECT_EQ(p.speed, 10);
    EXPECT_EQ(p.power, oak.power);
    EXPECT_EQ(p.passes, oak.passes);
    EXPECT_TRUE(p.overscan);
    EXPECT_TRUE(p.constantPower);
    // The value goes straight to the commit, without a number field in front of it. The commit
    // therefore has to refuse what is not finite by itself.
    defaultFieldCommit(*store, DefaultField::Power)(std::numeric_limits<double>::infinity());
    EXPECT_EQ(store->state().customParams->power, oak.power) << "an infinity stores nothing";
    defaultFieldCommit(*store, DefaultField::Passes)(60);
    EXPECT_EQ(store->state().customParams->passes, 50);
    EXPECT_EQ(store->state().customParams->speed, 10) << "the other fields stay";
    // Pending saves have to be finished before the stored state is read, or the comparison could
    // meet an older one.
    finishSaves();
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->customParams, store->state().customParams);
}

// ---- Material library

TEST_F(DockPanels, LibraryRowsAndTheirTarget) {
    MacWS& w = openLayered({}, {test::plainLayer(3)});
    const std::vector<LibraryRow> rows = libraryRows();
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0].preset->id, "oak-3mm");
    // The line joins speed, power, passes and mode. The mode is shown by its text, here Engrave,
    // and falls back to the stored word when there is none.
    EXPECT_EQ(rows[0].detail, "1800 mm/min \u00b7 55% \u00b7 \u00d71 \u00b7 Engrave");
    EXPECT_EQ(presetModeText("cut"), "Cut");
    EXPECT_EQ(presetModeText("raster"), "raster") << "a mode without a text shows as stored";

    EXPECT_EQ(libraryTargetText(w), "\u2192 Default");
    selectLayer(w, 3);
    EXPECT_EQ(libraryTargetText(w), "\u2192 C03");
    // The target text is built from the picked number alone. Layer 31 has no record here and is
    // still named, with the label T2 after the C.
    selectLayer(w, 31);
    EXPECT_EQ(libraryTargetText(w), "\u2192 CT2") << "named whether or not a record exists";
    showPresetPicker(w);
    EXPECT_EQ(w.sheet(), "presets");
}

TEST_F(DockPanels, APresetGoesToThePickedLayerOrToTheDefaults) {
    const MaterialPreset& plywood = materialPresetFor("plywood-3");
    // Makes sure the lookup returned this very preset, as the numbers below belong to it.
    ASSERT_EQ(plywood.id, "plywood-3");
    MacWS& w = openLayered({rectAt("free", 0, 0, 1, 1)}, {test::plainLayer(3, "fill")});
    selectLayer(w, 3);
    // With a recorded layer picked, the preset writes speed, power and passes into that record as
    // one undoable step. The active preset, which feeds the defaults, stays as it was.
    applyPreset(w, plywood);
    EXPECT_EQ(w.layerById(3)->speed, 400);
    EXPECT_EQ(w.layerById(3)->power, 75);
    EXPECT_EQ(w.layerById(3)->passes, 2);
    EXPECT_EQ(w.layerById(3)->mode, "fill") << "the mode stays although the preset cuts";
    EXPECT_EQ(store->state().activePresetId, "oak-3mm");
    w.undo();
    EXPECT_EQ(w.layerById(3)->speed, 1000);

    selectDefaultGroup(w);
    // Sets a default by hand, so that the preset has something to drop. Hand-set parameters take
    // precedence over the preset, and if they were kept the Default row would still show 999.
    defaultFieldCommit(*store, DefaultField::Speed)(999);
    ASSERT_TRUE(store->state().customParams);
    applyPreset(w, plywood);
    EXPECT_EQ(store->state().activePresetId, "plywood-3");
    EXPECT_EQ(store->state().customParams, std::nullopt) << "the edited default is dropped";
    EXPECT_EQ(cutsPanelView(w).rows[0].speedPower, "400/75");

    // A picked id whose record an undo removed: the defaults change, the header keeps the id.
    w.setSel({"free"});
    // The click makes layer 8 from the selection and picks it. Undo takes the record away but not
    // the pick, which leaves a picked id without a record.
    paletteChipClicked(w, 8);
    w.undo();
    EXPECT_EQ(w.selLayer(), 8);
    // The preset goes to the defaults because layer 8 has no record. What counts is the record and
    // not the pick, although the target text goes on naming C08.
    applyPreset(w, materialPresetFor("oak-3mm"));
    EXPECT_EQ(store->state().activePresetId, "oak-3mm");
    EXPECT_EQ(libraryTargetText(w), "\u2192 C08");
}

// The picked layer belongs to the project it was picked in: another project starts on the
// defaults, and Apply changes none of its layers.
TEST_F(DockPanels, AnotherProjectDropsThePickedLayer) {
    Project first;
    first.id = "proj_a";
    first.layers = std::vector<LayerParams>{test::plainLayer(3, "fill")};
    // Both projects hold a layer 3 with the same values. A pick carried over would find a matching
    // record in the second project, and the preset would change it unnoticed.
    Project second = first;
    second.id = "proj_b";
    MacWS& w = openWith({first, second});
    selectLayer(w, 3);
    EXPECT_EQ(libraryTargetText(w), "\u2192 C03");

    w.openProject("proj_b");
    EXPECT_EQ(w.selLayer(), std::nullopt);
    EXPECT_EQ(libraryTargetText(w), "\u2192 Default");
    applyPreset(w, materialPresetFor("plywood-3"));
    // If the pick had survived, plywood-3 would have set this speed to 400. The preset became the
    // active one instead.
    EXPECT_EQ(w.layerById(3)->speed, 1000);
    EXPECT_EQ(store->state().activePresetId, "plywood-3");

    selectLayer(w, 3);
    // A new project has to drop the pick just as opening another one does.
    w.newProject();
    EXPECT_EQ(w.selLayer(), std::nullopt);
}

// ---- Palette bar

TEST_F(DockPanels, ChipsShowColourLabelBorderAndHelp) {
    MacWS& w = openLayered({rectAt("a", 0, 0, 1, 1)}, {test::plainLayer(3), test::plainLayer(9)});
    selectLayer(w, 9);
    std::vector<PaletteChip> chips = paletteChips(w, true);
    ASSERT_EQ(chips.size(), 32u);
    EXPECT_EQ(chips[5].label, "05");
    EXPECT_EQ(chips[31].label, "T2");
    EXPECT_EQ(chips[5].help, "Assign to layer C05");
    // Layer 9 has a record and is picked as well, so Picked wins over Used. Layer 3 has a record
    // only, and layer 4 has neither.
    EXPECT_EQ(chips[9].border, PaletteChip::Border::Picked);
    EXPECT_EQ(chips[3].border, PaletteChip::Border::Used);
    EXPECT_EQ(chips[4].border, PaletteChip::Border::None);
    for (const PaletteChip& chip : chips) {
        // Five chips carry white text, and the loop checks all 32 so that no other chip does.
        const bool white = chip.layer == 0 || chip.layer == 9 || chip.layer == 10 ||
                           chip.layer == 25 || chip.layer == 27;
        EXPECT_EQ(chip.whiteText, white) << chip.layer;
        EXPECT_EQ(chip.color, layerColorAt(chip.layer));
    }
    // Layer 1 is pure blue, dark enough for a brightness rule to choose white, but it is not on
    // the list.
    EXPECT_FALSE(chips[1].whiteText) << "a fixed list, not a brightness test";
    // Without labels a chip holds a single space and not an empty text.
    EXPECT_EQ(paletteChips(w, false)[5].label, " ");

    EXPECT_FALSE(paletteEnabled(w));
    // A click needs selected shapes to work on. Without them it makes no layer, in line with the
    // palette being disabled.
    paletteChipClicked(w, 6);
    EXPECT_FALSE(w.layerById(6)) << "nothing without a selection";
    w.setSel({"a"});
    EXPECT_TRUE(paletteEnabled(w));
}

// The selection decides the new layer's mode: an image anywhere in it gives image, otherwise a
// filled shape gives fill, otherwise the mode is line.
TEST_F(DockPanels, AChipClickMakesTheLayerFromTheSelection) {
    struct Case {
        const char* name;
        std::vector<DesignElement> elements;
        std::int64_t chip;
        const char* mode;
        bool output;
    };
    // Layer 30 is a tool layer and starts with its output off, while layers 4 and 12 start with it
    // on.
    const Case cases[] = {
        {"a line and a filled rectangle",
         {rectAt("line", 0, 0, 1, 1), on(rectAt("filled", 0, 0, 1, 1), {}, true)},
         4,
         "fill",
         true},
        {"a tool layer", {rectAt("line", 0, 0, 1, 1)}, 30, "line", false},
        {"a photo among others", {rectAt("line", 0, 0, 1, 1), photo("p")}, 12, "image", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = openLayered(c.elements, {});
        IdSet all;
        for (const DesignElement& e : c.elements) {
            all.insert(e.id);
        }
        w.setSel(all);
        paletteChipClicked(w, c.chip);
        ASSERT_TRUE(w.layerById(c.chip));
        const LayerParams made = *w.layerById(c.chip);
        EXPECT_EQ(made.mode, c.mode);
        EXPECT_EQ(made.output, c.output);
        // A new layer takes its speed and power from the active defaults, 1800 and 55, and not
        // from the shapes.
        EXPECT_EQ(made.speed, 1800);
        EXPECT_EQ(made.power, 55);
        EXPECT_EQ(w.selLayer(), c.chip);
        // Chips stand in layer order, so the layer's number is also its index in the list.
        EXPECT_EQ(paletteChips(w, true)[static_cast<std::size_t>(c.chip)].border,
                  PaletteChip::Border::Picked);
        // The unfilled shape becomes filled when the layer is made as fill, because the mode
        // applies to all its shapes. On an image layer it stays unfilled.
        EXPECT_EQ(element("line").fill, std::string(c.mode) == "fill");
        // Making the layer and assigning the shapes count as one step, so one undo removes the
        // record and clears the layer of the shapes.
        w.undo();
        EXPECT_FALSE(w.layerById(c.chip));
        EXPECT_EQ(element("line").layer, std::nullopt);
    }
}

}  // namespace
}  // namespace pelkor
