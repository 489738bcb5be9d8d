// text_pattern.h - Regular expressions over outside input: PCRE2 with bounded matching.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace pelkor {

struct TextPatternOptions {
    bool caseless = false;  // Unicode case folding
};

// One compiled pattern, shared read-only: matching may run on several threads at once. The
// text is UTF-8 and character classes and word boundaries follow Unicode; bytes that are not
// valid UTF-8 never match but do not stop a search. Every match is bounded by a step limit,
// so no input can make a search run away; a search that hits it finds nothing more.
class TextPattern {
  public:
    using Options = TextPatternOptions;

    struct Match {
        std::size_t offset = 0;  // of `text` in the subject
        std::string_view text;
        // Capture groups from 1; a group that took no part is nullopt.
        std::vector<std::optional<std::string_view>> groups;
    };

    explicit TextPattern(std::string_view pattern, Options options = {});
    ~TextPattern();
    TextPattern(const TextPattern&) = delete;
    TextPattern& operator=(const TextPattern&) = delete;

    // False when the pattern did not compile; such a pattern finds nothing.
    bool valid() const noexcept { return code_ != nullptr; }

    // The first match that begins at `from` or later.
    std::optional<Match> find(std::string_view subject, std::size_t from = 0) const;
    // Every match, left to right, each search going on where the previous match ended.
    std::vector<Match> findAll(std::string_view subject) const;

  private:
    struct Code;
    Code* code_ = nullptr;
};

}  // namespace pelkor
