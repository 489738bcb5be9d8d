// device_profile_adapt_test.cpp - Generated G-code adapted to origins, axes, inches, S and scripts.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "model/device/device_profile.h"

namespace pelkor {
namespace {

using Lines = std::vector<std::string>;
// Runs small G-code programs through DeviceProfile::adaptProgram and compares the resulting lines
// exactly, as text. Most tests give a default profile one or two changed settings through a setUp
// function, then adapt on a 400 by 300 work area. Passing false as the last argument limits the
// call to the per-line rewrite; without it the finish move and the start and end scripts also take
// part. The expected lines therefore fix both the geometry and the order of the stages: finish
// move, mirroring, axis exchange, unit conversion, and scripts that stay out of all of these.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values are rounded to three decimals, then trailing zeros go, but only those after the decimal
// point: 99999.9996 rounds up to 100000 and must keep its zeros. Results are limited to 100000
// either way, and a value that isn't finite becomes 0. Small negatives such as -0.0001 must not
// come out as "-0".
TEST(DeviceProfileAdapt, FormatNumber) {
    struct Case {
        double value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1.23456, "1.235"},
        {2, "2"},
        {12.5, "12.5"},
        {100, "100"},
        {-2.5, "-2.5"},
        {-0.0001, "0"},
        {0.0004, "0"},
        {-0.0, "0"},
        {250000, "100000"},
        {-250000, "-100000"},
        {kNaN, "0"},
        {std::numeric_limits<double>::infinity(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"},
        {0.1 + 0.2, "0.3"},
        {99999.9996, "100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DeviceProfile::formatNumber(c.value), c.expected);
    }
}

struct LineCase {
    std::string name;
    std::function<void(DeviceProfile&)> setUp;
    Lines in;
    Lines out;
};

// The per-line adaptation alone, as framing uses it, on a 400 × 300 work area.
void checkLines(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new profile for each case keeps one case's settings, and any S value remembered from
        // its lines, out of the next.
        DeviceProfile profile;
        c.setUp(profile);
        EXPECT_EQ(profile.adaptProgram(c.in, 400, 300, false), c.out);
    }
}

// The corners are 0 top left, 1 top right, 2 bottom left and 3 bottom right. Bottom left is the
// frame the input is written in, so it needs no mirroring. The corner is captured by value because
// the returned function outlives this call.
auto origin(std::int64_t corner) {
    return [corner](DeviceProfile& p) { p.origin = corner; };
}

TEST(DeviceProfileAdapt, MirroringPerOriginAndArcDirection) {
    checkLines({
        {"bottom left leaves lines as they are",
         origin(2),
         {"G1 X10 Y20 S500 F1200", "g1x10"},
         {"G1 X10 Y20 S500 F1200", "g1x10"}},
        {"unknown origin mirrors nothing", origin(7), {"G1 X10 Y20"}, {"G1 X10 Y20"}},
        {"top left mirrors y", origin(0), {"G1 X10 Y20 S500 F1200"}, {"G1 X10 Y280 S500 F1200"}},
        {"top right mirrors both",
         origin(1),
         {"G1 X10 Y20 S500 F1200"},
         {"G1 X390 Y280 S500 F1200"}},
        {"bottom right mirrors x",
         origin(3),
         {"G1 X10 Y20 S500 F1200"},
         {"G1 X390 Y20 S500 F1200"}},
        {"one mirror reverses arcs",
         origin(0),
         {"G2 X10 Y10 I5 J-5", "G3 X10 Y10 I5 J-5"},
         {"G3 X10 Y290 I5 J5", "G2 X10 Y290 I5 J5"}},
        {"two mirrors keep arcs", origin(1), {"G2 X10 Y10 I5 J-5"}, {"G2 X390 Y290 I-5 J5"}},
        {"x mirror negates I", origin(3), {"G3 X10 Y10 I5 J-5"}, {"G2 X390 Y10 I-5 J-5"}},
        {"exchanged axes reverse arcs",
         [](DeviceProfile& p) { p.swapXY = true; },
         {"G2 X1 Y3 I5 J4", "G1 X1"},
         {"G3 X3 Y1 I4 J5", "G1 Y1"}},
        {"mirror then exchange",
         [](DeviceProfile& p) {
             p.origin = 0;
             p.swapXY = true;
         },
         {"G2 X1 Y3 I5 J4"},
         {"G2 X297 Y1 I-4 J5"}},
        {"Z is neither mirrored nor exchanged",
         [](DeviceProfile& p) {
             p.origin = 1;
             p.swapXY = true;
         },
         {"G0 X1 Y2 Z3"},
         {"G0 X298 Y399 Z3"}},
        {"clamped to the adaptation range", origin(3), {"G1 X-200000"}, {"G1 X100000"}},
    });
}

// Origin 0 or 3 is set just to force a rewrite, since a profile with nothing to change returns
// "g1x10" as it is. A word whose value doesn't parse is dropped without spoiling its line: "Y=20"
// disappears while X+10 still mirrors to X390. S is copied as text, so S0500 keeps its leading
// zero, whereas coordinates are formatted anew.
TEST(DeviceProfileAdapt, WordsAreRebuiltInAFixedOrder) {
    checkLines({
        {"lower case, no spaces, G01",
         origin(0),
         {"g01x10y20s500f1200"},
         {"G1 X10 Y280 S500 F1200"}},
        {"order X Y I J Z S F, other words dropped",
         origin(0),
         {"G2 F100 S7 J1 I2 Y3 X4 P5 A6 Z8"},
         {"G3 X4 Y297 I2 J-1 Z8 S7 F100"}},
        {"first of each letter counts", origin(0), {"G1 X1 X2 Y3 Y4"}, {"G1 X1 Y297"}},
        {"a value that does not parse is absent", origin(0), {"G1 X- Y5 F1.2.3"}, {"G1 Y295"}},
        {"blanks and signs", origin(3), {"  G1 X+10  Y=20\t"}, {"G1 X390"}},
        {"S keeps its text", origin(0), {"G1 Y1 S0500"}, {"G1 Y299 S0500"}},
        {"decimals trimmed", origin(0), {"G0 X10.000 Y20.000"}, {"G0 X10 Y280"}},
    });
}

TEST(DeviceProfileAdapt, LinesThatAreNotMotionStayUntouched) {
    // A line is rewritten only when its first word is a plain G0 to G3 motion and it holds no
    // comment. G90 G1 X5, a bare X10 Y20 and G1.0 X5 all fail that test and must come back byte
    // for byte, blanks included.
    const Lines untouched = {"G1 X5 ; note",
                             "(comment) G1 X5",
                             "G1 X5 (inline)",
                             "",
                             "   ",
                             "; G1 X5",
                             "$H",
                             "  $J=G91 X5 F100",
                             "G90 G1 X5",
                             "X10 Y20",
                             "M3 S500",
                             "G1.0 X5",
                             "G4 P1",
                             "G92 X0 Y0",
                             "G28",
                             "M5"};
    // The element type is spelled out because the lambdas have different types, and the loop needs
    // a single one.
    for (auto setUp : std::vector<std::function<void(DeviceProfile&)>>{
             origin(0), origin(1), [](DeviceProfile& p) { p.swapXY = true; },
             [](DeviceProfile& p) { p.sEvery = false; }}) {
        checkLines({{"untouched", setUp, untouched, untouched}});
    }
}

// Lengths and feeds are divided by 25.4, so F127 becomes F5, and G21 becomes G20 to match. A line
// holding nothing but a feed is converted too, although it isn't a motion. The order matters for
// mirroring: the work area is in millimetres, so X15.4 becomes 400 - 15.4 = 384.6 and then 15.142.
TEST(DeviceProfileAdapt, Inches) {
    auto inches = [](DeviceProfile& p) { p.imperial = true; };
    checkLines({
        {"units, coordinates and feeds",
         inches,
         {"G21", " G21 ", "G1 X12.7 F127", "F254", "G90", "G0 Z25.4 I2.54"},
         {"G20", "G20", "G1 X0.5 F5", "F10", "G90", "G0 I0.1 Z1"}},
        {"S is not converted", inches, {"G1 X25.4 S1000"}, {"G1 X1 S1000"}},
        {"a lone F that does not parse stays", inches, {"F", "F1 S1"}, {"F", "F1 S1"}},
        {"mirrored in millimetres, then converted",
         [](DeviceProfile& p) {
             p.imperial = true;
             p.origin = 3;
         },
         {"G1 X15.4"},
         {"G1 X15.142"}},
    });
}

// With sEvery off, a G1 loses its S when the text equals the last S seen, so S500 and S500.0 count
// as different. An M3 updates that last value, but a line with a comment doesn't, and a G0 keeps
// its S in any case. With g0Overscan, a G1 whose S is numerically zero becomes a G0 and loses its
// F; a G1 without S stays, as does an arc.
TEST(DeviceProfileAdapt, SFilteringAndRapidOverscan) {
    auto sOnChange = [](DeviceProfile& p) { p.sEvery = false; };
    auto rapid = [](DeviceProfile& p) { p.g0Overscan = true; };
    checkLines({
        {"S only when it changes",
         sOnChange,
         {"G1 X1 S500", "G1 X4 S500", "G1 X3 S600", "G1 X2 S500"},
         {"G1 X1 S500", "G1 X4", "G1 X3 S600", "G1 X2 S500"}},
        {"compared as text",
         sOnChange,
         {"G1 X1 S500", "G1 X2 S500.0"},
         {"G1 X1 S500", "G1 X2 S500.0"}},
        {"G0 keeps its S and sets the last value",
         sOnChange,
         {"G1 X1 S500", "G0 X0 S500", "G1 X2 S0", "G0 X3 S0", "G1 X4 S0"},
         {"G1 X1 S500", "G0 X0 S500", "G1 X2 S0", "G0 X3 S0", "G1 X4"}},
        {"a machine command sets the last value",
         sOnChange,
         {"M3 S500", "G1 X1 S500"},
         {"M3 S500", "G1 X1"}},
        {"comment lines do not",
         sOnChange,
         {"G1 X1 S500 ; x", "G1 X1 S500"},
         {"G1 X1 S500 ; x", "G1 X1 S500"}},
        {"laser-off G1 becomes a rapid without F",
         rapid,
         {"G1 X5 S0 F3000", "G1 X5 S0.5 F3000", "G1 X6 S0.0 F10", "G1 X7 F10", "G2 X1 S0 F5"},
         {"G0 X5 S0", "G1 X5 S0.5 F3000", "G0 X6 S0.0", "G1 X7 F10", "G2 X1 S0 F5"}},
        {"rapid overscan with S on change",
         [](DeviceProfile& p) {
             p.g0Overscan = true;
             p.sEvery = false;
         },
         {"G1 X1 S0", "G1 X2 S0", "G1 X3 S200", "G1 X4 S200"},
         {"G0 X1 S0", "G0 X2 S0", "G1 X3 S200", "G1 X4"}},
    });
}

// A program in the generator's fixed form.
Lines generated() {
    // Other tests rely on these positions: the two leading comments are followed by index 2, the
    // return move is at index 10 and the end marker at index 11.
    return {"; PELKOR Studio export",
            "; project: Test",
            "G21",
            "G90",
            "G94",
            "M5",
            "M4",
            "G0 X10.000 Y20.000",
            "G1 X30.000 Y20.000 S500 F1200",
            "M5",
            "G0 X0.000 Y0.000 S0",
            "; end"};
}

// Inserts into its own copy, so the caller's list is unchanged. When calls are nested, the inner
// one should use the higher index; the outer insertion further up then can't shift it.
Lines with(Lines lines, std::size_t at, const Lines& insert) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
    return lines;
}

TEST(DeviceProfileAdapt, TheFinishMove) {
    struct Case {
        std::string name;
        std::function<void(DeviceProfile&)> setUp;
        Lines in;
        Lines out;
    };
    // The finish move is recognised by its place and form: the line right before the last "; end",
    // a G0 to zero with S0, where X0, X0.0 and X0.000 all match. It is replaced by finX and finY,
    // or removed when retFinish is off.
    Lines finishAt10x30 = generated();
    finishAt10x30[10] = "G0 X10 Y30 S0";
    Lines noReturn = generated();
    noReturn.erase(noReturn.begin() + 10);
    auto finish = [](DeviceProfile& p) {
        p.finX = 10;
        p.finY = 30;
    };
    const std::vector<Case> cases = {
        {"moves to the finish position", finish, generated(), finishAt10x30},
        {"stays where the job ended", [](DeviceProfile& p) { p.retFinish = false; }, generated(),
         noReturn},
        {"the finish move is adapted with the rest",
         [&](DeviceProfile& p) {
             finish(p);
             p.swapXY = true;
         },
         {"G1 X1 Y2", "G0 X0 Y0 S0", "; end"},
         {"G1 X2 Y1", "G0 X30 Y10 S0", "; end"}},
        {"only the last end marker counts",
         finish,
         {"G0 X0 Y0 S0", "; end", "G0 X0.0 Y0.00 S0", "; end"},
         {"G0 X0 Y0 S0", "; end", "G0 X10 Y30 S0", "; end"}},
        {"an end marker on the first line",
         finish,
         {"; end", "G0 X0 Y0 S0"},
         {"; end", "G0 X0 Y0 S0"}},
        {"no end marker", finish, {"G0 X0 Y0 S0"}, {"G0 X0 Y0 S0"}},
        {"not a return to the origin",
         finish,
         {"G0 X0. Y0 S0", "; end", "G0 X0 Y0 S0 ", "; end", "G0 X0 Y0.5 S0", "; end",
          "G0 X00 Y0 S0", "; end"},
         {"G0 X0. Y0 S0", "; end", "G0 X0 Y0 S0 ", "; end", "G0 X0 Y0.5 S0", "; end",
          "G0 X00 Y0 S0", "; end"}},
        {"the finish position is formatted",
         [](DeviceProfile& p) { p.finX = 2.50004; },
         {"G0 X0 Y0 S0", "; end"},
         {"G0 X2.5 Y0 S0", "; end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceProfile profile;
        c.setUp(profile);
        EXPECT_EQ(profile.adaptProgram(c.in, 400, 300), c.out);
        // Framing outlines get no finish move.
        DeviceProfile plain;
        // A default profile changes no line by itself, so getting the input back shows that the
        // last argument alone switches the finish move off.
        EXPECT_EQ(plain.adaptProgram(c.in, 400, 300, false), c.in);
    }
}

TEST(DeviceProfileAdapt, StartAndEndScripts) {
    struct Case {
        std::string name;
        std::string startG;
        std::string endG;
        Lines in;
        Lines out;
    };
    // Script lines are trimmed and blank ones dropped, and the marker comment is written only if
    // something remains. The start script goes before the first line that isn't a comment, or at
    // the end when there is none. The end script goes before the last "; end", or at the very end
    // without one. Inserting 11 before 2 keeps both indices valid for the expected list.
    const std::vector<Case> cases = {
        {"after the leading comments and before the last end marker", "  M8 \r\n\n\tG4 P1\t", "M9",
         generated(),
         with(with(generated(), 11, {"; end gcode", "M9"}), 2, {"; start gcode", "M8", "G4 P1"})},
        {"a program of comments only",
         "M8",
         "M9",
         {"; a", "; b"},
         {"; a", "; b", "; start gcode", "M8", "; end gcode", "M9"}},
        {"an empty program", "M8", "", {}, {"; start gcode", "M8"}},
        {"blank scripts add nothing", " \n\t\r\n", "\n", generated(), generated()},
        {"the first line is not a comment",
         "M8",
         "",
         {"G21", "; late"},
         {"; start gcode", "M8", "G21", "; late"}},
        {"the last of several end markers",
         "",
         "M9",
         {"; end", "G1 X1", "; end", "M5"},
         {"; end", "G1 X1", "; end gcode", "M9", "; end", "M5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceProfile profile;
        profile.startG = c.startG;
        profile.endG = c.endG;
        profile.retFinish = false;
        Lines in = c.in;
        Lines expected = c.out;
        // With retFinish off the return line of the generated program goes away.
        if (in == generated()) {
            // The search has to succeed, since erasing end() is undefined. Both cases that use the
            // generated program still hold the return line in their expected output.
            expected.erase(std::find(expected.begin(), expected.end(), "G0 X0.000 Y0.000 S0"));
        }
        EXPECT_EQ(profile.adaptProgram(in, 400, 300), expected);
        // Framing leaves out the scripts, and it also keeps the return line although retFinish is
        // off.
        EXPECT_EQ(profile.adaptProgram(in, 400, 300, false), in);
    }
}

TEST(DeviceProfileAdapt, ScriptsAreNeverAdapted) {
    DeviceProfile profile;
    profile.origin = 1;
    profile.imperial = true;
    profile.startG = "G21\nG1 X10 Y20";
    profile.endG = "G0 X0 Y0";
    // The program's own G21 becomes G20 while the script's G21 stays, and X25.4 becomes (400 -
    // 25.4) / 25.4 = 14.748. The expected list stands in parentheses because the macro would
    // otherwise split it at its commas.
    EXPECT_EQ(
        profile.adaptProgram({"; x", "G21", "G1 X25.4 Y25.4", "G0 X0 Y0 S0", "; end"}, 400, 300),
        (Lines{"; x", "; start gcode", "G21", "G1 X10 Y20", "G20", "G1 X14.748 Y10.811",
               "G0 X15.748 Y11.811 S0", "; end gcode", "G0 X0 Y0", "; end"}));
}

// Grbl acts on !, ?, ~ and the 0x18 byte as soon as they arrive, even inside a line, so they can't
// be sent as script text. Bytes outside printable ASCII go as well. Trimming and dropping blank
// lines must follow the removal: "M9 ! " ends as "M9", and "?~" leaves no line at all.
TEST(DeviceProfileAdapt, ScriptsLoseRealTimeAndUnsafeBytes) {
    DeviceProfile profile;
    profile.startG = "M117 Done!\n?~\nG4 P1\x18\n\xC3\xA9M8";
    profile.endG = "M9 ! \n\x7f";
    EXPECT_EQ(
        profile.adaptProgram({"G21", "; end"}, 400, 300),
        (Lines{"; start gcode", "M117 Done", "G4 P1", "M8", "G21", "; end gcode", "M9", "; end"}));
    // The stored text stays as typed.
    EXPECT_EQ(profile.startG, "M117 Done!\n?~\nG4 P1\x18\n\xC3\xA9M8");
}

TEST(DeviceProfileAdapt, SplitLines) {
    EXPECT_EQ(DeviceProfile::splitLines("  a \r\n\n\tb\t\u2028c\vd\fe\u0085f\u2029 g h \r"),
              (Lines{"a", "b", "c", "d", "e", "f", "g h"}));
    EXPECT_EQ(DeviceProfile::splitLines(""), Lines{});
    EXPECT_EQ(DeviceProfile::splitLines(" \t "), Lines{});
    EXPECT_EQ(DeviceProfile::splitLines("one"), Lines{"one"});
}

}  // namespace
}  // namespace pelkor
