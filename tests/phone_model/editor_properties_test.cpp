// editor_properties_test.cpp - The inspector: tabs, number fields' texts and keys, commits per
// kind and unit, image options, mode and fill, font steps and alignment on the bed.
#include <cmath>
#include <limits>

#include "geometry/text/text_measure.h"
#include "phone/model/editor/dim_text.h"
#include "phone/model/editor/element_box.h"
#include "phone/model/editor/element_edits.h"
#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

using EditorInspector = EditorTest;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds the text element el_t with a box measured from its text, so text and alignment are set
// before the refit. The box starts without a width, so x stays where the caller put it, even for
// right-aligned text.
DesignElement textAt(double x, double y, std::optional<std::string> alignX = std::nullopt) {
    DesignElement t = shapeAt("el_t", "text", x, y, 0, 0);
    t.text = "Tag";
    t.alignX = std::move(alignX);
    Gcode::refitTextBox(t);
    return t;
}

// Values are rounded to one decimal and a trailing .0 is dropped: 12.96 becomes 13.0 and shows as
// 13, while 12.94 shows as 12.9. A value that rounds to zero loses its minus sign, and non-finite
// values show a dash.
TEST(DimText, ValuesShowWholeOrWithOneDecimal) {
    const std::pair<double, const char*> cases[] = {
        {12.96, "13"}, {12.94, "12.9"}, {12.5, "12.5"}, {100, "100"}, {-3.02, "-3"},
        {-0.02, "0"},  {kNan, "—"},     {kInf, "—"},    {-kInf, "—"}, {1e300, ""},
    };
    for (const auto& [value, shown] : cases) {
        // An empty expected text marks a case whose digits do not matter, just that something is
        // shown.
        if (*shown == '\0') {
            EXPECT_FALSE(formatDimValue(value).empty());  // beyond the integers: no overflow
            continue;
        }
        EXPECT_EQ(formatDimValue(value), shown) << value;
    }
}

// The whole text must be a finite number. A comma counts as the decimal point and exponents are
// accepted, but a space at either end, a unit after the digits or an exponent too large for a
// double gives no value.
TEST(DimText, TypedTextIsReadStrictly) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12,5", 12.5}, {"1e2", 100}, {"-4", -4},  {"7.", 7},     {" 5", {}},   {"5 ", {}},
        {"", {}},       {"nan", {}},  {"inf", {}}, {"1.2.3", {}}, {"12mm", {}}, {"1e999", {}},
    };
    for (const auto& [typed, number] : cases) {
        EXPECT_EQ(parseDimText(typed), number) << '"' << typed << '"';
    }
}

// A key is the id, the axis letter and the value cut toward zero: -45.9 gives -45, hence two
// dashes in a row, and -0.5 gives 0 without a sign. NaN and 1e30 fit no integer, and converting
// them unchecked is undefined in C++, so they give a dash.
TEST(DimText, SyncKeysTruncateThroughCheckedConversions) {
    EXPECT_EQ(dimSyncKey("el_A", 'x', 123.7), "el_A-x-123");
    EXPECT_EQ(dimSyncKey("el_A", 'x', -0.5), "el_A-x-0");
    EXPECT_EQ(dimSyncKey("el_A", 'r', -45.9), "el_A-r--45");
    EXPECT_EQ(dimSyncKey("el_A", 'w', kNan), "el_A-w-—");
    EXPECT_EQ(dimSyncKey("el_A", 'w', 1e30), "el_A-w-—");
}

TEST_F(EditorInspector, TabsFollowTheSelectionKind) {
    DesignElement picture = shapeAt("el_i", "image", 10, 10, 40, 30);
    openWith({projectSelecting(textAt(10, 10))});
    EXPECT_EQ(EditorModel::bottomTabs(editor->selectionKind()).size(), 4u);
    editor->selectTab(2);
    EXPECT_EQ(editor->inspectorTabId(), "font");
    openWith({projectSelecting(picture)});
    EXPECT_EQ(EditorModel::bottomTabs(editor->selectionKind()).size(), 2u);
    editor->selectTab(7);
    EXPECT_EQ(editor->inspectorTabId(), "edit");
    editor->draft->selectedId.reset();
    EXPECT_TRUE(EditorModel::bottomTabs(editor->selectionKind()).empty());
    EXPECT_EQ(inspectorTabIcon("engravingType"), inspectorTabIcon("engraving"));
}

// Fields come in the order x, y, w, h, rotation. The sync key holds tenths of a millimetre: x
// 12.37 gives 123.7, cut to 123.
TEST_F(EditorInspector, FieldsShowTheBoxInTheSettingsUnit) {
    DesignElement r = shapeAt("el_A", "rect", 12.37, 0, 25.4, 10);
    r.rotation = 30;
    openWith({projectSelecting(r)});
    std::vector<DimFieldValue> fields = editor->dimensionFields(r);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0].sync, "el_A-x-123");
    EXPECT_EQ(fields[1].sync, "el_A-y-0");
    EXPECT_DOUBLE_EQ(fields[2].value, 25.4);
    EXPECT_EQ(fields[4].title, "°");

    // The editor is opened again for the new unit. The shown width turns into 1 inch, but its key
    // stays at 254 tenths of a millimetre, and rotation is not converted.
    unit = "inch";
    openWith({projectSelecting(r)});
    fields = editor->dimensionFields(r);
    EXPECT_DOUBLE_EQ(fields[2].value, 1);
    EXPECT_EQ(fields[2].sync, "el_A-w-254");
    EXPECT_DOUBLE_EQ(fields[4].value, 30);
    // 1 inch is the 25.4 mm already stored. This commit changes nothing and still takes an undo
    // step, which is why the three commits leave three steps.
    editor->commitDimension('w', "el_A", 1);
    EXPECT_DOUBLE_EQ(stored().elements[0].w, 25.4);
    editor->commitDimension('w', "el_A", 2);
    EXPECT_DOUBLE_EQ(stored().elements[0].w, 50.8);
    editor->commitDimension('r', "el_A", 45);
    EXPECT_DOUBLE_EQ(stored().elements[0].rotation, 45);
    EXPECT_EQ(editor->undoStack.size(), 3u);
}

TEST_F(EditorInspector, CommitsActByKind) {
    DesignElement stroke = shapeAt("el_s", "draw", 0, 0, 1, 1);
    // The points span 10 to 30 by 10 to 20, so the edited box is 20 × 10 and not the 1 × 1 passed
    // above. The first point carries curve handles, which must be gone after a commit.
    stroke.points = {{10, 10, 1.0, 2.0, 3.0, 4.0}, pointAt(30, 20)};
    struct Case {
        DesignElement element;
        char axis;
        double value;
        Rect box;  // x, y, w, h afterwards
    };
    // Sizes have a floor that depends on the kind: a typed width of 3 becomes 4 on a rect, and 0.5
    // becomes 1 on a stroke. With x 50 and w -20 the box covers 30 to 50, so typing 40 for the
    // width keeps the low edge at 30 and stores x 70 and w -40.
    const Case cases[] = {
        {shapeAt("el_r", "rect", 10, 10, 40, 30), 'w', 3, {10, 10, 4, 30}},
        {shapeAt("el_r", "rect", 10, 10, 40, 30), 'h', 55, {10, 10, 40, 55}},
        {shapeAt("el_r", "rect", 10, 10, 40, 30), 'x', -7, {-7, 10, 40, 30}},
        // Negative sizes: the box is edited and the sign kept.
        {shapeAt("el_r", "rect", 50, 10, -20, 30), 'x', 30, {50, 10, -20, 30}},
        {shapeAt("el_r", "rect", 50, 10, -20, 30), 'x', 0, {20, 10, -20, 30}},
        {shapeAt("el_r", "rect", 50, 60, -20, -30), 'y', 5, {50, 35, -20, -30}},
        {shapeAt("el_r", "rect", 50, 10, -20, 30), 'w', 40, {70, 10, -40, 30}},
        {stroke, 'x', 50, {50, 10, 20, 10}},
        {stroke, 'w', 0.5, {10, 10, 1, 10}},
        {stroke, 'h', 40, {10, 10, 20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.axis) + " " + c.element.type);
        openWith({projectSelecting(c.element)});
        editor->commitDimension(c.axis, c.element.id, c.value);
        const DesignElement& e = stored().elements[0];
        EXPECT_NEAR(e.x, c.box.x, 1e-9);
        EXPECT_NEAR(e.y, c.box.y, 1e-9);
        EXPECT_NEAR(e.w, c.box.width, 1e-9);
        EXPECT_NEAR(e.h, c.box.height, 1e-9);
        if (e.points) {
            for (const PointF& p : *e.points) {
                EXPECT_FALSE(p.ix || p.ox);
            }
        }
        EXPECT_EQ(editor->undoStack.size(), 1u);
    }
}

// Angles are brought into the range from 0 up to but not including 360: -30 becomes 330, and 720
// and -360 become 0.
TEST_F(EditorInspector, RotationIsStoredWithinOneTurn) {
    const std::pair<double, double> cases[] = {{-30, 330}, {720, 0}, {45, 45}, {-360, 0}};
    // Inside this loop the name stored is the expected angle and hides the fixture's stored(),
    // which is used again after the loop.
    for (const auto& [entered, stored] : cases) {
        EXPECT_DOUBLE_EQ(normalisedRotation(entered), stored) << entered;
    }
    openWith({projectSelecting(shapeAt("el_r", "rect", 10, 10, 40, 30))});
    editor->commitDimension('r', "el_r", -30);
    EXPECT_DOUBLE_EQ(stored().elements[0].rotation, 330);
}

// Typing a width on text changes its font size: twice the width ends at size 32. The box is then
// placed so that its anchor stays, which is the left edge for left-aligned text and the centre
// when no alignment is set.
TEST_F(EditorInspector, TextWidthScalesTheFontAroundItsAnchor) {
    for (const char* align : {"left", "centre"}) {
        SCOPED_TRACE(align);
        // The word centre is just a trace label; that case passes no alignment, so it checks the
        // default.
        const DesignElement t = textAt(
            40, 50,
            std::string(align) == "left" ? std::optional<std::string>("left") : std::nullopt);
        openWith({projectSelecting(t)});
        editor->commitDimension('w', "el_t", t.w * 2);
        const DesignElement& e = stored().elements[0];
        EXPECT_DOUBLE_EQ(e.fontSize, 32);
        EXPECT_NEAR(e.w, t.w * 2, t.w * 0.05);
        if (std::string(align) == "left") {
            EXPECT_NEAR(e.x, t.x, 1e-9);
        } else {
            EXPECT_NEAR(e.x + e.w / 2, t.x + t.w / 2, 1e-9);
        }
    }
}

// An id that is not in the draft leaves the elements as they were, but both calls still push an
// undo step.
TEST_F(EditorInspector, AGoneElementStillTakesAnUndoStep) {
    openWith({projectSelecting(shapeAt("el_r", "rect", 10, 10, 40, 30))});
    const std::vector<DesignElement> before = stored().elements;
    editor->commitDimension('x', "el_gone", 5);
    editor->toggleFill("el_gone");
    EXPECT_EQ(editor->undoStack.size(), 2u);
    EXPECT_EQ(stored().elements, before);
}

TEST_F(EditorInspector, CropStepsStopAtTheBound) {
    DesignElement picture = shapeAt("el_i", "image", 10, 10, 40, 30);
    openWith({projectSelecting(picture)});
    // Eight additions of 0.05 in doubles land just under 0.4, so the bound is reached on the ninth
    // step, exactly, and the tenth stays there.
    for (int i = 0; i < 8; ++i) {
        editor->stepCrop("el_i", 0.05);
    }
    EXPECT_LT(stored().elements[0].cropL, 0.4);
    EXPECT_GT(stored().elements[0].cropL, 0.39);
    editor->stepCrop("el_i", 0.05);
    EXPECT_EQ(stored().elements[0].cropL, 0.4);
    editor->stepCrop("el_i", 0.05);
    EXPECT_EQ(stored().elements[0].cropB, 0.4);

    DesignElement uneven = picture;
    // Sides are clamped one by one: 0.38 + 0.05 stops at 0.4 while 0.1 moves on to 0.15. A NaN
    // side becomes 0 and does not take the step.
    uneven.cropL = 0.38;
    uneven.cropT = 0.1;
    uneven.cropR = kNan;
    adjustCrop(uneven, 0.05);
    EXPECT_EQ(uneven.cropL, 0.4);
    EXPECT_NEAR(uneven.cropT, 0.15, 1e-12);
    EXPECT_EQ(uneven.cropR, 0);
    adjustCrop(uneven, -0.5);
    EXPECT_EQ(uneven.cropT, 0);
}

TEST_F(EditorInspector, FlipsModeFillAndStylesToggle) {
    openWith({projectSelecting(textAt(10, 10))});
    editor->toggleFlipH("el_t");
    editor->toggleFlipV("el_t");
    editor->setMode("el_t", "cut");
    editor->toggleFill("el_t");
    editor->setFontFamily("el_t", "serif");
    editor->toggleBold("el_t");
    editor->toggleItalic("el_t");
    editor->toggleUnderline("el_t");
    const DesignElement& e = stored().elements[0];
    EXPECT_TRUE(e.flipH && e.flipV && e.fill && e.bold && e.italic && e.underline);
    EXPECT_EQ(e.mode, "cut");
    EXPECT_EQ(e.fontFamily, "serif");
    EXPECT_EQ(editor->undoStack.size(), 8u);
    editor->toggleFlipH("el_t");
    EXPECT_FALSE(stored().elements[0].flipH);
}

TEST_F(EditorInspector, FontStepsStayWithinSixTo120) {
    const std::pair<double, double> up[] = {{119, 120}, {120, 120}, {16.5, 18.5}};
    for (const auto& [from, to] : up) {
        DesignElement t = textAt(10, 10);
        t.fontSize = from;
        stepElementFontSize(t, 2);
        EXPECT_DOUBLE_EQ(t.fontSize, to) << from;
    }
    DesignElement t = textAt(10, 10);
    t.fontSize = 7;
    stepElementFontSize(t, -2);
    EXPECT_DOUBLE_EQ(t.fontSize, 6);

    DesignElement wide = textAt(10, 10, "right");
    // A width of 400 is more than the text needs. At the size limit the step cannot raise the
    // font, but it still refits the box: the width shrinks, x moves so that 10 + 400 = 410 stays
    // the right edge, and an undo step is taken.
    wide.w = 400;
    wide.fontSize = 120;
    openWith({projectSelecting(wide)});
    editor->stepFontSize("el_t", 2);
    const DesignElement& e = stored().elements[0];
    EXPECT_DOUBLE_EQ(e.fontSize, 120);
    EXPECT_LT(e.w, 400);
    EXPECT_NEAR(e.x + e.w, 410, 1e-9);  // the right edge stays
    EXPECT_EQ(editor->undoStack.size(), 1u);
}

TEST_F(EditorInspector, AlignmentPutsTheBoxOnTheBed) {
    struct Case {
        std::optional<char> h, v;
        double x, y;
    };
    // The bed is 300 × 200 with y up and the rect is 40 × 30, so right is 300 - 40 = 260, top is
    // 200 - 30 = 170 and the middle is 170 / 2 = 85. An axis without a letter keeps its
    // coordinate.
    const Case cases[] = {
        {'l', {}, 0, 20},   {'c', {}, 130, 20}, {'r', {}, 260, 20},
        {{}, 't', 15, 170}, {{}, 'm', 15, 85},  {{}, 'b', 15, 0},
    };
    DesignElement stroke = shapeAt("el_s", "polyline", 0, 0, 1, 1);
    stroke.points = {{15, 20, 1.0, 1.0, 1.0, 1.0}, pointAt(55, 50)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.h.value_or('-')) + c.v.value_or('-'));
        openWith({projectSelecting(shapeAt("el_r", "rect", 15, 20, 40, 30))});
        editor->alignSelected(c.h, c.v);
        EXPECT_DOUBLE_EQ(stored().elements[0].x, c.x);
        EXPECT_DOUBLE_EQ(stored().elements[0].y, c.y);
        EXPECT_EQ(editor->undoStack.size(), 1u);

        DesignElement moved = stroke;
        alignElementOnBed(moved, 300, 200, c.h, c.v);
        EXPECT_DOUBLE_EQ((*moved.points)[0].x, c.x);
        EXPECT_DOUBLE_EQ((*moved.points)[0].y, c.y);
        EXPECT_FALSE((*moved.points)[0].ix);
    }
    // An element wider than the bed is centred all the same, not clamped: (300 - 400) / 2 = -50.
    DesignElement wide = shapeAt("el_w", "rect", 0, 0, 400, 30);
    alignElementOnBed(wide, 300, 200, 'c', std::nullopt);
    EXPECT_DOUBLE_EQ(wide.x, -50);

    openWith({projectSelecting(shapeAt("el_r", "rect", 15, 20, 40, 30))});
    // With nothing selected there is no undo step, unlike a commit on an id that is gone.
    editor->draft->selectedId.reset();
    editor->alignSelected('l', std::nullopt);
    EXPECT_TRUE(editor->undoStack.empty());
}

}  // namespace
}  // namespace pelkor::test
