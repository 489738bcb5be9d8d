// font.h - A font face at a size, with fallback faces for characters it lacks.
#pragma once

#include <memory>

#include "geometry/text/font_face.h"

namespace pelkor {

// Sizes are em sizes in the caller's units: text layout works at size 100, so metrics and
// advances come out in hundredths of an em. A font without a face (no font installed at all)
// measures as zero and draws nothing.
class Font {
  public:
    Font() = default;
    Font(std::shared_ptr<const FontFace> face, double size);

    const std::shared_ptr<const FontFace>& face() const { return face_; }
    double size() const { return size_; }
    // Font units of `face` to this font's size.
    double scaleFor(const FontFace& face) const { return size_ / face.unitsPerEm(); }

    double ascent() const;
    double descent() const;
    double leading() const;

    // The face that draws a character: this font's own when it maps it, else the first
    // fallback face that does, else this font's own (which then shows its missing glyph).
    std::shared_ptr<const FontFace> faceFor(char32_t codePoint) const;

  private:
    std::shared_ptr<const FontFace> face_;
    double size_ = 0;
};

}  // namespace pelkor
