// font_catalog.cpp - Installed families and their faces through fontconfig.
#include "geometry/text/font_catalog.h"

#include <fontconfig/fontconfig.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>

#include "geometry/text/font_availability.h"
#include "geometry/text/font_config.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// fontconfig's weight on the −1 … 1 scale that the face menu sorts by (regular 0, bold 0.4).
double weightTrait(double fcWeight) {
    // The first column must rise strictly: the search takes the first entry not below the weight,
    // and the interpolation divides by the difference of neighbours.
    static constexpr std::array<std::pair<double, double>, 9> kScale{{{100, -0.8},
                                                                      {200, -0.6},
                                                                      {300, -0.4},
                                                                      {400, 0.0},
                                                                      {500, 0.23},
                                                                      {600, 0.3},
                                                                      {700, 0.4},
                                                                      {800, 0.56},
                                                                      {900, 0.62}}};
    double w = FcWeightToOpenTypeDouble(fcWeight);
    // Written as a negation so that NaN also ends here, along with weights of 100 and less.
    if (!(w > kScale.front().first)) {
        return kScale.front().second;
    }
    for (std::size_t i = 1; i < kScale.size(); ++i) {
        if (w <= kScale[i].first) {
            auto [x0, y0] = kScale[i - 1];
            auto [x1, y1] = kScale[i];
            // Linear between two neighbours: 350 lies between 300 and 400, giving −0.4 + 0.4 × 50
            // / 100 = −0.2.
            return y0 + (y1 - y0) * (w - x0) / (x1 - x0);
        }
    }
    return kScale.back().second;
}

// `name` is passed separately because fontFaceInfo keeps the name it was asked for, which may be a
// full name instead of the PostScript name.
FontFaceEntry entryOf(const FontFaceInfo& info, const std::string& name) {
    return {name, info.style.empty() ? name : info.style, weightTrait(info.weight), info.italic};
}

}  // namespace

// The static initializer runs once even with concurrent first callers; fonts installed later do
// not appear until the process restarts.
const std::vector<std::string>& installedFontFamilies() {
    static const std::vector<std::string> families = [] {
        std::vector<std::string> names;
        for (std::string& name : FontConfig::familyNames()) {
            if (!name.empty() && name.front() != '.') {
                names.push_back(std::move(name));
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(
            icu::Collator::createInstance(icu::Locale::getDefault(), status));
        // ICU may fail to supply a collator; the list is then ordered by lower-cased text, without
        // locale rules.
        if (U_SUCCESS(status) && collator) {
            collator->setStrength(icu::Collator::SECONDARY);  // letter case does not count
            // Names that compare equal, such as two that differ only in letter case, keep the
            // order fontconfig gave them.
            std::stable_sort(names.begin(), names.end(),
                             [&](const std::string& a, const std::string& b) {
                                 // A fresh status for each comparison, since ICU calls do nothing
                                 // once handed a failed one.
                                 UErrorCode err = U_ZERO_ERROR;
                                 return collator->compareUTF8(a, b, err) == UCOL_LESS;
                             });
        } else {
            std::stable_sort(names.begin(), names.end(),
                             [](const std::string& a, const std::string& b) {
                                 return toLowerCase(a) < toLowerCase(b);
                             });
        }
        return names;
    }();
    return families;
}

std::vector<FontFaceEntry> fontFaces(std::string_view family) {
    std::vector<FontFaceEntry> out;
    if (Gcode::builtInFontFamilies().contains(toLowerCase(family))) {
        return out;
    }
    std::set<std::string> seen;
    for (const FontFaceInfo& info : FontConfig::facesOfFamily(family)) {
        // A face without a PostScript name has nothing to be identified by and is dropped. Of
        // several faces sharing one, for example the same font in two files, the first listed
        // stays.
        if (info.postscriptName.empty() || !seen.insert(info.postscriptName).second) {
            continue;
        }
        out.push_back(entryOf(info, info.postscriptName));
    }
    // Three keys in turn: an upright bold (0.4) comes before an italic light (−0.4), because
    // weight is compared only when the slant agrees.
    std::sort(out.begin(), out.end(), [](const FontFaceEntry& a, const FontFaceEntry& b) {
        if (a.italic != b.italic) {
            return !a.italic;
        }
        if (a.weight != b.weight) {
            return a.weight < b.weight;
        }
        return a.style < b.style;
    });
    return out;
}

// Passing `text` to entryOf leaves the entry's name equal to the argument, so a caller can match
// the result to what it stored.
FontFaceEntry fontFaceInfo(std::string_view name) {
    std::string text(name);
    if (auto info = FontConfig::fontNamed(name)) {
        return entryOf(*info, text);
    }
    return {text, text, 0, false};
}

}  // namespace pelkor
