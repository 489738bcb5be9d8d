// process_case_item.h - A process case: a ready-made design with recommended laser settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelkor {

struct ProcessCaseItem {
    std::string id{};
    std::string titleEn{};
    std::string titleZh{};
    std::string descEn{};
    std::string descZh{};
    std::string category{};
    std::string material{};
    std::string thickness{};
    std::string mode{};
    std::int64_t power = 0;  // percent
    std::int64_t speed = 0;  // mm/min
    std::int64_t passes = 1;
    bool overscan = false;
    bool constantPower = false;
    std::string noteEn{};
    std::string noteZh{};
    std::optional<std::string> presetId{};  // a material preset
    std::string templateId{};

    bool operator==(const ProcessCaseItem&) const = default;
};

}  // namespace pelkor
