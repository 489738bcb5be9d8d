// geometry_self_test_test.cpp - The built-in geometry check passes and its line helper.
#include "gcode/check/geometry_self_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gcode/check/check_lines.h"
#include "platform/key_value_store.h"
#include "platform/paths.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

TEST(GeometrySelfTest, EveryCheckPasses) {
    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
    const std::vector<std::string> lines = VectorOps::selfTest(store);
    for (const std::string& line : lines) {
        std::puts(line.c_str());
        EXPECT_TRUE(line.starts_with("PASS ")) << line;
    }
    // 13 geometry lines, 4 + 4 dither modes, 4 variable texts, path, weld, 2 JSON, raster.
    EXPECT_EQ(lines.size(), 30u);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().starts_with("PASS union area 700.0 ≈ 700, contours 1"))
        << lines.front();
    // The picture goes to this process's own folder, not a guessable name in the shared one.
    const auto picture = privateTempDir() / "geo-test-grad.png";
    EXPECT_TRUE(std::filesystem::is_regular_file(picture));
    EXPECT_NE(picture.parent_path(), std::filesystem::temp_directory_path());
}

TEST(GeometrySelfTest, CheckLineCarriesItsVerdict) {
    std::vector<std::string> lines{"earlier"};
    appendCheckLine(true, "a ok", lines);
    appendCheckLine(false, "b bad", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"earlier", "PASS a ok", "FAIL b bad"}));
}

}  // namespace
}  // namespace pelkor
