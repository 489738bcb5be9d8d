// code_strokes.h - A text as the engraving strokes of a QR code or a Code 128 bar code.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "geometry/text/module_grid.h"
#include "model/design/point_f.h"

namespace pelkor {

// The points of a "barcode" element: points 2k and 2k + 1 are the ends of stroke k.
struct CodeStrokes {
    std::vector<PointF> points;
    double width = 0;  // mm, quiet zone included
    double height = 0;

    bool operator==(const CodeStrokes&) const = default;
};

// Light modules around each symbol: the standard quiet zones of both codes.
inline constexpr int kQrQuietModules = 4;
inline constexpr int kCode128QuietModules = 10;

// The QR symbol of the UTF-8 bytes of `text` at error correction M, quiet zone included; nothing
// for text that is not valid UTF-8 or too long for a QR code.
std::optional<ModuleGrid> qrModuleGrid(std::string_view text);

// Three horizontal strokes per dark module; modules of size / width mm, kept to 0.55…2.2 mm.
std::optional<CodeStrokes> qrCodePaths(std::string_view text, double size);

// The Code 128 symbol values of an ASCII text: start, data (code set B, runs of digits in code
// set C, control characters by shift), checksum, stop. Nothing for empty or non-ASCII text.
std::optional<std::vector<int>> code128Values(std::string_view text);

// The bar code as one row of modules (height 1), quiet zones included.
std::optional<ModuleGrid> code128ModuleGrid(std::string_view text);

// Vertical strokes 0.35 mm apart across every bar; module width 0.9 × width / modules, kept to
// 0.18…0.5 mm, bars 0.22 × width high, kept to 8…18 mm.
std::optional<CodeStrokes> code128Paths(std::string_view text, double width);

}  // namespace pelkor
