// font.cpp - Fonts at a size and their per-character fallback faces.
#include "geometry/text/font.h"

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "geometry/text/font_config.h"

namespace pelkor {

namespace {

// The fallback faces of one primary face, found once per character.
struct Fallback {
    // Covers the single filling of `fonts`, while `mutex` below guards only `byChar`.
    std::once_flag listed;
    std::unique_ptr<FontConfig::FallbackFonts> fonts;
    std::mutex mutex;
    std::unordered_map<char32_t, std::shared_ptr<const FontFace>> byChar;
};

// The key is file and index without the size, so Fonts of one face at different sizes share an
// entry. The table is never freed.
std::shared_ptr<Fallback> fallbackOf(const FontFaceInfo& primary) {
    static auto* mutex = new std::mutex;
    static auto* all = new std::map<std::pair<std::string, int>, std::shared_ptr<Fallback>>;
    std::lock_guard lock(*mutex);
    auto& slot = (*all)[{primary.file, primary.index}];
    if (!slot) {
        slot = std::make_shared<Fallback>();
    }
    return slot;
}

}  // namespace

Font::Font(std::shared_ptr<const FontFace> face, double size)
    : face_(std::move(face)), size_(size) {}

// With ascender 800, 1000 units per em and size 100 this gives 800 × 100 / 1000 = 80.
double Font::ascent() const {
    return face_ ? face_->ascender() * scaleFor(*face_) : 0;
}
double Font::descent() const {
    return face_ ? face_->descender() * scaleFor(*face_) : 0;
}
double Font::leading() const {
    return face_ ? face_->lineGap() * scaleFor(*face_) : 0;
}

std::shared_ptr<const FontFace> Font::faceFor(char32_t codePoint) const {
    if (!face_ || face_->glyphIndex(codePoint) != 0) {
        return face_;
    }
    std::shared_ptr<Fallback> fallback = fallbackOf(face_->info());
    {
        // The lock ends before the search, so two threads may look up one character together;
        // `emplace` below then keeps the first entry.
        std::lock_guard lock(fallback->mutex);
        auto it = fallback->byChar.find(codePoint);
        if (it != fallback->byChar.end()) {
            return it->second;
        }
    }
    // Later callers wait here until the list is built, after which `fonts` is read without
    // `mutex`.
    std::call_once(fallback->listed, [&] {
        fallback->fonts = std::make_unique<FontConfig::FallbackFonts>(face_->info());
    });
    std::shared_ptr<const FontFace> chosen;
    if (auto info = fallback->fonts->fontFor(codePoint)) {
        chosen = FontFace::open(*info);
        // fontconfig's character set and the font's own map can disagree.
        if (chosen && chosen->glyphIndex(codePoint) == 0) {
            chosen.reset();
        }
    }
    // A miss is stored as the primary face, so the search is not repeated for this character.
    if (!chosen) {
        chosen = face_;
    }
    std::lock_guard lock(fallback->mutex);
    fallback->byChar.emplace(codePoint, chosen);
    return chosen;
}

}  // namespace pelkor
