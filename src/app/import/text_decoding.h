// text_decoding.h - Bytes of an imported file as UTF-8 text: checked UTF-8, UTF-16 or Latin-1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

// The bytes when they are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF), without a leading byte-order mark; none otherwise. ASCII is UTF-8.
std::optional<std::string> decodeUtf8(std::string_view bytes);

// UTF-16 as UTF-8: the byte order from a byte-order mark, else the one whose high bytes are
// zero more often (little-endian when even); none for an odd length or an unpaired surrogate.
std::optional<std::string> decodeUtf16(std::string_view bytes);

// The bytes as UTF-8 when they are UTF-8 (as decodeUtf8), else read as Latin-1, byte for
// character: every byte sequence is text then. For G-code, whose words are ASCII and whose
// comments may be in any old code page.
std::string decodeUtf8OrLatin1(std::string_view bytes);

}  // namespace pelkor
