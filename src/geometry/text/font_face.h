// font_face.h - One face of a font file: metrics, character map, glyph outlines, shaping font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/shapes/path.h"

struct hb_font_t;

namespace pelkor {

// What the font catalogue knows of a face before it is opened.
struct FontFaceInfo {
    std::string file;
    int index = 0;                      // face within the file
    std::vector<std::string> families;  // the first is the family's own name
    std::string style;                  // "Regular", "Bold Oblique" …
    std::string postscriptName;
    std::string fullName;
    double weight = 80;  // fontconfig's scale: regular 80, bold 200
    bool bold = false;
    bool italic = false;  // italic or oblique

    const std::string& family() const;
    // Whether `name` is one of the family names, ignoring case.
    bool inFamily(std::string_view name) const;
};

// Opened once per file and face and shared; every member is safe from several threads.
class FontFace {
  public:
    // The shared face of info.file and info.index; nothing when the file cannot be read as a
    // font.
    static std::shared_ptr<const FontFace> open(const FontFaceInfo& info);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontFaceInfo& info() const { return info_; }
    bool hasColorGlyphs() const { return color_; }

    // Metrics in font units; the descender is positive below the baseline.
    double unitsPerEm() const { return unitsPerEm_; }
    double ascender() const { return ascender_; }
    double descender() const { return descender_; }
    double lineGap() const { return lineGap_; }

    // The glyph of a character, 0 when the face has none.
    std::uint32_t glyphIndex(char32_t codePoint) const;

    // The outline of a glyph in font units, y upward, one closed sub-path per contour; nothing
    // for glyph 0 (a missing character) and for glyphs without a vector outline (blanks,
    // bitmap and colour glyphs). Outlines are cached.
    std::shared_ptr<const Path> glyphOutline(std::uint32_t glyph) const;

    // HarfBuzz's font at the scale of the font units.
    hb_font_t* shapingFont() const { return hbFont_; }

    struct Impl;

  private:
    explicit FontFace(FontFaceInfo info);

    FontFaceInfo info_;
    std::unique_ptr<Impl> impl_;
    hb_font_t* hbFont_ = nullptr;
    double unitsPerEm_ = 1000;
    double ascender_ = 0;
    double descender_ = 0;
    double lineGap_ = 0;
    bool color_ = false;
};

}  // namespace pelkor
