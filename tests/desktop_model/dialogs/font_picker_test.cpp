// font_picker_test.cpp - The font picker's rules over the pinned test fonts (DejaVu and Loma):
// shown names, the family search and Return, picking, and the face menu's order.
#include <gtest/gtest.h>

#include "desktop/model/dialogs/font_picker.h"

namespace pelkor {
namespace {

// Exercises the font picker from the shown name to the reported choice. Setting the current font
// decides the button text, the preview and the face menu; opening and typing a query narrows the
// family list. A choice reaches the outside only through the callback, which the fixture records
// as family and optional face, in order. Built-in names, installed families and missing families
// each follow their own rules, and the results depend on the pinned fonts being the installed
// ones.
struct Picked {
    std::string family;
    std::optional<std::string> face;
};

class FontPickerTest : public testing::Test {
  protected:
    // `picks` is declared after `picker` and so is constructed later. The callback may capture
    // `this` here only because it touches `picks` when a choice is made, not during construction.
    FontPickerModel picker{
        [this](const std::string& family, const std::optional<std::string>& face) {
            picks.push_back({family, face});
        }};
    std::vector<Picked> picks;
};

TEST(FontDisplayName, BuiltInInstalledAndMissing) {
    // Built-in ids match without case and show a fixed spelling, so "SERIF" reads "Serif
    // (System)".
    EXPECT_EQ(fontDisplayName("sans"), "Sans (System)");
    EXPECT_EQ(fontDisplayName("SERIF"), "Serif (System)");
    EXPECT_EQ(fontDisplayName("Rounded"), "Rounded (System)");
    EXPECT_EQ(fontDisplayName("DejaVu Serif"), "DejaVu Serif");
    // The warning sign is followed by the variation selector that asks for its plain text form
    // instead of an emoji.
    EXPECT_EQ(fontDisplayName("Gone Grotesk"), "Gone Grotesk \u26A0\uFE0E");
}

TEST(FontList, QueryFiltersWithoutCaseAndHidesTheBuiltIns) {
    const std::vector<std::string> installed{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif",
                                             "Loma"};
    struct Case {
        std::string query;
        bool builtIns;
        std::vector<std::string> families;
    };
    // The query is trimmed first, so blanks alone count as no query. Any real query hides the
    // built-in rows, even "sans", which is itself a built-in id.
    const std::vector<Case> cases{
        {"", true, installed},
        {" \t ", true, installed},
        {"sans", false, {"DejaVu Sans", "DejaVu Sans Mono"}},
        {"  SERIF ", false, {"DejaVu Serif"}},
        {"nothing", false, {}},
    };
    for (const Case& c : cases) {
        const FontList list = fontListFor(c.query, installed);
        EXPECT_EQ(list.builtIns, c.builtIns) << c.query;
        EXPECT_EQ(list.families, c.families) << c.query;
    }
}

TEST_F(FontPickerTest, ReturnPicksTheFirstMatch) {
    picker.setCurrent("sans", std::nullopt);
    picker.setOpen(true);
    picker.setQuery("zzz");
    // Without a match Return picks nothing and leaves the picker open, so the user can correct the
    // query.
    EXPECT_FALSE(picker.pickFirst());
    EXPECT_TRUE(picker.isOpen());
    EXPECT_TRUE(picks.empty());

    picker.setQuery(" mono ");
    ASSERT_TRUE(picker.pickFirst());
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].family, "DejaVu Sans Mono");
    // Choosing a family sends no face, since a face belongs to the family it came from. The pick
    // also closes the picker and clears the query.
    EXPECT_EQ(picks[0].face, std::nullopt);
    EXPECT_FALSE(picker.isOpen());
    EXPECT_EQ(picker.query(), "");

    // A blank query: the first installed family, never a built-in row.
    picker.setOpen(true);
    picker.setQuery("  ");
    ASSERT_TRUE(picker.pickFirst());
    EXPECT_EQ(picks[1].family, "DejaVu Sans");
    // The count covers the four installed families and leaves out the built-in rows.
    EXPECT_EQ(picker.countText(), "4 font families");
}

TEST_F(FontPickerTest, BuiltInRowsSendTheirNameAndRowsCheckWithoutCase) {
    picker.setCurrent("dejavu serif", std::nullopt);
    EXPECT_TRUE(picker.isCurrent("DejaVu Serif"));
    EXPECT_FALSE(picker.isCurrent("DejaVu Sans"));
    EXPECT_TRUE(picker.previewsFamily());
    picker.pick(std::string(builtInFonts()[1].name));
    EXPECT_EQ(picks.back().family, "serif");

    picker.setCurrent("Serif", std::nullopt);
    EXPECT_FALSE(picker.previewsFamily());  // the system font draws built-in names
    EXPECT_EQ(picker.buttonText(), "Serif (System)");
    picker.setCurrent("Gone Grotesk", std::nullopt);
    EXPECT_FALSE(picker.previewsFamily());
    // A missing family gets a help text and neither a preview nor a face menu, as there is no font
    // to draw or list.
    EXPECT_EQ(picker.buttonHelp(), "Font not installed – using the system font");
    EXPECT_TRUE(picker.faceItems().empty());
}

TEST_F(FontPickerTest, FaceMenuListsUprightBeforeItalicByWeight) {
    picker.setCurrent("Loma", "Loma-Oblique");
    const std::vector<FaceMenuItem> items = picker.faceItems();
    ASSERT_EQ(items.size(), 5u);
    // The first entry stands for no particular face. It is unchecked here because a face is set.
    EXPECT_EQ(items[0], (FaceMenuItem{"Default", std::nullopt, false}));
    EXPECT_EQ(items[1].face, "Loma");
    // Bold comes before Oblique although it is heavier: slant sorts first, then weight within each
    // group. Sorting by weight alone would put Loma-Oblique second.
    EXPECT_EQ(items[2].face, "Loma-Bold");
    EXPECT_EQ(items[3].face, "Loma-Oblique");
    EXPECT_EQ(items[4].face, "Loma-BoldOblique");
    EXPECT_TRUE(items[3].checked);
    EXPECT_EQ(picker.faceLabel(), items[3].label);
    // Only the face is passed in; the picker adds the current family to the report.
    picker.pickFace(items[2].face);
    EXPECT_EQ(picks.back().family, "Loma");
    EXPECT_EQ(picks.back().face, "Loma-Bold");

    picker.setCurrent("Loma", "loma-oblique");  // faces compare exactly
    // An unknown face is labelled "Default", yet no entry is checked, not even the default one, so
    // label and check mark can differ.
    EXPECT_EQ(picker.faceLabel(), "Default");
    for (const FaceMenuItem& item : picker.faceItems()) {
        EXPECT_FALSE(item.checked);
    }
    picker.setCurrent("mono", std::nullopt);
    EXPECT_TRUE(picker.faceItems().empty());
}

}  // namespace
}  // namespace pelkor
