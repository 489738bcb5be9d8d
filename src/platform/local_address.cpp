// local_address.cpp - The computer's own IPv4 address on the interface of its default route.
#include "platform/local_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>

namespace pelkor {

namespace {

// The Linux kernel's IPv4 routing table as text: a header line, then one route a line.
constexpr const char* kRouteTablePath = "/proc/net/route";
constexpr std::size_t kMaxRouteTableBytes = 1 << 20;

// Splits at runs of blanks and tabs, so padding around a column never yields an empty word. The
// words are views into `line` and live no longer than its text.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
            ++at;
        }
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
            ++end;
        }
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end;
    }
    return words;
}

// A final newline adds no empty last line, while an empty line in between is kept as an empty
// view. The views point into `text`.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The whole text must be a number: an empty one, a sign, trailing characters or a value beyond 64
// bits gives nothing. Base 16 takes bare digits, without "0x".
std::optional<std::uint64_t> parseNumber(std::string_view text, int base) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string readRouteTable() {
    std::ifstream in(kRouteTablePath, std::ios::binary);
    std::string text;
    char chunk[4096];
    // A file that cannot be opened skips the loop and leaves the text empty, from which
    // defaultRouteInterface() finds no route.
    while (in && text.size() < kMaxRouteTableBytes) {
        in.read(chunk, sizeof chunk);
        // The last read usually comes up short and fails the stream, yet its bytes count, so
        // gcount() decides how much is appended.
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

}  // namespace

// Picks the route that is up, leads everywhere and has the lowest metric. The name is returned as
// its own string, since the words only view `routeTable`.
std::optional<std::string> defaultRouteInterface(std::string_view routeTable) {
    const std::vector<std::string_view> lines = splitLines(routeTable);
    if (lines.empty()) {
        return std::nullopt;
    }
    // Columns by the header's names, so that a kernel adding one changes nothing.
    const std::vector<std::string_view> header = splitWords(lines.front());
    auto column = [&](std::string_view name) -> std::optional<std::size_t> {
        auto found = std::find(header.begin(), header.end(), name);
        if (found == header.end()) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(found - header.begin());
    };
    const auto iface = column("Iface");
    const auto destination = column("Destination");
    const auto flags = column("Flags");
    const auto metric = column("Metric");
    const auto mask = column("Mask");
    if (!iface || !destination || !flags || !metric || !mask) {
        return std::nullopt;
    }
    // With the columns at 0, 1, 3, 6 and 7, a line needs 8 words; a shorter one is skipped below,
    // which keeps every index in range.
    const std::size_t needed = std::max({*iface, *destination, *flags, *metric, *mask}) + 1;

    std::optional<std::string> best;
    std::uint64_t bestMetric = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> words = splitWords(lines[i]);
        if (words.size() < needed) {
            continue;
        }
        const auto to = parseNumber(words[*destination], 16);
        const auto toMask = parseNumber(words[*mask], 16);
        const auto routeFlags = parseNumber(words[*flags], 16);
        const auto routeMetric = parseNumber(words[*metric], 10);
        if (!to || !toMask || !routeFlags || !routeMetric || *to != 0 || *toMask != 0 ||
            (*routeFlags & RTF_UP) == 0) {
            continue;
        }
        // The first match is taken whatever its metric; later ones must be strictly lower, so a
        // tie keeps the earlier line. Metrics 600, 100, 100 choose the second.
        if (!best || *routeMetric < bestMetric) {
            best = std::string(words[*iface]);
            bestMetric = *routeMetric;
        }
    }
    return best;
}

// Gives nothing when the interface has no IPv4 entry or is down.
std::optional<std::string> interfaceIPv4(const std::vector<InterfaceAddress>& addresses,
                                         std::string_view interface) {
    std::optional<std::string> result;
    for (const InterfaceAddress& entry : addresses) {
        if (entry.up && entry.interface == interface) {
            result = entry.address;
        }
    }
    return result;
}

std::vector<InterfaceAddress> listIPv4Addresses() {
    std::vector<InterfaceAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return addresses;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface may come without an address, so the null test must precede the look at the
        // family. The family in turn makes the cast to sockaddr_in below valid.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            entry->ifa_name == nullptr) {
            continue;
        }
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) == nullptr) {
            continue;
        }
        addresses.push_back({entry->ifa_name, text, (entry->ifa_flags & IFF_UP) != 0});
    }
    // The entries and the names they point to belong to this list, so it is freed only after the
    // loop.
    freeifaddrs(list);
    return addresses;
}

// Without a default route there is no answer, even if some interface has an address.
std::optional<std::string> localIPv4() {
    const std::optional<std::string> interface = defaultRouteInterface(readRouteTable());
    if (!interface) {
        return std::nullopt;
    }
    return interfaceIPv4(listIPv4Addresses(), *interface);
}

}  // namespace pelkor
