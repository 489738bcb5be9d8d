// state_size.h - The size of the application state as saved, measured a project at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "app/project_order.h"
#include "model/app/app_state.h"

namespace pelkor {

// The saved state is the state's own members plus its projects, one after the other. Each
// project is immutable behind its shared pointer, so what is learnt of its size is kept for as
// long as that copy lives: an edit costs a look at the one project it changed and at the small
// rest of the state, never an encoding of the whole. That look is first a bound (every number
// counted at its longest, nothing formatted); the exact size is measured only when the bounds
// come near the limit.
class StateSizes {
  public:
    // The encoded size of `project`, exactly (counted, not kept as text).
    std::uint64_t project(const SharedProject& project);
    // The encoded size of the state's own members, its `projects` member written empty.
    static std::uint64_t rest(const AppState& state);
    // What `projects` add to that, exactly: each project and the commas between them.
    std::uint64_t projects(const ProjectList& list);
    std::uint64_t whole(const AppState& state, const ProjectList& list) {
        return rest(state) + projects(list);
    }
    // Whether the state with `list` as its projects would take more than `limit` bytes; exact
    // measures are taken only when the bounds pass the limit.
    bool wouldPass(std::uint64_t restBytes, const ProjectList& list, std::uint64_t limit);

  private:
    struct Entry {
        std::weak_ptr<const Project> owner;  // an entry whose project is gone is stale
        std::uint64_t bytes = 0;
        bool exact = false;  // else an upper bound
    };
    Entry& entry(const SharedProject& project, bool exact);
    std::uint64_t sum(const ProjectList& list, bool exact);
    void dropStale();

    std::unordered_map<const Project*, Entry> known_;
    std::size_t dropAt_ = 1024;
};

}  // namespace pelkor
