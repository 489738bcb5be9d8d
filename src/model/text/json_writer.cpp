// json_writer.cpp - Compact JSON text written straight from records, without a document in between.
#include "model/text/json_writer.h"

#include <unicode/utf8.h>

#include <charconv>
#include <cmath>

namespace pelkor {

// Builds JSON text strictly from left to right: structure, keys and values end up in put(), which
// appends to the text or only adds to the byte count, depending on the mode. needComma_ is the
// state that links the calls: a finished value or closed container sets it, and an opening bracket
// or a key clears it, so separate() puts a comma only between siblings. No nesting is recorded, so
// the caller must match each begin with its end and follow each key in an object with one value.
void JsonWriter::separate() {
    if (needComma_) {
        put(',');
    }
}

void JsonWriter::beginObject() {
    separate();
    put('{');
    needComma_ = false;
}

// No separate() here, since a comma before the closing brace would be invalid JSON. The closed
// object counts as a finished value, so a sibling after it gets a comma even when the object was
// empty.
void JsonWriter::endObject() {
    put('}');
    needComma_ = true;
}

void JsonWriter::beginArray() {
    separate();
    put('[');
    needComma_ = false;
}

void JsonWriter::endArray() {
    put(']');
    needComma_ = true;
}

void JsonWriter::key(std::string_view name) {
    separate();
    appendString(name);
    put(':');
    needComma_ = false;
}

// A plain char pointer converts to bool in preference to string_view, so text has to be passed as
// a string_view.
void JsonWriter::value(bool flag) {
    separate();
    put(flag ? "true" : "false");
    needComma_ = true;
}

// Returns true when the number has been dealt with and the caller must write nothing more. The
// comma is still counted exactly: the array [1,2] is bounded as 1+20+1+20+1 = 43 bytes.
bool JsonWriter::bounding(std::uint64_t longest) {
    if (mode_ != Mode::Bound) {
        return false;
    }
    separate();
    counted_ += longest;
    needComma_ = true;
    return true;
}

void JsonWriter::value(std::int64_t number) {
    if (bounding(kLongestInteger)) {
        return;
    }
    separate();
    // Both 64-bit extremes take 20 characters, so the conversion always fits. to_chars writes no
    // terminating zero, hence the length from its end pointer.
    char buffer[24];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    put(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    needComma_ = true;
}

void JsonWriter::value(std::uint64_t number) {
    if (bounding(kLongestInteger)) {
        return;
    }
    separate();
    char buffer[24];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    put(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    needComma_ = true;
}

void JsonWriter::value(double number) {
    if (bounding(kLongestDouble)) {
        return;
    }
    separate();
    // Shortest round-trip form, independent of the locale; never "nan" or "inf" here.
    char buffer[32];
    const char* end =
        std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(number) ? number : 0.0).ptr;
    put(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    needComma_ = true;
}

void JsonWriter::value(std::string_view text) {
    separate();
    appendString(text);
    needComma_ = true;
}

void JsonWriter::appendString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    put('"');
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    // Start of the run not yet put. Runs needing no escape are put whole: for a"b, "a" is flushed
    // at 1, the escape follows, and the run restarts at 2.
    std::int64_t plainFrom = 0;
    auto flushPlain = [&](std::int64_t upTo) {
        put(text.substr(static_cast<std::size_t>(plainFrom),
                        static_cast<std::size_t>(upTo - plainFrom)));
    };
    for (std::int64_t at = 0; at < length;) {
        const std::uint8_t byte = bytes[at];
        if (byte >= 0x80) {
            std::int64_t next = at;
            UChar32 c = 0;
            // Moves next past the sequence even when it is malformed, which a negative c reports.
            // A valid character simply stays in the run.
            U8_NEXT(bytes, next, length, c);
            if (c < 0) {
                flushPlain(at);
                put("\xEF\xBF\xBD");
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
                put("\\\"");
                break;
            case '\\':
                put("\\\\");
                break;
            case '\n':
                put("\\n");
                break;
            case '\r':
                put("\\r");
                break;
            case '\t':
                put("\\t");
                break;
            case '\b':
                put("\\b");
                break;
            case '\f':
                put("\\f");
                break;
            default:
                put("\\u00");
                put(kHex[byte >> 4]);
                put(kHex[byte & 0xF]);
        }
        ++at;
        plainFrom = at;
    }
    flushPlain(length);
    put('"');
}

}  // namespace pelkor
