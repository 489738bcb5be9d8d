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
    // A writer that only counts the bytes it would write (size()), keeping no text: the
    // measure of a record without its copy in memory.
    static JsonWriter measuring() { return JsonWriter(Mode::Measure); }
    // The same, but a number counts as the most its text can take, unwritten: an upper bound
    // of the size at a fraction of the cost (texts are counted exactly).
    static JsonWriter bounding() { return JsonWriter(Mode::Bound); }
    JsonWriter() = default;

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
    // The bytes written so far, or counted by a measuring writer.
    std::uint64_t size() const { return mode_ == Mode::Text ? out_.size() : counted_; }

  private:
    enum class Mode { Text, Measure, Bound };
    explicit JsonWriter(Mode mode) : mode_(mode) {}
    // The longest shortest-form texts of the numbers ("-2.2250738585072014e-308").
    static constexpr std::uint64_t kLongestDouble = 24;
    static constexpr std::uint64_t kLongestInteger = 20;
    bool bounding(std::uint64_t longest);

    void separate();
    void appendString(std::string_view text);
    void put(char c) {
        if (mode_ == Mode::Text) {
            out_ += c;
        } else {
            ++counted_;
        }
    }
    void put(std::string_view text) {
        if (mode_ == Mode::Text) {
            out_ += text;
        } else {
            counted_ += text.size();
        }
    }

    std::string out_;
    std::uint64_t counted_ = 0;
    Mode mode_ = Mode::Text;
    bool needComma_ = false;
};

}  // namespace pelkor
