// sd_listing.cpp - The machine's SD card listing: request, free space, file names and verdicts.
#include "job/sd_listing.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <unordered_set>

#include "link/line_text.h"
#include "model/text/number_text.h"
#include "model/text/text_lines.h"
#include "model/text/unicode_text.h"
#include "platform/checked_cast.h"
#include "platform/error.h"
#include "platform/text_pattern.h"

namespace pelkor {

namespace {

// Turns a machine's reply to an SD listing request into free bytes, file names and verdicts.
// requestSdListing sends the command for the machine kind and records a link failure in the reply;
// readSdListing then sorts that reply into one outcome, looking for a card error before it parses
// names. parseSdFree tries its patterns from strict to loose, and sdNameMatches compares a listed
// entry with an expected name. The only state kept between calls is the patterns, each built on
// first use.
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = kKiB * 1024;
constexpr std::int64_t kGiB = kMiB * 1024;
constexpr std::int64_t kTiB = kGiB * 1024;

// Group 1 is the amount and group 2 the optional unit; amountFrom relies on that numbering, here
// and in the next pattern.
const TextPattern& bracketFreePattern() {
    static const TextPattern pattern(
        R"(\[\s*SD\s*Free\s*:\s*([0-9]+(?:\.[0-9]+)?)\s*([KMGT]?i?B?)?\s*\])",
        TextPattern::Case::ignored);
    return pattern;
}

const TextPattern& freeTextPattern() {
    static const TextPattern pattern(
        R"((?:SD\s*)?Free(?:\s*space)?\s*[:=]\s*([0-9]+(?:\.[0-9]+)?)\s*([KMGT]?i?B?)?)",
        TextPattern::Case::ignored);
    return pattern;
}

// Reads no unit, so the number is taken as bytes. At least four digits are required, which keeps a
// short number after "free" from passing as a size.
const TextPattern& bareFreePattern() {
    static const TextPattern pattern(R"(Free[^\d]{0,12}([0-9]{4,}))", TextPattern::Case::ignored);
    return pattern;
}

// The name ends at '|' or ']', so "[FILE:a.nc|120]" gives "a.nc" and the size is left out.
const TextPattern& fileEntryPattern() {
    static const TextPattern pattern(R"(\[FILE:\s*([^\]|]+)(?:\|[^\]]*)?\])",
                                     TextPattern::Case::ignored);
    return pattern;
}

// Longer endings stand before their own prefixes, so an engine that takes the first fitting
// alternative reads "job.gcode" whole and not as "job.g".
const TextPattern& gcodeNamePattern() {
    static const TextPattern pattern(R"([\w\-./\\]+\.(nc|gcode|gco|gc|g|ngc))",
                                     TextPattern::Case::ignored);
    return pattern;
}

// "1.5" and "GB" to bytes; nothing for an amount that does not read or does not fit.
std::optional<std::int64_t> bytesOf(std::string_view amount, std::string_view unit) {
    double value = 0;
    auto [end, ec] = std::from_chars(amount.data(), amount.data() + amount.size(), value);
    // The number must use up the whole text. from_chars ignores the locale, so the decimal sign is
    // '.' everywhere.
    if (ec != std::errc() || end != amount.data() + amount.size() || value < 0) {
        return std::nullopt;
    }
    std::string letters = upperCased(spaceTrimmed(unit));
    std::erase(letters, 'I');
    std::int64_t multiplier = 1;
    switch (letters.empty() ? '\0' : letters.front()) {
        case 'T':
            multiplier = kTiB;
            break;
        case 'G':
            multiplier = kGiB;
            break;
        case 'M':
            multiplier = kMiB;
            break;
        case 'K':
            multiplier = kKiB;
            break;
        default:
            break;
    }
    return truncatedInteger<std::int64_t>(value * static_cast<double>(multiplier));
}

std::optional<std::int64_t> amountFrom(const TextPattern& pattern, std::string_view reply) {
    auto match = pattern.firstMatch(reply);
    if (!match || !match->group(1)) {
        return std::nullopt;
    }
    return bytesOf(*match->group(1), match->group(2).value_or(std::string_view()));
}

std::optional<std::int64_t> bareBytesFrom(std::string_view reply) {
    auto match = bareFreePattern().firstMatch(reply);
    if (!match || !match->group(1)) {
        return std::nullopt;
    }
    std::string_view digits = *match->group(1);
    std::int64_t value = 0;
    // Read straight into an integer, so no digit is lost to rounding; a run of digits too long for
    // 64 bits fails and gives nothing.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

bool containsLower(std::string_view text, std::string_view part) {
    // An empty part would be found in any text, so it is ruled out first.
    return !part.empty() && toLowerCase(text).find(toLowerCase(part)) != std::string::npos;
}

// Gathers names from several passes over one reply. names_ and keys_ share their indexes, and
// seen_ holds the same lower-cased keys, so the first spelling of a name is the one kept.
class FileListBuilder {
  public:
    void add(std::string_view candidate) {
        // Folders may be split by either slash: "/sd\a.nc" becomes "sd\a.nc" and then "a.nc".
        std::string_view name = trimmed(lastNonEmptyPiece(lastNonEmptyPiece(candidate, '/'), '\\'));
        if (name.empty() || lowerCased(name) == "ok" || name.front() == '[' ||
            containsIgnoringCase(name, "SD Free")) {
            return;
        }
        std::string key = toLowerCase(name);
        if (!seen_.insert(key).second) {
            return;
        }
        keys_.push_back(std::move(key));
        names_.emplace_back(name);
    }

    // Moves the names out, so it can only be called on a builder given up with std::move. Sorting
    // indexes lets the stored keys decide the order while the names keep their spelling.
    std::vector<std::string> sorted() && {
        std::vector<std::size_t> order(names_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return keys_[a] < keys_[b]; });
        std::vector<std::string> result;
        result.reserve(order.size());
        for (std::size_t i : order) {
            result.push_back(std::move(names_[i]));
        }
        return result;
    }

  private:
    std::vector<std::string> names_;
    std::vector<std::string> keys_;
    std::unordered_set<std::string> seen_;
};

std::string_view trimmedOfQuotes(std::string_view text) {
    while (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '"') {
        text.remove_suffix(1);
    }
    return text;
}

// Cuts off a size that follows the name: "JOB.GCO 1234" gives "JOB.GCO".
std::string_view firstWordOf(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
        ++end;
    }
    return line.substr(0, end);
}

}  // namespace

bool reportsSdCardError(std::string_view reply) {
    return containsIgnoringCase(reply, "No SD") || containsIgnoringCase(reply, "SD fail") ||
           containsIgnoringCase(reply, "card failed") || containsIgnoringCase(reply, "error:sd");
}

SdListingCommand sdListingCommand(MachineKind kind) {
    if (kind == MachineKind::marlin) {
        return {"M20", "End file list"};
    }
    return {"[ESP210]", "[SD Free:"};
}

std::chrono::milliseconds sdProbeTimeLimit(MachineKind kind) {
    return std::chrono::milliseconds(kind == MachineKind::marlin ? 2800 : 3200);
}

SdListingReply requestSdListing(DeviceTransport& transport, MachineKind kind,
                                std::chrono::milliseconds timeLimit, const CancelToken& token) {
    const auto request = sdListingCommand(kind);
    SdListingReply reply;
    try {
        // The text that ends the wait is the one readSdListing later looks for as proof of a
        // complete listing.
        reply.text = transport.query(request.command, timeLimit, request.until, token);
    } catch (const CancelledError&) {
        // Must stand before the general handler, which could otherwise record a cancellation as a
        // link failure.
        throw;
    } catch (const std::exception& error) {  // an Error's what() is its description
        reply.failed = true;
        reply.error = error.what();
    }
    return reply;
}

std::optional<std::int64_t> parseSdFree(std::string_view reply) {
    if (trimmed(reply).empty()) {
        return std::nullopt;
    }
    // The strict patterns go first because the last one ignores units: "[SD Free: 4096 KB]" is
    // 4194304 bytes here but would be 4096 there.
    if (auto bytes = amountFrom(bracketFreePattern(), reply)) {
        return bytes;
    }
    if (auto bytes = amountFrom(freeTextPattern(), reply)) {
        return bytes;
    }
    return bareBytesFrom(reply);
}

std::vector<std::string> parseSdFileList(std::string_view reply) {
    FileListBuilder list;
    fileEntryPattern().forEachMatch(reply, [&](const PatternMatch& match) {
        list.add(trimmedOfQuotes(match.group(1).value_or(std::string_view())));
        return true;
    });
    bool inList = false;
    for (std::string_view raw : splitAtLineBreaks(reply)) {
        std::string_view line = trimmed(raw);
        if (line.empty()) {
            continue;
        }
        std::string lower = lowerCased(line);
        if (lower == "begin file list") {
            inList = true;
        } else if (lower == "end file list") {
            inList = false;
        } else if (inList && !lower.starts_with("ok")) {
            list.add(firstWordOf(line));
        }
    }
    // Runs over the whole reply, so names in a layout unknown to the first two passes are found
    // too; repeats are dropped by the builder.
    gcodeNamePattern().forEachMatch(reply, [&](const PatternMatch& match) {
        list.add(match.whole());
        return true;
    });
    return std::move(list).sorted();
}

std::string formatByteSize(std::int64_t bytes) {
    if (bytes < 0) {
        return "?";
    }
    const auto value = static_cast<double>(bytes);
    if (bytes < kKiB) {
        return std::to_string(bytes) + " B";
    }
    if (bytes < kMiB) {
        return formatFixed(value / static_cast<double>(kKiB), 0) + " KB";
    }
    if (bytes < kGiB) {
        return formatFixed(value / static_cast<double>(kMiB), 1) + " MB";
    }
    // The largest unit shown is GB, so 2 TiB reads as "2048.00 GB".
    return formatFixed(value / static_cast<double>(kGiB), 2) + " GB";
}

SdRoom sdProbeSummary(bool present, std::optional<std::int64_t> freeBytes,
                      std::int64_t neededBytes) {
    if (!present) {
        return {false, "no SD card"};
    }
    // Unknown space does not block the job; only a known shortage or a missing card does.
    if (!freeBytes) {
        return {true, "SD present · free space unknown"};
    }
    // A card with exactly the needed bytes free is enough.
    if (*freeBytes >= neededBytes) {
        return {true, "SD ok · free " + formatByteSize(*freeBytes) + " · need " +
                          formatByteSize(neededBytes)};
    }
    return {false, "SD full · need " + formatByteSize(neededBytes) + " · free " +
                       formatByteSize(*freeBytes)};
}

SdCardListing readSdListing(const SdListingReply& reply, MachineKind kind) {
    SdCardListing listing;
    if (reply.failed) {
        listing.outcome = SdCardListing::Outcome::failed;
        return listing;
    }
    // Checked before the names, so a reply holding both an error and a file name counts as a card
    // error.
    if (reportsSdCardError(reply.text)) {
        listing.outcome = SdCardListing::Outcome::cardError;
        return listing;
    }
    listing.files = parseSdFileList(reply.text);
    if (!listing.files.empty()) {
        listing.outcome = SdCardListing::Outcome::files;
        return listing;
    }
    // Only matters when no file was found: a listing cut off after its first name still has the
    // outcome `files`.
    bool complete = containsIgnoringCase(reply.text, sdListingCommand(kind).until);
    listing.outcome = complete ? SdCardListing::Outcome::empty : SdCardListing::Outcome::noListing;
    return listing;
}

bool sdNameMatches(std::string_view entry, std::string_view expected) {
    if (containsLower(entry, expected)) {
        return true;
    }
    auto stemOf = [](std::string_view name) {
        std::vector<std::string_view> parts = nonEmptyPieces(name, '.');
        std::string stem;
        // Joins all pieces but the last: "a.b.nc" gives "a.b", and "job" gives an empty stem.
        // Writing i + 1 on the left avoids an unsigned wrap when there are no pieces.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (i > 0) {
                stem += '.';
            }
            stem += parts[i];
        }
        return stem;
    };
    std::string entryStem = stemOf(lastNonEmptyPiece(entry, '/'));
    std::string expectedStem = stemOf(expected);
    // Without the empty check, two different names that both lack an extension would match through
    // their empty stems.
    return !entryStem.empty() && toLowerCase(entryStem) == toLowerCase(expectedStem);
}

}  // namespace pelkor
