// gcode_import.cpp - Fuzzes the import of a G-code file: sniffing, line splitting, sanitizing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/import/gcode_file_text.h"
#include "fuzz_input.h"
#include "gcode/check/sanitize_imported.h"

using namespace pelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::asText(data, size);
    (void)looksLikeGcode(text);
    const ImportedGcode imported = importedGcodeLines(text);
    if (imported.lines.size() > kMaxImportedGcodeLines) {
        fuzz::fail("more imported lines than the limit");
    }
    if (imported.fileLines < imported.lines.size() ||
        imported.shortenedLines > imported.lines.size()) {
        fuzz::fail("imported line counts out of order");
    }
    (void)Gcode::sanitizeImported(imported.lines);
    // The sanitizer also meets lines that no import split.
    (void)Gcode::sanitizeImported(fuzz::splitLines(text));
    return 0;
}
