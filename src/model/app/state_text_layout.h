// state_text_layout.h - Where the projects lie in the stored state's JSON text, found without
// parsing it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace pelkor {

// A part of the text: its first byte and its length.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t size = 0;
    std::string_view of(std::string_view text) const { return text.substr(begin, size); }
};

// The top-level object's last "projects" member, an array, and each of its items without the
// white space around it. Only the structure is looked at (strings, brackets, commas): each part
// must still be parsed, which finds any fault inside it.
struct StateTextLayout {
    TextSpan projects;  // the array, brackets included
    std::vector<TextSpan> items;
};

// None when the text is not shaped so (not an object, a key written with escapes, a
// "projects" that is not an array, unbalanced or unterminated): the caller then reads it
// as a whole.
std::optional<StateTextLayout> findStateTextLayout(std::string_view text);

}  // namespace pelkor
