// raise_request.cpp - What a second start and the running program say to each other.
#include "desktop/model/shell/raise_request.h"

#include <cstdint>
#include <cstdio>

namespace pelkor {

// Matches arriving bytes against one fixed message, and works out the socket path for a given lock
// file. feed keeps its position in matched_ between calls, so a message may be split anywhere.
// raiseSocketPath depends only on its two arguments, so two starts that pass the same paths get
// the same result.
ExactMessageReader::State ExactMessageReader::feed(std::string_view bytes) {
    for (const char byte : bytes) {
        // The state is tested first, so a byte after Complete is refused without indexing past the
        // end of expected_.
        if (state_ != State::Incomplete || byte != expected_[matched_]) {
            state_ = State::Refused;
            return state_;
        }
        if (++matched_ == expected_.size()) {
            state_ = State::Complete;
        }
    }
    return state_;
}

namespace {

// FNV-1a: a stable short name for a path; no secret rides on it.
std::uint64_t pathHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    // Unsigned bytes keep non-ASCII characters from being sign-extended into the hash.
    for (const unsigned char byte : text) {
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    return hash;
}

bool fits(const std::filesystem::path& socket) {
    return socket.native().size() <= kMaxSocketPath;
}

}  // namespace

std::filesystem::path raiseSocketPath(const std::filesystem::path& lockFile,
                                      const std::filesystem::path& runtimeDir) {
    std::filesystem::path beside = lockFile;
    beside.replace_extension(".sock");
    if (fits(beside)) {
        return beside;
    }
    // A relative folder would make the result depend on each process's working directory.
    if (runtimeDir.empty() || !runtimeDir.is_absolute()) {
        return {};
    }
    char name[64];
    std::snprintf(name, sizeof name, "pelkor-%016llx.sock",
                  static_cast<unsigned long long>(pathHash(lockFile.native())));
    std::filesystem::path inRuntime = runtimeDir / name;
    return fits(inRuntime) ? inRuntime : std::filesystem::path();
}

}  // namespace pelkor
