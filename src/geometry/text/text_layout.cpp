// text_layout.cpp - Line layout: ICU bidi runs, script and font items, HarfBuzz shaping.
#include "geometry/text/text_layout.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string>

namespace pelkor {

namespace {

// Start and length count UTF-16 units of the converted line, not bytes or characters.
struct VisualRun {
    int32_t start = 0;
    int32_t length = 0;
    bool rtl = false;
};

struct Item {
    int32_t start = 0;
    int32_t length = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    std::shared_ptr<const FontFace> face;
};

std::u16string toUtf16(std::string_view text) {
    // UTF-8 never has fewer bytes than its UTF-16 form has units, so the byte count plus one for
    // the terminator is enough room.
    std::u16string out(text.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) {
        // layoutTextLine takes the empty string as nothing to lay out.
        return {};
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// The byte offset in `line` of each UTF-16 unit of its conversion, and one past the end.
std::vector<std::uint32_t> utf8Offsets(std::string_view line, std::size_t units) {
    std::vector<std::uint32_t> out;
    out.reserve(units + 1);
    const auto length = static_cast<int32_t>(line.size());
    for (int32_t i = 0; i < length && out.size() < units;) {
        const auto start = static_cast<std::uint32_t>(i);
        UChar32 cp = 0;
        U8_NEXT(line.data(), i, length, cp);
        out.push_back(start);
        // Characters above U+FFFF fill two UTF-16 units, and both point at the same first byte.
        // For "a", U+1F600, "b" the table is 0, 1, 1, 5, 6.
        if (cp > 0xFFFF) {
            out.push_back(start);
        }
    }
    out.resize(units + 1, static_cast<std::uint32_t>(line.size()));
    return out;
}

std::vector<VisualRun> visualRuns(const std::u16string& text) {
    auto length = static_cast<int32_t>(text.size());
    std::vector<VisualRun> runs;
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    if (bidi != nullptr) {
        // The paragraph direction comes from the first strongly directional character, and is left
        // to right when there is none.
        ubidi_setPara(bidi, text.data(), length, UBIDI_DEFAULT_LTR, nullptr, &status);
        int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
        for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
            VisualRun run;
            UBiDiDirection dir = ubidi_getVisualRun(bidi, i, &run.start, &run.length);
            run.rtl = dir == UBIDI_RTL;
            runs.push_back(run);
        }
        ubidi_close(bidi);
    }
    // If the bidi analysis fails, the text is still laid out, as a single left-to-right run.
    if (U_FAILURE(status) || runs.empty()) {
        runs.assign(1, VisualRun{0, length, false});
    }
    return runs;
}

// Marks and joiners stay with the face of the character they belong to.
bool clingsToPrevious(hb_unicode_funcs_t* funcs, char32_t cp) {
    // Zero-width joiners and variation selectors are listed by value because their general
    // category does not settle the matter. With a face of their own they would split a sequence
    // into separately shaped items, and its ligature could not form.
    if (cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) ||
        (cp >= 0xE0100 && cp <= 0xE01EF)) {
        return true;
    }
    switch (hb_unicode_general_category(funcs, cp)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

bool isRealScript(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN;
}

// Splits a run (logical order) where the script or the face changes. Characters of no script
// of their own (digits, punctuation, marks) take the script around them.
std::vector<Item> itemize(const std::u16string& text, const VisualRun& run, const Font& font) {
    hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    struct Char {
        int32_t offset;
        hb_script_t script;
        std::shared_ptr<const FontFace> face;
    };
    std::vector<Char> chars;
    int32_t end = run.start + run.length;
    for (int32_t i = run.start; i < end;) {
        int32_t offset = i;
        UChar32 cp = 0;
        // U16_NEXT moves i past a whole surrogate pair, so `chars` has one entry per code point
        // while the offsets still count UTF-16 units.
        U16_NEXT(text.data(), i, end, cp);
        auto c = static_cast<char32_t>(cp);
        // The first character of a run has no predecessor here, so even a mark asks the font for a
        // face.
        std::shared_ptr<const FontFace> face =
            !chars.empty() && clingsToPrevious(funcs, c) ? chars.back().face : font.faceFor(c);
        chars.push_back({offset, hb_unicode_script(funcs, c), std::move(face)});
    }
    // Two passes settle the scripts. In "12 ab, cd" the forward pass gives the comma and the
    // second space the Latin script before them, and the backward pass then gives it to the
    // leading "12 ". A run with no real script at all stays common.
    hb_script_t current = HB_SCRIPT_COMMON;
    for (Char& c : chars) {
        if (isRealScript(c.script)) {
            current = c.script;
        } else {
            c.script = current;
        }
    }
    // Leading characters without a script take the first real one.
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        if (isRealScript(it->script)) {
            current = it->script;
        } else {
            it->script = current;
        }
    }
    std::vector<Item> items;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const Char& c = chars[k];
        int32_t next = k + 1 < chars.size() ? chars[k + 1].offset : end;
        // Faces are compared by pointer, so merging relies on equal faces being the same shared
        // object.
        if (!items.empty() && items.back().script == c.script && items.back().face == c.face) {
            items.back().length = next - items.back().start;
            continue;
        }
        items.push_back({c.offset, next - c.offset, c.script, c.face});
    }
    return items;
}

struct BufferDeleter {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

}  // namespace

// Converts the line to UTF-16, takes its bidi runs in visual order, splits each into items of one
// script and face, and shapes the items one by one. A single pen position x runs through all of
// them, so the order in which items are visited is the order in which they appear from left to
// right.
LineLayout layoutTextLine(std::string_view line, const Font& font, double spacing) {
    LineLayout out;
    if (line.empty() || !font.face()) {
        return out;
    }
    std::u16string text = toUtf16(line);
    if (text.empty()) {
        return out;
    }
    const std::vector<std::uint32_t> bytes = utf8Offsets(line, text.size());
    std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    double x = 0;
    for (const VisualRun& run : visualRuns(text)) {
        std::vector<Item> items = itemize(text, run, font);
        // itemize returns logical order, so a right-to-left run has its last item leftmost. Inside
        // an item HarfBuzz already returns the glyphs from left to right.
        if (run.rtl) {
            std::reverse(items.begin(), items.end());
        }
        for (const Item& item : items) {
            hb_buffer_t* buf = buffer.get();
            hb_buffer_clear_contents(buf);
            // HarfBuzz gets the whole text with the item as a range. It can then see the
            // neighbouring characters, which matters for joining scripts, and the cluster values
            // are indices into the full text, as the lookup in `bytes` requires.
            hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(text.data()),
                                static_cast<int>(text.size()), static_cast<unsigned>(item.start),
                                item.length);
            // Clearing the buffer also resets direction, script and language, so they are set
            // again for each item.
            hb_buffer_set_direction(buf, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buf, item.script);
            hb_buffer_set_language(buf, hb_language_get_default());
            hb_shape(item.face->shapingFont(), buf, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buf, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buf, &count);
            // Shaping results are in the units of the item's own face, so a fallback face needs
            // its own factor to reach the font's size.
            double k = font.scaleFor(*item.face);
            GlyphRun glyphRun{item.face, {}, run.rtl};
            glyphRun.glyphs.reserve(count);
            for (unsigned i = 0; i < count; ++i) {
                const double advance = positions[i].x_advance * k;
                // The offsets move this glyph alone; the pen advances independently of them.
                glyphRun.glyphs.push_back(
                    {infos[i].codepoint,
                     {x + positions[i].x_offset * k, positions[i].y_offset * k},
                     bytes[std::min<std::size_t>(infos[i].cluster, text.size())],
                     x,
                     advance});
                x += advance;
                // Glyphs of one cluster are adjacent, so a letter and its separate accent get the
                // spacing once. Clusters 0, 0, 2 with spacing 5 add 10 to the width.
                bool clusterEnds = i + 1 == count || infos[i + 1].cluster != infos[i].cluster;
                if (spacing != 0 && clusterEnds) {
                    x += spacing;
                }
            }
            out.runs.push_back(std::move(glyphRun));
        }
    }
    out.width = x;
    return out;
}

double Gcode::textLineWidth(std::string_view line, const Font& font, double spacing) {
    return layoutTextLine(line, font, spacing).width;
}

}  // namespace pelkor
