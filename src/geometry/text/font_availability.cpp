// font_availability.cpp - The process-wide cache of font family availability.
#include "geometry/text/font_availability.h"

#include <map>
#include <mutex>

#include "geometry/text/font_config.h"
#include "model/text/unicode_text.h"

namespace pelkor::Gcode {

namespace {

struct AvailabilityCache {
    std::mutex mutex;
    std::map<std::string, bool, std::less<>> known;
};

AvailabilityCache& availabilityCache() {
    static auto* instance = new AvailabilityCache;
    return *instance;
}

bool familyInstalled(std::string_view family) {
    if (!FontConfig::facesOfFamily(family).empty()) {
        return true;
    }
    // fontconfig answers every request with some font; the family is installed only when the
    // answer carries its name.
    auto matched = FontConfig::match({{std::string(family)}, std::nullopt, std::nullopt});
    return matched && matched->inFamily(family);
}

}  // namespace

const std::set<std::string, std::less<>>& builtInFontFamilies() {
    static const auto* names =
        new std::set<std::string, std::less<>>{"sans", "serif", "mono", "rounded", ""};
    return *names;
}

bool isFontFamilyAvailable(std::string_view family) {
    if (builtInFontFamilies().contains(toLowerCase(family))) {
        return true;
    }
    AvailabilityCache& cache = availabilityCache();
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.known.find(family);
        if (it != cache.known.end()) {
            return it->second;
        }
    }
    // fontconfig runs outside the lock; two threads may both ask and store the same answer.
    bool available = familyInstalled(family);
    std::lock_guard lock(cache.mutex);
    cache.known.insert_or_assign(std::string(family), available);
    return available;
}

}  // namespace pelkor::Gcode
