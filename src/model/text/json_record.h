// json_record.h - JSON coding of value records from one field table each, under three disciplines.
//
// A record's .cpp lists its members once:
//
//     constexpr auto kCoding = jsonRecord<PointF>(JsonDiscipline::Strict,
//         jsonField("x", &PointF::x), jsonField("y", &PointF::y), jsonField("ix", &PointF::ix));
//     bool writeJson(JsonWriter& out, const PointF& v, const JsonPath& p) {
//         return kCoding.write(out, v, p);
//     }
//
// and its header declares writeJson/readJson with nlohmann/json_fwd.hpp only. Writing goes
// straight to JSON text; reading goes through an nlohmann-json document. Members may be
// bool, integers, double, std::string, std::vector and std::optional of those, and any type
// with its own writeJson/readJson (found by argument-dependent lookup). Keys are the member
// names; an absent optional is left out, never written as null; unknown keys are ignored.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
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

#include "model/design/shared_list.h"
#include "model/text/json_path.h"
#include "model/text/json_writer.h"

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
bool writeJson(JsonWriter& out, bool value, const JsonPath& path);
bool writeJson(JsonWriter& out, double value, const JsonPath& path);
bool writeJson(JsonWriter& out, const std::string& value, const JsonPath& path);
bool readJson(const JsonValue& in, bool& value, const JsonPath& path);
bool readJson(const JsonValue& in, double& value, const JsonPath& path);
bool readJson(const JsonValue& in, std::string& value, const JsonPath& path);
// The same from a simdjson document, under the same rules.
template <JsonViewInput In>
bool readJson(const In& in, bool& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, double& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, std::string& value, const JsonPath& path);

// What records are read from.
template <class In>
concept JsonInput = std::same_as<In, JsonValue> || JsonViewInput<In>;

namespace json_detail {
bool readInteger(const JsonValue& in, std::int64_t& value, const JsonPath& path);
bool readUnsigned(const JsonValue& in, std::uint64_t& value, const JsonPath& path);
template <JsonViewInput In>
bool readInteger(const In& in, std::int64_t& value, const JsonPath& path);
template <JsonViewInput In>
bool readUnsigned(const In& in, std::uint64_t& value, const JsonPath& path);
void reportOutOfRange(const JsonPath& path);

// An object's member, or none; of repeated keys the last.
inline const JsonValue* member(const JsonValue& in, std::string_view key) {
    auto found = in.find(key);
    return found == in.end() ? nullptr : &*found;
}
template <JsonViewInput In>
auto member(const In& in, std::string_view key) {
    return in.member(key);
}
inline bool isNull(const JsonValue& in) {
    return in.is_null();
}
template <JsonViewInput In>
bool isNull(const In& in) {
    return in.isNull();
}
inline bool isObject(const JsonValue& in) {
    return in.is_object();
}
template <JsonViewInput In>
bool isObject(const In& in) {
    return in.isObject();
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptional<SharedList<T>> : std::true_type {};
}  // namespace json_detail

template <class Int>
concept JsonInteger = std::integral<Int> && !std::same_as<Int, bool>;

template <JsonInteger Int>
bool writeJson(JsonWriter& out, Int value, const JsonPath& /*path*/) {
    if constexpr (std::is_signed_v<Int>) {
        out.value(static_cast<std::int64_t>(value));
    } else {
        out.value(static_cast<std::uint64_t>(value));
    }
    return true;
}

template <JsonInput In, JsonInteger Int>
bool readJson(const In& in, Int& value, const JsonPath& path) {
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
bool writeJson(JsonWriter& out, const std::vector<T>& values, const JsonPath& path) {
    out.beginArray();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!writeJson(out, values[i], path.index(i))) {
            return false;
        }
    }
    out.endArray();
    return true;
}

// One element that fails fails the whole list.
template <class T>
bool readJson(const JsonValue& in, std::vector<T>& values, const JsonPath& path) {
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

template <JsonViewInput In, class T>
bool readJson(const In& in, std::vector<T>& values, const JsonPath& path) {
    if (!in.isArray()) {
        path.report("expected array");
        return false;
    }
    const auto items = in.items();
    values.clear();
    values.reserve(items.size());
    std::size_t i = 0;
    for (const In item : items) {
        values.push_back(makeForDecoding<T>());
        if (!readJson(item, values.back(), path.index(i++))) {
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
        : discipline_(discipline), fields_(fields...), keys_{fields.key...} {}

    JsonDiscipline discipline() const { return discipline_; }

    bool write(JsonWriter& out, const Record& record, const JsonPath& path) const {
        out.beginObject();
        bool written = std::apply(
            [&](const auto&... field) { return (writeField(out, record, field, path) && ...); },
            fields_);
        out.endObject();
        return written;
    }

    // As write, except that the member under `key` is written by `replacement(out, path)`:
    // for an owner that keeps that member apart from the record (the store its projects).
    template <class Replacement>
    bool writeReplacing(JsonWriter& out, const Record& record, const JsonPath& path,
                        std::string_view key, const Replacement& replacement) const {
        out.beginObject();
        bool written = std::apply(
            [&](const auto&... field) {
                return ((field.key == key ? (out.key(key), replacement(out, path.field(key)))
                                          : writeField(out, record, field, path)) &&
                        ...);
            },
            fields_);
        out.endObject();
        return written;
    }

    bool read(const JsonValue& in, Record& record, const JsonPath& path) const {
        if (!in.is_object()) {
            path.report("expected object");
            return false;
        }
        return std::apply(
            [&](const auto&... field) {
                return (readFound(json_detail::member(in, field.key), record, field, path) && ...);
            },
            fields_);
    }

    // The same from a simdjson document: its members are gone through once, each put in the
    // place of its field (a repeated key keeps its last value), then read in the table's order.
    template <JsonViewInput In>
    bool read(const In& in, Record& record, const JsonPath& path) const {
        if (!in.isObject()) {
            path.report("expected object");
            return false;
        }
        std::array<std::optional<In>, sizeof...(Members)> found;
        std::size_t next = 0;
        in.forEachMember([&](std::string_view key, const In& value) {
            // Written records hold their members in the table's order.
            for (std::size_t tried = 0; tried < keys_.size(); ++tried) {
                const std::size_t at = (next + tried) % keys_.size();
                if (keys_[at] == key) {
                    found[at] = value;
                    next = at + 1;
                    return;
                }
            }
        });
        return readFoundInOrder(found, record, path, std::index_sequence_for<Members...>());
    }

    // As read, except that the member under `key` is left to `replacement(path)`, whatever the
    // document holds there: for an owner that decodes that member apart (the store its
    // projects, one at a time as the text is parsed).
    template <class Replacement>
    bool readReplacing(const JsonValue& in, Record& record, const JsonPath& path,
                       std::string_view key, const Replacement& replacement) const {
        if (!in.is_object()) {
            path.report("expected object");
            return false;
        }
        return std::apply(
            [&](const auto&... field) {
                return ((field.key == key ? replacement(path.field(key))
                                          : readField(in, record, field, path)) &&
                        ...);
            },
            fields_);
    }

  private:
    template <class Member>
    static bool writeField(JsonWriter& out, const Record& record,
                           const JsonField<Record, Member>& field, const JsonPath& path) {
        const Member& member = record.*field.member;
        if constexpr (json_detail::IsOptional<Member>::value) {
            if (!member) {
                return true;
            }
            out.key(field.key);
            return writeJson(out, *member, path.field(field.key));
        } else {
            out.key(field.key);
            return writeJson(out, member, path.field(field.key));
        }
    }

    template <class Found, std::size_t... I>
    bool readFoundInOrder(const Found& found, Record& record, const JsonPath& path,
                          std::index_sequence<I...> /*fields*/) const {
        return (readFound(found[I], record, std::get<I>(fields_), path) && ...);
    }

    template <class Field>
    bool readField(const JsonValue& in, Record& record, const Field& field,
                   const JsonPath& path) const {
        return readFound(json_detail::member(in, field.key), record, field, path);
    }

    // `found` is the member's value or none, as a pointer or an optional.
    template <class Found, class Member>
    bool readFound(const Found& found, Record& record, const JsonField<Record, Member>& field,
                   const JsonPath& path) const {
        Member& member = record.*field.member;
        const JsonPath here = path.field(field.key);
        if (!found || json_detail::isNull(*found)) {
            if (discipline_ != JsonDiscipline::Strict) {
                return true;
            }
            if constexpr (json_detail::IsOptional<Member>::value) {
                member.reset();
                return true;
            } else {
                here.report(!found ? "missing value" : "unexpected null");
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

    template <class In, class Member>
    static bool readMember(const In& in, Member& member, const JsonPath& path) {
        if constexpr (json_detail::IsOptional<Member>::value) {
            member.emplace(makeForDecoding<typename Member::value_type>());
            return readJson(in, *member, path);
        } else {
            return readJson(in, member, path);
        }
    }

    JsonDiscipline discipline_;
    std::tuple<JsonField<Record, Members>...> fields_;
    std::array<std::string_view, sizeof...(Members)> keys_;
};

template <class Record, class... Members>
constexpr auto jsonRecord(JsonDiscipline discipline, JsonField<Record, Members>... fields) {
    return JsonRecordCoding<Record, Members...>(discipline, fields...);
}

// Text in, JSON value out; nothing and a message for text that is not JSON, or that holds a
// number beyond the range of a double.
std::optional<JsonValue> parseJsonText(std::string_view text, std::string* error = nullptr);

// Compact JSON text of the whole value, or nothing and the failure ("non-finite number at
// elements[3].x"): a number that is not finite cannot be written.
template <class T>
std::optional<std::string> encodeJsonText(const T& value, std::string* error = nullptr) {
    JsonPath::Root root;
    JsonWriter out;
    if (!writeJson(out, value, JsonPath(root))) {
        if (error != nullptr) {
            *error = root.error();
        }
        return std::nullopt;
    }
    return out.take();
}

// The same as a document, for callers that merge or inspect it.
template <class T>
std::optional<JsonValue> encodeJson(const T& value, std::string* error = nullptr) {
    std::optional<std::string> text = encodeJsonText(value, error);
    if (!text) {
        return std::nullopt;
    }
    return parseJsonText(*text, error);
}

// A complete value or nothing, with the failure ("missing value at projects[0].bedW").
template <class T>
std::optional<T> decodeJson(const JsonValue& in, std::string* error = nullptr) {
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
    std::optional<JsonValue> json = parseJsonText(text, error);
    if (!json) {
        return std::nullopt;
    }
    return decodeJson<T>(*json, error);
}

}  // namespace pelkor
