// svg_import_scale.cpp - Millimetres per SVG user unit, read from the head of an SVG file.
#include "desktop/model/files/svg_import_scale.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/text/number_text.h"

namespace pelkor {

namespace {

constexpr std::size_t kHeadCharacters = 4000;
constexpr double kIllustratorScale = 25.4 / 72;

constexpr std::array<std::pair<std::string_view, double>, 5> kUnits{{
    {"mm", 1.0},
    {"cm", 10.0},
    {"in", 25.4},
    {"pt", 25.4 / 72},
    {"pc", 25.4 / 6},
}};

// The first `count` characters (UTF-8 code points) of the text.
std::string_view headOf(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool starts = (byte & 0xC0) != 0x80;
        if (starts && seen++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// The value of the attribute: its name after white space, "=", a quote, one or more
// characters that are no quote, and the same quote again. The first such place counts.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos;
         at = tag.find(name, at + 1)) {
        if (at == 0 || !isSpace(tag[at - 1])) {
            continue;
        }
        std::size_t i = at + name.size();
        if (i + 1 >= tag.size() || tag[i] != '=' || !isQuote(tag[i + 1])) {
            continue;
        }
        const char quote = tag[i + 1];
        const std::size_t start = i + 2;
        std::size_t end = start;
        while (end < tag.size() && !isQuote(tag[end])) {
            ++end;
        }
        if (end > start && end < tag.size() && tag[end] == quote) {
            return tag.substr(start, end - start);
        }
    }
    return std::nullopt;
}

// The numbers of a viewBox split at spaces and commas; parts that are no number are dropped.
std::vector<double> viewBoxNumbers(std::string_view value) {
    std::vector<double> numbers;
    std::size_t i = 0;
    while (i < value.size()) {
        const std::size_t end = value.find_first_of(" ,", i);
        const std::string_view part =
            value.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        if (std::optional<double> n = parseDecimal(part)) {
            numbers.push_back(*n);
        }
        if (end == std::string_view::npos) {
            break;
        }
        i = end + 1;
    }
    return numbers;
}

// Millimetres per user unit from the tag's width and viewBox, when both are usable.
std::optional<double> detectedScale(std::string_view tag) {
    const std::optional<std::string_view> width = attribute(tag, "width");
    const std::optional<std::string_view> viewBox = attribute(tag, "viewBox");
    if (!width || !viewBox) {
        return std::nullopt;
    }
    const std::vector<double> box = viewBoxNumbers(*viewBox);
    if (box.size() != 4 || !(box[2] > 0)) {
        return std::nullopt;
    }
    for (const auto& [suffix, mm] : kUnits) {
        if (!width->ends_with(suffix)) {
            continue;
        }
        std::optional<double> number =
            parseDecimal(width->substr(0, width->size() - suffix.size()));
        // A zero or negative width would flatten or mirror the drawing: no size is detected.
        if (!number || !(*number > 0)) {
            return std::nullopt;
        }
        const double scale = mm * *number / box[2];
        return std::isfinite(scale) && scale > 0 ? std::optional<double>(scale) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

double svgImportScale(std::string_view svgText, std::int64_t dpi, bool autoDetect) {
    const double byDpi = 25.4 / static_cast<double>(dpi < 2 ? 1 : dpi);
    if (!autoDetect) {
        return byDpi;
    }
    const std::string_view head = headOf(svgText, kHeadCharacters);
    const std::size_t open = head.find("<svg");
    const std::size_t close = open == std::string_view::npos ? open : head.find('>', open);
    if (close == std::string_view::npos) {
        return byDpi;
    }
    if (std::optional<double> scale = detectedScale(head.substr(open, close + 1 - open))) {
        return *scale;
    }
    return head.find("Adobe Illustrator") != std::string_view::npos ? kIllustratorScale : byDpi;
}

}  // namespace pelkor
