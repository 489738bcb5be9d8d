// json_view.h - A read-only view of a value in a simdjson document, read as records read an
// nlohmann-json document.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelkor {

// Reading through it costs no allocation: the document's tape is read in place. It lives no
// longer than the parser whose document it views.
class JsonView {
  public:
    explicit JsonView(simdjson::dom::element element) : element_(element) {}

    bool isNull() const { return type() == simdjson::dom::element_type::NULL_VALUE; }
    bool isBoolean() const { return type() == simdjson::dom::element_type::BOOL; }
    bool isString() const { return type() == simdjson::dom::element_type::STRING; }
    bool isObject() const { return type() == simdjson::dom::element_type::OBJECT; }
    bool isArray() const { return type() == simdjson::dom::element_type::ARRAY; }
    bool isInt64() const { return type() == simdjson::dom::element_type::INT64; }
    bool isUint64() const { return type() == simdjson::dom::element_type::UINT64; }
    bool isDouble() const { return type() == simdjson::dom::element_type::DOUBLE; }
    bool isNumber() const { return isInt64() || isUint64() || isDouble(); }

    // Each is read only after its kind was asked.
    bool boolean() const { return element_.get_bool().value_unsafe(); }
    std::int64_t int64() const { return element_.get_int64().value_unsafe(); }
    std::uint64_t uint64() const { return element_.get_uint64().value_unsafe(); }
    double number() const { return element_.get_double().value_unsafe(); }
    std::string_view string() const { return element_.get_string().value_unsafe(); }

    // The member under `key` of an object; of repeated keys the last, as a parsed nlohmann
    // document keeps it.
    std::optional<JsonView> member(std::string_view key) const {
        std::optional<JsonView> found;
        const simdjson::dom::object object = element_.get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair field : object) {
            if (field.key == key) {
                found.emplace(field.value);
            }
        }
        return found;
    }

    // Each member of an object, in the order written: `visit(key, value)`.
    template <class Visit>
    void forEachMember(const Visit& visit) const {
        const simdjson::dom::object object = element_.get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair field : object) {
            visit(field.key, JsonView(field.value));
        }
    }

    // An array's items, in order.
    class Items {
      public:
        explicit Items(simdjson::dom::array array) : array_(array) {}
        class Iterator {
          public:
            explicit Iterator(simdjson::dom::array::iterator at) : at_(at) {}
            JsonView operator*() const { return JsonView(*at_); }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at_ != other.at_; }

          private:
            simdjson::dom::array::iterator at_;
        };
        Iterator begin() const { return Iterator(array_.begin()); }
        Iterator end() const { return Iterator(array_.end()); }
        std::size_t size() const { return array_.size(); }

      private:
        simdjson::dom::array array_;
    };
    Items items() const {
        simdjson::dom::array array = element_.get_array().value_unsafe();
        return Items(array);
    }

  private:
    simdjson::dom::element_type type() const { return element_.type(); }

    simdjson::dom::element element_;
};

}  // namespace pelkor
