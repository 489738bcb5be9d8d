// text_tool_checks_test.cpp - The text tool checks on a real store in a temporary folder, with
// the pinned fonts of the text tests, and the helpers that write their font lines.
#include <gtest/gtest.h>

#include "desktop/model/workspace/mac_ws.h"
#include "desktop_model/workspace_fixture.h"
#include "selftest/model/text_tool_checks.h"

namespace pelkor {
namespace {

using test::rectAt;

// The pinned set of these tests: DejaVu and Loma, whose four faces stand in for Liberation
// Sans.
TextTestFonts testFonts() {
    // The second entry is facesFamily, whose styles are written out in one line, and the third is
    // listed, the families that have to be installed. Tests change a copy of this set to make
    // single lines fail.
    return {
        "DejaVu Sans Mono", "Loma", {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "Loma"}};
}

class TextToolChecks : public test::WorkspaceTest {};

TEST_F(TextToolChecks, AllSixteenHoldAndTheWorkspaceIsHandedBack) {
    MacWS& w = openWithElements({rectAt("a", 1, 2, 3, 4)});
    // Family, size and bold are given known values so that the end of the test can show that the
    // checks put the user's text settings back.
    w.setTextFamily("serif");
    w.setTextSize(24);
    w.setTextBold(true);
    const std::size_t projectsBefore = store->projects().size();

    const std::optional<std::vector<std::string>> lines = textToolCheckLines(w, testFonts());
    ASSERT_TRUE(lines);
    // Sixteen lines appear only when facesFamily has a bold face; the line about the bold face is
    // left out otherwise. The indices below depend on this count.
    ASSERT_EQ(lines->size(), 16u);
    for (const std::string& line : *lines) {
        EXPECT_TRUE(line.starts_with("PASS ")) << line;
    }
    EXPECT_EQ((*lines)[0], "PASS click creates editing text object");
    EXPECT_TRUE((*lines)[2].starts_with("PASS two-line CJK text has outline (h ")) << (*lines)[2];
    EXPECT_EQ((*lines)[11], R"(PASS Loma faces: ["Regular", "Bold", "Oblique", "Bold Oblique"])");
    EXPECT_EQ((*lines)[12], "PASS face Loma-Bold used");
    EXPECT_EQ(lines->back(), "PASS project round-trips");

    EXPECT_EQ(active().id, "proj_main");
    EXPECT_EQ(store->projects().size(), projectsBefore);
    EXPECT_EQ(w.textFamily(), "serif");
    EXPECT_EQ(w.textSize(), 24);
    EXPECT_TRUE(w.textBold());
}

TEST_F(TextToolChecks, AFamilyMissingFromTheListFailsItsLineOnly) {
    MacWS& w = openWithElements({});
    TextTestFonts fonts = testFonts();
    fonts.listed.push_back("NoSuchFontXYZ");
    fonts.facesFamily = "DejaVu Sans";  // two faces here
    const std::optional<std::vector<std::string>> lines = textToolCheckLines(w, fonts);
    ASSERT_TRUE(lines);
    EXPECT_TRUE((*lines)[9].starts_with("FAIL installed families listed (")) << (*lines)[9];
    EXPECT_EQ((*lines)[11], R"(FAIL DejaVu Sans faces: ["Book", "Bold"])");
    EXPECT_EQ((*lines)[12], "PASS face DejaVuSans-Bold used");
}

TEST_F(TextToolChecks, WithoutABoldFaceTheFaceLineIsLeftOut) {
    MacWS& w = openWithElements({});
    TextTestFonts fonts = testFonts();
    // A family that is not installed has no faces and so no bold one. The "face ... used" line
    // disappears, and the fallback line moves up to index 12.
    fonts.facesFamily = "NoSuchFontXYZ";
    const std::optional<std::vector<std::string>> lines = textToolCheckLines(w, fonts);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 15u);
    EXPECT_EQ((*lines)[11], "FAIL NoSuchFontXYZ faces: []");
    EXPECT_EQ((*lines)[12], "PASS missing family falls back");
}

TEST_F(TextToolChecks, NothingWithoutAStore) {
    // makeWorkspace gives a workspace without a store, and the result is then an empty optional,
    // not an empty list of lines.
    MacWS& w = makeWorkspace();
    EXPECT_FALSE(textToolCheckLines(w, testFonts()));
}

TEST(TextToolFontLines, FacesBoldAndMissingFamilies) {
    const std::vector<FontFaceEntry> faces = {{"A-Regular", "Regular", 0, false},
                                              {"A-Light", "Light", -0.3, false},
                                              {"A-SemiBold", "SemiBOLD", 0.3, false},
                                              {"A-Bold", "Bold", 0.4, false},
                                              {"A-Italic", "Italic", 0, true}};
    // Only four styles are written, so the fifth, Italic, is dropped. Slanted faces as such do
    // count, as Loma's "Oblique" above shows. Styles keep their own spelling.
    EXPECT_EQ(firstFaceStyles(faces), R"(["Regular", "Light", "SemiBOLD", "Bold"])");
    EXPECT_EQ(firstFaceStyles({}), "[]");
    // List order decides, not the heaviest face: the semi-bold one comes before "Bold" and is
    // taken. Regular and Light alone give no bold face.
    EXPECT_EQ(firstBoldFace(faces)->name, "A-SemiBold");
    EXPECT_FALSE(firstBoldFace(std::span(faces).first(2)));

    const std::vector<std::string> installed = {"Loma", "DejaVu Sans"};
    const std::vector<std::string> listed = {"DejaVu Sans", "Liberation Mono", "loma"};
    // Names are compared with their exact case, so "loma" is missing although "Loma" is installed.
    // The result keeps the order of the wanted list.
    EXPECT_EQ(missingFamilies(listed, installed),
              (std::vector<std::string>{"Liberation Mono", "loma"}));
    EXPECT_TRUE(missingFamilies({}, installed).empty());
}

}  // namespace
}  // namespace pelkor
