// generate_design_test.cpp - The dispatch table, the text it passes and the one flip to the bed.
#include "library/generate_design.h"

#include <gtest/gtest.h>

#include "library/bed_flip.h"
#include "library/kid_templates.h"
#include "library/product_templates.h"
#include "library/template_checks.h"

namespace pelkor {
namespace {

using Elements = std::vector<DesignElement>;

// The text element a template shows its text in (the first one holding `text`).
bool showsText(const Elements& elements, const std::string& text) {
    // Shapes hold an empty optional as their text, which equals no string, so they are passed
    // over.
    return std::any_of(elements.begin(), elements.end(),
                       [&](const DesignElement& e) { return e.text == text; });
}

TEST(GenerateDesign, DispatchesEveryIdOfTheTable) {
    // Each row sets exactly one of the two function pointers. The default text goes with
    // `withText` and is null for the fixed templates.
    struct Case {
        const char* id;
        Elements (*fixed)();
        Elements (*withText)(std::string_view);
        const char* defaultText;
    };
    const Case cases[] = {
        {"gen-nameplate", nullptr, genNameplate, "MILA"},
        {"gen-photo-frame", genPhotoFrame, nullptr, nullptr},
        {"gen-material-test", genMaterialTest, nullptr, nullptr},
        {"gen-circle-badge", nullptr, genCircleBadge, "PK"},
        {"gen-coaster", nullptr, genCoaster, "HOME"},
        {"gen-keychain", nullptr, genKeychain, "KEYS"},
        {"gen-luggage-tag", nullptr, genLuggageTag, "TRAVEL"},
        {"gen-business-card", nullptr, genBusinessCard, "ALEX MORGAN"},
        {"gen-qr-frame", genQrFrame, nullptr, nullptr},
        {"gen-bookmark", nullptr, genBookmark, "READ"},
        {"gen-ornament", genOrnament, nullptr, nullptr},
        {"gen-hex-tile", nullptr, genHexTile, "H"},
        {"gen-heart-gift", nullptr, genHeartGift, "FOR YOU"},
        {"gen-box-corners", genBoxCorners, nullptr, nullptr},
        {"gen-power-ladder", genPowerLadder, nullptr, nullptr},
        {"gen-clock-face", genClockFace, nullptr, nullptr},
        {"gen-pet-tag", nullptr, genPetTag, "BUDDY"},
        {"gen-wedding", nullptr, genWedding, "A & B"},
        {"kid-name-puzzle", nullptr, kidNamePuzzle, "MILA"},
        {"kid-shape-sorter", kidShapeSorter, nullptr, nullptr},
        {"kid-sea-friends", kidSeaFriends, nullptr, nullptr},
        {"kid-wave-puzzle", kidWavePuzzle, nullptr, nullptr},
        {"kid-memory-match", kidMemoryMatch, nullptr, nullptr},
        {"kid-build-blocks", kidBuildBlocks, nullptr, nullptr},
        {"kid-fruit-fractions", kidFruitFractions, nullptr, nullptr},
        {"kid-counting-dice", kidCountingDice, nullptr, nullptr},
        {"kid-pocket-checkers", kidPocketCheckers, nullptr, nullptr},
        {"kid-glider-kit", kidGliderKit, nullptr, nullptr},
        {"kid-block-drop", kidBlockDrop, nullptr, nullptr},
        {"kid-gear-spinner", kidGearSpinner, nullptr, nullptr},
        {"kid-pine-ornament", nullptr, kidPineOrnament, "MILA"},
        {"kid-little-bus", kidLittleBus, nullptr, nullptr},
        {"kid-rocket-keychain", nullptr, kidRocketKeychain, "MILA"},
        {"kid-number-tiles", kidNumberTiles, nullptr, nullptr},
    };
    // A new template must get a row here and raise this count.
    EXPECT_EQ(std::size(cases), 34u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.fixed != nullptr) {
            // Whatever text came with the id is not used.
            test::expectSameButIds(generateTemplateFrame(c.id, "Any words"), c.fixed());
            test::expectSameButIds(generateTemplateFrame(c.id, std::nullopt), c.fixed());
            continue;
        }
        // The elements of two calls differ in their ids, so the comparison leaves those out.
        test::expectSameButIds(generateTemplateFrame(c.id, std::nullopt),
                               c.withText(c.defaultText));
        // A text of nothing but white space counts as no text, and that includes the ideographic
        // space U+3000.
        test::expectSameButIds(generateTemplateFrame(c.id, " \n\t\u3000"),
                               c.withText(c.defaultText));
        // The no-break space in front and the line end behind are trimmed, while the letters
        // between reach the template unchanged.
        test::expectSameButIds(generateTemplateFrame(c.id, "\u00A0zo\u00EB \r\n"),
                               c.withText("zo\u00EB"));
    }
}

// Ids match exactly, so wrong case, a shortened id and an empty one all fall back to the
// nameplate. Its default text there is PELKOR, not the MILA that gen-nameplate uses, and a text
// the user gave is kept.
TEST(GenerateDesign, UnknownIdsGiveTheNameplate) {
    test::expectSameButIds(generateTemplateFrame("KID-GLIDER-KIT", std::nullopt),
                           genNameplate("PELKOR"));
    test::expectSameButIds(generateTemplateFrame("kid-glider", " "), genNameplate("PELKOR"));
    test::expectSameButIds(generateTemplateFrame("", "Hi"), genNameplate("Hi"));
    // The words arrive as typed, and the nameplate itself shows them in upper case.
    EXPECT_TRUE(showsText(generateDesign("", "Hi"), "HI"));
    EXPECT_TRUE(showsText(generateDesign("gen-circle-badge", std::nullopt), "PK"));
}

TEST(GenerateDesign, NamesOfThePineAndTheRocketAreNeitherCasedNorCut) {
    const Elements pine = generateDesign("kid-pine-ornament", "  little bear  ");
    // The name is the last element of both templates. Only the outer blanks go: case and inner
    // spaces stay, and no length limit applies.
    EXPECT_EQ(pine.back().text, "little bear");
    const std::string longName = "a name far longer than the plaque";
    EXPECT_EQ(generateDesign("kid-rocket-keychain", longName).back().text, longName);
    EXPECT_EQ(generateDesign("kid-rocket-keychain", "\n \n").back().text, "MILA");
}

TEST(GenerateDesign, TwoCallsAreEqualButForIds) {
    // The last id is unknown, so the fallback is covered as well.
    for (const char* id : {"kid-wave-puzzle", "gen-heart-gift", "kid-pine-ornament", "nope"}) {
        SCOPED_TRACE(id);
        test::expectSameButIds(generateDesign(id, "Mo"), generateDesign(id, "Mo"));
    }
}

TEST(GenerateDesign, FlipsOnceOntoTheBed) {
    for (const char* id :
         {"kid-pine-ornament", "kid-block-drop", "gen-clock-face", "gen-coaster"}) {
        SCOPED_TRACE(id);
        // The frame has y growing downwards and the bed has it growing upwards, so each design is
        // compared before and after the flip. The two lists keep the same order, which lets
        // elements be matched by index.
        const Elements frame = generateTemplateFrame(id, std::nullopt);
        const Elements bed = generateDesign(id, std::nullopt);
        ASSERT_EQ(frame.size(), bed.size());
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const DesignElement& f = frame[i];
            const DesignElement& b = bed[i];
            EXPECT_EQ(b.x, f.x);
            EXPECT_NEAR(b.w, f.w, 1e-9);  // a polyline box is recomputed from flipped points
            EXPECT_NEAR(b.h, f.h, 1e-9);
            EXPECT_EQ(b.text, f.text);
            EXPECT_EQ(b.mode, f.mode);
            // The flip mirrors positions only. Text is not turned over, so it still reads the
            // right way up.
            EXPECT_EQ(b.rotation, 0);
            if (f.type != "polyline") {
                // A box is placed by its lower edge on the bed, so its height counts too: y = 10
                // with height 20 in the frame becomes 200 - 30 = 170.
                EXPECT_EQ(b.y, 200 - (f.y + f.h));
                continue;
            }
            ASSERT_EQ(b.points->size(), f.points->size());
            // For a polyline the points decide. Each one is mirrored alone, and the box must start
            // at the lowest of the mirrored points.
            double lowest = b.points->front().y;
            for (std::size_t j = 0; j < f.points->size(); ++j) {
                EXPECT_EQ((*b.points)[j].x, (*f.points)[j].x);
                EXPECT_EQ((*b.points)[j].y, 200 - (*f.points)[j].y);
                lowest = std::min(lowest, (*b.points)[j].y);
            }
            EXPECT_EQ(b.y, lowest);
        }
    }
    // A flat line keeps its 1 mm height and sits on its points, not 1 mm below them.
    const Elements drop = generateDesign("kid-block-drop", std::nullopt);
    // The line lies at y = 101 in the frame, so at 99 on the bed. Flipping the padded box instead
    // would give 200 - (101 + 1) = 98.
    test::expectBox(drop[4], {50, 99, 16, 1});
}

TEST(GenerateDesign, DesignsStandUprightOnTheBed) {
    // The ornament hangs from its hole, above the disc.
    const Elements pine = generateDesign("kid-pine-ornament", std::nullopt);
    // Element 0 is the disc and element 1 the hole. A larger y is higher on the bed, so the hole
    // must have the larger centre.
    const double holeCentre = pine[1].y + pine[1].h / 2;
    EXPECT_GT(holeCentre, pine[0].y + pine[0].h / 2);
    // Elements 3 to 7 are the parts of the tree, each with its apex as first point. All must end
    // below the hole's centre.
    for (std::size_t tree = 3; tree <= 7; ++tree) {
        EXPECT_GT(holeCentre, pine[tree].y + pine[tree].h);
        EXPECT_EQ(pine[tree].points->front().y, pine[tree].y + pine[tree].h);  // apex on top
    }
    // The rocket's nose is its highest point.
    const Elements rocket = generateDesign("kid-rocket-keychain", std::nullopt);
    EXPECT_EQ(rocket[0].points->front().y, rocket[0].y + rocket[0].h);
    // 12 is on top of the clock, 6 at the bottom.
    const Elements clock = generateDesign("gen-clock-face", std::nullopt);
    EXPECT_GT(clock[14].y, clock[16].y);
    // Every heart points down: its tip (t = 180) is its lowest point.
    for (const auto& [id, index] : {std::pair{"gen-heart-gift", 0},
                                    {"gen-heart-gift", 1},
                                    {"kid-memory-match", 5},
                                    {"kid-shape-sorter", 6}}) {
        SCOPED_TRACE(id);
        const DesignElement heart =
            generateDesign(id, std::nullopt)[static_cast<std::size_t>(index)];
        // Outlines of 48 points step by 7.5 degrees, so point 24 is half way round.
        EXPECT_EQ((*heart.points)[24].y, heart.y);
    }
}

}  // namespace
}  // namespace pelkor
