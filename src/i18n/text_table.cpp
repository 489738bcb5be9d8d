// text_table.cpp - Reads a JSON object of texts into a table.
#include "i18n/text_table.h"

#include <nlohmann/json.hpp>

#include "platform/error.h"

namespace pelkor {

const std::string* findText(const TextMap& map, std::string_view key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

TextTable TextTable::fromJson(std::string_view json) {
    // Each key is seen by the parse callback, so a repeated one is caught even though the
    // parsed object keeps only its last value.
    std::size_t keyEvents = 0;
    auto countKeys = [&keyEvents](int depth, nlohmann::ordered_json::parse_event_t event,
                                  nlohmann::ordered_json&) {
        if (event == nlohmann::ordered_json::parse_event_t::key && depth == 1) {
            ++keyEvents;
        }
        return true;
    };
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(json.begin(), json.end(), countKeys);
    } catch (const nlohmann::json::exception& e) {
        throw Error(errc::kStorageFailed, std::string("text table is not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) {
        throw Error(errc::kStorageFailed, "text table is not a JSON object");
    }
    if (keyEvents != doc.size()) {
        throw Error(errc::kStorageFailed, "text table repeats a key");
    }
    TextTable table;
    table.keys_.reserve(doc.size());
    table.map_.reserve(doc.size());
    for (auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            throw Error(errc::kStorageFailed, "text table value of \"" + key + "\" is not a text");
        }
        table.keys_.push_back(key);
        table.map_.emplace(key, value.get<std::string>());
    }
    return table;
}

}  // namespace pelkor
