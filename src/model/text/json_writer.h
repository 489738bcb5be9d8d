// json_writer.h - Compact JSON text written straight from records, without a document in between.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelkor {

// Appends JSON text; the caller keeps the structure balanced (records and lists do). Keys and
// strings are escaped, invalid UTF-8 is written as U+FFFD, and a number is written in its
// shortest form that reads back to the same double. A number must be finite: the record coder
// refuses the others before they get here.
class JsonWriter {
  public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void value(bool flag);
    void value(std::int64_t number);
    void value(std::uint64_t number);
    void value(double number);
    void value(std::string_view text);

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    void separate();
    void appendString(std::string_view text);

    std::string out_;
    bool needComma_ = false;
};

}  // namespace pelkor
