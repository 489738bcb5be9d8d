// program_writer_test.cpp - Whole programs: header, sections, passes, air, clamps and filters.
#include "gcode/emit/program_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gcode/check/sanitize_imported.h"
#include "model/device/device_profile.h"
#include "model/text/text_lines.h"
#include "platform/error.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor::Gcode {
namespace {

using Lines = std::vector<std::string>;

// Builds small projects in memory and compares the lines that writeProgram and generate return for
// them. writeProgram puts out a header, then the sections with their passes and elements, then
// laser off and the way back to the origin; generate adds further processing and takes an imported
// program in place of the drawing. The store of the fixture supplies the device profile and the
// out-of-bounds switch, so a test changes the output through arguments or through the store.
// Several checks read header lines by position, so a line added to the header shifts them.
DesignElement rect(const char* id, double x, double y, double w, double h, const char* mode) {
    DesignElement e;
    e.id = id;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.mode = mode;
    return e;
}

// The baseline for the expected headers: 60% of maxS 1000 gives S600, and the speed gives F1200.
// constantPower must be off here, since it turns M4 into M3.
ProcessParams params() {
    ProcessParams p;
    p.power = 60;
    p.speed = 1200;
    p.passes = 1;
    p.mode = "cut";
    p.overscan = false;
    p.constantPower = false;
    return p;
}

Project named(const char* name) {
    Project p;
    p.name = name;
    p.bedW = 400;
    p.bedH = 400;
    return p;
}

// Compares whole lines, so a command that is merely quoted inside a comment does not count as
// found.
bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Returns lines.size() when no line starts with the prefix. Tests use that value to state that a
// line is absent, and must rule it out before they index with the result.
std::size_t indexOf(const Lines& lines, std::string_view prefix) {
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(prefix); });
    return static_cast<std::size_t>(it - lines.begin());
}

class ProgramWriter : public ::testing::Test {
  protected:
    // The defaults are evaluated at each call, so a test names only what it changes. Material
    // texts and image grids are left out; a test that needs them calls writeProgram itself.
    Lines write(const Project& project, const ProcessParams& p = params(), std::int64_t maxS = 1000,
                std::string_view laserMode = "M4",
                const CutOptimize& opt = CutOptimize::defaults()) {
        return writeProgram(store, project, p, maxS, laserMode, "", "", {}, opt);
    }

    // Must stand before the store, whose file lies in this directory: it is built first and
    // removed last.
    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
};

TEST_F(ProgramWriter, BoxExampleLineForLine) {
    Project box = named("Box");
    DesignElement e = rect("r1", 10, 10, 20, 10, "cut");
    e.layer = 1;
    box.elements = {e};
    // The layer's own values replace the general ones for its elements: 80% of 1000 gives S800 at
    // F600, while the header still shows 60%, S600 and F1200.
    LayerParams layer;
    layer.index = 1;
    layer.mode = "cut";
    layer.speed = 600;
    layer.power = 80;
    layer.passes = 2;
    layer.output = true;
    layer.air = true;
    box.layers = std::vector<LayerParams>{layer};
    // One pass over the rectangle, kept apart because both passes must repeat it exactly. The
    // outline returns to its first corner, and S0 ends the shape with the power off. G0 moves
    // carry three decimals, G1 moves four.
    Lines rectLines{"; rect cut",
                    "G0 X10.000 Y10.000 S0",
                    "G1 X30.0000 Y10.0000 S800 F600",
                    "G1 X30.0000 Y20.0000 S800 F600",
                    "G1 X10.0000 Y20.0000 S800 F600",
                    "G1 X10.0000 Y10.0000 S800 F600",
                    "S0"};
    // The whole program is compared, so one extra or missing line fails. Air goes on once before
    // the first pass and off once after the last, not around each pass.
    Lines expected{"; PELKOR iOS GRBL export",
                   "; project: Box",
                   "; power=60% F=1200mm/min passes=1 mode=cut",
                   "; laser M4 maxS=1000 S600",
                   "G21",
                   "G90",
                   "G94",
                   "M5",
                   "M4 S0",
                   "F1200",
                   "; layer C01 cut F=600 power=80% passes=2",
                   "F600",
                   "M8",
                   "; pass 1/2"};
    expected.insert(expected.end(), rectLines.begin(), rectLines.end());
    expected.push_back("; pass 2/2");
    expected.insert(expected.end(), rectLines.begin(), rectLines.end());
    for (const char* line : {"M9", "M5", "G0 X0.000 Y0.000 S0", "; end"}) {
        expected.emplace_back(line);
    }
    EXPECT_EQ(write(box), expected);

    // The machine profile says M7: air goes on with M7 and off with M9.
    DeviceProfile profile = DeviceProfile::load(store, "v75");
    // The profile was loaded first, so saving it changes the air command alone and keeps its other
    // values.
    profile.air = "M7";
    ASSERT_TRUE(profile.save(store, "v75"));
    Lines m7 = write(box);
    // Ten header lines take positions 0 to 9, the layer comment 10 and its feed 11, so air stands
    // at 12.
    EXPECT_EQ(m7[12], "M7");
    EXPECT_TRUE(has(m7, "M9"));
    EXPECT_FALSE(has(m7, "M8"));

    // The finished program keeps the moves through the post-processing.
    Lines finished =
        generate(store, box, params(), 1000, "M4", "", "", {}, CutOptimize::defaults());
    EXPECT_TRUE(has(finished, "; layer C01 cut F=600 power=80% passes=2"));
}

// A closing owner's token ends the program before its next element; a live one changes nothing.
TEST_F(ProgramWriter, ACancelledOwnerEndsTheProgramBeforeItsNextElement) {
    Project p = named("Two boxes");
    p.elements = {rect("a", 10, 10, 20, 20, "cut"), rect("b", 50, 10, 20, 20, "engrave")};
    const CutOptimize opt = CutOptimize::defaults();
    // Made without a token, as the reference that a run with a live token must match line for
    // line.
    const Lines whole = generate(store, p, params(), 1000, "M4", "", "", {}, opt);
    const CancelToken live;
    EXPECT_EQ(generate(store, p, params(), 1000, "M4", "", "", {}, opt, &live), whole);
    const CancelToken cancelled;
    // Cancelled before the call, so the outcome does not depend on timing. The caller gets an
    // exception and no partial program.
    cancelled.cancel();
    EXPECT_THROW(generate(store, p, params(), 1000, "M4", "", "", {}, opt, &cancelled),
                 CancelledError);
}

TEST_F(ProgramWriter, EmptyDesignAndMaterialLine) {
    // A design without elements still gets the full header and footer, but no layer or pass
    // comment.
    Lines expected{"; PELKOR iOS GRBL export",
                   "; project: Empty",
                   "; power=60% F=1200mm/min passes=1 mode=cut",
                   "; laser M4 maxS=1000 S600",
                   "G21",
                   "G90",
                   "G94",
                   "M5",
                   "M4 S0",
                   "F1200",
                   "M5",
                   "G0 X0.000 Y0.000 S0",
                   "; end"};
    EXPECT_EQ(write(named("Empty")), expected);
    Lines withPreset = writeProgram(store, named("Empty"), params(), 1000, "M4", "oak-3mm", "", {},
                                    CutOptimize::defaults());
    // The material line goes in right behind the laser line, at position 4, and moves the rest of
    // the program down by one.
    ASSERT_EQ(withPreset.size(), expected.size() + 1);
    EXPECT_EQ(withPreset[4], "; material:  (oak-3mm)");

    Project imported = named("Imported");
    imported.elements = {rect("r", 0, 0, 5, 5, "cut")};
    // The imported program takes the place of the drawing: the rectangle leaves no trace, and the
    // result is just the sanitized import.
    imported.importedGcode = Lines{"G21", "G1 X1 Y1 F100"};
    EXPECT_EQ(generate(store, imported, params(), 1000, "M4", "", "", {}, CutOptimize::defaults()),
              sanitizeImported(*imported.importedGcode));
}

TEST_F(ProgramWriter, ValuesAreClamped) {
    struct Case {
        const char* name;
        std::int64_t power;
        std::int64_t speed;
        std::int64_t maxS;
        const char* laser;
        const char* feed;
    } cases[] = {
        {"power above 100", 150, 1200, 1000, "; laser M4 maxS=1000 S1000", "F1200"},
        {"negative power", -5, 1200, 1000, "; laser M4 maxS=1000 S0", "F1200"},
        {"maxS 0", 60, 1200, 0, "; laser M4 maxS=1 S0", "F1200"},
        {"full power on maxS 1", 100, 1200, 1, "; laser M4 maxS=1 S1", "F1200"},
        {"slow", 60, 30, 1000, "; laser M4 maxS=1000 S600", "F50"},
        {"fast", 60, 25000, 1000, "; laser M4 maxS=1000 S600", "F20000"},
    };
    // Power is held within 0 to 100, the feed within 50 to 20000 and maxS at 1 or more. S is the
    // power's share of maxS with the fraction cut off: 60% of 1 gives S0, and only full power
    // gives S1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessParams p = params();
        p.power = c.power;
        p.speed = c.speed;
        Lines lines = write(named("P"), p, c.maxS);
        // The comment shows the power as it was given, so 150 stays 150 although S stops at 1000.
        // The 8 is the length of "; power=".
        EXPECT_EQ(lines[2].substr(0, 8 + std::to_string(c.power).size()),
                  "; power=" + std::to_string(c.power));
        EXPECT_EQ(lines[3], c.laser);
        EXPECT_EQ(lines[9], c.feed);
    }
}

TEST_F(ProgramWriter, PassesAndLaserWord) {
    Project project = named("P");
    project.elements = {rect("a", 0, 0, 5, 5, "cut"), rect("b", 10, 0, 5, 5, "cut")};
    for (std::int64_t passes : {1, 3, 60}) {
        SCOPED_TRACE(passes);
        ProcessParams p = params();
        p.passes = passes;
        Lines lines = write(project, p);
        std::size_t shown = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("; pass ");
        });
        // Passes stop at 50, so 60 runs 50 times and the comments count to 50/50. A single pass
        // gets no pass comment, which is why the count below is 0 for it.
        std::int64_t runs = std::min<std::int64_t>(passes, 50);
        EXPECT_EQ(shown, passes >= 2 ? static_cast<std::size_t>(runs) : 0u);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "; rect cut"), 2 * runs);
        if (passes >= 2) {
            EXPECT_TRUE(has(lines, "; pass " + std::to_string(runs) + "/" + std::to_string(runs)));
        }
    }

    // With bidirectional, the second pass runs the elements backwards.
    ProcessParams two = params();
    two.passes = 2;
    CutOptimize bidi = CutOptimize::defaults();
    bidi.bidirectional = true;
    Lines lines = write(project, two, 1000, "M4", bidi);
    std::size_t pass2 = indexOf(lines, "; pass 2/2");
    ASSERT_LT(pass2, lines.size());
    // The line behind the pass comment is "; rect cut", and the next is the first move. X10
    // belongs to the second rectangle, so the order is reversed; forwards it would be X0.
    EXPECT_EQ(lines[pass2 + 2], "G0 X10.000 Y0.000 S0");

    // The laser word is recognised in lower case, and text behind it is dropped, so only M3 or M4
    // itself gets into the program.
    EXPECT_EQ(write(project, params(), 1000, "m3")[8], "M3 S0");
    EXPECT_EQ(write(project, params(), 1000, "M4 please")[8], "M4 S0");
    ProcessParams constant = params();
    constant.constantPower = true;
    EXPECT_EQ(write(project, constant)[8], "M3 S0");
    DesignElement photo = rect("img", 0, 0, 5, 5, "engrave");
    photo.type = "image";
    photo.src = (dir.path() / "missing.png").string();
    // One engraved image turns the whole program to M3 although M4 was asked for, even when its
    // file does not exist.
    project.elements.push_back(photo);
    EXPECT_EQ(write(project)[3], "; laser M3 maxS=1000 S600");
}

TEST_F(ProgramWriter, SectionsAndOperationOrder) {
    Project project = named("P");
    DesignElement cut = rect("cut", 0, 0, 5, 5, "cut");
    DesignElement mark = rect("mark", 10, 0, 5, 5, "mark");
    DesignElement stray = rect("stray", 20, 0, 5, 5, "cut");
    // No layer in the project has this index, so the element is treated like one without a layer
    // and still written.
    stray.layer = 7;
    DesignElement hidden = rect("hidden", 30, 0, 5, 5, "cut");
    hidden.layer = 2;
    DesignElement shown = rect("shown", 40, 0, 5, 5, "cut");
    shown.layer = 3;
    project.elements = {cut, mark, stray, hidden, shown};
    // The two layers are set crosswise: this one is shown but has no output, the other is hidden
    // but has output. That proves output alone decides what is written.
    LayerParams off;
    off.index = 2;
    off.mode = "cut";
    off.output = false;
    off.show = true;
    LayerParams on = off;
    on.index = 3;
    on.output = true;
    on.show = false;
    on.speed = 500;
    on.power = 50;
    on.passes = 1;
    project.layers = std::vector<LayerParams>{off, on};
    Lines lines = write(project);
    // The section without layer comes first: mark, then the two cuts in their order.
    std::size_t markAt = indexOf(lines, "; rect mark");
    std::size_t cutAt = indexOf(lines, "G0 X0.000 Y0.000 S0");
    std::size_t strayAt = indexOf(lines, "G0 X20.000");
    std::size_t layerAt = indexOf(lines, "; layer C03 cut F=500 power=50% passes=1");
    EXPECT_LT(markAt, cutAt);
    EXPECT_LT(cutAt, strayAt);
    EXPECT_LT(strayAt, layerAt);
    EXPECT_LT(layerAt, indexOf(lines, "G0 X40.000"));
    EXPECT_EQ(indexOf(lines, "G0 X30.000"), lines.size());  // output off
    EXPECT_EQ(indexOf(lines, "; layer C02"), lines.size());
}

TEST_F(ProgramWriter, OutOfBoundsFilter) {
    // The three boxes span x from -50 to -30, from -10 to 10 and from -11 to -1. Just the second
    // reaches onto the bed, so it alone remains once the filter is on.
    Project project = named("P");
    DesignElement left = rect("left", -50, 10, 20, 20, "cut");
    DesignElement touching = rect("touching", -10, 10, 20, 20, "cut");
    DesignElement square = rect("square", -11, 10, 10, 10, "cut");
    project.elements = {left, touching, square};
    Lines all = write(project);
    EXPECT_EQ(std::count(all.begin(), all.end(), "; rect cut"), 3);

    store.setBool(kIgnoreOutOfBoundsKey, true);
    Lines lines = write(project);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "; rect cut"), 1);
    EXPECT_LT(indexOf(lines, "G0 X-10.000"), lines.size());

    // Turned by 45 degrees, the square's corner reaches over the edge and stays.
    project.elements[2].rotation = 45;
    lines = write(project);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "; rect cut"), 2);
}

// Every name, mode and type a user or a stored file can set, each carrying `brk`.
Project withBreaks(const std::string& brk) {
    // The elements differ so that each takes another way through the writer: one on a layer, one
    // with tabs, one of an unknown type and one image. What follows the break is a command that
    // would move, burn or end the program if it got a line of its own.
    Project project = named("Box");
    project.name = "Box" + brk + "G1 X0 Y0 S1000 F100";
    LayerParams layer;
    layer.index = 1;
    layer.mode = "cut" + brk + "M3 S1000";
    layer.speed = 600;
    layer.power = 80;
    layer.passes = 1;
    layer.output = true;
    project.layers = std::vector<LayerParams>{layer};
    DesignElement engraved = rect("r1", 10, 10, 20, 10, "engrave");
    engraved.mode = "engrave" + brk + "G1 X0 Y0 S1000 F100";
    engraved.layer = 1;
    DesignElement tabbed = rect("r2", 40, 10, 20, 10, "cut");
    tabbed.mode = "cut" + brk + "G0 X0";
    tabbed.tabs = std::vector<double>{0.5};
    DesignElement unknown = rect("r3", 70, 10, 5, 5, "cut");
    unknown.type = "star" + brk + "$H";
    DesignElement picture = rect("p1", 10, 30, 10, 2, "engrave");
    picture.type = "image";
    // The pixels come from the grids handed to writeProgram under the element's id p1, not from
    // this name.
    picture.src = "grid-only.png";
    picture.name = "portrait" + brk + "M30";
    project.elements = {engraved, tabbed, unknown, picture};
    return project;
}

TEST_F(ProgramWriter, LineBreaksInNamesAndModesStayInsideTheirComment) {
    GreyBitmap grid(10, 2);
    std::fill(grid.bytes().begin(), grid.bytes().end(), std::uint8_t{0});
    const std::map<std::string, GreyBitmap> grids{{"p1", grid}};
    // Adds the break to the texts that arrive as arguments as well: the general mode and both
    // material texts.
    auto written = [&](const std::string& brk) {
        ProcessParams p = params();
        p.mode = "cut" + brk + "M3";
        return writeProgram(store, withBreaks(brk), p, 1000, "M4", "oak" + brk + "G0 X500",
                            "Oak 3mm" + brk + "G1 S1000", grids, CutOptimize::defaults());
    };
    // The same texts with a plain space are the yardstick. Each break must give identical lines,
    // so it becomes exactly one space, and "\r\n" gives one as well, not two.
    const Lines spaced = written(" ");
    EXPECT_EQ(spaced[1], "; project: Box G1 X0 Y0 S1000 F100");
    // More than \n and \r matters, because sanitizeImported also splits lines at characters such
    // as \v and U+2028. One left in a comment would turn the rest of it into a command when the
    // program is read back in.
    for (const char* brk : {"\n", "\r", "\r\n", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(brk)));
        const Lines lines = written(brk);
        EXPECT_EQ(lines, spaced);
        for (const std::string& line : lines) {
            EXPECT_FALSE(holdsLineBreak(line)) << line;
        }
    }
}

TEST_F(ProgramWriter, ATextThatHoldsACommandAddsNoLine) {
    Project project = named("Sign");
    DesignElement text = rect("t1", 10, 10, 60, 20, "engrave");
    text.type = "text";
    // The second line of this text is a complete burning move, so any place that writes the text
    // unchanged would add a command.
    text.text = "Hello\nG1 X0 Y0 S1000 F100";
    project.elements = {text};
    const Lines lines =
        generate(store, project, params(), 1000, "M4", "", "", {}, CutOptimize::defaults());
    EXPECT_TRUE(has(lines, "; text \"Hello G1 X0 Y0 S1000 F100\""));
    // The comment above holds the same words, but has compares whole lines, so this fails only if
    // the command stands alone.
    EXPECT_FALSE(has(lines, "G1 X0 Y0 S1000 F100"));
    for (const std::string& line : lines) {
        EXPECT_FALSE(holdsLineBreak(line)) << line;
    }
}

}  // namespace
}  // namespace pelkor::Gcode
