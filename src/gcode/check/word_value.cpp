// word_value.cpp - The value of one word of a G-code line.
#include "gcode/check/word_value.h"

#include "model/text/number_text.h"

namespace pelkor::Gcode {

std::optional<double> wordValue(char letter, std::string_view line) {
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        if (end > at && line[at] == letter) {
            return parseDecimal(line.substr(at + 1, end - at - 1));
        }
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace pelkor::Gcode
