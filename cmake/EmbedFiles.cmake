# Script mode (cmake -P): writes HEADER and SOURCE holding the bytes of FILES ('|'-separated).
string(REPLACE "|" ";" files "${FILES}")

set(sixteen_bytes "")
foreach(i RANGE 1 16)
    string(APPEND sixteen_bytes "0x..,")
endforeach()

set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${BASE_DIR}" "${file}")
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # 16 bytes per source line (CMake regular expressions have no counted repeats).
    string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " bytes "${bytes}")
    string(APPEND arrays "const unsigned char kFile${index}[] = {\n    ${bytes}0x00};\n")
    string(APPEND entries
        "        {\"${name}\", std::string_view(reinterpret_cast<const char*>(kFile${index}), ${size})},\n")
    math(EXPR index "${index} + 1")
endforeach()

set(header_text "// ${NAME}.h - Data files compiled into the program (generated, do not edit).
#pragma once

#include <span>
#include <string_view>

namespace pelkor {

#ifndef PELKOR_EMBEDDED_FILE_DEFINED
#define PELKOR_EMBEDDED_FILE_DEFINED
struct EmbeddedFile {
    std::string_view name;   // path relative to the data folder, such as \"phone/en.json\"
    std::string_view bytes;  // the file's contents
};
#endif

namespace embedded {
std::span<const EmbeddedFile> ${NAME}();
}  // namespace embedded

}  // namespace pelkor
")

set(source_text "// ${NAME}.cpp - Data files compiled into the program (generated, do not edit).
#include \"${NAME}.h\"

#include <array>

namespace pelkor::embedded {
namespace {

${arrays}
}  // namespace

std::span<const EmbeddedFile> ${NAME}() {
    static const std::array<EmbeddedFile, ${index}> files{{
${entries}    }};
    return files;
}

}  // namespace pelkor::embedded
")

file(WRITE "${HEADER}" "${header_text}")
file(WRITE "${SOURCE}" "${source_text}")
