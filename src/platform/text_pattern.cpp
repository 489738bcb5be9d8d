// text_pattern.cpp - Regular expressions over outside input: PCRE2 with bounded matching.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/text_pattern.h"

#include <pcre2.h>

#include <cstdint>
#include <memory>

namespace pelkor {

namespace {

// Far above what a sane pattern needs on a reply, far below a noticeable pause.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 10'000;

struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

// Either pointer may be null on destruction, as after a failed compile; the PCRE2 free functions
// accept null.
struct TextPattern::Code {
    pcre2_code* compiled = nullptr;
    pcre2_match_context* context = nullptr;

    ~Code() {
        pcre2_match_context_free(context);
        pcre2_code_free(compiled);
    }
};

TextPattern::TextPattern(std::string_view pattern, Options options) {
    std::uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (options.caseless) {
        flags |= PCRE2_CASELESS;
    }
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    auto code = std::make_unique<Code>();
    code->compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   flags, &error, &errorOffset, nullptr);
    code->context = pcre2_match_context_create(nullptr);
    if (code->compiled == nullptr || code->context == nullptr) {
        return;
    }
    pcre2_set_match_limit(code->context, kMatchLimit);
    pcre2_set_depth_limit(code->context, kDepthLimit);
    // Handed over only when complete, so a non-null code_ means that both pattern and context
    // exist. On the early return above, the unique_ptr frees whichever was made.
    code_ = code.release();
}

TextPattern::~TextPattern() {
    delete code_;
}

std::optional<TextPattern::Match> TextPattern::find(std::string_view subject,
                                                    std::size_t from) const {
    // A `from` equal to the size is allowed: an empty match can still sit at the very end.
    if (code_ == nullptr || from > subject.size()) {
        return std::nullopt;
    }
    // Made anew for each call, as matching writes to it; the compiled pattern is only read, which
    // lets threads share it.
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(code_->compiled, nullptr));
    if (!data) {
        return std::nullopt;
    }
    // The whole subject goes in with a start offset, not a cut-off tail, so lookbehind and word
    // boundaries at `from` still see the text before it.
    const int found = pcre2_match(code_->compiled, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                  subject.size(), from, 0, data.get(), code_->context);
    if (found <= 0) {
        return std::nullopt;  // no match, or the step limit
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const std::uint32_t pairs = pcre2_get_ovector_count(data.get());
    Match match;
    match.offset = ovector[0];
    match.text = subject.substr(ovector[0], ovector[1] - ovector[0]);
    for (std::uint32_t i = 1; i < pairs; ++i) {
        // `found` is one more than the highest group that was set. For (a)|(b), the subject "a"
        // gives 2, so group 2 lies past it; "b" gives 3, with group 1 unset. Both become nullopt,
        // which keeps group i at groups[i - 1].
        if (i >= static_cast<std::uint32_t>(found) || ovector[2 * i] == PCRE2_UNSET) {
            match.groups.emplace_back(std::nullopt);
            continue;
        }
        match.groups.emplace_back(
            subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
    }
    return match;
}

std::vector<TextPattern::Match> TextPattern::findAll(std::string_view subject) const {
    std::vector<Match> matches;
    std::size_t from = 0;
    while (auto match = find(subject, from)) {
        const std::size_t end = match->offset + match->text.size();
        matches.push_back(std::move(*match));
        if (end == matches.back().offset) {
            // An empty match: step over one whole character so the search moves on.
            std::size_t next = end + 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character. With x* on the two-byte "é",
            // the empty match at 0 makes next 1, then 2; the empty match at 2 makes it 3, past the
            // end, and the loop stops.
            while (next < subject.size() &&
                   (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) {
                ++next;
            }
            from = next;
        } else {
            from = end;
        }
        if (from > subject.size()) {
            break;
        }
    }
    return matches;
}

}  // namespace pelkor
