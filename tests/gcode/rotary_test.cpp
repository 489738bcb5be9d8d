// rotary_test.cpp - The rotary set-up in the key-value store and the Y scaling of programs.
#include "gcode/emit/rotary_cfg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "gcode/emit/rotary_scaling.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

// Checks the path of a rotary set-up from stored JSON to rewritten G-code. The fixture gives each
// storage test its own database, written and read either through RotaryCfg or as raw text, so that
// both directions of the encoding can be checked separately. The later tests need no store: they
// pin the factor that yScale() derives from steps and diameter, then feed it to the line and
// program scaling, which touch only Y and J words.
class RotaryStorage : public ::testing::Test {
  protected:
    void storeText(std::string_view text) {
        store.setBytes(RotaryCfg::kStorageKey, KvBytes(text.begin(), text.end()));
    }
    // An absent key reads as an empty string, so a failed write shows up as a text mismatch.
    std::string storedText() const {
        KvBytes bytes = store.getBytes(RotaryCfg::kStorageKey).value_or(KvBytes{});
        return std::string(bytes.begin(), bytes.end());
    }

    // Must stay above the store: members are built in declaration order and the store's path comes
    // from this directory. Destruction runs in reverse, so the store goes first.
    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
};

TEST_F(RotaryStorage, SavesAndLoadsAllSevenKeys) {
    EXPECT_EQ(RotaryCfg::load(store), RotaryCfg());
    // Each value below differs from its default, so a key that was dropped on saving or loading
    // cannot pass unnoticed.
    RotaryCfg cfg;
    cfg.enabled = true;
    cfg.type = "chuck";
    cfg.stepsPerRotation = 6400;
    cfg.yStepsPerMm = 100;
    cfg.rollerDiameter = 25;
    cfg.objectDiameter = 80.5;
    cfg.mirror = true;
    ASSERT_TRUE(cfg.save(store));
    EXPECT_EQ(storedText(),
              R"({"enabled":true,"type":"chuck","stepsPerRotation":6400,"yStepsPerMm":100,)"
              R"("rollerDiameter":25,"objectDiameter":80.5,"mirror":true})");
    EXPECT_EQ(RotaryCfg::load(store), cfg);
}

TEST_F(RotaryStorage, IncompleteOrCorruptDataLoadsTheDefaults) {
    // Loading is all or nothing: one missing key or one wrong type discards the valid values too,
    // such as the 6400 steps here.
    const std::vector<std::string> bad = {
        // "mirror" missing
        R"({"enabled":true,"type":"chuck","stepsPerRotation":6400,"yStepsPerMm":100,)"
        R"("rollerDiameter":25,"objectDiameter":80})",
        R"({"enabled":"yes","type":"chuck","stepsPerRotation":6400,"yStepsPerMm":100,)"
        R"("rollerDiameter":25,"objectDiameter":80,"mirror":false})",
        "not json",
        "[]",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        storeText(text);
        EXPECT_EQ(RotaryCfg::load(store), RotaryCfg());
    }
}

TEST_F(RotaryStorage, AnUnencodableSetUpKeepsTheStoredOne) {
    // Enabled, unlike the default, so the final load can tell a kept set-up from a fallback to
    // defaults.
    RotaryCfg good;
    good.enabled = true;
    ASSERT_TRUE(good.save(store));
    const std::string before = storedText();

    RotaryCfg bad = good;
    // JSON has no NaN, so encoding has to fail before anything is written, and the error names the
    // field.
    bad.objectDiameter = std::numeric_limits<double>::quiet_NaN();
    std::string error;
    EXPECT_FALSE(bad.save(store, &error));
    EXPECT_NE(error.find("objectDiameter"), std::string::npos) << error;
    EXPECT_EQ(storedText(), before);
    EXPECT_EQ(RotaryCfg::load(store), good);
}

TEST(RotaryCfg, YFactor) {
    RotaryCfg cfg;
    // 3200 steps per rotation over 80 steps per mm gives 40 mm of Y travel per turn, divided by
    // the roller's circumference.
    EXPECT_NEAR(cfg.yScale(), 40 / (std::numbers::pi * 20), 1e-12);
    EXPECT_NEAR(cfg.yScale(), 0.63662, 1e-5);
    cfg.mirror = true;
    EXPECT_NEAR(cfg.yScale(), -0.63662, 1e-5);

    RotaryCfg chuck;
    chuck.type = "chuck";
    // A chuck turns the object itself, so the object's diameter counts: 40 / (π × 60). The roller
    // diameter changed next has no effect.
    EXPECT_NEAR(chuck.yScale(), 0.21221, 1e-5);
    chuck.rollerDiameter = 33;
    EXPECT_NEAR(chuck.yScale(), 0.21221, 1e-5);
    chuck.type = "Chuck";  // anything but "chuck" is a roller
    EXPECT_NEAR(chuck.yScale(), 40 / (std::numbers::pi * 33), 1e-12);

    // Divisors never reach zero: the factor grows instead of failing.
    RotaryCfg degenerate;
    degenerate.yStepsPerMm = 0;
    degenerate.rollerDiameter = 0;
    // The 0.0001 floor applies to the circumference, not the diameter; otherwise π would appear in
    // the second divisor.
    EXPECT_DOUBLE_EQ(degenerate.yScale(), (3200 / 0.0001) / 0.0001);
    degenerate.yStepsPerMm = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isfinite(degenerate.yScale()));
}

TEST(RotaryScaling, Lines) {
    RotaryCfg cfg;
    cfg.enabled = true;
    const double factor = cfg.yScale();
    struct Case {
        const char* name;
        const char* line;
        double factor;
        const char* expected;
    };
    // Words are rewritten only when separated by spaces, in upper case and fully numeric; anything
    // else passes through as it stands. In the last case -0.00005 rounds to zero and must lose its
    // minus sign.
    const std::vector<Case> cases = {
        {"feed", "G1 X10 Y31.4159 F1000", factor, "G1 X10 Y20 F1000"},
        {"mirrored", "G1 X10 Y31.4159 F1000", -factor, "G1 X10 Y-20 F1000"},
        {"arc centre", "G2 X5 Y5 I0 J2.5", 0.5, "G2 X5 Y2.5 I0 J1.25"},
        {"comment", "; Y10 J4", 0.5, "; Y10 J4"},
        {"indented comment", "  ; Y10", 0.5, "  ; Y10"},
        {"controller", "$J=G91 Y10", 0.5, "$J=G91 Y10"},
        {"no number", "G0 X1 Y", 0.5, "G0 X1 Y"},
        {"not a number", "G0 Y12abc", 0.5, "G0 Y12abc"},
        {"compact words", "G1X10Y20", 0.5, "G1X10Y20"},
        {"lower case", "G1 y20", 0.5, "G1 y20"},
        {"spaces kept", " G1  Y4 ", 0.5, " G1  Y2 "},
        {"no Y or J", "G1 X10 F100", 0.5, "G1 X10 F100"},
        {"zero", "G0 Y-0.0001", 0.5, "G0 Y0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Gcode::scaleRotaryLine(c.line, c.factor), c.expected);
    }
}

TEST(RotaryScaling, ProgramUnchangedWhenOff) {
    const std::vector<std::string> program = {"G21", "G0 X0 Y10 S0", "G1 X5 Y31.4159 S300 F900",
                                              "M5"};
    RotaryCfg cfg;
    EXPECT_EQ(Gcode::applyRotary(program, cfg), program);
    cfg.enabled = true;
    std::vector<std::string> scaled = Gcode::applyRotary(program, cfg);
    ASSERT_EQ(scaled.size(), program.size());
    EXPECT_EQ(scaled[1], "G0 X0 Y6.366 S0");
    EXPECT_EQ(scaled[2], "G1 X5 Y20 S300 F900");
    EXPECT_EQ(scaled[3], "M5");
}

}  // namespace
}  // namespace pelkor
