// kept_versions.h - Whether a library already holds a version of a project that a kept file,
// or a copy of one, brings back: one rule for every way kept projects come back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/store/project_order.h"
#include "model/app/kept_back.h"

namespace pelkor {

// What a project of the kept file `fileName` is, as records of its coming back (`libraryId`
// left for the caller): itself in that file first, then the versions it was in the kept files
// it came back from before, as the file's own records say (a whole state carries them). Only
// records that say which project they became count.
std::vector<KeptBack> versionsOf(const std::string& fileName, const std::string& id,
                                 double updatedAt, const std::vector<KeptBack>& fileRecords);

// The versions of projects a library holds, each with the id of its project that holds it: its
// projects as they are, and the versions in kept files its records say came back as one of them
// while it holds that one, edited since or not. A project the library let go comes back again.
//
// A record of an older version that does not say which project it became is only a likely
// holder, and only while the library holds a project of that very update time (coming back
// keeps it): enough not to bring the project back a second time, never enough to take it out
// of a file. Without such a project it counts for nothing, and the project comes back: at worst
// a second copy the user sees, never a project lost.
class HeldVersions {
  public:
    HeldVersions() = default;
    HeldVersions(const ProjectList& projects, const std::vector<KeptBack>& records);

    // The id of the library's project that holds, surely or likely, one of `versions` (from
    // versionsOf); none when none does.
    std::optional<std::string> holder(const std::vector<KeptBack>& versions) const;
    bool holds(const std::vector<KeptBack>& versions) const { return holder(versions).has_value(); }
    // Whether one of `versions` is surely held: a file may let that project go.
    bool holdsSurely(const std::vector<KeptBack>& versions) const;

  private:
    struct Holder {
        std::string id;
        bool sure = false;
    };
    std::map<std::pair<std::string, double>, Holder> held_;
};

// Tidies a library's records: those of projects it let go go; one that does not say which
// project it became says so where the library holds that very version (its id and update
// time), stays while the library holds a project of its update time, and goes otherwise.
// Whether any changed.
bool settleKeptRecords(std::vector<KeptBack>& records, const ProjectList& projects);

}  // namespace pelkor
