// text_outline_test.cpp - Glyph outlines of texts: contours, holes, lines, underline, weld.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_outline.h"
#include "geometry/text/make_font.h"
#include "geometry/text/text_layout.h"
#include "geometry/text/text_measure.h"
#include "geometry/text/text_outline.h"

namespace pelkor::Gcode {
namespace {

// Turns texts into glyph outlines and checks their contours, line placement, underlines, welding
// and behaviour under threads. textOutlinePath gives two views of a text: a path holding the
// glyphs, and polylines that hold the flattened glyphs line by line, followed by any underlines.
// Several tests index into that order. The helper places each text in a 100 × 50 box at the
// origin; at its default size 20, one unit of a size 100 font is 0.2 mm, which is the factor in
// the expected values.
DesignElement text(const std::string& value, double fontSize = 20) {
    DesignElement e;
    e.type = "text";
    e.text = value;
    e.fontSize = fontSize;
    e.x = 0;
    e.y = 0;
    e.w = 100;
    e.h = 50;
    return e;
}

// Half the sum of the cross products of neighbouring points, positive for anticlockwise contours
// when y points up. The index wraps to include the closing edge, so the start may be left
// unrepeated. For the unit square the products are 0, 1, 1, 0, giving 1.
double signedArea(const std::vector<Point>& pts) {
    double sum = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        sum += cross(pts[i], pts[(i + 1) % pts.size()]);
    }
    return sum / 2;
}

// Lowest y over the polylines from `from` up to but not including `to`; infinity if the range
// holds no points.
double minY(const std::vector<std::vector<Point>>& lines, std::size_t from, std::size_t to) {
    double y = INFINITY;
    for (std::size_t i = from; i < to; ++i) {
        for (Point p : lines[i]) {
            y = std::min(y, p.y);
        }
    }
    return y;
}

TEST(TextOutline, BlankTextHasNoOutline) {
    EXPECT_FALSE(textOutlinePath(text(" \n\t \u3000")));
    DesignElement absent = text("");
    absent.text.reset();
    EXPECT_FALSE(textOutlinePath(absent));
}

TEST(TextOutline, LettersAreClosedContoursWithTheirHoles) {
    DesignElement ab = text("AB");
    auto outline = textOutlinePath(ab);
    ASSERT_TRUE(outline);
    // A: its outline and one counter; B: its outline and two counters.
    ASSERT_EQ(outline->polylines.size(), 5u);
    EXPECT_EQ(outline->path.subpathCount(), 5u);
    for (const auto& line : outline->polylines) {
        // The smallest closed shape is a triangle, stored as three corners plus the repeated
        // start.
        ASSERT_GE(line.size(), 4u);
        EXPECT_EQ(line.front(), line.back());
    }
    auto contours = VectorOps::outline(ab);
    ASSERT_EQ(contours.size(), 5u);
    std::vector<bool> inner = VectorOps::innerContourFlags(contours);
    // Three inner contours: one counter in the A and two in the B.
    EXPECT_EQ(std::count(inner.begin(), inner.end(), true), 3);
    for (const auto& c : contours) {
        EXPECT_TRUE(c.closed);
    }
    // The block is centred on the fitted box, which is centred on the element's box.
    Rect bounds = outline->path.bounds();
    DesignElement box = textBoxOrigin(ab);
    EXPECT_GT(bounds.minX(), box.x);
    EXPECT_LT(bounds.maxX(), box.x + box.w);
    // The centring uses the measured block, not the ink, so the drawn shapes may sit slightly off
    // the box centre at 50.
    EXPECT_NEAR(bounds.midX(), 50, 1);
}

TEST(TextOutline, CharactersWithoutGlyphsDrawNothing) {
    auto outline = textOutlinePath(text("A\u4e2d"));
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->polylines.size(), 2u);  // only the A: no box for the missing CJK glyph
}

TEST(TextOutline, EmptyLinesKeepTheirPlace) {
    DesignElement e = text("A\n\nA");
    auto outline = textOutlinePath(e);
    ASSERT_TRUE(outline);
    ASSERT_EQ(outline->polylines.size(), 4u);
    Font font = makeFont(e, 100);
    double h = font.ascent() + font.descent() + std::max(font.leading(), 0.0);
    // Polylines 0 and 1 are the upper A, 2 and 3 the lower one. The blank line between them still
    // takes its full height, so the two are two line heights apart.
    double drop = minY(outline->polylines, 0, 2) - minY(outline->polylines, 2, 4);
    EXPECT_NEAR(drop, 2 * h * 0.2, 1e-9);
}

TEST(TextOutline, UnderlinesFollowAlignment) {
    Font font = makeFont(text("x"), 100);
    double wA = textLineWidth("A", font, 0) * 0.2;
    double wAB = textLineWidth("AB", font, 0) * 0.2;
    struct Case {
        const char* name;
        std::optional<std::string> alignX;
        double firstRight;  // right end of the first line's underline, from the centre
        double secondRight;
    };
    // The block is as wide as its longer line, AB, and is centred on the box. Left-aligned, the A
    // starts at -wAB / 2 and its underline ends wA further right.
    const Case cases[] = {
        {"centred lines", std::nullopt, wA / 2, wAB / 2},
        {"right-aligned lines", "right", wAB / 2, wAB / 2},
        {"left-aligned lines", "left", -wAB / 2 + wA, wAB / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement e = text("A\nAB");
        e.underline = true;
        e.alignX = c.alignX;
        auto outline = textOutlinePath(e);
        ASSERT_TRUE(outline);
        // Two contours for the first line's A, five for AB and then two underlines, which puts the
        // underlines at indices 7 and 8.
        ASSERT_EQ(outline->polylines.size(), 2u + 5u + 2u);
        DesignElement box = textBoxOrigin(e);
        double cx = box.x + box.w / 2;
        const auto& first = outline->polylines[7];
        const auto& second = outline->polylines[8];
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first[0].y, first[1].y);
        EXPECT_GT(first[0].y, second[0].y);
        EXPECT_NEAR(first[1].x - first[0].x, wA, 1e-9);
        EXPECT_NEAR(second[1].x - second[0].x, wAB, 1e-9);
        EXPECT_NEAR(first[1].x - cx, c.firstRight, 1e-9);
        EXPECT_NEAR(second[1].x - cx, c.secondRight, 1e-9);
        // Underlines are drawn for cutting only: the path holds the glyphs alone.
        EXPECT_EQ(outline->path.subpathCount(), 7u);
    }
}

TEST(TextOutline, UnderlineLiesBelowTheBaseline) {
    DesignElement e = text("A");
    e.underline = true;
    auto outline = textOutlinePath(e);
    ASSERT_TRUE(outline);
    Font font = makeFont(e, 100);
    DesignElement box = textBoxOrigin(e);
    // The text block is centred on the box, so its top is half of ascent plus descent above the
    // middle, and the baseline lies one ascent below that top.
    double baseline =
        box.y + box.h / 2 + 0.2 * ((font.ascent() + font.descent()) / 2 - font.ascent());
    // The underline sits 0.4 of the descent below the baseline, but at least 0.25 mm. That minimum
    // is divided by 0.2 to compare it in font units, and the result is scaled back to millimetres.
    double drop = std::max(0.25 / 0.2, 0.4 * font.descent()) * 0.2;
    EXPECT_NEAR(outline->polylines.back()[0].y, baseline - drop, 1e-9);
    // The A stands on the baseline.
    EXPECT_NEAR(minY(outline->polylines, 0, 2), baseline, 1e-9);
}

TEST(TextOutline, WeldMergesOverlappingGlyphs) {
    DesignElement e = text("OO");
    e.hSpace = -6;  // 6 mm tighter: the rings overlap
    auto loose = textOutlinePath(e);
    ASSERT_TRUE(loose);
    // Unwelded, each O keeps its own outer ring and counter, even where the rings overlap.
    ASSERT_EQ(loose->polylines.size(), 4u);
    e.weld = true;
    auto welded = textOutlinePath(e);
    ASSERT_TRUE(welded);
    // One merged outer ring and the two counters.
    ASSERT_EQ(welded->polylines.size(), 3u);
    EXPECT_EQ(welded->path.subpathCount(), 3u);
    std::vector<VectorOps::Contour> contours;
    double outerArea = 0;
    double holeArea = 0;
    for (const auto& line : welded->polylines) {
        // Polylines repeat their first point at the end, while a Contour states closing by its
        // flag, so the repeat is removed.
        std::vector<Point> pts(line.begin(), line.end() - 1);
        contours.push_back({pts, true});
    }
    std::vector<bool> inner = VectorOps::innerContourFlags(contours);
    for (std::size_t i = 0; i < contours.size(); ++i) {
        (inner[i] ? holeArea : outerArea) += std::abs(signedArea(contours[i].pts));
    }
    EXPECT_EQ(std::count(inner.begin(), inner.end(), false), 1);
    // The union covers less than the two rings laid over each other.
    double looseArea = 0;
    // Areas are summed with their sign, so a counter wound against its outer ring subtracts
    // itself. The absolute value is taken only of the total, and the margin of 1 keeps rounding
    // from satisfying the comparison.
    for (const auto& line : loose->polylines) {
        looseArea += signedArea(std::vector<Point>(line.begin(), line.end() - 1));
    }
    EXPECT_LT(outerArea - holeArea, std::abs(looseArea) - 1);
    DesignElement notWelded = e;
    notWelded.weld = false;
    EXPECT_EQ(textOutlinePath(notWelded)->polylines.size(), 4u);
}

TEST(TextOutline, SameOutlinesFromManyThreads) {
    const char* texts[] = {"Thread", "\u0e01\u0e33", "\u0633\u0644\u0627\u0645", "Welded"};
    std::vector<std::vector<std::vector<Point>>> expected;
    // The reference outlines are made before any thread starts and are only read afterwards, so
    // they need no lock.
    for (const char* t : texts) {
        expected.push_back(textOutlinePath(text(t))->polylines);
    }
    // One counter per thread, so no two threads write the same element. The vector must not grow
    // while they run.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < mismatches.size(); ++n) {
        // The thread number is copied because the loop changes it; the other variables are shared
        // by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, n] {
            for (int i = 0; i < 20; ++i) {
                // Each thread starts at a different place in the list, so different texts are
                // outlined at the same time. Twenty rounds use each of the four texts five times.
                std::size_t k = (n + static_cast<std::size_t>(i)) % std::size(texts);
                DesignElement e = text(texts[k]);
                auto outline = textOutlinePath(e);
                if (!outline || outline->polylines != expected[k]) {
                    ++mismatches[n];
                }
                DesignElement other = text(texts[k]);
                // Switching family and slant between rounds mixes other fonts into the concurrent
                // work. Only the presence of an outline is checked for these.
                other.fontFamily = i % 2 ? "Loma" : "DejaVu Serif";
                other.italic = i % 3 == 0;
                if (!textOutlinePath(other)) {
                    ++mismatches[n];
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

TEST(CurvePoints, SegmentCounts) {
    struct Case {
        const char* name;
        Point start;
        std::vector<Point> controls;
        Point end;
        double step;
        double tolerance;
        std::size_t count;
    };
    // Counts come from length / step, capped at 48 (10 / 0.12 would be 84), or from curvature if
    // that needs more. The quadratic with control (50, 100) has a second difference of 200, so its
    // chord error after n steps is 200 / (4n²): 0.02 at n = 50 and 0.005 at n = 100.
    const Case cases[] = {
        {"degenerate quadratic", {1, 1}, {{1, 1}}, {1, 1}, 0.35, 0.02, 2},
        {"straight 10 mm: the length count stops at 48", {0, 0}, {{5, 0}}, {10, 0}, 0.12, 0.02, 48},
        {"short straight: length count", {0, 0}, {{0.5, 0}}, {1, 0}, 0.25, 0.02, 4},
        {"tight curve: the curvature count", {0, 0}, {{50, 100}}, {100, 0}, 0.35, 0.02, 50},
        {"tolerance raised to 0.005", {0, 0}, {{50, 100}}, {100, 0}, 0.35, 0.0001, 100},
        {"at most 400", {0, 0}, {{0, 1000}, {1000, 1000}}, {1000, 0}, 0.35, 0.005, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pts = curvePoints(c.start, c.controls, c.end, c.step, c.tolerance);
        // The result holds one point per segment: the start is left out and the end is included.
        EXPECT_EQ(pts.size(), c.count);
        EXPECT_EQ(pts.back(), c.end);
    }
}

TEST(FlattenGlyphPath, DropsNearPointsAndClosesContours) {
    Path p;
    p.moveTo({0, 0});
    p.lineTo({0.005, 0});  // too close: dropped
    p.lineTo({10, 0});
    p.lineTo({10, 10});
    p.close();
    p.moveTo({20, 20});
    p.quadTo({20, 20}, {20, 20});  // a degenerate curve adds nothing
    auto lines = flattenGlyphPath(p, Affine::translation(1, 0), 0.2);
    // The second contour shrinks to a single point and is left out. The first is shifted by 1 in x
    // and ends with its start repeated.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<Point>{{1, 0}, {11, 0}, {11, 10}, {1, 0}}));
}

TEST(OutlinableText, DropsCharactersWithoutOutlines) {
    struct Case {
        const char* input;
        const char* kept;
        bool dropped;
    };
    // Spaces and line breaks stay although they draw nothing, and they do not set the dropped
    // flag. The first case loses only its last character and keeps the space before it.
    const Case cases[] = {
        {"AB \u4e2d", "AB ", true},
        {"AB", "AB", false},
        {"A\nB\r\n\u2028", "A\nB\r\n\u2028", false},
        {"\u0e01\u0e33", "\u0e01\u0e33", false},  // Thai, through the fallback font
        {"e\u0301", "e\u0301", false},            // one character with its combining accent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        OutlinableText out = outlinableText(c.input, "sans", std::nullopt, false, false);
        EXPECT_EQ(out.text, c.kept);
        EXPECT_EQ(out.dropped, c.dropped);
    }
}

}  // namespace
}  // namespace pelkor::Gcode
