// json_record.cpp - Leaf values of the record coding and JSON text in and out.
#include "model/text/json_record.h"

#include <cmath>
#include <limits>

#include "model/text/json_view.h"
#include "platform/checked_cast.h"

namespace pelkor {

bool writeJson(JsonWriter& out, bool value, const JsonPath& /*path*/) {
    out.value(value);
    return true;
}

bool writeJson(JsonWriter& out, double value, const JsonPath& path) {
    // JSON has no spelling for it; writing null would read back as something else.
    if (!std::isfinite(value)) {
        path.report("non-finite number");
        return false;
    }
    out.value(value);
    return true;
}

bool writeJson(JsonWriter& out, const std::string& value, const JsonPath& /*path*/) {
    out.value(std::string_view(value));
    return true;
}

// Takes only JSON true and false: 1 or "true" fails, and `value` then keeps what it held.
bool readJson(const JsonValue& in, bool& value, const JsonPath& path) {
    if (!in.is_boolean()) {
        path.report("expected boolean");
        return false;
    }
    value = in.get<bool>();
    return true;
}

// Integers are numbers too, so 5 reads as 5.0; whole numbers beyond 2^53 may be rounded to the
// nearest double.
bool readJson(const JsonValue& in, double& value, const JsonPath& path) {
    if (!in.is_number()) {
        path.report("expected number");
        return false;
    }
    double read = in.get<double>();
    // A literal such as 1e400 parses as infinity, which could never be written back.
    if (!std::isfinite(read)) {
        json_detail::reportOutOfRange(path);
        return false;
    }
    value = read;
    return true;
}

bool readJson(const JsonValue& in, std::string& value, const JsonPath& path) {
    if (!in.is_string()) {
        path.report("expected string");
        return false;
    }
    // get_ref gives the stored string by reference, so the text is copied once, into `value`.
    value = in.get_ref<const std::string&>();
    return true;
}

// The header declares this template without a body; calls that read from a JsonView link to this
// specialization, and likewise for the ones below.
template <>
bool readJson(const JsonView& in, bool& value, const JsonPath& path) {
    if (!in.isBoolean()) {
        path.report("expected boolean");
        return false;
    }
    value = in.boolean();
    return true;
}

template <>
bool readJson(const JsonView& in, double& value, const JsonPath& path) {
    if (!in.isNumber()) {
        path.report("expected number");
        return false;
    }
    // A number is held as a double, a signed or an unsigned integer, and must be fetched as the
    // kind it is before it is converted.
    const double read = in.isDouble()  ? in.number()
                        : in.isInt64() ? static_cast<double>(in.int64())
                                       : static_cast<double>(in.uint64());
    if (!std::isfinite(read)) {
        json_detail::reportOutOfRange(path);
        return false;
    }
    value = read;
    return true;
}

template <>
bool readJson(const JsonView& in, std::string& value, const JsonPath& path) {
    if (!in.isString()) {
        path.report("expected string");
        return false;
    }
    value = in.string();
    return true;
}

namespace json_detail {

template <>
bool readInteger(const JsonView& in, std::int64_t& value, const JsonPath& path) {
    if (in.isInt64()) {
        value = in.int64();
        return true;
    }
    if (in.isUint64()) {
        // Past the largest signed value: simdjson keeps a number as signed whenever it fits.
        reportOutOfRange(path);
        return false;
    }
    if (in.isDouble()) {
        // A double for which exactInteger gives nothing falls through to "expected integer";
        // "number out of range" is kept for values that were parsed as integers.
        if (auto whole = exactInteger<std::int64_t>(in.number())) {
            value = *whole;
            return true;
        }
    }
    path.report("expected integer");
    return false;
}

template <>
bool readUnsigned(const JsonView& in, std::uint64_t& value, const JsonPath& path) {
    // Takes only values above the signed maximum; a small number such as 7 is held as signed and
    // goes through the next branch.
    if (in.isUint64()) {
        value = in.uint64();
        return true;
    }
    if (in.isInt64()) {
        const std::int64_t read = in.int64();
        // Without this test the cast would turn -1 into 18446744073709551615.
        if (read < 0) {
            reportOutOfRange(path);
            return false;
        }
        value = static_cast<std::uint64_t>(read);
        return true;
    }
    if (in.isDouble()) {
        if (auto whole = exactInteger<std::uint64_t>(in.number())) {
            value = *whole;
            return true;
        }
    }
    path.report("expected integer");
    return false;
}

// Also used by the integer readJson templates after narrowing: 40000 passes readInteger but does
// not fit an int16_t member, and is reported here.
void reportOutOfRange(const JsonPath& path) {
    path.report("number out of range");
}

bool readInteger(const JsonValue& in, std::int64_t& value, const JsonPath& path) {
    // Must come before the is_number_integer test, which is true for unsigned values as well. The
    // parser stores a literal without a minus sign as unsigned, so 5 arrives here.
    if (in.is_number_unsigned()) {
        auto read = in.get<std::uint64_t>();
        // 9223372036854775807 is the last value accepted; one more would turn negative in the
        // cast.
        if (read > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            reportOutOfRange(path);
            return false;
        }
        value = static_cast<std::int64_t>(read);
        return true;
    }
    if (in.is_number_integer()) {
        value = in.get<std::int64_t>();
        return true;
    }
    if (in.is_number_float()) {
        // 115200.0 is whole and reads; 115200.5 is not an integer.
        if (auto whole = exactInteger<std::int64_t>(in.get<double>())) {
            value = *whole;
            return true;
        }
    }
    path.report("expected integer");
    return false;
}

bool readUnsigned(const JsonValue& in, std::uint64_t& value, const JsonPath& path) {
    if (in.is_number_unsigned()) {
        value = in.get<std::uint64_t>();
        return true;
    }
    // Reached only by values stored as signed: negative literals, or documents built in code from
    // a signed integer, where 5 is still accepted.
    if (in.is_number_integer()) {
        std::int64_t read = in.get<std::int64_t>();
        if (read < 0) {
            reportOutOfRange(path);
            return false;
        }
        value = static_cast<std::uint64_t>(read);
        return true;
    }
    if (in.is_number_float()) {
        if (auto whole = exactInteger<std::uint64_t>(in.get<double>())) {
            value = *whole;
            return true;
        }
    }
    path.report("expected integer");
    return false;
}

}  // namespace json_detail

// The library reports failure by throwing; here that becomes an empty result. `error` may be null,
// and it is left untouched on success, so callers must test the result and not the message.
std::optional<JsonValue> parseJsonText(std::string_view text, std::string* error) {
    try {
        return JsonValue::parse(text);
    } catch (const JsonValue::exception& e) {  // a syntax error, or a number like 1e400
        if (error != nullptr) {
            *error = e.what();
        }
        return std::nullopt;
    }
}

}  // namespace pelkor
