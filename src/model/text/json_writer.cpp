// json_writer.cpp - Compact JSON text written straight from records, without a document in between.
#include "model/text/json_writer.h"

#include <unicode/utf8.h>

#include <charconv>
#include <cmath>

namespace pelkor {

void JsonWriter::separate() {
    if (needComma_) {
        out_ += ',';
    }
}

void JsonWriter::beginObject() {
    separate();
    out_ += '{';
    needComma_ = false;
}

void JsonWriter::endObject() {
    out_ += '}';
    needComma_ = true;
}

void JsonWriter::beginArray() {
    separate();
    out_ += '[';
    needComma_ = false;
}

void JsonWriter::endArray() {
    out_ += ']';
    needComma_ = true;
}

void JsonWriter::key(std::string_view name) {
    separate();
    appendString(name);
    out_ += ':';
    needComma_ = false;
}

void JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
    needComma_ = true;
}

void JsonWriter::value(std::int64_t number) {
    separate();
    char buffer[24];
    out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
    needComma_ = true;
}

void JsonWriter::value(std::uint64_t number) {
    separate();
    char buffer[24];
    out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
    needComma_ = true;
}

void JsonWriter::value(double number) {
    separate();
    // Shortest round-trip form, independent of the locale; never "nan" or "inf" here.
    char buffer[32];
    out_.append(
        buffer,
        std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(number) ? number : 0.0).ptr);
    needComma_ = true;
}

void JsonWriter::value(std::string_view text) {
    separate();
    appendString(text);
    needComma_ = true;
}

void JsonWriter::appendString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t plainFrom = 0;
    auto flushPlain = [&](std::int64_t upTo) {
        out_.append(text.data() + plainFrom, static_cast<std::size_t>(upTo - plainFrom));
    };
    for (std::int64_t at = 0; at < length;) {
        const std::uint8_t byte = bytes[at];
        if (byte >= 0x80) {
            std::int64_t next = at;
            UChar32 c = 0;
            U8_NEXT(bytes, next, length, c);
            if (c < 0) {
                flushPlain(at);
                out_ += "\xEF\xBF\xBD";
                plainFrom = next;
            }
            at = next;
            continue;
        }
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            ++at;
            continue;
        }
        flushPlain(at);
        switch (byte) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            default:
                out_ += "\\u00";
                out_ += kHex[byte >> 4];
                out_ += kHex[byte & 0xF];
        }
        ++at;
        plainFrom = at;
    }
    flushPlain(length);
    out_ += '"';
}

}  // namespace pelkor
