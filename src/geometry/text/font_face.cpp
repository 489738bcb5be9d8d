// font_face.cpp - Font faces on FreeType (metrics, outlines) and HarfBuzz (shaping).
#include "geometry/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ot.h>
#include <hb.h>

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// FreeType's library may create and destroy faces from one thread at a time. Like the face
// cache it lives for the whole process, so no face outlives it at exit.
struct FreeTypeLibrary {
    std::mutex mutex;
    FT_Library library = nullptr;
    // False when FreeType failed to start; FontFace::open then returns null for faces not yet
    // cached.
    bool ok = false;
    FreeTypeLibrary() { ok = FT_Init_FreeType(&library) == 0; }
};

FreeTypeLibrary& freeType() {
    static auto* instance = new FreeTypeLibrary;
    return *instance;
}

// Holds strong references and has no eviction, so an opened face stays loaded for the life of the
// process. The index is part of the key because a collection file holds several faces.
struct FaceCache {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, std::shared_ptr<const FontFace>> faces;
};

FaceCache& faceCache() {
    static auto* instance = new FaceCache;
    return *instance;
}

// Collects a FreeType outline (font units, y up) into a path.
struct OutlineSink {
    Path path;
    static Point at(const FT_Vector* v) { return {double(v->x), double(v->y)}; }
    // FreeType does not report the end of a contour, so a new start closes the previous one and
    // glyphOutline closes the last. Returning 0 continues the decomposition; another value would
    // abort it.
    static int moveTo(const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        self->path.close();
        self->path.moveTo(at(to));
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        static_cast<OutlineSink*>(user)->path.lineTo(at(to));
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        static_cast<OutlineSink*>(user)->path.quadTo(at(control), at(to));
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        static_cast<OutlineSink*>(user)->path.cubicTo(at(c1), at(c2), at(to));
        return 0;
    }
};

}  // namespace

// One FT_Face has a single glyph slot that the next load overwrites, so loading and reading a
// glyph must happen under one lock.
struct FontFace::Impl {
    FT_Face face = nullptr;
    std::mutex mutex;  // guards `face` and `outlines`
    std::unordered_map<std::uint32_t, std::shared_ptr<const Path>> outlines;
};

// The result refers into this object, or to a static empty string when there are no families.
const std::string& FontFaceInfo::family() const {
    static const std::string none;
    return families.empty() ? none : families.front();
}

// Compares against all the family names, not just the first, ignoring letter case.
bool FontFaceInfo::inFamily(std::string_view name) const {
    std::string wanted = toLowerCase(name);
    for (const std::string& f : families) {
        if (toLowerCase(f) == wanted) {
            return true;
        }
    }
    return false;
}

FontFace::FontFace(FontFaceInfo info) : info_(std::move(info)), impl_(std::make_unique<Impl>()) {}

// Also runs for faces that `open` abandoned halfway, hence the null checks. FT_Done_Face changes
// the library's list of faces and needs the library lock.
FontFace::~FontFace() {
    if (hbFont_ != nullptr) {
        hb_font_destroy(hbFont_);
    }
    if (impl_ && impl_->face != nullptr) {
        std::lock_guard lock(freeType().mutex);
        FT_Done_Face(impl_->face);
    }
}

// Returns the one shared face per file and index, or null if it cannot be used. Failures are not
// cached, so a later call tries the file again.
std::shared_ptr<const FontFace> FontFace::open(const FontFaceInfo& info) {
    auto key = std::make_pair(info.file, info.index);
    FaceCache& cache = faceCache();
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.faces.find(key);
        if (it != cache.faces.end()) {
            return it->second;
        }
    }

    std::shared_ptr<FontFace> face(new FontFace(info));
    FreeTypeLibrary& ft = freeType();
    {
        // This scope must end before the early returns below: they destroy `face`, whose
        // destructor takes the same mutex.
        std::lock_guard lock(ft.mutex);
        if (!ft.ok ||
            FT_New_Face(ft.library, info.file.c_str(), info.index, &face->impl_->face) != 0) {
            face->impl_->face = nullptr;
            return nullptr;
        }
    }
    FT_Face f = face->impl_->face;
    // Laser paths need outlines; a bitmap-only face has no use here.
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) {
        return nullptr;
    }
    face->unitsPerEm_ = f->units_per_EM;
    face->ascender_ = f->ascender;
    // FreeType gives depths below the baseline as negative; the sign is flipped here. With
    // ascender 800, descender −200 and height 1200, the stored descender is 200 and the line gap
    // is 1200 − 1000 = 200.
    face->descender_ = -double(f->descender);
    face->lineGap_ = double(f->height) - (double(f->ascender) - double(f->descender));
    face->color_ = FT_HAS_COLOR(f);

    hb_blob_t* blob = hb_blob_create_from_file_or_fail(info.file.c_str());
    if (blob == nullptr) {
        return nullptr;
    }
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(info.index));
    // Drops only the local reference: the HarfBuzz face keeps the blob, and the font in turn keeps
    // the face.
    hb_blob_destroy(blob);
    face->hbFont_ = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    int upem = static_cast<int>(f->units_per_EM);
    // Scaling to the units per em makes HarfBuzz report font units, the same units as the outlines
    // and metrics.
    hb_font_set_scale(face->hbFont_, upem, upem);
    // The font is shared between threads and glyphIndex reads it without a lock, so it must not
    // change from here on.
    hb_font_make_immutable(face->hbFont_);

    std::lock_guard lock(cache.mutex);
    // Another thread may have opened the same face meanwhile; keep the first.
    auto [it, inserted] = cache.faces.emplace(key, std::move(face));
    return it->second;
}

// Returns 0, the missing glyph, for an unmapped character; Font::faceFor uses that value to decide
// on a fallback.
std::uint32_t FontFace::glyphIndex(char32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(hbFont_, codePoint, &glyph)) {
        return 0;
    }
    return glyph;
}

// Null means nothing to draw: glyph 0, a glyph without contours such as a space, or one that
// failed to load.
std::shared_ptr<const Path> FontFace::glyphOutline(std::uint32_t glyph) const {
    if (glyph == 0) {
        return nullptr;
    }
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->outlines.find(glyph);
    if (it != impl_->outlines.end()) {
        return it->second;
    }
    std::shared_ptr<const Path> result;
    FT_Face f = impl_->face;
    // FT_LOAD_NO_SCALE yields unhinted coordinates in font units, so one cached path serves all
    // sizes.
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
        f->glyph->format == FT_GLYPH_FORMAT_OUTLINE && f->glyph->outline.n_contours > 0) {
        FT_Outline_Funcs funcs{};
        funcs.move_to = &OutlineSink::moveTo;
        funcs.line_to = &OutlineSink::lineTo;
        funcs.conic_to = &OutlineSink::conicTo;
        funcs.cubic_to = &OutlineSink::cubicTo;
        OutlineSink sink;
        if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &sink) == 0) {
            sink.path.close();
            if (!sink.path.empty()) {
                result = std::make_shared<const Path>(std::move(sink.path));
            }
        }
    }
    // Null results are stored too, so an empty or failing glyph is not loaded again.
    impl_->outlines.emplace(glyph, result);
    return result;
}

}  // namespace pelkor
