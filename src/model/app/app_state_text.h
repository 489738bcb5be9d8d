// app_state_text.h - The stored state read from its JSON text a project at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app/app_state.h"

namespace simdjson::dom {
class parser;
}

namespace pelkor {

// What reading the state's text tells besides the state.
struct StateTextNotes {
    // Each project's length in the text, in order; empty when the text was read as a whole.
    std::vector<std::uint64_t> projectBytes;
    // Called with the share read so far (0 to 1) as the projects are read, from the threads
    // that read them (one at a time is not promised).
    std::function<void(double)> progress;
};

// The same state, or the same failure, as decodeJsonText<AppState>, but the document of a
// project exists only while that project is decoded: a whole document of a state of many
// megabytes would take many times its size. The projects are found in the text and each is
// parsed by simdjson (a few at once, on threads of their own), the rest as a document; text that
// does not read so (a fault anywhere, or an unusual shape) is read again by nlohmann-json's parser
// a project at a time, which gives the failure. What a reading thread throws reaches the caller
// as a throw on its own thread would.
std::optional<AppState> decodeAppStateText(std::string_view text, std::string* error = nullptr,
                                           StateTextNotes* notes = nullptr);

// Reads a project from its text as decodeAppStateText reads each project of a state: the same
// project, or none, as decodeJsonText<Project> gives, without a document of nlohmann-json when
// the text reads well. One reader a thread; its parser is kept from one project to the next.
class ProjectTextReader {
  public:
    ProjectTextReader();
    ~ProjectTextReader();
    ProjectTextReader(const ProjectTextReader&) = delete;
    ProjectTextReader& operator=(const ProjectTextReader&) = delete;

    std::optional<Project> read(std::string_view text);

  private:
    std::unique_ptr<simdjson::dom::parser> parser_;
};

}  // namespace pelkor
