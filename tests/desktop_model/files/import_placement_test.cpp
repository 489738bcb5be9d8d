// import_placement_test.cpp - Imported shapes: the SVG scale, sizing with its floors, grouping,
// centring and selection, and shapes that were there before left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/model/files/import_placement.h"
#include "desktop/model/files/svg_import_scale.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {
namespace {

using test::anchor;
using test::polylineOf;
using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

// Checks the two halves of importing shapes: finding the millimetres per SVG unit, and applying
// that scale to the new shapes. The first tests call svgImportScale, scaleImportedShapes and
// importedShapesBounds as plain functions. The later ones go through placeImportedShapes on a
// workspace, where saved preferences decide about grouping, centring, selecting and resolution.
// The ids passed in mark what is new, and elements outside that list have to stay as they were.
constexpr double kAt96 = 25.4 / 96;
// One unit is 1/72 inch here, about 0.3528 mm, against about 0.2646 mm at 96 per inch.
constexpr double kAt72 = 25.4 / 72;

// One SVG head with the two preferences that affect it; expected is in millimetres per SVG unit.
struct ScaleCase {
    const char* name;
    std::string svg;
    std::int64_t dpi;
    bool autoDetect;
    double expected;
};

// With detection on, the scale is the width in millimetres divided by the viewBox width: 200mm
// over 100 gives 2. If either value is missing or unusable, it falls back to 25.4 / dpi, or to 72
// per inch when the generator comment is found along with a complete svg tag. With detection off,
// the dpi alone counts.
TEST(SvgImportScale, ReadsTheSizeFromTheFirstSvgTag) {
    const std::string illustrator = "<!-- Generator: Adobe Illustrator 27.0 -->";
    // The units are chosen to give round results: 2cm is 20 mm over 10 units, 1in is 25.4 mm over
    // 254, and 72pt and 6pc are both one inch over 25.4. A dpi of 0 counts as 1, which avoids a
    // division by zero.
    const std::vector<ScaleCase> cases = {
        {"no unit", R"(<svg width="100" height="50">)", 96, true, kAt96},
        {"no unit, Illustrator", illustrator + R"(<svg width="100">)", 96, true, kAt72},
        {"mm over the viewBox", R"(<svg width="200mm" viewBox="0 0 100 50">)", 96, true, 2},
        {"viewBox with commas", R"(<svg width="200mm" viewBox="0,0,100,50">)", 96, true, 2},
        {"A4 in mm", R"(<svg width="210mm" height="297mm" viewBox="0 0 210 297">)", 96, true, 1},
        {"cm", R"(<svg width="2cm" viewBox="0 0 10 10">)", 96, true, 2},
        {"in", R"(<svg width="1in" viewBox="0 0 254 10">)", 96, true, 0.1},
        {"pt", R"(<svg width="72pt" viewBox="0 0 25.4 10">)", 96, true, 1},
        {"pc", "<svg width='6pc' viewBox='0 0 25.4 10'>", 96, true, 1},
        {"single quotes", "<svg width='200mm' viewBox='0 0 100 50'>", 96, true, 2},
        {"auto-detection off", R"(<svg width="200mm" viewBox="0 0 100 50">)", 96, false, kAt96},
        {"auto-detection off, 72", illustrator + R"(<svg width="1">)", 72, false, kAt72},
        {"dpi 0", R"(<svg width="100">)", 0, true, 25.4},
        {"dpi 1", R"(<svg width="100">)", 1, false, 25.4},
        {"no svg tag in the head", illustrator + std::string(4000, ' ') + "<svg width=\"1in\">", 96,
         true, kAt96},
        {"unterminated tag", illustrator + R"(<svg width="200mm" viewBox="0 0 100 50")", 96, true,
         kAt96},
        {"a space before the unit", R"(<svg width="200 mm" viewBox="0 0 100 50">)", 96, true,
         kAt96},
        {"three viewBox numbers", R"(<svg width="200mm" viewBox="0 0 100">)", 96, true, kAt96},
        {"viewBox width 0", R"(<svg width="200mm" viewBox="0 0 0 50">)", 96, true, kAt96},
        {"width 0", R"(<svg width="0mm" viewBox="0 0 100 50">)", 96, true, kAt96},
        {"parts that are no number dropped", R"(<svg width="200mm" viewBox="0 x 0 100 50">)", 96,
         true, 2},
        // Regressions: the attribute was found anywhere after a word boundary, with any quotes.
        {"stroke-width before width",
         R"(<svg stroke-width="5mm" width="200mm" viewBox="0 0 100 50">)", 96, true, 2},
        {"data-width before width", R"(<svg data-width="5mm" width="200mm" viewBox="0 0 100 50">)",
         96, true, 2},
        {"only a stroke-width", R"(<svg stroke-width="50mm" viewBox="0 0 100 50">)", 96, true,
         kAt96},
        {"mismatched quotes", R"(<svg width="200mm' viewBox="0 0 100 50">)", 96, true, kAt96},
        {"mismatched quotes, Illustrator",
         illustrator + R"(<svg width='200mm" viewBox="0 0 100 50">)", 96, true, kAt72},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(svgImportScale(c.svg, c.dpi, c.autoDetect), c.expected);
    }
}

TEST(SvgImportScale, TheHeadIsCountedInCharacters) {
    // 3990 two-byte characters put the tag beyond 4000 bytes but inside 4000 characters.
    std::string text;
    for (int i = 0; i < 3990; ++i) {
        text += "\xC3\xA9";
    }
    text += "<svg width=\"200mm\" viewBox=\"0 0 100 50\">";
    EXPECT_DOUBLE_EQ(svgImportScale(text, 96, true), kAt96) << "the tag is cut at 4000";
    // 3900 spaces, one accented letter and the 40 characters of the tag make 3941, so the whole
    // tag lies inside the head of 4000.
    text = std::string(3900, ' ') + "\xC3\xA9" + "<svg width=\"200mm\" viewBox=\"0 0 100 50\">";
    EXPECT_DOUBLE_EQ(svgImportScale(text, 96, true), 2);
}

// Throws for an unknown id, so a wrong id ends the test instead of comparing some other element.
// The reference points into p.elements and holds until that vector changes.
const DesignElement& byId(const Project& p, const std::string& id) {
    for (const DesignElement& e : p.elements) {
        if (e.id == id) {
            return e;
        }
    }
    throw std::out_of_range(id);
}

TEST(ScaleImportedShapes, FloorsKeepHalfAMillimetreAndFontSizeTwoWithTheOriginScaled) {
    Project p;
    p.elements = {rectAt("square", 10, 20, 1, 1), rectAt("big", 100, 40, 200, 100),
                  polylineOf("line", {anchor(10, 10), anchor(110, 60)}),
                  textAt("small", 40, 80, "Hi"), rectAt("other", 5, 5, 10, 10)};
    byId(p, "small");
    p.elements[3].fontSize = 6;
    // Measured after the font size is set and before scaling, since the text's box depends on its
    // font size.
    const Rect textBefore = elementLocalBounds(p.elements[3]);
    const double k = 0.2646;
    // "other" is left out of the ids on purpose, to show that scaling keeps to the list.
    scaleImportedShapes(p, k, {"square", "big", "line", "small"});

    const DesignElement& square = byId(p, "square");
    // 1 * 0.2646 would be 0.2646 mm, below the floor of 0.5. The floor changes the size and not
    // the position, which still scales from 10 to 2.646.
    EXPECT_DOUBLE_EQ(square.w, 0.5);
    EXPECT_DOUBLE_EQ(square.h, 0.5);
    EXPECT_DOUBLE_EQ(square.x, 10 * k);
    EXPECT_DOUBLE_EQ(square.y, 20 * k);

    const DesignElement& big = byId(p, "big");
    EXPECT_DOUBLE_EQ(big.x, 100 * k);
    EXPECT_DOUBLE_EQ(big.w, 200 * k);
    EXPECT_DOUBLE_EQ(big.h, 100 * k);

    // A line has its size in its points, so the box is computed from them: it is 110 - 10 = 100
    // wide before and 26.46 after.
    const Rect line = elementLocalBounds(byId(p, "line"));
    EXPECT_NEAR(line.x, 10 * k, 1e-9);
    EXPECT_NEAR(line.y, 10 * k, 1e-9);
    EXPECT_NEAR(line.width, 100 * k, 1e-9);
    EXPECT_NEAR((*byId(p, "line").points)[1].y, 60 * k, 1e-9);

    const DesignElement& text = byId(p, "small");
    EXPECT_EQ(text.fontSize, 2) << "not 1.5";
    const Rect textAfter = elementLocalBounds(text);
    // The font stops at 2 instead of 6 * 0.2646 = 1.5876, yet the corner of the box must land
    // where plain scaling puts it, or small texts would drift from the shapes around them.
    EXPECT_NEAR(textAfter.x, textBefore.x * k, 1e-9);
    EXPECT_NEAR(textAfter.y, textBefore.y * k, 1e-9);

    EXPECT_EQ(byId(p, "other"), rectAt("other", 5, 5, 10, 10)) << "not among the ids";
}

// The scale is the same in both directions, so the larger font carries it and the horizontal
// stretch of 2 stays.
TEST(ScaleImportedShapes, ADistortedTextKeepsItsAspectThroughTheHorizontalScale) {
    Project p;
    p.elements = {textAt("t", 0, 0, "Wide")};
    p.elements[0].distort = true;
    p.elements[0].textScaleX = 2;
    scaleImportedShapes(p, 3, {"t"});
    EXPECT_EQ(p.elements[0].fontSize, 30);
    ASSERT_TRUE(p.elements[0].textScaleX);
    EXPECT_NEAR(*p.elements[0].textScaleX, 2, 1e-9);

    Project none;
    none.elements = {rectAt("r", 1, 1, 4, 4)};
    // Zero, negative and NaN scales are ignored, so a bad factor cannot collapse, mirror or
    // corrupt a shape.
    for (double bad : {0.0, -2.0, std::nan("")}) {
        scaleImportedShapes(none, bad, {"r"});
        EXPECT_EQ(none.elements[0], rectAt("r", 1, 1, 4, 4));
    }
}

// The boxes span x from 0 to 30 and y from 0 to 5 + 20 = 25. The 45 degree turn of the second
// shape does not count, and an empty list has no box.
TEST(ImportedShapesBounds, UnitesTheUnrotatedBoxes) {
    EXPECT_EQ(importedShapesBounds({}), std::nullopt);
    std::vector<DesignElement> shapes = {rectAt("a", 0, 0, 10, 10), rectAt("b", 20, 5, 10, 20)};
    shapes[1].rotation = 45;
    EXPECT_EQ(importedShapesBounds(shapes), (Rect{0, 0, 30, 25}));
}

// ---- Placement on the workspace, with the preferences of its owner

class PlaceImported : public WorkspaceTest {
  protected:
    // Opens the elements first, because the preferences are built on that workspace, then saves
    // the defaults with the test's change applied.
    MacWS& withPrefs(std::vector<DesignElement> elements,
                     const std::function<void(MacPrefsData&)>& change) {
        MacWS& w = openWithElements(std::move(elements));
        prefs = std::make_unique<MacPrefs>(kv, w);
        MacPrefsData d;
        change(d);
        prefs->save(d);
        return w;
    }
    // The preferences refer to the workspace of the base fixture, so they go while it still
    // stands.
    ~PlaceImported() override { prefs.reset(); }

    std::unique_ptr<MacPrefs> prefs;
};

TEST_F(PlaceImported, GroupsTwoOrMoreImportedShapesButNotOne) {
    MacWS& w = withPrefs({rectAt("a", 0, 0, 10, 10), rectAt("b", 20, 0, 10, 10)},
                         [](MacPrefsData& d) { d.groupImported = true; });
    // A lone shape stays without a group even though the preference is on.
    w.placeImportedShapes(std::nullopt, {"a"});
    EXPECT_EQ(element("a").groupId, std::nullopt);

    w.placeImportedShapes(std::nullopt, {"a", "b"});
    ASSERT_TRUE(element("a").groupId);
    EXPECT_EQ(element("a").groupId, element("b").groupId);
    // "grp_" and ten more characters.
    EXPECT_EQ(element("a").groupId->size(), 14u);
    EXPECT_EQ(element("a").groupId->rfind("grp_", 0), 0u);
    EXPECT_TRUE(w.undoStack().empty()) << "no undo step";
}

// Regression: the placement took every element of the project as imported, so an earlier
// design was regrouped, moved, scaled and selected with the new shapes.
TEST_F(PlaceImported, AnEarlierGroupedDesignKeepsItsGroupsPositionsAndSelectionState) {
    DesignElement old1 = rectAt("old1", 5, 5, 10, 10);
    DesignElement old2 = rectAt("old2", 30, 5, 10, 10);
    old1.groupId = old2.groupId = "grp_EARLIER000";
    MacWS& w =
        withPrefs({old1, old2, rectAt("new1", 100, 100, 10, 10), rectAt("new2", 120, 100, 10, 10)},
                  [](MacPrefsData& d) {
                      d.groupImported = true;
                      d.centerImported = true;
                      d.selectImported = true;
                  });
    // The view needs its size and zoom before the placement, which centres the new shapes in what
    // the view shows.
    w.setViewSize({800, 600});
    w.fitToBed();
    // 200 mm over 100 units scales by 2. "gone" names no element and must not disturb the
    // placement of the other two.
    w.placeImportedShapes(R"(<svg width="200mm" viewBox="0 0 100 100">)", {"new1", "new2", "gone"});

    EXPECT_EQ(element("old1"), old1);
    EXPECT_EQ(element("old2"), old2);
    EXPECT_EQ(w.sel(), (IdSet{"new1", "new2"}));
    EXPECT_NE(element("new1").groupId, old1.groupId);
    EXPECT_EQ(element("new1").groupId, element("new2").groupId);
    EXPECT_DOUBLE_EQ(element("new1").w, 20) << "scaled by 2";
    // Centred in the view.
    const Rect box = *importedShapesBounds(std::vector{element("new1"), element("new2")});
    // The middle of the 800 x 600 view, turned into model coordinates to compare with the box of
    // both shapes together.
    const Point centre = w.toModel({400, 300});
    EXPECT_NEAR(box.midX(), centre.x, 1e-9);
    EXPECT_NEAR(box.midY(), centre.y, 1e-9);
}

TEST_F(PlaceImported, SelectImportedOffLeavesNothingSelected) {
    MacWS& w = withPrefs({rectAt("old", 0, 0, 10, 10), rectAt("new", 20, 0, 10, 10)},
                         [](MacPrefsData& d) { d.selectImported = false; });
    // Selected beforehand to show that the placement also clears an earlier selection when it does
    // not select the new shapes.
    w.setSel({"old"});
    w.placeImportedShapes(std::nullopt, {"new"});
    EXPECT_TRUE(w.sel().empty());
    EXPECT_EQ(element("new"), rectAt("new", 20, 0, 10, 10)) << "no SVG text: no scaling";
}

// With selectImported off a placement clears the selection, as the test above shows. When none of
// the ids exists, it must end before that step and before scaling.
TEST_F(PlaceImported, NoImportedShapeChangesNothingNotEvenTheSelection) {
    MacWS& w = withPrefs({rectAt("old", 0, 0, 10, 10)}, [](MacPrefsData& d) {
        d.selectImported = false;
        d.svgAuto = false;
    });
    w.setSel({"old"});
    w.placeImportedShapes("<svg width=\"1\">", {"missing"});
    EXPECT_EQ(w.sel(), IdSet{"old"});
    EXPECT_EQ(element("old"), rectAt("old", 0, 0, 10, 10));
}

TEST_F(PlaceImported, TheDpiOfThePreferencesScalesAnSvgWithoutSize) {
    MacWS& w = withPrefs({rectAt("new", 72, 144, 72, 72)}, [](MacPrefsData& d) {
        d.svgDpi = 72;
        d.svgAuto = false;
    });
    w.placeImportedShapes(R"(<svg width="200mm" viewBox="0 0 100 100">)", {"new"});
    EXPECT_NEAR(element("new").x, 25.4, 1e-9);
    EXPECT_NEAR(element("new").y, 50.8, 1e-9);
    EXPECT_NEAR(element("new").w, 25.4, 1e-9);
    EXPECT_EQ(w.sel(), IdSet{"new"});
}

}  // namespace
}  // namespace pelkor
