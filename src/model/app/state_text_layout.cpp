// state_text_layout.cpp - Where the projects lie in the stored state's JSON text, found without
// parsing it.
#include "model/app/state_text_layout.h"

#include <cstring>

namespace pelkor {

namespace {

// Walks the stored state's text once, left to right, to find the span of the top-level "projects"
// array and of its items, without building any values. The search steps through the top-level keys
// with a scanner whose one cursor only moves forward. Strings are jumped over whole, so brackets
// and commas inside them do not count as structure. A failed skip leaves the cursor at no useful
// place, so the search gives up at once.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Holds a view and not a copy: the text must outlive the scanner.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }
    std::size_t at() const { return at_; }
    // Needs `!atEnd()`; the index is not checked.
    char peek() const { return text_[at_]; }

    void skipSpace() {
        while (!atEnd() && isSpace(text_[at_])) {
            ++at_;
        }
    }

    // On a mismatch the white space stays skipped but the character is not consumed, which lets
    // the caller try ',' and then '}' at the same place.
    bool take(char c) {
        skipSpace();
        if (atEnd() || text_[at_] != c) {
            return false;
        }
        ++at_;
        return true;
    }

    // Past a string whose opening quote is at the cursor; `escaped` tells whether it held a
    // backslash.
    bool skipString(bool* escaped = nullptr) {
        // `start` is just past the opening quote; it also bounds the backslash count below, which
        // must not run back out of the string.
        const std::size_t start = ++at_;
        while (true) {
            // At the end of the text the length is 0 and nothing is found, so an unterminated
            // string fails here.
            const void* found = std::memchr(text_.data() + at_, '"', text_.size() - at_);
            if (found == nullptr) {
                return false;
            }
            const auto quote =
                static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
            // A quote closes the string only after an even run of backslashes: after one it is
            // escaped and the search goes on, after two they spell a backslash and the quote is
            // real.
            std::size_t backslashes = 0;
            while (quote - backslashes > start && text_[quote - backslashes - 1] == '\\') {
                ++backslashes;
            }
            at_ = quote + 1;
            if (backslashes % 2 == 0) {
                if (escaped != nullptr) {
                    *escaped = std::memchr(text_.data() + start, '\\', quote - start) != nullptr;
                }
                return true;
            }
        }
    }

    // Past one value at the cursor (white space before it skipped). The items of an array
    // are reported to `item` when given.
    bool skipValue(std::vector<TextSpan>* items = nullptr) {
        skipSpace();
        if (atEnd()) {
            return false;
        }
        const char c = text_[at_];
        if (c == '"') {
            return skipString();
        }
        // A number or word is not checked, only passed over up to a delimiter. It may even be
        // empty, as in {"a":}, where the cursor stays on the brace and the skip succeeds.
        if (c != '{' && c != '[') {
            while (!atEnd() && !isSpace(text_[at_]) && text_[at_] != ',' && text_[at_] != '}' &&
                   text_[at_] != ']') {
                ++at_;
            }
            return true;
        }
        return skipContainer(items);
    }

  private:
    // Expects the cursor on the opening bracket, so the depth is 1 after the first step and back
    // to 0 at the end. Brackets are counted without matching their kinds: "[1}" passes here and is
    // left for the parse to refuse.
    bool skipContainer(std::vector<TextSpan>* items) {
        int depth = 0;
        std::size_t itemBegin = 0;
        // Trims the white space at both ends; a blank part is still reported, as a span of size 0.
        auto endItem = [&](std::size_t end) {
            if (items == nullptr) {
                return;
            }
            while (itemBegin < end && isSpace(text_[itemBegin])) {
                ++itemBegin;
            }
            while (end > itemBegin && isSpace(text_[end - 1])) {
                --end;
            }
            items->push_back({itemBegin, end - itemBegin});
        };
        while (!atEnd()) {
            const char c = text_[at_];
            switch (c) {
                case '"':
                    if (!skipString()) {
                        return false;
                    }
                    // The cursor is already past the closing quote. The step at the loop's end
                    // would jump over the comma or bracket that may follow.
                    continue;
                case '{':
                case '[':
                    if (++depth == 1) {
                        itemBegin = at_ + 1;
                    }
                    break;
                case '}':
                case ']':
                    if (--depth == 0) {
                        // "[]" holds no item; "[ , ]" and "[1,]" keep their empty ones for the
                        // parse to refuse.
                        const bool empty =
                            items != nullptr && items->empty() && isBlank(itemBegin, at_);
                        if (!empty) {
                            endItem(at_);
                        }
                        ++at_;
                        return true;
                    }
                    break;
                case ',':
                    // Only commas directly inside the outer container divide items: in
                    // [{"a":1,"b":2},3] the first comma lies at depth 2 and the second at depth 1,
                    // which gives two items.
                    if (depth == 1) {
                        endItem(at_);
                        itemBegin = at_ + 1;
                    }
                    break;
                default:
                    break;
            }
            ++at_;
        }
        // The text ended with a bracket still open.
        return false;
    }

    bool isBlank(std::size_t begin, std::size_t end) const {
        for (std::size_t i = begin; i < end; ++i) {
            if (!isSpace(text_[i])) {
                return false;
            }
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// Each turn of the loop takes one key, its value and the ',' or '}' after it. A well-formed object
// without "projects" also gives none, as `layout` is then never filled.
std::optional<StateTextLayout> findStateTextLayout(std::string_view text) {
    Scanner scan(text);
    if (!scan.take('{')) {
        return std::nullopt;
    }
    std::optional<StateTextLayout> layout;
    scan.skipSpace();
    if (!scan.atEnd() && scan.peek() == '}') {
        return std::nullopt;  // no projects to read apart
    }
    while (true) {
        scan.skipSpace();
        // A key must follow each comma, so {"a":1,} gives none.
        if (scan.atEnd() || scan.peek() != '"') {
            return std::nullopt;
        }
        const std::size_t keyBegin = scan.at();
        bool escaped = false;
        if (!scan.skipString(&escaped)) {
            return std::nullopt;
        }
        if (escaped) {
            return std::nullopt;  // it might spell "projects"
        }
        // Cuts off both quotes: for "ab" at 0 the cursor stands at 4, and 4 - 0 - 2 leaves 2
        // characters.
        const std::string_view key = text.substr(keyBegin + 1, scan.at() - keyBegin - 2);
        if (!scan.take(':')) {
            return std::nullopt;
        }
        scan.skipSpace();
        const std::size_t valueBegin = scan.at();
        if (key == "projects") {
            // A repeated key keeps its last value.
            if (scan.atEnd() || scan.peek() != '[') {
                layout.reset();
                if (!scan.skipValue()) {
                    return std::nullopt;
                }
            } else {
                // Starts afresh, or the items of an earlier "projects" would stay in front of
                // these.
                layout.emplace();
                if (!scan.skipValue(&layout->items)) {
                    return std::nullopt;
                }
                layout->projects = {valueBegin, scan.at() - valueBegin};
            }
        } else if (!scan.skipValue()) {
            return std::nullopt;
        }
        if (scan.take(',')) {
            continue;
        }
        if (!scan.take('}')) {
            return std::nullopt;
        }
        scan.skipSpace();
        if (!scan.atEnd()) {
            return std::nullopt;
        }
        return layout;
    }
}

}  // namespace pelkor
