// make_font.cpp - Resolving a text element's font through fontconfig, cached per style.
#include "geometry/text/make_font.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/text/font_availability.h"
#include "geometry/text/font_config.h"
#include "model/text/unicode_text.h"

namespace pelkor::Gcode {

namespace {

using FontConfig::FontRequest;
using FontConfig::kWeightBold;
using FontConfig::kWeightRegular;

// The upright face is matched first even for an italic request, because its family is the
// yardstick for the italic one. fontconfig may answer the italic query with an oblique from some
// other family, and that answer is discarded in favour of the upright face. The result is null
// when nothing matches or the chosen file cannot be opened.
std::shared_ptr<const FontFace> systemFace(const std::string& design, bool bold, bool italic) {
    std::vector<std::string> families = designFamilies(design);
    double weight = bold ? kWeightBold : kWeightRegular;
    auto upright = FontConfig::match({families, weight, false});
    if (!upright) {
        return nullptr;
    }
    FontFaceInfo chosen = *upright;
    if (italic) {
        // fontconfig offers the nearest face; the italic counts only within the same family.
        auto slanted = FontConfig::match({families, weight, true});
        if (slanted && slanted->italic && slanted->inFamily(upright->family())) {
            chosen = *slanted;
        }
    }
    return FontFace::open(chosen);
}

// Looks the font up in order of precision: the explicit face name, then the family name read as a
// font's own name, then a plain family match. The styles are applied afterwards, on top of
// whichever font was found.
std::shared_ptr<const FontFace> namedFace(const std::string& family,
                                          const std::optional<std::string>& face, bool bold,
                                          bool italic) {
    std::optional<FontFaceInfo> font;
    if (face) {
        font = FontConfig::fontNamed(*face);
    }
    if (!font) {
        auto byName = FontConfig::fontNamed(family);
        // This shortcut needs a request without face or styles; otherwise the family match below
        // supplies the starting font.
        if (byName && byName->inFamily(family) && !face && !bold && !italic) {
            return FontFace::open(*byName);
        }
        font = FontConfig::match({{family}, std::nullopt, std::nullopt});
    }
    if (!font) {
        return nullptr;
    }
    // Styles only add up: a face that is already bold stays bold when `bold` is false.
    bool wantBold = font->bold || bold;
    bool wantItalic = font->italic || italic;
    if (wantBold != font->bold || wantItalic != font->italic) {
        // The weight is raised only when bold is being added. A face of weight 80 that merely
        // gains italic is matched at 80 again.
        double weight = wantBold && !font->bold ? kWeightBold : font->weight;
        auto styled = FontConfig::match({{font->family()}, weight, wantItalic});
        // Only a face of the same family that really has the wanted style replaces the font.
        if (styled && styled->inFamily(font->family()) && styled->bold == wantBold &&
            styled->italic == wantItalic) {
            font = std::move(styled);
        }
    }
    return FontFace::open(*font);
}

using FaceKey = std::tuple<bool, std::string, std::optional<std::string>, bool, bool>;

struct FaceChoices {
    std::mutex mutex;
    std::map<FaceKey, std::shared_ptr<const FontFace>> chosen;
};

FaceChoices& faceChoices() {
    // Never deleted, so the cache stays usable while other static objects are destroyed at exit.
    static auto* instance = new FaceChoices;
    return *instance;
}

}  // namespace

std::vector<std::string> designFamilies(std::string_view design) {
    const std::string lower = toLowerCase(design);
    if (lower == "serif") {
        return {"serif"};
    }
    if (lower == "mono") {
        return {"monospace"};
    }
    if (lower == "rounded") {
        // Rounded families found in common distributions; without one, the plain design.
        return {"Nunito",    "Varela Round", "M PLUS Rounded 1c",
                "Comfortaa", "Quicksand",    "sans-serif"};
    }
    return {"sans-serif"};
}

Font makeFont(const DesignElement& element, double size) {
    std::string lower = toLowerCase(element.fontFamily);
    bool system =
        builtInFontFamilies().contains(lower) || !isFontFamilyAvailable(element.fontFamily);
    // The leading flag keeps system choices apart from installed families of the same name. A
    // system key omits the face name, which has no influence on that result, and the size is in
    // neither key because a face serves every size.
    FaceKey key =
        system ? FaceKey{true, lower, std::nullopt, element.bold, element.italic}
               : FaceKey{false, element.fontFamily, element.fontFace, element.bold, element.italic};
    FaceChoices& choices = faceChoices();
    {
        // The lock is released before the slow font lookup. Two threads may then resolve the same
        // key at once, and emplace keeps the entry that arrives first.
        std::lock_guard lock(choices.mutex);
        auto it = choices.chosen.find(key);
        if (it != choices.chosen.end()) {
            return Font(it->second, size);
        }
    }
    std::shared_ptr<const FontFace> face;
    if (!system) {
        face = namedFace(element.fontFamily, element.fontFace, element.bold, element.italic);
    }
    // An installed family that failed passes an empty design, which designFamilies turns into
    // sans-serif.
    if (!face) {
        // Also for an installed family whose file cannot be read.
        face = systemFace(system ? lower : std::string(), element.bold, element.italic);
    }
    std::lock_guard lock(choices.mutex);
    // A null face is stored too, so a failed lookup is not repeated.
    choices.chosen.emplace(key, face);
    return Font(face, size);
}

}  // namespace pelkor::Gcode
