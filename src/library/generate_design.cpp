// generate_design.cpp - A template id and an optional text made into a new design's elements.
#include "library/generate_design.h"

#include <string>

#include "library/bed_flip.h"
#include "library/kid_templates.h"
#include "library/product_templates.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

using TextTemplate = std::vector<DesignElement> (*)(std::string_view);
using FixedTemplate = std::vector<DesignElement> (*)();

// One template and its builder. Each row of the table sets exactly one of the two function
// pointers, and the lookup relies on that: it tests `fixed` first and otherwise calls `withText`
// without a check.
struct TemplateRow {
    std::string_view id;
    TextTemplate withText = nullptr;  // set for the templates that show the text
    FixedTemplate fixed = nullptr;
    std::string_view defaultText;
};

// Makes a row whose builder takes the user's text, with `text` as the fallback.
constexpr TemplateRow shows(std::string_view id, TextTemplate build, std::string_view text) {
    return {id, build, nullptr, text};
}
// Makes a row whose builder takes no text; its default text is never read.
constexpr TemplateRow fixed(std::string_view id, FixedTemplate build) {
    return {id, nullptr, build, {}};
}

// Searched from the top by exact id, so the first of two equal ids would win. A template missing
// here does not fail but comes out as the nameplate. The "kid-" ids are also those of the
// generator catalogue, so renaming one means changing both lists.
constexpr TemplateRow kTemplates[] = {
    shows("gen-nameplate", genNameplate, kSampleFirstName),
    fixed("gen-photo-frame", genPhotoFrame),
    fixed("gen-material-test", genMaterialTest),
    shows("gen-circle-badge", genCircleBadge, "PK"),
    shows("gen-coaster", genCoaster, "HOME"),
    shows("gen-keychain", genKeychain, "KEYS"),
    shows("gen-luggage-tag", genLuggageTag, "TRAVEL"),
    shows("gen-business-card", genBusinessCard, kSampleFullName),
    fixed("gen-qr-frame", genQrFrame),
    shows("gen-bookmark", genBookmark, "READ"),
    fixed("gen-ornament", genOrnament),
    shows("gen-hex-tile", genHexTile, "H"),
    shows("gen-heart-gift", genHeartGift, "FOR YOU"),
    fixed("gen-box-corners", genBoxCorners),
    fixed("gen-power-ladder", genPowerLadder),
    fixed("gen-clock-face", genClockFace),
    shows("gen-pet-tag", genPetTag, "BUDDY"),
    shows("gen-wedding", genWedding, "A & B"),
    shows("kid-name-puzzle", kidNamePuzzle, kSampleFirstName),
    fixed("kid-shape-sorter", kidShapeSorter),
    fixed("kid-sea-friends", kidSeaFriends),
    fixed("kid-wave-puzzle", kidWavePuzzle),
    fixed("kid-memory-match", kidMemoryMatch),
    fixed("kid-build-blocks", kidBuildBlocks),
    fixed("kid-fruit-fractions", kidFruitFractions),
    fixed("kid-counting-dice", kidCountingDice),
    fixed("kid-pocket-checkers", kidPocketCheckers),
    fixed("kid-glider-kit", kidGliderKit),
    fixed("kid-block-drop", kidBlockDrop),
    fixed("kid-gear-spinner", kidGearSpinner),
    shows("kid-pine-ornament", kidPineOrnament, kSampleFirstName),
    fixed("kid-little-bus", kidLittleBus),
    shows("kid-rocket-keychain", kidRocketKeychain, kSampleFirstName),
    fixed("kid-number-tiles", kidNumberTiles),
};

}  // namespace

std::vector<DesignElement> generateTemplateFrame(std::string_view id,
                                                 std::optional<std::string_view> text) {
    // Owns the trimmed characters that the view passed to a builder points at, so it has to
    // outlive the calls below.
    std::optional<std::string> cleaned;
    if (text) {
        cleaned = trimWhitespace(*text);
        // A blank text is treated like none from here on: three spaces for "gen-coaster" give
        // "HOME", while " Anna " reaches the builder as "Anna".
        if (cleaned->empty()) {
            cleaned.reset();
        }
    }
    for (const TemplateRow& row : kTemplates) {
        if (row.id != id) {
            continue;
        }
        // Any text given is dropped here.
        if (row.fixed != nullptr) {
            return row.fixed();
        }
        return row.withText(cleaned ? std::string_view(*cleaned) : row.defaultText);
    }
    // A typed text is still used for an unknown id. Without one the plate reads
    // kUnknownTemplateText, not the default in the nameplate's own row.
    return genNameplate(cleaned ? std::string_view(*cleaned) : kUnknownTemplateText);
}

std::vector<DesignElement> generateDesign(std::string_view id,
                                          std::optional<std::string_view> text) {
    std::vector<DesignElement> elements = generateTemplateFrame(id, text);
    // The builders draw with y downward, and this one flip turns the result to the bed's y.
    // Flipping the returned elements again would stand them on their heads.
    flipToBed(elements);
    return elements;
}

}  // namespace pelkor
