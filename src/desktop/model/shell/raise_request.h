// raise_request.h - What a second start and the running program say to each other: a fixed
// request to bring the running window to the front, and a fixed answer.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelkor {

// The only request the running program acts on; nothing in it is read as an instruction.
inline constexpr std::string_view kRaiseRequest = "PELKOR-STUDIO raise 1\n";
// The running program's answer once its window is in front.
inline constexpr std::string_view kRaiseAnswer = "raised\n";
// Its answer while it saves before it ends: its windows are gone and stay gone, and the data
// folder is free once the save is on disk.
inline constexpr std::string_view kClosingAnswer = "closing\n";

// What a second start heard from the running program.
enum class RaiseAnswer { Raised, Closing, None };

// Reads one fixed message as it arrives in pieces. Anything else, a byte too many included,
// refuses it for good, so an unknown peer can neither send a different message nor keep the
// reader growing.
class ExactMessageReader {
  public:
    enum class State { Incomplete, Complete, Refused };

    explicit ExactMessageReader(std::string_view expected) : expected_(expected) {}

    State feed(std::string_view bytes);
    State state() const { return state_; }

  private:
    std::string_view expected_;
    std::size_t matched_ = 0;
    State state_ = State::Incomplete;
};

// The longest path a local socket can have (sockaddr_un's sun_path less its final NUL).
inline constexpr std::size_t kMaxSocketPath = 107;

// Where the running program listens: beside the lock file when that path fits a local socket,
// else in `runtimeDir` (the user's private run-time folder) under a name derived from the
// lock's path, so each data folder keeps its own. Empty when neither fits: there is then no
// channel and a second start only refuses.
std::filesystem::path raiseSocketPath(const std::filesystem::path& lockFile,
                                      const std::filesystem::path& runtimeDir);

}  // namespace pelkor
