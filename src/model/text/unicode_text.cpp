// unicode_text.cpp - User-perceived characters and canonically equivalent search in UTF-8 text.
#include "model/text/unicode_text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace pelkor {

namespace {

// Handles UTF-8 text by user-perceived characters, with ICU doing the Unicode work and shortcuts
// for pure ASCII. Search and replacement first bring text and needle to NFC, then findAll()
// compares bytes and keeps the matches whose two ends Boundaries accepts. Boundaries borrows one
// break iterator per thread, so two of them over non-ASCII texts must not be in use at once on a
// thread. Trimming and splitting into words decode code points directly and share this whitespace
// test.
bool isWhitespaceOrNewline(UChar32 c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) {
        return true;
    }
    // The controls above have to be listed because their category is control, not separator. This
    // test adds the others, such as the no-break space U+00A0 and the ideographic space U+3000.
    const int8_t type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One character-boundary iterator per thread, set to a text for as long as it lives.
class Boundaries {
  public:
    // Keeps a view, not a copy, so the text must outlive this object. For ASCII ready_ stays
    // false, which sends isBoundary() and next() to their plain CR LF rule without touching ICU.
    explicit Boundaries(std::string_view text) : text_(text) {
        if (isAscii(text)) {
            return;  // every position is a boundary except inside "\r\n"
        }
        UErrorCode status = U_ZERO_ERROR;
        utext_ = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        iterator_ = cachedIterator();
        if (U_FAILURE(status) || iterator_ == nullptr) {
            return;
        }
        // Points the thread's shared iterator at this text, replacing whatever text it was set to
        // before.
        iterator_->setText(utext_, status);
        ready_ = U_SUCCESS(status);
    }
    ~Boundaries() {
        if (utext_ != nullptr) {
            utext_close(utext_);
        }
    }
    Boundaries(const Boundaries&) = delete;
    Boundaries& operator=(const Boundaries&) = delete;

    // Both ends of the text count as boundaries, and offsets past the end are answered without
    // asking ICU.
    bool isBoundary(std::size_t offset) {
        if (offset == 0 || offset >= text_.size()) {
            return true;
        }
        if (!ready_) {
            // In "a\r\nb" offset 2 lies between CR and LF and is refused; 1 and 3 are accepted.
            return !(text_[offset - 1] == '\r' && text_[offset] == '\n');
        }
        return iterator_->isBoundary(static_cast<int32_t>(offset));
    }

    // The next boundary after `offset`.
    std::size_t next(std::size_t offset) {
        // The caller must pass an offset inside the text, since the byte there is read unchecked.
        if (!ready_) {
            bool pair =
                text_[offset] == '\r' && offset + 1 < text_.size() && text_[offset + 1] == '\n';
            return offset + (pair ? 2 : 1);
        }
        int32_t after = iterator_->following(static_cast<int32_t>(offset));
        // The result is always greater than the offset passed in, which is what lets the loop in
        // graphemeClusters() end.
        if (after == icu::BreakIterator::DONE || static_cast<std::size_t>(after) <= offset) {
            return text_.size();
        }
        return static_cast<std::size_t>(after);
    }

  private:
    static icu::BreakIterator* cachedIterator() {
        // Made on the thread's first use and kept until the thread ends, so the cost of creation
        // is paid once. A failed creation is kept as null as well and is not tried again on that
        // thread.
        thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> made(
                icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            return U_SUCCESS(status) ? std::move(made) : nullptr;
        }();
        return iterator.get();
    }

    std::string_view text_;
    UText* utext_ = nullptr;
    icu::BreakIterator* iterator_ = nullptr;
    bool ready_ = false;
};

// ICU takes lengths and offsets as int32_t, so longer texts must be turned away before the casts.
bool fitsIcu(std::string_view text) {
    return text.size() < static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
}

// Byte offsets of the occurrences of `needle` in `text` that start and end on boundaries.
std::vector<std::size_t> findAll(std::string_view text, std::string_view needle) {
    std::vector<std::size_t> found;
    // An empty needle matches nowhere; without this check, find() would succeed at every position.
    if (needle.empty() || needle.size() > text.size()) {
        return found;
    }
    Boundaries boundaries(text);
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(needle, from);
        if (at == std::string_view::npos) {
            break;
        }
        std::size_t end = at + needle.size();
        if (boundaries.isBoundary(at) && boundaries.isBoundary(end)) {
            found.push_back(at);
            // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2. A match refused for its
            // boundaries moves the search by one byte only, so an overlapping candidate still gets
            // its chance.
            from = end;
        } else {
            from = at + 1;
        }
    }
    return found;
}

}  // namespace

std::vector<std::string_view> graphemeClusters(std::string_view text) {
    std::vector<std::string_view> clusters;
    if (!fitsIcu(text)) {
        return clusters;
    }
    // A cluster takes at least one byte, so the byte count is an upper bound and the list never
    // reallocates. Its pieces are views into `text`.
    clusters.reserve(text.size());
    Boundaries boundaries(text);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t next = boundaries.next(at);
        clusters.push_back(text.substr(at, next - at));
        at = next;
    }
    return clusters;
}

namespace {

// Both case mappings: ASCII by hand, everything else through ICU's root locale.
template <class IcuMap>
std::string caseMapped(std::string_view text, char from, char to, IcuMap map) {
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            // `from` and `to` are the first letters of the two alphabets, and from + 25 is the
            // last: with 'A' and 'a', 'C' becomes 'C' - 'A' + 'a' = 'c'.
            if (c >= from && c <= static_cast<char>(from + 25)) {
                c = static_cast<char>(c - from + to);
            }
        }
        return out;
    }
    if (!fitsIcu(text)) {
        return std::string(text);
    }
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The mapping works on the whole string and may change its length, as "ß" becomes "SS" in
    // upper case. The root locale keeps the result independent of the user's language, so "I"
    // lowers to "i" even under a Turkish locale.
    map(source);
    std::string out;
    source.toUTF8String(out);
    return out;
}

}  // namespace

std::string toLowerCase(std::string_view text) {
    return caseMapped(text, 'A', 'a',
                      [](icu::UnicodeString& s) { s.toLower(icu::Locale::getRoot()); });
}

std::string toUpperCase(std::string_view text) {
    return caseMapped(text, 'a', 'A',
                      [](icu::UnicodeString& s) { s.toUpper(icu::Locale::getRoot()); });
}

std::string trimWhitespace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // A malformed byte gives a negative c and counts as content, so trimming stops there and
        // keeps it.
        if (c < 0 || !isWhitespaceOrNewline(c)) {
            break;
        }
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c = 0;
        // Reads backwards but not before begin, so the two scans cannot cross. A text of
        // whitespace alone leaves begin at the end, and the result is empty.
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !isWhitespaceOrNewline(c)) {
            break;
        }
        end = previous;
    }
    return std::string(
        text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

std::string firstCharacters(std::string_view text, std::size_t count) {
    if (text.size() <= count) {
        return std::string(text);  // no more bytes than wanted: no more characters either
    }
    // Must come before the clusters are indexed with count - 1, which would wrap around for 0.
    if (count == 0) {
        return std::string();
    }
    const auto clusters = graphemeClusters(text);
    if (clusters.size() <= count) {
        return std::string(text);
    }
    // The clusters are views into `text`, so the pointer difference is the byte length to keep.
    // With count 2, "éabc" has "a" as its last cluster, at byte 2, which keeps 3 bytes.
    const std::string_view last = clusters[count - 1];
    return std::string(
        text.substr(0, static_cast<std::size_t>(last.data() + last.size() - text.data())));
}

std::vector<std::string> splitAtWhitespace(std::string_view text) {
    std::vector<std::string> words;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t wordStart = 0;
    for (int32_t at = 0; at < length;) {
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c >= 0 && isWhitespaceOrNewline(c)) {
            // Equal positions mean whitespace at the start or after other whitespace, so no empty
            // word is added. " a  b" gives "a" from [1,2), nothing at 3, and "b" from the tail
            // after the loop.
            if (start > wordStart) {
                words.emplace_back(text.substr(static_cast<std::size_t>(wordStart),
                                               static_cast<std::size_t>(start - wordStart)));
            }
            wordStart = at;
        }
    }
    if (length > wordStart) {
        words.emplace_back(text.substr(static_cast<std::size_t>(wordStart)));
    }
    return words;
}

std::string toNfc(std::string_view text) {
    // ASCII is already in NFC, so it needs no conversion.
    if (isAscii(text) || !fitsIcu(text)) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString normalized = nfc->normalize(source, status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

bool containsText(std::string_view text, std::string_view needle) {
    if (!fitsIcu(text) || !fitsIcu(needle)) {
        return false;
    }
    // With both sides in NFC, an "e" followed by a combining acute accent matches a precomposed
    // "é", although their bytes differ.
    std::string haystack = toNfc(text);
    return !findAll(haystack, toNfc(needle)).empty();
}

std::string replaceText(std::string_view text, std::string_view needle,
                        std::string_view replacement) {
    if (!fitsIcu(text) || !fitsIcu(needle)) {
        return std::string(text);
    }
    std::string haystack = toNfc(text);
    std::string target = toNfc(needle);
    std::vector<std::size_t> found = findAll(haystack, target);
    // Without a match the caller gets its own bytes back, not the normalized copy.
    if (found.empty()) {
        return std::string(text);
    }
    std::string out;
    // Everything in haystack before this offset has been dealt with. Replacing "b" by "X" in
    // "abcabc" finds 1 and 4, appends "a", "X", "ca", "X", and leaves "c" for the tail.
    std::size_t copied = 0;
    for (std::size_t at : found) {
        out.append(haystack, copied, at - copied);
        out.append(replacement);
        copied = at + target.size();
    }
    out.append(haystack, copied, std::string::npos);
    // Normalized again because joining can create new compositions, for instance when the
    // replacement begins with a combining mark.
    return toNfc(out);
}

}  // namespace pelkor
