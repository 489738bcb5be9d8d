// fonts_test.cpp - Font families, availability, element fonts, faces and line layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "geometry/text/font_availability.h"
#include "geometry/text/font_catalog.h"
#include "geometry/text/make_font.h"
#include "geometry/text/text_layout.h"

namespace pelkor {
namespace {

// The face name stays unset, so the family and the two style switches decide the font until a test
// assigns fontFace.
DesignElement textElement(const std::string& family, bool bold = false, bool italic = false) {
    DesignElement e;
    e.type = "text";
    e.fontFamily = family;
    e.bold = bold;
    e.italic = italic;
    return e;
}

// A font without a face yields an empty record, so a comparison fails with a message instead of
// dereferencing null. The record is static because it is returned by reference. Otherwise the
// reference belongs to the font's face, so use it only while the font is alive.
const FontFaceInfo& infoOf(const Font& font) {
    static const FontFaceInfo none;
    return font.face() ? font.face()->info() : none;
}

TEST(Fonts, BuiltInDesignsAndMissingFamiliesUseTheSystemFonts) {
    struct Case {
        const char* family;
        const char* resolved;
    };
    // Design names ignore case and an empty name acts as sans. The rounded design ends at DejaVu
    // Sans because the pinned fonts contain no rounded family, and an unknown family ends there
    // too. These results hold only with that set of test fonts.
    const Case cases[] = {
        {"sans", "DejaVu Sans"},    {"SANS", "DejaVu Sans"},
        {"", "DejaVu Sans"},        {"serif", "DejaVu Serif"},
        {"Serif", "DejaVu Serif"},  {"mono", "DejaVu Sans Mono"},
        {"rounded", "DejaVu Sans"}, {"No Such Family 7", "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        Font font = Gcode::makeFont(textElement(c.family), 100);
        // This has to stop the test, because infoOf would hide a missing face behind an empty
        // family name.
        ASSERT_TRUE(font.face());
        EXPECT_EQ(infoOf(font).family(), c.resolved);
        EXPECT_EQ(font.size(), 100);
    }
}

TEST(Fonts, StyleSwitchesOnTheSystemDesigns) {
    // The bold switch must select another face within the serif design and not fall back to a
    // different family.
    Font bold = Gcode::makeFont(textElement("serif", true), 100);
    EXPECT_EQ(infoOf(bold).family(), "DejaVu Serif");
    EXPECT_TRUE(infoOf(bold).bold);
    // DejaVu's core set has no oblique face: the font stays upright, in its own family.
    Font italic = Gcode::makeFont(textElement("sans", false, true), 100);
    EXPECT_EQ(infoOf(italic).family(), "DejaVu Sans");
    EXPECT_FALSE(infoOf(italic).italic);
}

TEST(Fonts, NamedFamiliesFacesAndTraits) {
    struct Case {
        const char* name;
        DesignElement e;
        const char* postscript;
    };
    DesignElement byFace = textElement("DejaVu Sans");
    // The face name alone selects bold here, as the element's bold switch is off.
    byFace.fontFace = "DejaVuSans-Bold";
    DesignElement missingFace = textElement("DejaVu Serif");
    // A face that cannot be found is ignored, and the family named beside it is used.
    missingFace.fontFace = "NoSuchFace-Regular";
    DesignElement faceThenItalic = textElement("Loma", false, true);
    // Italic is added to the named face without losing its weight. Starting again from the family
    // would give Loma-Oblique, as in the row without a face name.
    faceThenItalic.fontFace = "Loma-Bold";
    const Case cases[] = {
        {"the family's own font", textElement("DejaVu Serif"), "DejaVuSerif"},
        {"bold through the family", textElement("DejaVu Serif", true), "DejaVuSerif-Bold"},
        {"italic through the family", textElement("Loma", false, true), "Loma-Oblique"},
        {"bold italic", textElement("Loma", true, true), "Loma-BoldOblique"},
        {"a face by PostScript name", byFace, "DejaVuSans-Bold"},
        {"a missing face falls back to the family", missingFace, "DejaVuSerif"},
        {"a face with italic added", faceThenItalic, "Loma-BoldOblique"},
        {"a trait the family lacks is left out", textElement("DejaVu Sans Mono", false, true),
         "DejaVuSansMono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary font lives until the end of this whole expression, so the reference from
        // infoOf stays valid during the comparison.
        EXPECT_EQ(infoOf(Gcode::makeFont(c.e, 100)).postscriptName, c.postscript);
    }
}

TEST(Fonts, MetricsScaleWithTheSize) {
    Font font = Gcode::makeFont(textElement("sans"), 100);
    // The font's units are 2048 to the em, so an ascent of 1901 becomes about 92.8 at size 100 and
    // 46.4 at size 50. The descent is a positive distance, about 23.6, not a negative coordinate.
    EXPECT_NEAR(font.ascent(), 1901.0 / 2048 * 100, 1e-9);  // DejaVu Sans
    EXPECT_NEAR(font.descent(), 483.0 / 2048 * 100, 1e-9);
    EXPECT_GE(font.leading(), 0);
    Font half = Gcode::makeFont(textElement("sans"), 50);
    EXPECT_NEAR(half.ascent(), font.ascent() / 2, 1e-9);
}

TEST(FontAvailability, BuiltInsInstalledAndMissingFamilies) {
    // The built-in designs count as available whatever their case, even if no installed family
    // bears that name.
    EXPECT_TRUE(Gcode::isFontFamilyAvailable("Rounded"));
    EXPECT_TRUE(Gcode::isFontFamilyAvailable(""));
    EXPECT_TRUE(Gcode::isFontFamilyAvailable("DejaVu Serif"));
    EXPECT_TRUE(Gcode::isFontFamilyAvailable("Loma"));
    // makeFont would still return a substitute for this name, so a usable font does not prove that
    // the family is installed.
    EXPECT_FALSE(Gcode::isFontFamilyAvailable("Not Installed Family"));
    EXPECT_FALSE(Gcode::isFontFamilyAvailable("NOT INSTALLED FAMILY"));
    // Generic names are fontconfig's, not families.
    EXPECT_FALSE(Gcode::isFontFamilyAvailable("monospace"));
    // A name full of fontconfig's pattern syntax is only ever a name.
    EXPECT_FALSE(Gcode::isFontFamilyAvailable("DejaVu Sans:weight=200"));
    // In a fontconfig pattern the comma separates families. Both exist, yet the whole string names
    // no installed family.
    EXPECT_FALSE(Gcode::isFontFamilyAvailable("Loma,DejaVu Sans"));
}

TEST(FontAvailability, SafeFromManyThreads) {
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each thread writes only its own
    // element, so no lock is needed.
    std::vector<int> answers(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The index is captured by value because the loop changes t while earlier threads are
        // still running.
        threads.emplace_back([t, &answers] {
            int ok = 0;
            for (int i = 0; i < 50; ++i) {
                // Only five different names occur, so the threads ask for the same missing
                // families again and again, at first lookup as well as later.
                std::string missing = "Missing " + std::to_string(i % 5);
                ok += Gcode::isFontFamilyAvailable("DejaVu Sans") ? 1 : 0;
                ok += Gcode::isFontFamilyAvailable(missing) ? 0 : 1;
                DesignElement e;
                e.fontFamily = i % 2 ? "DejaVu Serif" : "mono";
                // Adding the thread number makes threads at the same step ask for different
                // styles.
                e.bold = (i + t) % 3 == 0;
                ok += Gcode::makeFont(e, 100).face() ? 1 : 0;
            }
            answers[static_cast<std::size_t>(t)] = ok;
        });
    }
    // All threads must be joined before the answers are read, and a joinable std::thread that is
    // destroyed ends the program.
    for (auto& th : threads) {
        th.join();
    }
    for (int ok : answers) {
        // Each of the 50 rounds adds one for the installed family, one for the missing family and
        // one for a font with a face, giving 150.
        EXPECT_EQ(ok, 150);
    }
}

TEST(FontCatalog, FamiliesAreSortedWithoutCase) {
    // Exactly the pinned set, whatever else the machine has installed.
    EXPECT_EQ(installedFontFamilies(), (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Mono",
                                                                 "DejaVu Serif", "Loma"}));
    // Equal addresses show that both calls return the same stored list instead of building a new
    // one.
    EXPECT_EQ(&installedFontFamilies(), &installedFontFamilies());
}

TEST(FontCatalog, BuiltInDesignsMapToFontconfigFamilies) {
    EXPECT_EQ(Gcode::designFamilies("MONO"), (std::vector<std::string>{"monospace"}));
    EXPECT_EQ(Gcode::designFamilies("serif"), (std::vector<std::string>{"serif"}));
    EXPECT_EQ(Gcode::designFamilies("sans"), (std::vector<std::string>{"sans-serif"}));
    // fontconfig has no rounded generic: rounded families first, the plain design last.
    const std::vector<std::string> rounded = Gcode::designFamilies("rounded");
    EXPECT_GT(rounded.size(), 1u);
    // With the plain design last, a machine without any of the rounded families still gets a sans
    // font.
    EXPECT_EQ(rounded.back(), "sans-serif");
}

TEST(FontCatalog, FacesOfAFamilyInMenuOrder) {
    auto loma = fontFaces("Loma");
    ASSERT_EQ(loma.size(), 4u);
    // Upright faces come before slanted ones, and within each group the regular weight comes
    // before bold.
    EXPECT_EQ(loma[0].name, "Loma");
    EXPECT_EQ(loma[1].name, "Loma-Bold");
    EXPECT_EQ(loma[2].name, "Loma-Oblique");
    EXPECT_EQ(loma[3].name, "Loma-BoldOblique");
    EXPECT_FALSE(loma[1].italic);
    EXPECT_NEAR(loma[1].weight, 0.4, 1e-9);
    // A design name is accepted by makeFont but is not a family, so it has no faces to list.
    EXPECT_TRUE(fontFaces("serif").empty());
    EXPECT_TRUE(fontFaces("Nothing Here").empty());

    FontFaceEntry bold = fontFaceInfo("DejaVuSans-Bold");
    EXPECT_EQ(bold.style, "Bold");
    EXPECT_NEAR(bold.weight, 0.4, 1e-9);
    // An unknown face gives no error: its name is repeated as the style, with weight 0 and
    // upright. Bold is 0.4 on the same scale.
    EXPECT_EQ(fontFaceInfo("Gone-Regular"),
              (FontFaceEntry{"Gone-Regular", "Gone-Regular", 0, false}));
}

TEST(TextLayout, KerningTightensPairs) {
    Font font = Gcode::makeFont(textElement("sans"), 100);
    double a = Gcode::textLineWidth("A", font, 0);
    double v = Gcode::textLineWidth("V", font, 0);
    // The pair has to be more than one unit narrower than its two letters measured apart, so
    // rounding alone cannot satisfy the check.
    EXPECT_LT(Gcode::textLineWidth("AV", font, 0), a + v - 1);
    EXPECT_EQ(Gcode::textLineWidth("", font, 0), 0);
    // Spacing follows every character, the last one included.
    EXPECT_NEAR(Gcode::textLineWidth("AV", font, 10), Gcode::textLineWidth("AV", font, 0) + 20,
                1e-9);
}

TEST(TextLayout, RightToLeftRunsAreOrderedVisually) {
    Font font = Gcode::makeFont(textElement("sans"), 100);
    // An Arabic paragraph: the Latin letter that follows it logically stands on its left.
    LineLayout layout = layoutTextLine("\u0628A", font, 0);
    ASSERT_EQ(layout.runs.size(), 2u);
    ASSERT_EQ(layout.runs[0].glyphs.size(), 1u);
    EXPECT_EQ(layout.runs[0].glyphs[0].glyph, font.face()->glyphIndex(U'A'));
    EXPECT_EQ(layout.runs[0].glyphs[0].position.x, 0);
    EXPECT_GT(layout.runs[1].glyphs[0].position.x, 0);
}

TEST(TextLayout, GlyphsTellTheirCharactersBytesAndPenPlaces) {
    Font font = Gcode::makeFont(textElement("sans"), 100);
    // "é" as e and a combining accent, then the euro sign (three bytes) and Arabic beh.
    LineLayout layout = layoutTextLine("e\u0301\u20ac\u0628", font, 0);
    ASSERT_EQ(layout.runs.size(), 2u);
    EXPECT_FALSE(layout.runs[0].rtl);
    EXPECT_TRUE(layout.runs[1].rtl);
    // Clusters are byte offsets into the UTF-8 text: e takes byte 0, the accent bytes 1 and 2, the
    // euro sign 3 to 5, and beh starts at 6.
    std::vector<std::uint32_t> clusters;
    double pen = 0;
    for (const GlyphRun& run : layout.runs) {
        for (const PlacedGlyph& g : run.glyphs) {
            clusters.push_back(g.cluster);
            // The pen runs on across runs: each glyph starts at the sum of all advances before it,
            // and the final sum is the line width.
            EXPECT_DOUBLE_EQ(g.pen, pen);
            pen += g.advance;
        }
    }
    EXPECT_DOUBLE_EQ(pen, layout.width);
    ASSERT_GE(clusters.size(), 3u);
    EXPECT_EQ(clusters.front(), 0u);  // the accent stays with its letter
    // Counting from the end keeps the check independent of whether the font draws e and its accent
    // as one glyph or two.
    EXPECT_EQ(clusters[clusters.size() - 2], 3u);
    EXPECT_EQ(clusters.back(), 6u);
}

TEST(TextLayout, ArabicLettersJoin) {
    Font font = Gcode::makeFont(textElement("sans"), 100);
    std::uint32_t isolated = layoutTextLine("\u0628", font, 0).runs[0].glyphs[0].glyph;
    LineLayout joined = layoutTextLine("\u0628\u0628\u0628", font, 0);
    ASSERT_EQ(joined.runs.size(), 1u);
    ASSERT_EQ(joined.runs[0].glyphs.size(), 3u);
    for (const PlacedGlyph& g : joined.runs[0].glyphs) {
        EXPECT_NE(g.glyph, isolated);  // final, medial and initial forms
    }
    // Glyphs are in drawn order, so index 0 is the last letter in its final form and index 2 the
    // first letter in its initial form.
    EXPECT_NE(joined.runs[0].glyphs[0].glyph, joined.runs[0].glyphs[2].glyph);
}

TEST(TextLayout, ThaiFallsBackAndIsShapedAsThai) {
    Font font = Gcode::makeFont(textElement("sans"), 100);
    LineLayout layout = layoutTextLine("A\u0e01\u0e33", font, 0);  // A, KO KAI, SARA AM
    // Both parts run left to right. The split comes from the face, since DejaVu Sans has no Thai
    // and Loma takes over.
    ASSERT_EQ(layout.runs.size(), 2u);
    EXPECT_EQ(layout.runs[0].face->info().family(), "DejaVu Sans");
    EXPECT_EQ(layout.runs[1].face->info().family(), "Loma");
    // Thai shaping splits SARA AM into NIKHAHIT and SARA AA.
    EXPECT_EQ(layout.runs[1].glyphs.size(), 3u);
    // The second run continues after the advance of the A instead of starting again at 0.
    EXPECT_GT(layout.runs[1].glyphs[0].position.x, 0);
}

TEST(TextLayout, InvalidBytesAndMissingCharactersStillLayOut) {
    Font font = Gcode::makeFont(textElement("sans"), 100);
    // The byte 0xff never occurs in valid UTF-8. It must still take up width instead of vanishing
    // or ending the line.
    LineLayout broken = layoutTextLine("A\xff", font, 0);
    EXPECT_GT(broken.width, Gcode::textLineWidth("A", font, 0));
    // A default Font has no face, so there is nothing to shape with and the layout stays empty.
    LineLayout none = layoutTextLine("A", Font(), 0);
    EXPECT_TRUE(none.runs.empty());
    EXPECT_EQ(none.width, 0);
}

}  // namespace
}  // namespace pelkor
