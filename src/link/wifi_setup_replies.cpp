// wifi_setup_replies.cpp - Judging and taking apart the firmware's replies during Wi-Fi set-up.
#include "link/wifi_setup_replies.h"

#include <algorithm>
#include <utility>

#include "link/line_text.h"
#include "model/text/text_lines.h"
#include "model/text/unicode_text.h"
#include "platform/text_pattern.h"

namespace pelkor::WifiProvision {

namespace {

constexpr std::size_t kMaxSsidCharacters = 32;

// Digits are ASCII: an address is for a socket to use, not for display.
const TextPattern& ipv4Pattern() {
    static const TextPattern pattern(
        R"(\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9]{1,2})\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9]{1,2})\b)");
    return pattern;
}

const TextPattern& stateWordPattern() {
    static const TextPattern pattern("Idle|Run|Hold|Alarm|Home|Sleep|Check|Door|Jog",
                                     TextPattern::Case::ignored);
    return pattern;
}

const TextPattern& ssidPattern() {
    static const TextPattern pattern(R"re("SSID"\s*:\s*"([^"]+)")re", TextPattern::Case::ignored);
    return pattern;
}

// The pieces between line breaks, empty ones dropped.
std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines = splitAtLineBreaks(text);
    std::erase_if(lines, [](std::string_view line) { return line.empty(); });
    return lines;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool usableStationAddress(std::string_view address) {
    return !address.starts_with("0.") && !address.starts_with("127.") && !address.ends_with(".255");
}

// The first piece between separators that is not empty; the whole text when there is none.
std::string_view firstField(std::string_view text, char separator) {
    const std::vector<std::string_view> pieces = nonEmptyPieces(text, separator);
    return pieces.empty() ? text : pieces.front();
}

std::string_view withoutEndQuotes(std::string_view text) {
    while (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '"') {
        text.remove_suffix(1);
    }
    return text;
}

// The network name a text line of a scan reply stands for; empty when it stands for none.
std::string_view ssidOfLine(std::string_view line) {
    std::string_view name = trimmed(line);
    while (!name.empty() && (name.front() == '#' || name.front() == '-' || name.front() == '*')) {
        name.remove_prefix(1);
    }
    name = spaceTrimmed(name);
    if (name.empty()) {
        return {};
    }
    const std::string lower = toLowerCase(name);
    if (lower == "ok" || lower.starts_with("error") || lower.starts_with("[esp") ||
        lower.starts_with("ssid") || lower.starts_with("begin")) {
        return {};
    }
    return firstField(firstField(name, ','), '|');
}

}  // namespace

bool looksLikeGrbl(std::string_view reply) {
    const std::string_view text = trimmed(reply);
    if (text.empty()) {
        return false;
    }
    if (contains(text, "<") && contains(text, ">")) {
        // A status report is judged by its state word alone.
        return stateWordPattern().firstMatch(text).has_value();
    }
    const std::string upper = toUpperCase(text);
    return contains(upper, "[VER:") || contains(upper, "GRBL") || contains(upper, "FLUIDNC");
}

bool replyIsOk(std::string_view reply) {
    bool acknowledged = false;
    for (std::string_view line : nonEmptyLines(reply)) {
        const std::string lower = toLowerCase(spaceTrimmed(line));
        if (lower.empty()) {
            continue;
        }
        if (lower.starts_with("error")) {
            return false;
        }
        if (lower == "ok" || lower.starts_with("ok ")) {
            acknowledged = true;
        }
    }
    return acknowledged;
}

std::optional<std::string> extractStaIp(std::string_view reply) {
    if (trimmed(reply).empty()) {
        return std::nullopt;
    }
    for (std::string_view line : nonEmptyLines(reply)) {
        const std::string lower = toLowerCase(line);
        if (!contains(lower, "ip") && !contains(lower, "sta") && !contains(lower, "ap") &&
            !contains(lower, "mode=")) {
            continue;
        }
        // Only the first address of a line counts here: "ip=0.0.0.0 gw=…" names no station.
        if (auto address = firstIpv4(line); address && usableStationAddress(*address)) {
            return address;
        }
    }
    std::optional<std::string> found;
    ipv4Pattern().forEachMatch(reply, [&](const PatternMatch& match) {
        if (usableStationAddress(match.whole())) {
            found = std::string(match.whole());
        }
        return !found;
    });
    return found;
}

std::vector<std::string> parseSsidList(std::string_view reply) {
    std::vector<std::string> names;
    // Where the JSON pass read, as byte ranges of the reply.
    std::vector<std::pair<std::size_t, std::size_t>> read;
    ssidPattern().forEachMatch(reply, [&](const PatternMatch& match) {
        if (const auto name = match.group(1)) {
            addSsidCandidate(*name, names);
            const auto offset = static_cast<std::size_t>(match.whole().data() - reply.data());
            read.emplace_back(offset, offset + match.whole().size());
        }
        return true;
    });
    for (std::string_view line : nonEmptyLines(reply)) {
        const std::size_t begin = static_cast<std::size_t>(line.data() - reply.data());
        const std::size_t end = begin + line.size();
        // A JSON line is not read again as a name: its first field is no network name.
        const bool readAsJson = std::any_of(read.begin(), read.end(), [&](const auto& range) {
            return range.first < end && begin < range.second;
        });
        if (readAsJson) {
            continue;
        }
        if (std::string_view name = ssidOfLine(line); !name.empty()) {
            addSsidCandidate(name, names);
        }
    }
    return names;
}

std::optional<std::string> firstIpv4(std::string_view text) {
    if (auto match = ipv4Pattern().firstMatch(text)) {
        return std::string(match->whole());
    }
    return std::nullopt;
}

void addSsidCandidate(std::string_view candidate, std::vector<std::string>& list) {
    const std::string_view name = withoutEndQuotes(trimmed(candidate));
    if (name.empty() || name.front() == '[' || graphemeClusters(name).size() > kMaxSsidCharacters ||
        firstIpv4(name)) {
        return;
    }
    if (std::find(list.begin(), list.end(), name) != list.end()) {
        return;
    }
    list.emplace_back(name);
}

}  // namespace pelkor::WifiProvision
