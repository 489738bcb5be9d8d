// wifi_setup_replies.h - Judging and taking apart the firmware's replies during Wi-Fi set-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor::WifiProvision {

// Each takes a whole reply (its lines joined by line ends, as the links return it), keeps no
// state, never fails and may run on any thread.

// Whether the reply comes from a GRBL-type firmware: a status report holding a state word, or
// a version or build-info line ("[VER:", "Grbl", "FluidNC").
bool looksLikeGrbl(std::string_view reply);

// Whether a set-up command succeeded: some line is "ok" (or "ok " and more) and no line is an
// error, in any letter case.
bool replyIsOk(std::string_view reply);

// The address the machine reports for its station interface: the first usable address on a
// line that names the IP, station, access point or mode, else the first usable address at all.
// Loopback, "0.…" and broadcast-like ".255" addresses are not usable.
std::optional<std::string> extractStaIp(std::string_view reply);

// The network names of a scan reply, JSON ("SSID":"…") first, then one per text line, each
// once, in order of first appearance. A line already read as JSON is not read again.
std::vector<std::string> parseSsidList(std::string_view reply);

// The first dotted IPv4 address (four numbers 0 to 255) standing as a word of its own.
std::optional<std::string> firstIpv4(std::string_view text);

// Appends `candidate` to `list`, trimmed and stripped of double quotes at its ends, unless it
// is empty, longer than 32 characters, begins with "[", holds an IPv4 address or is listed.
void addSsidCandidate(std::string_view candidate, std::vector<std::string>& list);

}  // namespace pelkor::WifiProvision
