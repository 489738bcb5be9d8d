// json_record.h - JSON coding of value records from one field table each, under three disciplines.
//
// A record's .cpp lists its members once:
//
//     constexpr auto kCoding = jsonRecord<PointF>(JsonDiscipline::Strict,
//         jsonField("x", &PointF::x), jsonField("y", &PointF::y), jsonField("ix", &PointF::ix));
//     bool writeJson(nlohmann::json& out, const PointF& v, const JsonPath& p) {
//         return kCoding.write(out, v, p);
//     }
//
// and its header declares writeJson/readJson with nlohmann/json_fwd.hpp only. Members may be
// bool, integers, double, std::string, std::vector and std::optional of those, and any type
// with its own writeJson/readJson (found by argument-dependent lookup). Keys are the member
// names; an absent optional is left out, never written as null; unknown keys are ignored.
#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/json_path.h"

namespace pelkor {

// What a record does with a key that is missing, null, or holds a value it cannot read.
enum class JsonDiscipline {
    // Missing or null fails for a non-optional member and leaves an optional one absent;
    // a wrong value fails.
    Strict,
    // Missing or null keeps the member's default; a wrong value fails.
    Tolerant,
    // Missing, null or a wrong value keeps the member's default; only a value that is not an
    // object fails the record.
    PerMember,
};

// Leaf values. Numbers must be finite to be written; integers take only whole numbers in range.
bool writeJson(nlohmann::json& out, bool value, const JsonPath& path);
bool writeJson(nlohmann::json& out, double value, const JsonPath& path);
bool writeJson(nlohmann::json& out, const std::string& value, const JsonPath& path);
bool readJson(const nlohmann::json& in, bool& value, const JsonPath& path);
bool readJson(const nlohmann::json& in, double& value, const JsonPath& path);
bool readJson(const nlohmann::json& in, std::string& value, const JsonPath& path);

namespace json_detail {
bool readInteger(const nlohmann::json& in, std::int64_t& value, const JsonPath& path);
bool readUnsigned(const nlohmann::json& in, std::uint64_t& value, const JsonPath& path);
void reportOutOfRange(const JsonPath& path);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace json_detail

template <class Int>
concept JsonInteger = std::integral<Int> && !std::same_as<Int, bool>;

template <JsonInteger Int>
bool writeJson(nlohmann::json& out, Int value, const JsonPath& /*path*/) {
    out = value;
    return true;
}

template <JsonInteger Int>
bool readJson(const nlohmann::json& in, Int& value, const JsonPath& path) {
    if constexpr (std::is_signed_v<Int>) {
        std::int64_t wide = 0;
        if (!json_detail::readInteger(in, wide, path)) {
            return false;
        }
        if (!std::in_range<Int>(wide)) {
            json_detail::reportOutOfRange(path);
            return false;
        }
        value = static_cast<Int>(wide);
    } else {
        std::uint64_t wide = 0;
        if (!json_detail::readUnsigned(in, wide, path)) {
            return false;
        }
        if (!std::in_range<Int>(wide)) {
            json_detail::reportOutOfRange(path);
            return false;
        }
        value = static_cast<Int>(wide);
    }
    return true;
}

// A value that decoding fills in completely: strict records with drawn defaults skip drawing.
template <class T>
T makeForDecoding() {
    if constexpr (std::is_constructible_v<T, ForDecoding>) {
        return T(ForDecoding{});
    } else {
        return T{};
    }
}

template <class T>
bool writeJson(nlohmann::json& out, const std::vector<T>& values, const JsonPath& path) {
    out = nlohmann::json::array();
    auto& items = out.get_ref<nlohmann::json::array_t&>();
    items.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!writeJson(items.emplace_back(), values[i], path.index(i))) {
            return false;
        }
    }
    return true;
}

// One element that fails fails the whole list.
template <class T>
bool readJson(const nlohmann::json& in, std::vector<T>& values, const JsonPath& path) {
    if (!in.is_array()) {
        path.report("expected array");
        return false;
    }
    values.clear();
    values.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        values.push_back(makeForDecoding<T>());
        if (!readJson(in[i], values.back(), path.index(i))) {
            return false;
        }
    }
    return true;
}

template <class Record, class Member>
struct JsonField {
    std::string_view key;
    Member Record::*member;
};

template <class Record, class Member>
constexpr JsonField<Record, Member> jsonField(std::string_view key, Member Record::*member) {
    return {key, member};
}

template <class Record, class... Members>
class JsonRecordCoding {
  public:
    constexpr JsonRecordCoding(JsonDiscipline discipline, JsonField<Record, Members>... fields)
        : discipline_(discipline), fields_(fields...) {}

    JsonDiscipline discipline() const { return discipline_; }

    bool write(nlohmann::json& out, const Record& record, const JsonPath& path) const {
        out = nlohmann::json::object();
        return std::apply(
            [&](const auto&... field) { return (writeField(out, record, field, path) && ...); },
            fields_);
    }

    bool read(const nlohmann::json& in, Record& record, const JsonPath& path) const {
        if (!in.is_object()) {
            path.report("expected object");
            return false;
        }
        return std::apply(
            [&](const auto&... field) { return (readField(in, record, field, path) && ...); },
            fields_);
    }

  private:
    template <class Member>
    static bool writeField(nlohmann::json& out, const Record& record,
                           const JsonField<Record, Member>& field, const JsonPath& path) {
        const Member& member = record.*field.member;
        if constexpr (json_detail::IsOptional<Member>::value) {
            if (!member) {
                return true;
            }
            return writeJson(out[std::string(field.key)], *member, path.field(field.key));
        } else {
            return writeJson(out[std::string(field.key)], member, path.field(field.key));
        }
    }

    template <class Member>
    bool readField(const nlohmann::json& in, Record& record, const JsonField<Record, Member>& field,
                   const JsonPath& path) const {
        Member& member = record.*field.member;
        const JsonPath here = path.field(field.key);
        auto found = in.find(field.key);
        if (found == in.end() || found->is_null()) {
            if (discipline_ != JsonDiscipline::Strict) {
                return true;
            }
            if constexpr (json_detail::IsOptional<Member>::value) {
                member.reset();
                return true;
            } else {
                here.report(found == in.end() ? "missing value" : "unexpected null");
                return false;
            }
        }
        if (discipline_ != JsonDiscipline::PerMember) {
            return readMember(*found, member, here);
        }
        // A value that cannot be read leaves the member as it was, and the failure goes no
        // further.
        Member decoded = makeForDecoding<Member>();
        if (readMember(*found, decoded, here)) {
            member = std::move(decoded);
        }
        return true;
    }

    template <class Member>
    static bool readMember(const nlohmann::json& in, Member& member, const JsonPath& path) {
        if constexpr (json_detail::IsOptional<Member>::value) {
            member.emplace(makeForDecoding<typename Member::value_type>());
            return readJson(in, *member, path);
        } else {
            return readJson(in, member, path);
        }
    }

    JsonDiscipline discipline_;
    std::tuple<JsonField<Record, Members>...> fields_;
};

template <class Record, class... Members>
constexpr auto jsonRecord(JsonDiscipline discipline, JsonField<Record, Members>... fields) {
    return JsonRecordCoding<Record, Members...>(discipline, fields...);
}

// Text in, JSON value out; nothing and a message for text that is not JSON, or that holds a
// number beyond the range of a double.
std::optional<nlohmann::json> parseJsonText(std::string_view text, std::string* error = nullptr);
// Compact JSON text; invalid UTF-8 in a string is written as U+FFFD instead of failing.
std::string dumpJsonText(const nlohmann::json& value);

// The whole value, or nothing and the first failure ("non-finite number at elements[3].x").
template <class T>
std::optional<nlohmann::json> encodeJson(const T& value, std::string* error = nullptr) {
    JsonPath::Root root;
    nlohmann::json out;
    if (!writeJson(out, value, JsonPath(root))) {
        if (error != nullptr) {
            *error = root.error();
        }
        return std::nullopt;
    }
    return out;
}

template <class T>
std::optional<std::string> encodeJsonText(const T& value, std::string* error = nullptr) {
    std::optional<nlohmann::json> json = encodeJson(value, error);
    if (!json) {
        return std::nullopt;
    }
    return dumpJsonText(*json);
}

// A complete value or nothing, with the failure ("missing value at projects[0].bedW").
template <class T>
std::optional<T> decodeJson(const nlohmann::json& in, std::string* error = nullptr) {
    JsonPath::Root root;
    T value = makeForDecoding<T>();
    if (!readJson(in, value, JsonPath(root))) {
        if (error != nullptr) {
            *error = root.error();
        }
        return std::nullopt;
    }
    return value;
}

template <class T>
std::optional<T> decodeJsonText(std::string_view text, std::string* error = nullptr) {
    std::optional<nlohmann::json> json = parseJsonText(text, error);
    if (!json) {
        return std::nullopt;
    }
    return decodeJson<T>(*json, error);
}

}  // namespace pelkor
