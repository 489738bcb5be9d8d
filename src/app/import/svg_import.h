// svg_import.h - An SVG file made ready for import on a worker: decoded, read and measured.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/import/svg_reader.h"
#include "model/design/design_element.h"

namespace pelkor {

class AppStore;

struct SvgImport {
    bool decoded = false;  // the bytes were UTF-8 or UTF-16 text
    std::vector<DesignElement> elements;
    SvgReadNotes notes;
    // At least what the elements take in the saved state (exact over kMaxImportedDesignBytes,
    // where the drawing is refused and `elements` is left empty).
    std::uint64_t designBytes = 0;
};

// Decodes the bytes (UTF-8, else UTF-16) and reads the drawing as svgToElements does for a
// project on a bed of bedW × bedH mm. Blocking work for a worker: touches no shared state.
SvgImport readSvgImport(std::string_view data, double bedW, double bedH);

// The bytes the elements take in JSON, counted without writing them: an upper bound while that
// is at most `limit`, else the exact count.
std::uint64_t designBytes(const std::vector<DesignElement>& elements, std::uint64_t limit);

// Makes a project of a drawing readSvgImport prepared (on a worker) and says what was left out,
// or says why it was refused (flash and console). Main thread; reads nothing itself.
bool importSvg(AppStore& store, std::string_view fileName, SvgImport drawing);

}  // namespace pelkor
