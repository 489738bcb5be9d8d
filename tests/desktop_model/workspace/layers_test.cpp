// layers_test.cpp - Putting elements on layers, changing, moving, removing, duplicating layers.
#include <gtest/gtest.h>

#include "desktop/model/workspace/layer_records.h"
#include "desktop_model/workspace_fixture.h"
#include "model/device/material_preset.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::WorkspaceTest;

// Exercises the layer operations of a workspace: how a layer record comes into being, changes
// mode, moves, disappears or is copied, and what that does to the elements on it. Small helpers
// build records and elements, the fixture opens them as a project, and each test then reads the
// result back through layerById, element or order. Some operations are called on the workspace
// itself, while the static "Body" functions run inside edit, which hands them the project. Undo
// stack sizes show which calls leave a step behind.
LayerParams layer(std::int64_t index, std::string mode = "line") {
    LayerParams l;
    l.index = index;
    l.mode = std::move(mode);
    l.show = true;
    l.output = true;
    return l;
}

DesignElement filled(std::string id) {
    DesignElement e = rectAt(std::move(id), 0, 0, 5, 5);
    e.fill = true;
    return e;
}

DesignElement photo(std::string id) {
    DesignElement e = rectAt(std::move(id), 0, 0, 5, 5);
    e.type = "image";
    return e;
}

using Layers = WorkspaceTest;

TEST_F(Layers, PuttingTheSelectionOnANewLayer) {
    struct Case {
        const char* name;
        std::vector<DesignElement> elements;
        std::vector<LayerParams> layers;
        std::int64_t index;
        std::string mode;
        bool output;
        std::vector<bool> fills;
    };
    DesignElement lockedFilled = filled("locked");
    lockedFilled.locked = true;
    // With no record at the index, the mode comes from the selected elements: an image among them
    // gives "image", otherwise a filled one gives "fill", otherwise "line". An existing record
    // keeps its mode and the elements follow it, so two unfilled rectangles put on a fill layer
    // become filled. Index 29 is the last one created with output on; 30 already gets output off.
    const std::vector<Case> cases = {
        {"photo and filled", {photo("p"), filled("f")}, {}, 5, "image", true, {false, true}},
        {"two lines",
         {rectAt("a", 0, 0, 1, 1), rectAt("b", 0, 0, 1, 1)},
         {},
         2,
         "line",
         true,
         {false, false}},
        {"existing fill layer",
         {rectAt("a", 0, 0, 1, 1), rectAt("b", 0, 0, 1, 1)},
         {layer(2, "fill")},
         2,
         "fill",
         true,
         {true, true}},
        {"tool layer", {rectAt("a", 0, 0, 1, 1)}, {}, 30, "line", false, {false}},
        {"last output layer", {rectAt("a", 0, 0, 1, 1)}, {}, 29, "line", true, {false}},
        {"locked counts for the mode",
         {rectAt("a", 0, 0, 1, 1), lockedFilled},
         {},
         4,
         "fill",
         true,
         {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = openLayered(c.elements, c.layers);
        IdSet all;
        for (const DesignElement& e : c.elements) {
            all.insert(e.id);
        }
        w.setSel(all);
        w.putSelectionOnLayer(c.index);
        ASSERT_TRUE(w.layerById(c.index));
        EXPECT_EQ(w.layerById(c.index)->mode, c.mode);
        EXPECT_EQ(w.layerById(c.index)->output, c.output);
        EXPECT_EQ(w.selLayer(), c.index);
        EXPECT_EQ(w.undoStack().size(), 1u);
        // The locked row separates two effects. A locked element takes part in the fill change, so
        // it ends up filled, but it never receives a layer number, hence the comparison of
        // has_value with !locked.
        for (std::size_t i = 0; i < c.elements.size(); ++i) {
            const DesignElement& e = active().elements[i];
            EXPECT_EQ(e.fill, c.fills[i]) << e.id;
            EXPECT_EQ(e.layer.has_value(), !e.locked) << e.id;
        }
    }
}

TEST_F(Layers, ANewRecordTakesTheProcessParameters) {
    MacWS& w = openLayered({rectAt("a", 0, 0, 1, 1)}, {});
    w.setSel({"a"});
    w.putSelectionOnLayer(1);
    // Without custom parameters the new record copies power and speed from the active material
    // preset.
    const MaterialPreset& preset = materialPresetFor(store->state().activePresetId);
    EXPECT_EQ(w.layerById(1)->power, preset.power);
    EXPECT_EQ(w.layerById(1)->speed, preset.speed);
    EXPECT_EQ(w.layerById(1)->interval, 0.1);

    store->edit([](AppState& s) { s.customParams = ProcessParams{77, 1234, 3}; });
    // Custom parameters win over the preset for a record created after they were set. A fresh
    // index is used because the point is what goes into a new record.
    w.putSelectionOnLayer(3);
    EXPECT_EQ(w.layerById(3)->power, 77);
    EXPECT_EQ(w.layerById(3)->speed, 1234);
    EXPECT_EQ(w.layerById(3)->passes, 3);
}

TEST_F(Layers, ChangingAModeKeepsFillsInStep) {
    DesignElement locked = rectAt("locked", 0, 0, 1, 1);
    locked.locked = true;
    locked.layer = 1;
    DesignElement a = rectAt("a", 0, 0, 1, 1);
    a.layer = 1;
    DesignElement p = photo("p");
    p.layer = 1;
    MacWS& w = openLayered({a, locked, p}, {layer(1)});
    // The body changes just the record's mode; updateLayerBody must carry the change over to the
    // elements. Both rectangles become filled, the locked one included, while the image on the
    // same layer stays unfilled.
    w.edit(true, [](Project& pr) {
        MacWS::updateLayerBody(pr, 1, [](LayerParams& l) { l.mode = "fill"; });
    });
    EXPECT_TRUE(element("a").fill);
    EXPECT_TRUE(element("locked").fill);
    EXPECT_FALSE(element("p").fill);
    EXPECT_EQ(w.layerById(1)->mode, "fill");
}

TEST_F(Layers, MovingRemovingAndColours) {
    DesignElement a = rectAt("a", 0, 0, 1, 1);
    a.layer = 1;
    a.mode = "cut";
    DesignElement orphan = rectAt("orphan", 0, 0, 1, 1);
    orphan.layer = 9;
    orphan.mode = "mark";
    MacWS& w =
        openLayered({a, orphan, rectAt("plain", 0, 0, 1, 1)}, {layer(0), layer(1), layer(2)});
    // Moving the first record up, or the last one down in the next line, would leave the list, so
    // both calls must keep the order 0, 1, 2.
    w.edit(true, [](Project& p) { MacWS::moveLayerBody(p, 0, -1); });
    w.edit(true, [](Project& p) { MacWS::moveLayerBody(p, 2, 1); });
    EXPECT_EQ(order(), (std::vector<std::int64_t>{0, 1, 2}));
    // Layer 0 trades places with its lower neighbour: 0, 1, 2 becomes 1, 0, 2. The records keep
    // their numbers, so elements still refer to the same layers.
    w.edit(true, [](Project& p) { MacWS::moveLayerBody(p, 0, 1); });
    EXPECT_EQ(order(), (std::vector<std::int64_t>{1, 0, 2}));

    // An element takes its layer's colour only if a record exists. "orphan" names layer 9, which
    // has none, so its mode "mark" decides and gives green; "plain" has no layer and gives blue.
    EXPECT_EQ(w.layerColor(element("a")), (ElementColor{ElementColor::Source::Layer, 1}));
    EXPECT_EQ(w.layerColor(element("orphan")).source, ElementColor::Source::SystemGreen);
    EXPECT_EQ(w.layerColor(element("plain")).source, ElementColor::Source::SystemBlue);

    // Removing the record also clears the layer number of its elements. Element "a" then falls
    // back to the colour of its mode "cut", which is red.
    w.edit(true, [](Project& p) { MacWS::removeLayerBody(p, 1); });
    EXPECT_EQ(order(), (std::vector<std::int64_t>{0, 2}));
    EXPECT_FALSE(element("a").layer);
    EXPECT_EQ(w.layerColor(element("a")).source, ElementColor::Source::SystemRed);

    std::vector<LayerParams> list = {layer(4), layer(5)};
    // Position 7 lies outside a list of two, so the swap must leave the list alone instead of
    // reading past its end.
    swapLayerRecords(0, 7, list);
    EXPECT_EQ(list[0].index, 4);
}

TEST_F(Layers, DuplicatingTakesTheLowestFreeNumber) {
    MacWS& w = openLayered({}, {layer(0), layer(1), layer(3, "fill")});
    // Numbers 0, 1 and 3 are taken, so the copy gets 2. It keeps the mode of layer 3 and becomes
    // the selected layer.
    w.duplicateLayer(3);
    ASSERT_TRUE(w.layerById(2));
    EXPECT_EQ(w.layerById(2)->mode, "fill");
    EXPECT_EQ(w.selLayer(), 2);
    EXPECT_EQ(w.undoStack().size(), 1u);
    w.duplicateLayer(7);  // no record
    EXPECT_EQ(w.undoStack().size(), 1u);

    // Numbers 0 to 29 are all in use here, so a copy has no free number: the list stays at 30
    // records and no undo step appears.
    std::vector<LayerParams> full;
    for (int i = 0; i < 30; ++i) {
        full.push_back(layer(i));
    }
    MacWS& f = openLayered({}, full);
    f.duplicateLayer(3);
    EXPECT_EQ(f.layers().size(), 30u);
    EXPECT_TRUE(f.undoStack().empty());
}

}  // namespace
}  // namespace pelkor
