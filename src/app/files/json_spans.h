// json_spans.h - Where JSON values begin and end in a text, found without building them.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelkor {

// A kept state or a backup of hundreds of megabytes is measured member by member this way, and
// only what is needed of it is parsed. Only the structure is looked at (strings, brackets,
// commas): a value found here must still be parsed, which finds any fault inside it.
class JsonSpans {
  public:
    static constexpr std::size_t kNone = std::string_view::npos;

    explicit JsonSpans(std::string_view text) : text_(text) {}

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::size_t skipBlanks(std::size_t at) const {
        while (at < text_.size() && isBlank(text_[at])) {
            ++at;
        }
        return at;
    }
    // The end of the value that starts at `at` (no blank before it), or kNone when it is cut
    // short or is no value.
    std::size_t valueEnd(std::size_t at) const {
        if (at >= text_.size()) {
            return kNone;
        }
        const char first = text_[at];
        if (first == '"') {
            return stringEnd(at);
        }
        if (first == '{' || first == '[') {
            return nestedEnd(at);
        }
        std::size_t end = at;
        while (end < text_.size() && !isBlank(text_[end]) && text_[end] != ',' &&
               text_[end] != '}' && text_[end] != ']') {
            ++end;
        }
        return end == at ? kNone : end;
    }
    // Calls `member(key, valueStart, valueEnd)` for each member of the object at `at` (keys as
    // written, without their quotes; the end kNone for a value cut short, the last one called);
    // false when the object is cut short or malformed.
    template <class Member>
    bool forEachMember(std::size_t at, Member member) const {
        return forEachItem(at, '{', '}', [&](std::size_t start) -> std::size_t {
            const std::size_t keyEnd = text_[start] == '"' ? stringEnd(start) : kNone;
            if (keyEnd == kNone) {
                return kNone;
            }
            std::size_t colon = skipBlanks(keyEnd);
            if (colon >= text_.size() || text_[colon] != ':') {
                return kNone;
            }
            const std::size_t value = skipBlanks(colon + 1);
            const std::size_t end = valueEnd(value);
            if (value < text_.size()) {
                member(text_.substr(start + 1, keyEnd - start - 2), value, end);
            }
            return end;
        });
    }
    // Calls `element(start, end)` for each element of the array at `at`, up to the first one
    // cut short; false when the array did not end whole.
    template <class Element>
    bool forEachElement(std::size_t at, Element element) const {
        return forEachItem(at, '[', ']', [&](std::size_t start) -> std::size_t {
            const std::size_t end = valueEnd(start);
            if (end != kNone) {
                element(start, end);
            }
            return end;
        });
    }
    std::string_view slice(std::size_t start, std::size_t end) const {
        return text_.substr(start, end - start);
    }

  private:
    std::size_t stringEnd(std::size_t at) const {
        for (std::size_t i = at + 1; i < text_.size(); ++i) {
            if (text_[i] == '\\') {
                ++i;
            } else if (text_[i] == '"') {
                return i + 1;
            }
        }
        return kNone;
    }
    std::size_t nestedEnd(std::size_t at) const {
        std::size_t depth = 0;
        for (std::size_t i = at; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '"') {
                i = stringEnd(i);
                if (i == kNone) {
                    return kNone;
                }
                --i;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return kNone;
    }
    // Items between `open` and `close`, separated by commas; `item` gives the end of each.
    template <class Item>
    bool forEachItem(std::size_t at, char open, char close, Item item) const {
        if (at >= text_.size() || text_[at] != open) {
            return false;
        }
        std::size_t next = skipBlanks(at + 1);
        if (next < text_.size() && text_[next] == close) {
            return true;
        }
        while (next < text_.size()) {
            const std::size_t end = item(next);
            if (end == kNone) {
                return false;
            }
            next = skipBlanks(end);
            if (next >= text_.size()) {
                return false;
            }
            if (text_[next] == close) {
                return true;
            }
            if (text_[next] != ',') {
                return false;
            }
            next = skipBlanks(next + 1);
        }
        return false;
    }

    std::string_view text_;
};

}  // namespace pelkor
