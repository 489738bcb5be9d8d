// code_strokes.cpp - A text as the engraving strokes of a QR code or a Code 128 bar code.
#include "geometry/text/code_strokes.h"

#include <unicode/utf8.h>
#include <qrcodegen.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace pelkor {

namespace {

// Encodes text as a QR code or a Code 128 symbol and turns the dark modules into engraving
// strokes. Both routes first build a ModuleGrid, then write its dark cells as pairs of points, two
// per stroke. For Code 128, code128Values chooses the symbol values and code128ModuleGrid expands
// them into bars and spaces. Text that cannot be encoded, or a grid outside the module limits,
// gives nullopt, which passes up through the stages. Module sizes are clamped, so the resulting
// width can differ from the one requested.
PointF pointAt(double x, double y) {
    PointF p;
    p.x = x;
    p.y = y;
    return p;
}

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    // ICU's macro walks with 32-bit indexes, so longer text is refused before the narrowed length
    // is used.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // U8_NEXT advances i past the sequence it reads and sets c negative when that sequence is
        // ill-formed.
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

// Bar and space widths of the Code 128 symbol values 0 … 106, bar first.
constexpr std::array<const char*, 107> kPatterns{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kShift = 98;
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t digitRun(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return end - from;
}

// A character in code set B; control characters go through a shift to code set A.
void appendB(std::vector<int>& values, char c) {
    if (c < 32) {
        values.push_back(kShift);
        // Code set A holds the control characters at 64 to 95, so a tab (9) becomes the shift
        // followed by 73. In set B, 'A' (65) becomes 33. The shift covers one character, so the
        // next needs no switch back.
        values.push_back(c + 64);
    } else {
        values.push_back(c - 32);
    }
}

}  // namespace

std::optional<ModuleGrid> qrModuleGrid(std::string_view text) {
    if (!isValidUtf8(text)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    try {
        // MEDIUM is the least error correction accepted; the library raises the level when that
        // fits in the same symbol size. Text too long for the largest symbol makes it throw, which
        // the handler below turns into nullopt.
        qrcodegen::QrCode qr =
            qrcodegen::QrCode::encodeBinary(bytes, qrcodegen::QrCode::Ecc::MEDIUM);
        int size = qr.getSize();
        ModuleGrid grid;
        // The quiet margin is part of the grid on all four sides, so the module limits and the
        // stroke sizes include it.
        grid.width = size + 2 * kQrQuietModules;
        grid.height = grid.width;
        grid.dark.assign(
            static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height), 0);
        for (int y = 0; y < size; ++y) {
            // Rows bottom-up: the symbol's top row is the grid's last.
            int row = grid.height - 1 - (y + kQrQuietModules);
            for (int x = 0; x < size; ++x) {
                if (qr.getModule(x, y)) {
                    grid.dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.width) +
                              static_cast<std::size_t>(x + kQrQuietModules)] = 1;
                }
            }
        }
        return grid;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

std::optional<CodeStrokes> qrCodePaths(std::string_view text, double size) {
    std::optional<ModuleGrid> grid = qrModuleGrid(text);
    if (!grid || grid->width < kMinModules || grid->width > kMaxModules ||
        grid->height < kMinModules || grid->height > kMaxModules) {
        return std::nullopt;
    }
    orientQrModules(*grid);
    int w = grid->width;
    int h = grid->height;
    // A size of 30 over 33 modules gives 0.909; a size of 10 gives 0.303, which is raised to 0.55
    // and makes the code wider than requested.
    double m = size / (w < 2 ? 1 : w);
    // A size that is not a number falls to the smallest module.
    m = std::isnan(m) ? 0.55 : std::clamp(m, 0.55, 2.2);
    CodeStrokes out;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            if (!grid->at(r, c)) {
                continue;
            }
            // Row 0 gets the largest y, so rows run downwards in a y-up plane.
            double y0 = (h - 1 - r) * m;
            double x0 = c * m;
            // Three horizontal strokes fill a module, at 1/6, 1/2 and 5/6 of its height. The
            // spacing of a third of a module carries on evenly into the dark module above or
            // below.
            for (double f : {0.5 / 3, 1.5 / 3, 2.5 / 3}) {
                double y = y0 + m * f;
                out.points.push_back(pointAt(x0, y));
                out.points.push_back(pointAt(x0 + m, y));
            }
        }
    }
    if (out.points.size() < 2) {
        return std::nullopt;
    }
    out.width = w * m;
    out.height = h * m;
    return out;
}

std::optional<std::vector<int>> code128Values(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        // char may be signed, so without the cast bytes above 127 could compare as negative and
        // slip through.
        if (static_cast<unsigned char>(c) > 127) {
            return std::nullopt;
        }
    }
    std::vector<int> values;
    std::size_t n = text.size();
    std::size_t lead = digitRun(text, 0);
    // Code set C pays off for four digits at either end, six in the middle, or two alone.
    bool inC = lead >= 4 || (lead == 2 && n == 2);
    values.push_back(inC ? kStartC : kStartB);
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = digitRun(text, i);
        if (inC) {
            // Code set C packs two digits into one value, so "42" becomes 42.
            while (run >= 2) {
                values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
                i += 2;
                run -= 2;
            }
            // At most one digit of the run is left here, so the rest needs set B. If the text
            // ended on a pair, no switch is written.
            if (i < n) {
                values.push_back(kCodeB);
                inC = false;
            }
            continue;
        }
        bool worthC = run >= 6 || (run >= 4 && i + run == n);
        if (worthC) {
            // Set C needs an even count, so the first digit of an odd run is written in set B.
            // "A1234567" gives 33 and 17 in B, then the switch and 23, 45, 67.
            if (run % 2 == 1) {
                appendB(values, text[i]);
                ++i;
            }
            values.push_back(kCodeC);
            inC = true;
            continue;
        }
        appendB(values, text[i]);
        ++i;
    }
    // The start value counts once and each later value is weighted by its position. "12345" gives
    // 105, 12, 34, 100, 21, and 105 + 12 + 68 + 300 + 84 = 569, so the check value is 569 mod 103
    // = 54. The stop is added afterwards and is not part of the sum.
    long long sum = values.front();
    for (std::size_t k = 1; k < values.size(); ++k) {
        sum += static_cast<long long>(values[k]) * static_cast<long long>(k);
    }
    values.push_back(static_cast<int>(sum % 103));
    values.push_back(kStop);
    return values;
}

std::optional<ModuleGrid> code128ModuleGrid(std::string_view text) {
    std::optional<std::vector<int>> values = code128Values(text);
    if (!values) {
        return std::nullopt;
    }
    ModuleGrid grid;
    grid.height = 1;
    grid.dark.assign(kCode128QuietModules, 0);
    for (int v : *values) {
        // Every pattern begins with a bar, whatever the last one ended on. The widths 212222 add 2
        // dark, 1 light, 2 dark, 2 light, 2 dark and 2 light modules, 11 in all.
        bool bar = true;
        for (const char* p = kPatterns[static_cast<std::size_t>(v)]; *p != 0; ++p) {
            grid.dark.insert(grid.dark.end(), static_cast<std::size_t>(*p - '0'), bar ? 1 : 0);
            bar = !bar;
        }
    }
    grid.dark.insert(grid.dark.end(), kCode128QuietModules, 0);
    grid.width = static_cast<int>(grid.dark.size());
    return grid;
}

std::optional<CodeStrokes> code128Paths(std::string_view text, double width) {
    std::optional<ModuleGrid> grid = code128ModuleGrid(text);
    if (!grid || grid->width < kMinModules || grid->width > kMaxModules) {
        return std::nullopt;
    }
    int w = grid->width;
    // The bars are sized to fill nine tenths of the requested width, quiet modules included,
    // before the clamp to 0.18 to 0.5 per module.
    double g = 0.9 * width / (w < 2 ? 1 : w);
    g = std::isnan(g) ? 0.18 : std::clamp(g, 0.18, 0.5);
    // The bar height follows the requested width: 50 gives 11, while 30 gives 6.6 and is raised to
    // 8. A NaN width gives 8.
    double hb = 0.22 * width;
    hb = std::isnan(hb) ? 8 : std::clamp(hb, 8.0, 18.0);
    int row = grid->height / 2;
    CodeStrokes out;
    for (int i = 0; i < w;) {
        if (!grid->at(row, i)) {
            ++i;
            continue;
        }
        int j = i;
        // Adjacent dark modules are merged into one bar, so strokes are spaced across the whole
        // bar rather than restarted at each module.
        while (j < w && grid->at(row, j)) {
            ++j;
        }
        double x0 = i * g;
        // The small margin keeps a stroke that falls on the bar's far edge from being lost to
        // rounding.
        double x1 = j * g + 0.001;
        for (int k = 0;; ++k) {
            // Vertical strokes lie 0.35 apart from the bar's left edge. With g = 0.2, a two-module
            // bar is 0.4 wide and gets strokes at 0 and 0.35; a one-module bar gets one.
            double x = x0 + 0.35 * k;
            if (k > 0 && x > x1) {
                break;
            }
            out.points.push_back(pointAt(x, 0));
            out.points.push_back(pointAt(x, hb));
        }
        i = j;
    }
    if (out.points.size() < 2) {
        return std::nullopt;
    }
    out.width = g * w;
    out.height = hb;
    return out;
}

}  // namespace pelkor
