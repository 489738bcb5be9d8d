// shipped_designs_test.cpp - The design library that ships inside the program.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "library/bed_flip.h"
#include "library/process_cases.h"

namespace pelkor::test {
namespace {

constexpr double kFrameWidth = 300;

// The edges count as inside, so a design may touch the border of the frame.
bool insideFrame(double x, double y) {
    return x >= 0 && x <= kFrameWidth && y >= 0 && y <= kTemplateFrameHeight;
}

// Eight numbers are four points, the least a closed triangle needs: three corners and the first
// one again. The ends are compared exactly, so a last point that is merely close does not close
// the outline.
bool isClosedOutline(const LibEl& el) {
    if (el.type == "text" || !el.pts || el.pts->size() < 8) {
        return false;
    }
    const std::vector<double>& pts = *el.pts;
    return pts[0] == pts[pts.size() - 2] && pts[1] == pts.back();
}

TEST(ShippedDesigns, HoldsThe38DesignsInOrder) {
    const DesignLibraryEntries& library = shippedProcessCases().library();
    ASSERT_EQ(library.size(), 38u);
    for (std::size_t i = 0; i < library.size(); ++i) {
        EXPECT_EQ(library[i].first, kDesignLibraryOrder[i]);
    }
    EXPECT_EQ(shippedProcessCases().caseList().size(), 38u);
}

TEST(ShippedDesigns, EachIsACutOutlineWithEngravedDetailsInsideTheFrame) {
    const std::set<std::string> categories = {"animals", "love", "seasonal", "flags", "zodiac"};
    // Collects the categories met, so the final comparison also fails when a category has no
    // design.
    std::set<std::string> used;
    for (const auto& [id, item] : shippedProcessCases().library()) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(item.title.empty());
        EXPECT_FALSE(item.zh.empty());
        EXPECT_FALSE(item.material.empty());
        EXPECT_TRUE(categories.contains(item.cat)) << item.cat;
        used.insert(item.cat);
        int outlines = 0;
        int engraved = 0;
        for (const LibEl& el : item.elements) {
            outlines += el.mode == "cut" && isClosedOutline(el) ? 1 : 0;
            engraved += el.mode == "engrave" ? 1 : 0;
            EXPECT_TRUE(el.mode == "cut" || el.mode == "engrave") << el.mode;
            if (el.type == "text") {
                // Checked before the optionals are read below. A failure here ends the whole test,
                // so later designs are not looked at.
                ASSERT_TRUE(el.text && el.x && el.y && el.w && el.h);
                EXPECT_FALSE(el.text->empty());
                EXPECT_TRUE(insideFrame(*el.x, *el.y));
                // With two opposite corners inside a rectangular frame, the whole box is inside.
                EXPECT_TRUE(insideFrame(*el.x + *el.w, *el.y + *el.h));
                continue;
            }
            ASSERT_TRUE(el.pts);
            EXPECT_GE(el.pts->size(), 4u);
            EXPECT_EQ(el.pts->size() % 2, 0u);
            for (std::size_t i = 0; i + 1 < el.pts->size(); i += 2) {
                EXPECT_TRUE(insideFrame((*el.pts)[i], (*el.pts)[i + 1]))
                    << (*el.pts)[i] << ", " << (*el.pts)[i + 1];
            }
        }
        EXPECT_GE(outlines, 1);
        EXPECT_GE(engraved, 1);
        // The conversion silently leaves out elements it cannot use, so equal counts prove that
        // none was lost.
        EXPECT_EQ(shippedProcessCases().elementsForCase(*shippedProcessCases().caseItem(id)).size(),
                  item.elements.size())
            << "every element can be drawn";
    }
    EXPECT_EQ(used, categories);
}

}  // namespace
}  // namespace pelkor::test
