// font_config.cpp - Font matching, listing and fallback through fontconfig.
#include "geometry/text/font_config.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <set>

namespace pelkor::FontConfig {

namespace {

// fontconfig loads its configuration lazily and keeps shared state; one caller at a time keeps
// it out of harm's way. Its answers are cached above, so the lock is rarely taken.
std::mutex& fontconfigMutex() {
    // Never destroyed, so destructors that run at process exit can still lock it.
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Also frees the pattern returned by FcFontMatch, which belongs to the caller.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
// Destroying a set also releases its patterns, so whatever is needed from them must be copied out
// first.
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;

// Borrows the string's buffer: the result is valid only while `s` lives unchanged.
const FcChar8* fcText(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

// Reads the n-th value of a property. The text belongs to the pattern, hence the copy; an index
// past the last value gives nothing, which is how the loops over family names end.
std::optional<std::string> getString(const FcPattern* p, const char* object, int n = 0) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, n, &value) != FcResultMatch || value == nullptr) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(value));
}

// The face a fontconfig pattern describes; nothing without a file.
std::optional<FontFaceInfo> infoOf(const FcPattern* p) {
    auto file = getString(p, FC_FILE);
    if (!file) {
        return std::nullopt;
    }
    FontFaceInfo info;
    info.file = *file;
    int index = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) {
        info.index = index;
    }
    // A font can carry several family names, for example in different languages. All are kept in
    // order, and the first becomes FontFaceInfo::family().
    for (int n = 0;; ++n) {
        auto family = getString(p, FC_FAMILY, n);
        if (!family) {
            break;
        }
        info.families.push_back(*family);
    }
    info.style = getString(p, FC_STYLE).value_or("");
    info.postscriptName = getString(p, FC_POSTSCRIPT_NAME).value_or("");
    info.fullName = getString(p, FC_FULLNAME).value_or("");
    // Stays at regular when the pattern has no weight that reads as a double or an integer.
    double weight = kWeightRegular;
    if (FcPatternGetDouble(p, FC_WEIGHT, 0, &weight) != FcResultMatch) {
        int w = 0;
        if (FcPatternGetInteger(p, FC_WEIGHT, 0, &w) == FcResultMatch) {
            weight = w;
        }
    }
    info.weight = weight;
    // Semi-bold (180) is below the limit of 200 and does not count as bold.
    info.bold = weight >= FC_WEIGHT_BOLD;
    // The result of the query is ignored because a missing slant leaves this default. Oblique
    // counts as italic too, since only roman is excluded.
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    info.italic = slant != FC_SLANT_ROMAN;
    return info;
}

// FcFontList returns only the properties named here, so a property newly read by infoOf must be
// added as well. Without FC_FILE, infoOf would reject every listed font. The null ends the
// argument list.
ObjectSetPtr faceObjects() {
    return ObjectSetPtr(FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME,
                                         FC_FULLNAME, FC_WEIGHT, FC_SLANT, nullptr));
}

// The scalable fonts whose `object` equals `value` as fontconfig lists them.
std::vector<FontFaceInfo> listBy(const char* object, std::string_view value) {
    // Takes no lock: the caller must hold fontconfigMutex. The mutex is not recursive, which is
    // why fontNamed calls this function and not facesOfFamily.
    std::vector<FontFaceInfo> out;
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return out;
    }
    // A string_view need not end in a null character, which fontconfig's C strings require.
    std::string text(value);
    FcPatternAddString(pattern.get(), object, fcText(text));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    ObjectSetPtr objects = faceObjects();
    FontSetPtr set(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!set) {
        return out;
    }
    for (int i = 0; i < set->nfont; ++i) {
        if (auto info = infoOf(set->fonts[i])) {
            out.push_back(std::move(*info));
        }
    }
    return out;
}

// Builds the pattern for both FcFontMatch and FcFontSort, with the caller holding the lock. Absent
// weight or italic is left out, so configuration and defaults decide it. Returns null if the
// pattern cannot be created.
PatternPtr requestPattern(const FontRequest& request) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return pattern;
    }
    for (const std::string& family : request.families) {
        FcPatternAddString(pattern.get(), FC_FAMILY, fcText(family));
    }
    if (request.weight) {
        FcPatternAddDouble(pattern.get(), FC_WEIGHT, *request.weight);
    }
    if (request.italic) {
        FcPatternAddInteger(pattern.get(), FC_SLANT,
                            *request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    }
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // The configuration's rules must run before the defaults are filled in; both steps are
    // required before matching or sorting.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

}  // namespace

std::optional<FontFaceInfo> match(const FontRequest& request) {
    // Declared first and so destroyed last: the patterns below are released while the lock is
    // still held. The other functions here rely on the same order.
    std::lock_guard lock(fontconfigMutex());
    PatternPtr pattern = requestPattern(request);
    if (!pattern) {
        return std::nullopt;
    }
    FcResult result = FcResultNoMatch;
    PatternPtr found(FcFontMatch(nullptr, pattern.get(), &result));
    if (!found) {
        return std::nullopt;
    }
    // infoOf copies the strings out before `found` is destroyed.
    return infoOf(found.get());
}

std::vector<FontFaceInfo> facesOfFamily(std::string_view family) {
    std::lock_guard lock(fontconfigMutex());
    return listBy(FC_FAMILY, family);
}

std::optional<FontFaceInfo> fontNamed(std::string_view name) {
    // An empty name could otherwise equal the empty postscriptName or fullName that infoOf stores
    // for a missing property.
    if (name.empty()) {
        return std::nullopt;
    }
    std::lock_guard lock(fontconfigMutex());
    // fontconfig lists names loosely (ignoring case); the name must match exactly.
    for (FontFaceInfo& info : listBy(FC_POSTSCRIPT_NAME, name)) {
        if (info.postscriptName == name) {
            return std::move(info);
        }
    }
    // Reached only when no PostScript name matched, so a PostScript name wins over another font's
    // equal full name.
    for (FontFaceInfo& info : listBy(FC_FULLNAME, name)) {
        if (info.fullName == name) {
            return std::move(info);
        }
    }
    return std::nullopt;
}

std::vector<std::string> familyNames() {
    std::lock_guard lock(fontconfigMutex());
    std::vector<std::string> out;
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return out;
    }
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    ObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    FontSetPtr set(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!set) {
        return out;
    }
    // Many faces share a family, so repeats are filtered here; `out` keeps the order of first
    // appearance.
    std::set<std::string> seen;
    for (int i = 0; i < set->nfont; ++i) {
        for (int n = 0;; ++n) {
            auto family = getString(set->fonts[i], FC_FAMILY, n);
            if (!family) {
                break;
            }
            if (seen.insert(*family).second) {
                out.push_back(*family);
            }
        }
    }
    return out;
}

// Candidates stay in the order of FcFontSort, and fontFor depends on that order.
struct FallbackFonts::Impl {
    struct Candidate {
        FontFaceInfo info;
        FcCharSet* chars = nullptr;  // owned reference
    };
    std::vector<Candidate> candidates;

    // Takes the fontconfig lock itself, so a thread that already holds it must not destroy a
    // FallbackFonts.
    ~Impl() {
        std::lock_guard lock(fontconfigMutex());
        for (Candidate& c : candidates) {
            FcCharSetDestroy(c.chars);
        }
    }
};

// Leaves the candidate list empty if fontconfig returns no pattern or no set; fontFor then finds
// nothing. The request repeats the primary's weight and slant so that substitutes resemble it.
FallbackFonts::FallbackFonts(const FontFaceInfo& primary) : impl_(std::make_unique<Impl>()) {
    FontRequest request;
    if (!primary.family().empty()) {
        request.families.push_back(primary.family());
    }
    request.weight = primary.weight;
    request.italic = primary.italic;
    std::lock_guard lock(fontconfigMutex());
    PatternPtr pattern = requestPattern(request);
    if (!pattern) {
        return;
    }
    FcResult result = FcResultNoMatch;
    // FcTrue trims fonts that add no characters beyond those of the fonts before them, which
    // shortens the scan in fontFor.
    FontSetPtr set(FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
    if (!set) {
        return;
    }
    for (int i = 0; i < set->nfont; ++i) {
        // Borrowed from the pattern. FcCharSetCopy below takes a reference that outlives `set`,
        // and only after infoOf has succeeded, so a skipped font leaves none behind.
        FcCharSet* chars = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch) {
            continue;
        }
        auto info = infoOf(set->fonts[i]);
        if (!info) {
            continue;
        }
        impl_->candidates.push_back({std::move(*info), FcCharSetCopy(chars)});
    }
}

FallbackFonts::~FallbackFonts() = default;

// A linear scan of character sets that opens no font file. The font's own map may still lack the
// character, so Font::faceFor checks again after opening it.
std::optional<FontFaceInfo> FallbackFonts::fontFor(char32_t codePoint) const {
    std::lock_guard lock(fontconfigMutex());
    for (const Impl::Candidate& c : impl_->candidates) {
        if (FcCharSetHasChar(c.chars, codePoint)) {
            return c.info;
        }
    }
    return std::nullopt;
}

}  // namespace pelkor::FontConfig
