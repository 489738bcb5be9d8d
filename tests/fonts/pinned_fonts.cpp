// pinned_fonts.cpp - Points fontconfig at the tests' own font set before any test runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class PinnedFonts : public testing::Environment {
  public:
    void SetUp() override {
        for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/tlwg/Loma.ttf"}) {
            ASSERT_TRUE(std::filesystem::exists(file))
                << file << " is missing: run scripts/install-deps.sh";
        }
        setenv("FONTCONFIG_FILE", PELKOR_TEST_FONTS_CONF, 1);
    }
};

[[maybe_unused]] testing::Environment* const kPinnedFonts =
    testing::AddGlobalTestEnvironment(new PinnedFonts);

}  // namespace
