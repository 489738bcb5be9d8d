// state_size.cpp - The size of the application state as saved, measured a project at a time.
#include "app/state_size.h"

#include <algorithm>
#include <span>

#include "model/text/json_path.h"
#include "model/text/json_writer.h"

namespace pelkor {

StateSizes::Entry& StateSizes::entry(const SharedProject& project, bool exact) {
    auto found = known_.find(project.get());
    if (found != known_.end() && !found->second.owner.expired()) {
        if (found->second.exact || !exact) {
            return found->second;
        }
    } else if (known_.size() >= dropAt_) {
        dropStale();
    }
    JsonPath::Root root;
    JsonWriter out = exact ? JsonWriter::measuring() : JsonWriter::bounding();
    // A project that cannot be encoded counts what was measured: its save fails and says so.
    (void)writeJson(out, *project, JsonPath(root));
    Entry& slot = known_[project.get()];
    slot = Entry{project, out.size(), exact};
    return slot;
}

std::uint64_t StateSizes::project(const SharedProject& project) {
    return project ? entry(project, true).bytes : 0;
}

std::uint64_t StateSizes::rest(const AppState& state) {
    JsonPath::Root root;
    JsonWriter out = JsonWriter::measuring();
    (void)writeJson(out, state, std::span<const SharedProject>(), JsonPath(root));
    return out.size();
}

std::uint64_t StateSizes::sum(const ProjectList& list, bool exact) {
    std::uint64_t bytes = 0;
    for (const SharedProject& p : list) {
        bytes += p ? entry(p, exact).bytes : 0;
    }
    // The commas between the projects.
    return bytes + (list.empty() ? 0 : list.size() - 1);
}

std::uint64_t StateSizes::projects(const ProjectList& list) {
    return sum(list, true);
}

bool StateSizes::wouldPass(std::uint64_t restBytes, const ProjectList& list, std::uint64_t limit) {
    if (restBytes + sum(list, false) <= limit) {
        return false;
    }
    return restBytes + sum(list, true) > limit;
}

void StateSizes::dropStale() {
    std::erase_if(known_, [](const auto& entry) { return entry.second.owner.expired(); });
    // Live copies (undo steps, snapshots) stay; the next sweep waits until as many again came.
    dropAt_ = std::max<std::size_t>(1024, known_.size() * 2);
}

}  // namespace pelkor
