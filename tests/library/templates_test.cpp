// templates_test.cpp - The 34 templates in their own frame: counts, texts and worked values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "library/generate_design.h"
#include "library/kid_templates.h"
#include "library/outlines.h"
#include "library/product_templates.h"
#include "library/template_checks.h"

namespace pelkor {
namespace {

using test::Box;
using test::expectBox;
using test::expectPoint;
using test::expectPoints;
using test::pointsOf;

using Elements = std::vector<DesignElement>;

// Both type and mode must match. count_if returns a signed count, hence the cast for comparing
// with sizes.
std::size_t countOf(const Elements& elements, const char* type, const char* mode) {
    return static_cast<std::size_t>(std::count_if(elements.begin(), elements.end(), [&](auto& e) {
        return e.type == type && e.mode == mode;
    }));
}

// The other tests here pick elements by index, so a count that changes is a hint that those
// indices have moved too. Passing nullopt selects the template's own sample text.
TEST(Templates, ElementCountsWithTheDefaultTexts) {
    struct Case {
        const char* id;
        std::size_t count;
    };
    const Case cases[] = {
        {"gen-nameplate", 6},        {"gen-photo-frame", 8},    {"gen-material-test", 21},
        {"gen-circle-badge", 20},    {"gen-coaster", 5},        {"gen-keychain", 6},
        {"gen-luggage-tag", 5},      {"gen-business-card", 6},  {"gen-qr-frame", 10},
        {"gen-bookmark", 6},         {"gen-ornament", 4},       {"gen-hex-tile", 4},
        {"gen-heart-gift", 3},       {"gen-box-corners", 5},    {"gen-power-ladder", 22},
        {"gen-clock-face", 21},      {"gen-pet-tag", 4},        {"gen-wedding", 8},
        {"kid-name-puzzle", 7},      {"kid-shape-sorter", 14},  {"kid-sea-friends", 30},
        {"kid-wave-puzzle", 33},     {"kid-memory-match", 28},  {"kid-build-blocks", 30},
        {"kid-fruit-fractions", 35}, {"kid-counting-dice", 33}, {"kid-pocket-checkers", 60},
        {"kid-glider-kit", 10},      {"kid-block-drop", 24},    {"kid-gear-spinner", 13},
        {"kid-pine-ornament", 29},   {"kid-little-bus", 20},    {"kid-rocket-keychain", 7},
        {"kid-number-tiles", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Elements elements = generateTemplateFrame(c.id, std::nullopt);
        EXPECT_EQ(elements.size(), c.count);
        for (const DesignElement& e : elements) {
            EXPECT_EQ(e.rotation, 0);
            EXPECT_TRUE(e.visible);
            if (e.type == "text") {
                // The fill of a text follows from its mode: engraved texts are filled, cut ones
                // are outlines only.
                EXPECT_EQ(e.fill, e.mode != "cut");
            }
        }
    }
}

TEST(Templates, ProductTextsAreUpperCasedAndCut) {
    struct Case {
        const char* id;
        const char* text;
        // The position at which the template puts its text. Adding an element before it means
        // raising this index.
        std::size_t element;
        const char* shown;
    };
    // Each template has its own limit: 14 characters for the nameplate, 3 for the badge, 5 for the
    // keychain with the space counted. Upper-casing comes before cutting: "kleinerß" grows to the
    // nine letters KLEINERSS and is then cut to eight. The other order would leave nine.
    const Case cases[] = {
        {"gen-nameplate", "abcdefghijklmnopqrst", 4, "ABCDEFGHIJKLMN"},
        {"gen-circle-badge", "pk", 19, "PK"},
        {"gen-circle-badge", "hello", 19, "HEL"},
        {"gen-keychain", "abc defg", 4, "ABC D"},
        {"gen-luggage-tag", "abcdefghijk", 3, "ABCDEFGHIJ"},
        {"gen-bookmark", "abcdefghijklmnopq", 3, "ABCDEFGH"},
        {"gen-hex-tile", "abc", 3, "AB"},
        {"gen-heart-gift", "FOR YOU", 2, "FOR YOU"},
        {"gen-pet-tag", "kleinerß", 2, "KLEINERS"},
        {"gen-pet-tag", "\U0001F436\U0001F3FDrex", 2, "\U0001F436\U0001F3FDREX"},
        {"gen-wedding", "ann & bo", 5, "ANN & BO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.text);
        const Elements elements = generateTemplateFrame(c.id, c.text);
        // Guards the index below; a shorter list would otherwise be read past its end.
        ASSERT_GT(elements.size(), c.element);
        EXPECT_EQ(elements[c.element].text, c.shown);
    }
    const Elements plate = genNameplate("abcdefghijklmnopqrst");
    expectBox(plate[4], {57, 77, 116, 28});
}

TEST(Templates, BusinessCardSplitsNameAndTitle) {
    struct Case {
        const char* text;
        const char* name;
        const char* title;
    };
    // The first two words form the name and the rest the title, with runs of spaces and tabs
    // treated as one gap. The name keeps its case and is cut to 18 characters, the title is
    // upper-cased and cut to 22. Without a third word the title is CREATOR.
    const Case cases[] = {
        {"Ada", "Ada", "CREATOR"},
        {"Ada Lovelace", "Ada Lovelace", "CREATOR"},
        {"Ada Lovelace chief analyst", "Ada Lovelace", "CHIEF ANALYST"},
        {"Ada   Lovelace", "Ada Lovelace", "CREATOR"},
        {"Ada\tLovelace", "Ada Lovelace", "CREATOR"},
        {"Maximiliane Oberhausen", "Maximiliane Oberha", "CREATOR"},
        {"A B engineer of difference machines", "A B", "ENGINEER OF DIFFERENCE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Elements card = genBusinessCard(c.text);
        EXPECT_EQ(card[2].text, c.name);
        EXPECT_EQ(card[3].text, c.title);
    }
    // A blank text has no words at all, so the name falls back as well.
    EXPECT_EQ(genBusinessCard(" ")[2].text, "NAME");
    const Elements sample = generateTemplateFrame("gen-business-card", std::nullopt);
    EXPECT_EQ(sample[3].text, "CREATOR");
    EXPECT_NE(sample[5].text->find("@example.com"), std::string::npos);
}

TEST(Templates, ProductGeometry) {
    const Elements badge = genCircleBadge("PK");
    // Ticks run from radius 36 to 40 about (100, 90). Index 3 points right and index 7 points
    // along positive y, a quarter turn later.
    expectPoints(pointsOf(badge[3]), {{136, 90}, {140, 90}});
    // The tick is level, so its height would be 0; the box stores at least 1.
    expectBox(badge[3], {136, 90, 4, 1});
    expectPoints(pointsOf(badge[7]), {{100, 126}, {100, 130}});

    const Elements coaster = genCoaster("HOME");
    // Four corners and the first one again.
    ASSERT_EQ(coaster[3].points->size(), 5u);
    EXPECT_EQ(coaster[3].points->front(), coaster[3].points->back());

    const Elements test = genMaterialTest();
    // Columns are 36 apart and rows 46, with five squares in the first row and four in the second.
    const double squares[][2] = {{32, 42}, {68, 42}, {104, 42}, {140, 42}, {176, 42},
                                 {32, 88}, {68, 88}, {104, 88}, {140, 88}};
    for (int i = 0; i < 9; ++i) {
        // Squares and labels alternate from index 2, so square i is at 2 + 2i and its label
        // follows. The ninth square is at 18 and its label at 19.
        expectBox(test[2 + 2 * i], {squares[i][0], squares[i][1], 28, 28});
    }
    EXPECT_EQ(test[19].text, "95%");
    expectBox(test[19], {144, 118, 24, 10});

    const Elements ornament = genOrnament();
    expectPoint(pointsOf(ornament[0])[0], {100, 53});

    const Elements clock = genClockFace();
    expectPoints(pointsOf(clock[2]), {{100, 54}, {100, 45}});
    // Each numeral is 31 away from (94, 89), in the order top, right, bottom, left.
    const double numerals[][2] = {{94, 58}, {125, 89}, {94, 120}, {63, 89}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(clock[14 + i].x, numerals[i][0], 1e-9);
        EXPECT_NEAR(clock[14 + i].y, numerals[i][1], 1e-9);
    }

    const Elements ladder = genPowerLadder();
    // Bars and labels alternate here too, with ten bars from index 2 to 20. Between the first and
    // the last, the width grows from 28 to 100 and y falls from 141 to 33, which is 8 wider and 12
    // higher per bar on average.
    expectBox(ladder[2], {80, 141, 28, 8});
    EXPECT_EQ(ladder[3].text, "10%");
    expectBox(ladder[20], {80, 33, 100, 8});
    EXPECT_EQ(ladder[21].text, "100%");

    const Elements corners = genBoxCorners();
    // Piece 4 is piece 1 moved 40 across and down, begun at another corner.
    TemplatePoints first = pointsOf(corners[0]);
    TemplatePoints fourth = pointsOf(corners[3]);
    ASSERT_EQ(first.size(), 7u);
    ASSERT_EQ(fourth.size(), 7u);
    // The last point repeats the first. As the two pieces begin at different corners, they repeat
    // different ones, so the repeats must go before the corners can be compared.
    first.pop_back();
    fourth.pop_back();
    for (Point& p : first) {
        p = {p.x + 40, p.y + 40};
    }
    // Sorting removes the effect of the starting corner and direction. The tie on y is needed
    // because corners share an x, and without it their order would be left open.
    const auto byPosition = [](auto a, auto b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::sort(first.begin(), first.end(), byPosition);
    std::sort(fourth.begin(), fourth.end(), byPosition);
    EXPECT_EQ(first, fourth);
}

TEST(Templates, HeartGiftStandsTipDownInItsFrame) {
    const Elements gift = genHeartGift("FOR YOU");
    const TemplatePoints raw = heartOutline(100, 85, 55);
    const TemplatePoints drawn = pointsOf(gift[0]);
    ASSERT_EQ(drawn.size(), 49u);
    for (std::size_t j = 0; j < raw.size(); ++j) {
        EXPECT_EQ(drawn[j].x, raw[j].x);
        // 170 is twice the centre height 85, so the heart is mirrored about its own centre and
        // stays in place.
        EXPECT_EQ(drawn[j].y, 170 - raw[j].y);
    }
    // The tip (t = 180 degrees) has the largest y, as every kid heart has.
    EXPECT_NEAR(drawn[24].y, 170 - 60.145, 1e-3);
    EXPECT_EQ(
        std::max_element(drawn.begin(), drawn.end(), [](auto a, auto b) { return a.y < b.y; }) -
            drawn.begin(),
        24);
}

TEST(Templates, NamePuzzle) {
    const Elements four = kidNamePuzzle("mila");
    ASSERT_EQ(four.size(), 7u);
    // Four letters 34 apart plus 24 for the margins make 160, and the plate is centred on x = 150.
    expectBox(four[0], {70, 55, 160, 80});
    const double lettersAt[] = {84, 118, 152, 186};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(four[3 + k].x, lettersAt[k]);
        EXPECT_EQ(four[3 + k].mode, "cut");
        // Letters are pieces to be cut out, so they carry no fill, unlike the filled element at
        // index 2.
        EXPECT_FALSE(four[3 + k].fill);
    }
    EXPECT_EQ(four[3].text, "M");
    EXPECT_TRUE(four[2].fill);
    struct Case {
        const char* text;
        std::string letters;
    };
    // Spaces are dropped and at most eight letters stay. "abcdefgß" becomes ABCDEFGSS first and
    // then loses its last S. An accent stays with its letter and takes no place of its own.
    for (const Case& c : {Case{"ann lee", "ANNLEE"},
                          {"abcdefghij", "ABCDEFGH"},
                          {"abcdefgß", "ABCDEFGS"},
                          {"e\u0301va", "E\u0301VA"}}) {
        SCOPED_TRACE(c.text);
        std::string letters;
        for (const DesignElement& e : kidNamePuzzle(c.text)) {
            // The mode keeps engraved texts out, so only the letter pieces are joined.
            if (e.mode == "cut" && e.type == "text") {
                letters += *e.text;
            }
        }
        EXPECT_EQ(letters, c.letters);
    }
    // U+2003 is an em space, which is dropped like a plain one. No letters remain, but the plate
    // keeps the width of one letter, 24 + 34 = 58, still centred on 150.
    const Elements none = kidNamePuzzle("\u2003");
    ASSERT_EQ(none.size(), 3u);
    expectBox(none[0], {121, 55, 58, 80});
}

TEST(Templates, ShapeSorterAndMemoryMatch) {
    const Elements sorter = kidShapeSorter();
    // A corner of radius 1.5 about (120.5, 69.5), drawn in two steps of 45 degrees. Three points
    // at each of four corners and the closing point make the 13 below.
    expectPoints(test::firstPoints(sorter[3], 3), {{120.5, 68}, {121.56, 68.44}, {122, 69.5}});
    EXPECT_EQ(sorter[3].points->size(), 13u);
    expectPoint(pointsOf(sorter[11])[0], {220, 114.2});
    expectPoint(pointsOf(sorter[12])[4], {253.57, 118.71});

    const Elements memory = kidMemoryMatch();
    expectBox(memory[3], {109.08, 63.2, 19.84, 9.6});
    expectBox(memory[9], {53.08, 123.2, 19.84, 9.6});
    EXPECT_EQ(memory[11].points->size(), 57u);  // the moon's 56 points, closed
    expectPoint(pointsOf(memory[11])[0], {129.72, 137});
    expectPoints(pointsOf(memory[16]), {{242, 128}, {247, 128}});
}

TEST(Templates, SeaFriendsAndWavePuzzle) {
    const Elements sea = kidSeaFriends();
    // A corner of radius 4 about (88, 96) in four steps of 22.5 degrees: the second point is 4 x
    // sin 22.5 = 1.53 to the right.
    expectPoints(test::firstPoints(sea[5], 5),
                 {{88, 92}, {89.53, 92.3}, {90.83, 93.17}, {91.7, 94.47}, {92, 96}});
    expectBox(sea[4], {48.36, 94.4, 27.28, 13.2});
    expectBox(sea[17], {148.26, 68.6, 33.48, 10.8});
    expectBox(sea[29], {220.7, 136, 18.6, 12});
    EXPECT_EQ(sea[3].points->size(), 3u);  // the fin stays open
    EXPECT_EQ(sea[0].points->size(), 15u);

    const Elements wave = kidWavePuzzle();
    // Indices 2 to 8 are the seven cut lines of the wave, each with the same number of points.
    for (int i = 2; i <= 8; ++i) {
        EXPECT_EQ(wave[i].points->size(), 14u);
        EXPECT_EQ(wave[i].mode, "cut");
    }
    expectPoint(pointsOf(wave[2])[3], {116.39, 60.86});
    expectPoint(pointsOf(wave[8]).back(), {257, 100});
    EXPECT_EQ(wave[24].points->size(), 5u);  // the hull, closed
    expectBox(wave[32], {98.85, 147.4, 102.3, 13.2});
}

TEST(Templates, BuildBlocksAndFruitFractions) {
    const Elements blocks = kidBuildBlocks();
    // Five points at each of four rounded corners, and the first point again.
    EXPECT_EQ(blocks[0].points->size(), 21u);
    expectBox(blocks[0], {25, 30, 150, 150});
    // The 16 boxes from index 1 to 16 form a grid of four by four, row by row, 35 apart across and
    // 30 down. Index 4 ends the first row and index 16 the last.
    expectBox(blocks[1], {40, 44, 16, 16});
    expectBox(blocks[4], {145, 44, 16, 16});
    expectBox(blocks[16], {145, 134, 16, 16});
    expectBox(blocks[17], {30.94, 157.6, 78.12, 16.8});
    EXPECT_EQ(blocks[22].points->size(), 20u);
    expectPoint(pointsOf(blocks[24]).front(), {235, 114});
    EXPECT_EQ(countOf(blocks, "text", "engrave"), 1u);

    const Elements fruit = kidFruitFractions();
    // A slice of radius 50 about (190, 100). It runs from 1 to 44 degrees, measured from straight
    // up, in eight steps, so one degree stays free on either side of the 45 and neighbouring
    // slices do not touch. The centre opens and closes it.
    expectPoints(pointsOf(fruit[2]), {{190, 100},
                                      {190.87, 50.01},
                                      {195.55, 50.31},
                                      {200.18, 51.05},
                                      {204.72, 52.22},
                                      {209.13, 53.81},
                                      {213.38, 55.8},
                                      {217.41, 58.19},
                                      {221.21, 60.94},
                                      {224.73, 64.03},
                                      {190, 100}});
    expectBox(fruit[2], {190, 50.01, 34.73, 49.99});
    // The inner arc has radius 46 and runs from 3 to 42 degrees. It is a line, not a slice, so it
    // has no centre point and stays open.
    expectPoints(pointsOf(fruit[3]), {{192.41, 54.06},
                                      {196.3, 54.43},
                                      {200.15, 55.13},
                                      {203.93, 56.16},
                                      {207.6, 57.5},
                                      {211.15, 59.15},
                                      {214.55, 61.1},
                                      {217.76, 63.32},
                                      {220.78, 65.82}});
    // Two lines from radius 4 to 44, at about 15 and 29 degrees, split the slice into rough
    // thirds.
    expectPoints(pointsOf(fruit[4]), {{191.05, 96.14}, {201.53, 57.54}});
    expectPoints(pointsOf(fruit[5]), {{191.96, 96.51}, {211.59, 61.66}});
    // Slices further on have their own centre, here (106, 116), with the same radius and the same
    // free degree.
    expectPoints(test::firstPoints(fruit[26], 2), {{106, 116}, {70.03, 150.73}});
    expectPoint(pointsOf(fruit[26])[9], {56.01, 116.87});
    expectPoints(test::firstPoints(fruit[30], 2), {{106, 84}, {56.01, 83.13}});
    expectPoint(pointsOf(fruit[30])[9], {70.03, 49.27});
    expectBox(fruit[34], {157.76, 152.2, 64.48, 9.6});
}

TEST(Templates, CountingDiceAndPocketCheckers) {
    const Elements dice = kidCountingDice();
    const TemplatePoints tile = pointsOf(dice[0]);
    ASSERT_EQ(tile.size(), 21u);
    // The first five points turn the corner of radius 6 about (110, 38), and the sixth is the far
    // end of the straight edge, where the next corner starts.
    expectPoints(
        {tile.begin(), tile.begin() + 6},
        {{110, 32}, {112.3, 32.46}, {114.24, 33.76}, {115.54, 35.7}, {116, 38}, {116, 82}});
    expectPoint(tile[18], {63.7, 32.46});
    // The closing point, equal to the first.
    expectPoint(tile[20], {110, 32});
    expectBox(dice[0], {60, 32, 56, 56});
    expectBox(dice[1], {83.8, 49.8, 8.4, 8.4});
    expectBox(dice[2], {83, 72, 10, 12});
    EXPECT_EQ(dice[2].text, "1");
    expectBox(dice[21], {147.8, 121.05, 8.4, 8.4});  // tile 5's centre pip
    // 1 + 2 + 3 + 4 + 5 + 6 pips. With six tiles and six numbers they make the 33 elements.
    EXPECT_EQ(countOf(dice, "ellipse", "engrave"), 21u);

    const Elements board = kidPocketCheckers();
    const TemplatePoints outline = pointsOf(board[0]);
    ASSERT_EQ(outline.size(), 21u);
    expectPoints(
        {outline.begin(), outline.begin() + 6},
        {{226, 15}, {227.53, 15.3}, {228.83, 16.17}, {229.7, 17.47}, {230, 19}, {230, 183}});
    expectBox(board[0], {70, 15, 160, 172});
    // Squares are 17 wide and only every second one is drawn, hence steps of 34. The next row
    // starts at 82, one square further left, which gives the chequered pattern.
    const double rowZero[] = {99, 133, 167, 201};
    for (int i = 0; i < 4; ++i) {
        expectBox(board[3 + i], {rowZero[i], 27, 17, 17});
        EXPECT_TRUE(board[3 + i].fill);
    }
    expectBox(board[7], {82, 44, 17, 17});
    // Index 34 is the last of the 32 filled squares: 27 + 7 x 17 = 146 puts it in the eighth row.
    expectBox(board[34], {184, 146, 17, 17});
    expectBox(board[35], {103.5, 170, 93, 12});
    // The two boxes share the centre (30, 60), the second one 3 inside the first.
    expectBox(board[36], {22, 52, 16, 16});
    expectBox(board[37], {25, 55, 10, 10});
    expectBox(board[59], {265, 103, 10, 10});
}

TEST(Templates, GliderBlockDropAndGears) {
    const Elements glider = kidGliderKit();
    EXPECT_EQ(glider[3].text, glider[7].text);
    EXPECT_EQ(glider[3].fontSize, 8);
    EXPECT_EQ(glider[7].fontSize, 9);
    // The text boxes fit 0.62 of the font size per character and 1.2 of it in height. Ten
    // characters at size 8 give 49.6 by 9.6, and the same text at size 9 gives 55.8 by 10.8. A
    // change to either factor moves most text boxes in these tests.
    expectBox(glider[3], {55.2, 76.2, 49.6, 9.6});
    expectBox(glider[7], {122.1, 124.6, 55.8, 10.8});

    const Elements drop = kidBlockDrop();
    EXPECT_EQ(countOf(drop, "polyline", "cut"), 6u);
    EXPECT_EQ(countOf(drop, "polyline", "engrave"), 16u);
    EXPECT_EQ(countOf(drop, "rect", "engrave"), 1u);
    expectPoint(pointsOf(drop[0])[1], {272.53, 25.3});
    EXPECT_EQ(drop[0].points->size(), 21u);
    // A level line again, with its height of 0 raised to 1.
    expectBox(drop[4], {50, 101, 16, 1});
    expectBox(drop[2], {119, 29, 62, 12});

    const Elements gears = kidGearSpinner();
    EXPECT_EQ(gears[3].points->size(), 33u);
    EXPECT_EQ(gears[7].points->size(), 33u);
    expectPoint(pointsOf(gears[3])[0], {141.19, 87.32});
    EXPECT_FALSE(gears[6].fill);
    EXPECT_EQ(gears[6].mode, "engrave");
    expectBox(gears[10], {189.5, 106, 31, 12});
}

TEST(Templates, PineOrnamentBusRocketAndTiles) {
    const Elements one = kidPineOrnament("a");
    const Elements many = kidPineOrnament("a rather long name for a plaque");
    ASSERT_EQ(one.size(), 29u);
    ASSERT_EQ(many.size(), 29u);
    // The name is taken as typed, neither cut nor upper-cased, and its length does not change the
    // number of elements.
    EXPECT_EQ(many[28].text, "a rather long name for a plaque");
    // The height 13.2 belongs to size 11, at which 31 characters would need about 211. The box
    // stays at 58, centred on x = 150, so that the name keeps to its plaque.
    expectBox(many[28], {121, 143.4, 58, 13.2});
    EXPECT_EQ(one[0].points->size(), 161u);  // already closed
    expectPoint(pointsOf(one[5])[0], {150, 64});
    expectPoints(pointsOf(one[10]), {{111.46, 74}, {104.54, 70}});
    expectPoints(pointsOf(one[8]), {{96, 134}, {204, 134}});

    const Elements bus = kidLittleBus();
    for (int k = 1; k <= 6; ++k) {
        // Windows are 22 wide with gaps of 5. The sixth ends at 197, which leaves 8 before the
        // tall box at 205.
        expectBox(bus[k], {40 + 27.0 * (k - 1), 58, 22, 24});
    }
    expectBox(bus[7], {205, 58, 14, 70});
    expectBox(bus[13], {77.8, 106.8, 74.4, 14.4});
    expectBox(bus[19], {222, 137, 6, 6});

    const Elements rocket = kidRocketKeychain("Zoë");
    EXPECT_EQ(rocket[0].points->size(), 35u);
    // The accented letter comes through unchanged, and the case is kept, unlike in the product
    // templates.
    EXPECT_EQ(rocket[6].text, "Zoë");

    const Elements tiles = kidNumberTiles();
    // Tile and number alternate, so digit d has its tile at 2d and its text at 2d + 1. Five tiles
    // fill a row, 48 apart across and 54 down: digit 7 is third in the second row, at 32 + 2 x 48
    // = 128 and 48 + 54 = 102.
    expectBox(tiles[14], {128, 102, 42, 42});
    EXPECT_EQ(tiles[15].text, "7");
    // One character at size 26 is 16.12 by 31.2, and its centre (149, 123) is that of the tile.
    expectBox(tiles[15], {140.94, 107.4, 16.12, 31.2});
    expectBox(tiles[0], {32, 48, 42, 42});
}

}  // namespace
}  // namespace pelkor
