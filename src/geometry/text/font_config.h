// font_config.h - Questions to fontconfig: matching, listing and fallback fonts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/text/font_face.h"

namespace pelkor::FontConfig {

// Every name is passed to fontconfig as a pattern value, never through its pattern syntax, so
// no name from a design can add or change a match property.
struct FontRequest {
    std::vector<std::string> families;  // in order of preference; may be fontconfig's generics
    std::optional<double> weight;       // fontconfig's scale; absent: the configured default
    std::optional<bool> italic;         // absent: the configured default (upright)
};

inline constexpr double kWeightRegular = 80;
inline constexpr double kWeightBold = 200;

// The configured best scalable font for the request (fontconfig substitutes another family
// for one that is not installed); nothing when no font is installed at all.
std::optional<FontFaceInfo> match(const FontRequest& request);

// The scalable faces whose family is `family` (as fontconfig compares family names).
std::vector<FontFaceInfo> facesOfFamily(std::string_view family);

// The scalable face whose PostScript name, or else whose full name, is exactly `name`.
std::optional<FontFaceInfo> fontNamed(std::string_view name);

// Every family name of the installed scalable fonts, unsorted, without duplicates.
std::vector<std::string> familyNames();

// The fonts that stand in for `primary` when it lacks a character, best first, as fontconfig
// orders them for the primary's family and style.
class FallbackFonts {
  public:
    explicit FallbackFonts(const FontFaceInfo& primary);
    ~FallbackFonts();
    FallbackFonts(const FallbackFonts&) = delete;
    FallbackFonts& operator=(const FallbackFonts&) = delete;

    // The first candidate that maps the character, if any.
    std::optional<FontFaceInfo> fontFor(char32_t codePoint) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pelkor::FontConfig
