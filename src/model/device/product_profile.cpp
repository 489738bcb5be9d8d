// product_profile.cpp - The built-in machine models (V75, V9) and their lookups.
#include "model/device/product_profile.h"

#include <algorithm>
#include <array>

namespace pelkor {

namespace {

// Keeps the table of built-in machine models and answers lookups by model id. Ids are compared
// through an ASCII-only lower-casing that does not depend on the locale. The table is built once
// and shared, while a lookup returns its own copy of the row, or nothing for an unknown model.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The ids are ASCII, and no other character lower-cases to an ASCII letter that they hold.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal with three iterators reads as many
    // characters from `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

}  // namespace

std::span<const ProductProfile> productProfiles() {
    static const std::array<ProductProfile, 2> rows = {{
        {"v75", "V75", "192.168.4.1", "8080", "esp", 1000, "M4", 400, 400, 3000, 5, 115200,
         "192.168.4.1:8080 \u00B7 bed 400\u00D7400 \u00B7 ESP/GRBL"},
        {"v9", "V9", "192.168.4.1", "8080", "esp", 1000, "M4", 160, 160, 2000, 1, 115200,
         "192.168.4.1:8080 \u00B7 bed 160\u00D7160 \u00B7 ESP/GRBL"},
    }};
    return rows;
}

std::optional<ProductProfile> productProfileFor(std::string_view model) {
    if (model.empty()) {
        return std::nullopt;
    }
    for (const ProductProfile& row : productProfiles()) {
        if (equalsIgnoringAsciiCase(model, row.id)) {
            return row;
        }
    }
    return std::nullopt;
}

std::string productPageFor(std::string_view model) {
    if (equalsIgnoringAsciiCase(model, "v9")) {
        return "https://www.pelkor.com/products/v9";
    }
    return "https://www.pelkor.com/collections/laser-engravers";
}

}  // namespace pelkor
