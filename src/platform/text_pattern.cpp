// text_pattern.cpp - Regular expressions over outside input: PCRE2 with bounded matching.
#include "platform/text_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>
#include <string>

namespace pelkor {

namespace {

// Enough for every pattern of the program on replies of many kilobytes; a search that needs
// more is treated as finding nothing.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 10'000;

struct MatchData {
    explicit MatchData(const pcre2_code* code)
        : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

}  // namespace

struct TextPattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

TextPattern::TextPattern(std::string_view pattern, Case matchCase)
    : compiled_(std::make_unique<Compiled>()) {
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (matchCase == Case::ignored) {
        options |= PCRE2_CASELESS;
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                    options, &errorCode, &errorOffset, nullptr);
    if (compiled_->code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(errorCode, message, sizeof message);
        throw std::invalid_argument("pattern does not compile at " + std::to_string(errorOffset) +
                                    ": " + reinterpret_cast<const char*>(message));
    }
    compiled_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(compiled_->context, kMatchLimit);
    pcre2_set_depth_limit(compiled_->context, kDepthLimit);
}

TextPattern::~TextPattern() = default;

std::optional<PatternMatch> TextPattern::firstMatch(std::string_view text) const {
    std::optional<PatternMatch> found;
    forEachMatch(text, [&](const PatternMatch& match) {
        found = match;
        return false;
    });
    return found;
}

void TextPattern::forEachMatch(std::string_view text,
                               const std::function<bool(const PatternMatch&)>& visit) const {
    MatchData match(compiled_->code);
    if (match.data == nullptr) {
        return;
    }
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    PCRE2_SIZE start = 0;
    while (start <= text.size()) {
        int rc = pcre2_match(compiled_->code, subject, text.size(), start, 0, match.data,
                             compiled_->context);
        if (rc <= 0) {
            return;  // no match, or the work bound was hit
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.data);
        std::uint32_t pairs = pcre2_get_ovector_count(match.data);
        std::vector<std::optional<std::string_view>> groups(pairs);
        for (std::uint32_t i = 0; i < pairs; ++i) {
            if (ovector[2 * i] != PCRE2_UNSET) {
                groups[i] = text.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]);
            }
        }
        if (!visit(PatternMatch(std::move(groups)))) {
            return;
        }
        PCRE2_SIZE end = ovector[1];
        // An empty match moves on by one code point so the search always advances.
        if (end == ovector[0]) {
            ++end;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                ++end;
            }
        }
        start = end;
    }
}

}  // namespace pelkor
