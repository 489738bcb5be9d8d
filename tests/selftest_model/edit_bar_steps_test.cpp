// edit_bar_steps_test.cpp - The edit bar's W and H rule on copies, the variable-text modes and
// the text put back to plain.
#include <gtest/gtest.h>

#include "geometry/shapes/element_geometry.h"
#include "geometry/text/text_measure.h"
#include "library/element_builders.h"
#include "selftest/model/edit_bar_steps.h"

namespace pelkor {
namespace {

// Distortion and scale are set before textBoxOrigin runs, so the box is worked out from the final
// values. Setting them afterwards would leave a box that belongs to another text width.
DesignElement text(std::optional<bool> distort, std::optional<double> scaleX = std::nullopt) {
    DesignElement t = textElement("PELKOR", 60, 60, 40, 30, 25, "sans", false);
    t.distort = distort;
    t.textScaleX = scaleX;
    return Gcode::textBoxOrigin(t);
}

TEST(EditBarSteps, WidthOfATextStretchesOrScalesByDistortion) {
    struct Case {
        std::optional<bool> distort;
        std::optional<double> scaleX;
        double fontSize;
        std::optional<double> expectedScaleX;
    };
    // Each case asks for 1.5 times the width. With distortion on, the font size stays 25 and the
    // scale is multiplied, a missing one counting as 1: 2.0 becomes 3.0. With it off or unset, the
    // font grows to 25 * 1.5 = 37.5 and a stored scale stays as it is.
    const Case cases[] = {
        {true, std::nullopt, 25, 1.5},
        {true, 2.0, 25, 3.0},
        {true, 1 / 1.5, 25, std::nullopt},  // back to 1: no scale kept
        {std::nullopt, std::nullopt, 37.5, std::nullopt},
        {false, 2.0, 37.5, 2.0},
    };
    for (const Case& c : cases) {
        DesignElement t = text(c.distort, c.scaleX);
        // Measured before the call, because applyEditBarSize changes the element in place. The
        // height is handed back unchanged, so only W is being edited.
        const Rect before = elementLocalBounds(t);
        applyEditBarSize(t, 1.5 * before.width, before.height);
        EXPECT_NEAR(t.fontSize, c.fontSize, 1e-9);
        // Must stop the test on a mismatch, since the next step reads the value inside the
        // optional.
        ASSERT_EQ(t.textScaleX.has_value(), c.expectedScaleX.has_value());
        if (c.expectedScaleX) {
            EXPECT_NEAR(*t.textScaleX, *c.expectedScaleX, 1e-9);
        }
        const Rect after = elementLocalBounds(t);
        EXPECT_NEAR(after.x, before.x, 1e-9) << "the box starts where it did";
        EXPECT_NEAR(after.y, before.y, 1e-9);
    }
}

TEST(EditBarSteps, ShapesTakeTheBoxAndPointsScale) {
    DesignElement r = shapeElement("rect", 10, 20, 30, 40, "cut");
    // The height 0.1 is raised to the smallest allowed size, 0.5, while the corner (10, 20) stays
    // put.
    applyEditBarSize(r, 60, 0.1);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.w, 60);
    EXPECT_EQ(r.h, 0.5);

    DesignElement p = r;
    p.type = "polyline";
    p.points = std::vector<PointF>{{10, 20, {}, {}, {}, {}}, {40, 60, {}, {}, {}, {}}};
    // The copy carries the rectangle's new size of 60 by 0.5, so the box is set again to match the
    // points, 30 by 40. Scaling starts from this box.
    p.w = 30;
    p.h = 40;
    // The factors are 15 / 30 = 0.5 and 80 / 40 = 2 about the corner (10, 20). The second point
    // goes to 10 + 30 * 0.5 = 25 and 20 + 40 * 2 = 100.
    applyEditBarSize(p, 15, 80);
    ASSERT_TRUE(p.points);
    EXPECT_NEAR((*p.points)[1].x, 25, 1e-9);
    EXPECT_NEAR((*p.points)[1].y, 100, 1e-9);
    EXPECT_NEAR(p.w, 15, 1e-9);
    EXPECT_NEAR(p.h, 80, 1e-9);
}

TEST(EditBarSteps, SerialModeKeepsTheRestAndPlainTextDropsTheRecord) {
    VarText vt;
    // Start, digits and header are given values of their own, so a mode change that reset the
    // record would be noticed.
    vt.start = 7;
    vt.digits = 5;
    vt.csvHeader = {"a"};
    VarText expected = vt;
    expected.mode = "serial";
    expected.templateText = "SN-{n}";
    setVarTextSerial(vt);
    EXPECT_EQ(vt, expected);
    // Going back to normal changes only the mode; the serial template stays in the record.
    setVarTextNormal(vt);
    expected.mode = "normal";
    EXPECT_EQ(vt, expected);

    Project project;
    DesignElement t = textElement("{n}", 60, 60, 40, 30, 25, "sans", false);
    t.id = "t";
    t.vt = vt;
    // A twin that differs only in its id, placed first in the list, shows that the element is
    // found by id and not by content or position.
    DesignElement other = t;
    other.id = "o";
    project.elements = {other, t};
    const Project untouched = project;
    clearVarTextToPlain(project, "none");
    EXPECT_EQ(project, untouched);
    clearVarTextToPlain(project, "t");
    EXPECT_EQ(project.elements[0], other);
    const DesignElement& plain = project.elements[1];
    EXPECT_EQ(plain.text, "PELKOR");
    EXPECT_FALSE(plain.vt);
    // Working out the box again must change neither width nor x, which proves that it was already
    // fitted to the new text.
    const DesignElement fitted = Gcode::textBoxOrigin(plain);
    EXPECT_EQ(plain.w, fitted.w);
    EXPECT_EQ(plain.x, fitted.x);
}

}  // namespace
}  // namespace pelkor
