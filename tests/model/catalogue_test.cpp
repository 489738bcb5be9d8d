// catalogue_test.cpp - The built-in machine models and material presets, and their lookups.
#include <gtest/gtest.h>

#include <set>

#include "model/device/material_preset.h"
#include "model/device/product_profile.h"

namespace pelkor {
namespace {

// Pins the built-in machine models and material presets, and how each lookup treats a key it does
// not know. The model lookup ignores case and gives nothing for an unknown model. The product page
// lookup also ignores case but falls back to a general page, while the preset lookup is exact and
// falls back to the oak preset. Values and order are spelled out, so a change to either catalogue
// has to be made here too.
TEST(ProductProfiles, LookupIgnoresCaseButNothingElse) {
    struct Case {
        std::string model;
        std::optional<std::string> found;
    };
    const std::vector<Case> cases = {
        {"v75", "v75"},        {"V75", "v75"},         {"v9", "v9"},         {"V9", "v9"},
        {"", std::nullopt},    {"v", std::nullopt},    {"v7", std::nullopt}, {"v75 ", std::nullopt},
        {" v9", std::nullopt}, {"v750", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::optional<ProductProfile> profile = productProfileFor(c.model);
        // Compares the id of the profile found, so asking for "V9" must give the entry whose id is
        // "v9"; nullopt on both sides means that nothing was found.
        EXPECT_EQ(profile ? std::optional<std::string>(profile->id) : std::nullopt, c.found);
    }
}

TEST(ProductProfiles, TheTwoModels) {
    ASSERT_EQ(productProfiles().size(), 2u);
    const ProductProfile& v75 = productProfiles()[0];
    // Ties the entry's position in the list to its id, so reordering the models fails here.
    EXPECT_EQ(v75, *productProfileFor("v75"));
    EXPECT_EQ(v75.name, "V75");
    EXPECT_EQ(v75.host, "192.168.4.1");
    EXPECT_EQ(v75.port, "8080");
    EXPECT_EQ(v75.mainboard, "esp");
    EXPECT_EQ(v75.grblMaxS, 1000);
    EXPECT_EQ(v75.laserMode, "M4");
    EXPECT_EQ(v75.bedW, 400);
    EXPECT_EQ(v75.bedH, 400);
    EXPECT_EQ(v75.jogFeed, 3000);
    EXPECT_EQ(v75.jogStepMm, 5);
    EXPECT_EQ(v75.baudRate, 115200);
    // The note repeats the host, port and bed size as text, so a change to one of those fields
    // needs the same change in the note.
    EXPECT_EQ(v75.note, "192.168.4.1:8080 \u00B7 bed 400\u00D7400 \u00B7 ESP/GRBL");
    const ProductProfile& v9 = productProfiles()[1];
    EXPECT_EQ(v9.name, "V9");
    EXPECT_EQ(v9.bedW, 160);
    EXPECT_EQ(v9.bedH, 160);
    EXPECT_EQ(v9.jogFeed, 2000);
    EXPECT_EQ(v9.jogStepMm, 1);
    EXPECT_EQ(v9.note, "192.168.4.1:8080 \u00B7 bed 160\u00D7160 \u00B7 ESP/GRBL");
}

TEST(ProductProfiles, ProductPages) {
    const std::string v9Page = productPageFor("v9");
    const std::string rangePage = productPageFor("");
    EXPECT_NE(v9Page, rangePage);
    EXPECT_EQ(productPageFor("V9"), v9Page);
    // V75 is a known model, yet it shares the page given for an empty model; only v9 is shown to
    // have its own.
    EXPECT_EQ(productPageFor("V75"), rangePage);
    EXPECT_EQ(productPageFor("v9 "), rangePage);
    EXPECT_TRUE(v9Page.starts_with("https://"));
    EXPECT_TRUE(rangePage.starts_with("https://"));
}

TEST(MaterialPresets, FifteenInTheirOrder) {
    auto presets = materialPresets();
    ASSERT_EQ(presets.size(), 15u);
    EXPECT_EQ(presets.front().id, "oak-3mm");
    EXPECT_EQ(presets.back().id, "leaf-dark");
    std::set<std::string> ids;
    for (const MaterialPreset& p : presets) {
        ids.insert(p.id);
        EXPECT_TRUE(p.mode == "engrave" || p.mode == "cut" || p.mode == "mark") << p.id;
    }
    // A set drops repeats, so a size of 15 proves that no two presets share an id.
    EXPECT_EQ(ids.size(), 15u);
    EXPECT_EQ(presets[11].note, "Low power \u00B7 multi-pass");
}

TEST(MaterialPresets, LookupIsExactWithOakAsFallback) {
    const MaterialPreset& acrylic = materialPresetFor("acrylic-2mm");
    EXPECT_EQ(acrylic.name, "Acrylic 2mm");
    EXPECT_EQ(acrylic.mode, "cut");
    EXPECT_EQ(acrylic.power, 85);
    EXPECT_EQ(acrylic.speed, 300);
    EXPECT_EQ(acrylic.passes, 2);
    EXPECT_EQ(acrylic.swatch, "acrylic");
    EXPECT_EQ(materialPresetFor("leather-1.5").passes, 2);
    // Wrong case, a mere prefix, an empty id and a trailing space all count as unknown. The last
    // one gives oak even though it is one space away from acrylic.
    for (std::string_view id : {"OAK-3MM", "oak", "", "acrylic-2mm "}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(materialPresetFor(id).name, "Oak 3mm");
    }
}

}  // namespace
}  // namespace pelkor
