// line_words.h - The letter-number words of one G-code line, read by a hand-written scanner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelkor::Gcode {

// The words of one line as a table by letter (upper-cased); a later word with the same letter
// replaces the earlier one ("G0 G1 X5" has G 1). A number that could not be read (out of range,
// such as "X1e400") is kept as not-a-number so each reader picks its own rule for it.
struct LineWords {
    std::uint32_t present = 0;
    double value[26] = {};

    bool empty() const { return present == 0; }
    bool has(char letter) const { return (present >> (letter - 'A')) & 1U; }
    // The word's value; 0 when absent or unreadable.
    double get(char letter) const;
    // The value of a present word that was read; nothing otherwise.
    std::optional<double> read(char letter) const;
    // Forgets the words whose number could not be read.
    void dropUnreadable();
    // The word's value (0 when unreadable) truncated toward zero, when present and within 64-bit
    // range.
    std::optional<std::int64_t> code(char letter) const;
};

// Every word of `text`: an ASCII letter, optional blanks, then a number of the form
// [+-] digits [. digits] [e [+-] digits] (".5" and "5." both read). Anything else is skipped.
void scanLineWords(std::string_view text, LineWords& words);

// One word of a line in its place: the letter upper-cased, its value not-a-number when the
// number could not be read.
struct LineWord {
    char letter = 0;
    double value = 0;
};

// The first word of `text` at or after `pos`, read as scanLineWords reads them, with `pos` moved
// past it; none once no word is left. For readers that need every word in order ("G21 G90").
std::optional<LineWord> nextLineWord(std::string_view text, std::size_t& pos);

// Whether `text` holds a decimal comma after a word letter X Y Z I J K F S (either case), such
// as "X1,5" or "s-3,25".
bool hasCommaDecimal(std::string_view text);

}  // namespace pelkor::Gcode
