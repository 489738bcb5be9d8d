// text_table.h - A fixed table of texts by key, read from a JSON object, with fast lookups.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelkor {

// Hashes std::string and std::string_view alike, so that lookups by view allocate nothing.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

template <class Value>
using TextMapOf = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
using TextMap = TextMapOf<std::string>;

// The value for key in map, or nullptr.
const std::string* findText(const TextMap& map, std::string_view key);

// Keys in file order and a hash map created at its final size.
class TextTable {
  public:
    TextTable() = default;

    // A JSON object of text values, such as {"home": "Home"}. Throws Error for anything else
    // (bad JSON, another kind of value, a repeated key).
    static TextTable fromJson(std::string_view json);

    const std::string* find(std::string_view key) const { return findText(map_, key); }
    const std::vector<std::string>& keys() const { return keys_; }
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

  private:
    std::vector<std::string> keys_;
    TextMap map_;
};

}  // namespace pelkor
