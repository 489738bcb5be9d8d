// text_pattern.h - Regular expressions over outside input: PCRE2 with bounded matching.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pelkor {

// One match: group 0 is the whole match; a group that took no part is absent.
class PatternMatch {
  public:
    explicit PatternMatch(std::vector<std::optional<std::string_view>> groups)
        : groups_(std::move(groups)) {}
    std::optional<std::string_view> group(std::size_t index) const {
        return index < groups_.size() ? groups_[index] : std::nullopt;
    }
    std::string_view whole() const { return groups_.empty() ? std::string_view() : *groups_[0]; }

  private:
    std::vector<std::optional<std::string_view>> groups_;
};

// A compiled pattern in PCRE2 syntax over UTF-8 text, with Unicode classes (\w, \d, \s)
// and case folding. Text that is not valid UTF-8 is searched in its valid stretches. The work
// of one search is bounded, so a hostile text cannot make it run away: a search that hits the
// bound finds nothing. Safe to share between threads.
class TextPattern {
  public:
    enum class Case { sensitive, ignored };

    // Throws std::invalid_argument for a pattern that does not compile (a program error).
    explicit TextPattern(std::string_view pattern, Case matchCase = Case::sensitive);
    ~TextPattern();
    TextPattern(const TextPattern&) = delete;
    TextPattern& operator=(const TextPattern&) = delete;

    std::optional<PatternMatch> firstMatch(std::string_view text) const;
    // Every match left to right, not overlapping; the callback may stop the search by
    // answering false.
    void forEachMatch(std::string_view text,
                      const std::function<bool(const PatternMatch&)>& visit) const;

  private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace pelkor
