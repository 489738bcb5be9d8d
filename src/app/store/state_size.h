// state_size.h - The size of the application state as saved, known a project at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/store/project_order.h"
#include "model/app/app_state.h"

namespace pelkor {

// The saved state is the state's own members plus its projects, one after the other. Each
// project is immutable behind its shared pointer, so what is learnt of its size holds for as
// long as that copy lives. Sizes are learnt off the main thread: from the start's reader
// (each project's length in the stored text), from every save (which encodes each project
// anyway) and from a measure on a worker after a whole new state came in.
//
// A change is weighed by upper bounds that cost a look at the changed project's elements, never
// at their points: first one from the elements' counts; near the limit the last learnt size of
// the project with that id plus a bound of what differs from that version. Only when those
// pass the limit is a project not learnt yet measured exactly, here: near the limit, and only
// what changed since the last save.
class StateSizes {
  public:
    // The encoded size of `project`, exactly (counted, not kept as text). Any thread.
    static std::uint64_t measure(const Project& project);
    // The encoded size of the state's own members, its `projects` member written empty.
    static std::uint64_t rest(const AppState& state);
    // What the project's id, name, archive flag, category and times take of its encoding: a
    // project that differs from a measured one only in those has the size `bytes - tagBytes(before)
    // + tagBytes(now)`, without being measured again.
    static std::uint64_t tagBytes(const Project& project);
    // What the project's time of its last change takes of its encoding: every edit stamps it
    // anew, and its fraction of a millisecond may take a few digits more or less than before.
    static std::uint64_t stampBytes(const Project& project);
    // Learnt elsewhere: `bytes` is what `project` encodes to (or its length in the stored text).
    void learn(const SharedProject& project, std::uint64_t bytes);
    // The same for each of `list`, `bytes` in its order; versions of projects no longer in the
    // list are forgotten, and given back for the caller to let go where freeing them costs
    // nothing.
    [[nodiscard]] ProjectList learnAll(const ProjectList& list,
                                       const std::vector<std::uint64_t>& bytes);
    // Forgets the versions kept of projects not in `list` (a whole new library came in), given
    // back as learnAll gives them.
    [[nodiscard]] ProjectList forgetAllBut(const ProjectList& list);
    // `now` differs from `before` only in what tagBytes counts: its size follows from the one
    // learnt of `before`, when there is one (true then).
    bool learnRetagged(const SharedProject& before, const SharedProject& now);
    // The projects of `list` whose size is not learnt yet, for a worker to measure.
    ProjectList unlearnt(const ProjectList& list) const;
    // How many projects were measured exactly here, by the thread that weighs the changes.
    std::uint64_t measuredHere() const { return measuredHere_; }

    // An upper bound of what `list` adds to the rest: each project and the commas between.
    std::uint64_t bound(const ProjectList& list);
    // The same exactly; measures here what is not learnt.
    std::uint64_t projects(const ProjectList& list);
    std::uint64_t whole(const AppState& state, const ProjectList& list) {
        return rest(state) + projects(list);
    }
    // Whether the state with `list` as its projects would take more than `limit` bytes; exact
    // measures are taken only when the bounds pass the limit.
    bool wouldPass(std::uint64_t restBytes, const ProjectList& list, std::uint64_t limit);

  private:
    // How a size is known, each tier closer than the one before and dearer to find.
    enum class Tier {
        Counted,  // bounded from the elements' counts
        Grown,    // the last learnt size plus a bound of what changed since
        Exact,
    };
    struct Entry {
        std::weak_ptr<const Project> owner;  // an entry whose project is gone is stale
        std::uint64_t bytes = 0;
        Tier tier = Tier::Counted;
    };
    // The newest version of a project whose size was learnt, kept for the bound of the next.
    struct Learnt {
        SharedProject version;
        std::uint64_t bytes = 0;
    };
    const Entry* find(const SharedProject& project) const;
    std::uint64_t projectBound(const SharedProject& project, Tier tier);
    std::uint64_t bound(const ProjectList& list, Tier tier);
    std::uint64_t exact(const SharedProject& project);
    void keep(const SharedProject& project, std::uint64_t bytes, Tier tier);
    void dropStale();

    std::unordered_map<const Project*, Entry> known_;
    std::unordered_map<std::string, Learnt> learnt_;
    std::size_t dropAt_ = 1024;
    std::uint64_t measuredHere_ = 0;
};

// An upper bound of the encoded size of `project`, from its elements' counts alone.
std::uint64_t projectSizeBound(const Project& project);
// An upper bound of how much larger `now` encodes than `before` (the same project, changed):
// its elements that differ from those at the same place are bounded by their counts.
std::uint64_t projectGrowthBound(const Project& before, const Project& now);

}  // namespace pelkor
