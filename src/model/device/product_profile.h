// product_profile.h - The built-in machine models (V75, V9) and their lookups.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelkor {

// A constant of the program, never stored.
struct ProductProfile {
    std::string id;  // matched ignoring case
    std::string name;
    std::string host;
    std::string port;
    std::string mainboard;
    std::int64_t grblMaxS = 0;  // S of 100 % power
    std::string laserMode;      // "M4" or "M3"
    double bedW = 0;            // mm
    double bedH = 0;            // mm
    std::int64_t jogFeed = 0;   // mm/min
    double jogStepMm = 0;
    std::int64_t baudRate = 0;
    std::string note;

    bool operator==(const ProductProfile&) const = default;
};

// The built-in rows in lookup order: V75, then V9.
std::span<const ProductProfile> productProfiles();

// The row whose id equals `model` ignoring ASCII case, exactly: no trimming, no partial match.
std::optional<ProductProfile> productProfileFor(std::string_view model);

// The maker's page of the V9 for "v9" in any case; its page of laser engravers otherwise.
std::string productPageFor(std::string_view model);

}  // namespace pelkor
