// text_pieces.cpp - A text cut at one separator character, empty pieces left out.
#include "job/text_pieces.h"

#include <algorithm>

namespace pelkor {

// Cuts a text at a separator without copying: the pieces are views into the caller's characters
// and last only as long as those do.
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        // With no separator left, find gives npos and min turns it into the text's size; begin
        // then becomes size + 1, which ends the loop.
        std::size_t end = std::min(text.find(separator, begin), text.size());
        if (end > begin) {
            pieces.push_back(text.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return pieces;
}

std::string_view lastNonEmptyPiece(std::string_view text, char separator) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == separator) {
        --end;
    }
    // For "a/b//" end is 3, the separator is found at 1 and the piece is "b". For "//" end is 0
    // and begin becomes 1, so the result is empty.
    std::size_t begin = text.rfind(separator, end == 0 ? 0 : end - 1);
    begin = begin == std::string_view::npos ? 0 : begin + 1;
    return end > begin ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace pelkor
