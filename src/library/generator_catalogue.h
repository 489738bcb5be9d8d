// generator_catalogue.h - The children's templates the application offers, with their settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// One row of the template catalogue; `id` is a template id that generateDesign understands.
struct DesignGenerator {
    std::string id;  // "kid-..."
    std::string titleEn;
    std::string titleZh;
    std::string descEn;
    std::string descZh;
    std::string category;    // "kids" for every built-in row
    std::string icon;        // a system symbol name
    std::int64_t power = 0;  // percent
    std::int64_t speed = 0;  // mm/min
    std::int64_t passes = 1;
    std::string mode;  // "cut" or "engrave"

    bool operator==(const DesignGenerator&) const = default;
};

// The sixteen built-in rows in catalogue order.
const std::vector<DesignGenerator>& generatorCatalogue();

// The row with exactly this id (case counts), or none; product ("gen-") ids have no row.
std::optional<DesignGenerator> findGenerator(std::string_view id);

// Every row for "" and "all", else the rows whose category equals `category` exactly, in
// catalogue order.
std::vector<DesignGenerator> generatorsInCategory(std::string_view category);

}  // namespace pelkor
