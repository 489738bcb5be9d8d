// kept_versions.cpp - Whether a library already holds a version of a project that a kept file,
// or a copy of one, brings back.
#include "app/files/kept_versions.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace pelkor {

// Matches projects by id and `updatedAt` together, so an edited project counts as another version.
// The pairs a kept project may be known by, its own first, are looked up among those a library
// holds, where each match is either sure or only likely. Settling edits the library's records in
// place, and its result tells whether they changed.
std::vector<KeptBack> versionsOf(const std::string& fileName, const std::string& id,
                                 double updatedAt, const std::vector<KeptBack>& fileRecords) {
    std::vector<KeptBack> versions{KeptBack{fileName, id, updatedAt, {}}};
    // A library's records name its own projects, so one step back reaches every version.
    for (const KeptBack& record : fileRecords) {
        // With a record that "a" at 5 became "b", project "b" at 5 also yields "a" at 5; "b" at 9
        // yields only itself.
        if (record.saysWhatItBecame() && record.libraryId == id && record.updatedAt == updatedAt &&
            record.id != id) {
            versions.push_back(KeptBack{record.file, record.id, record.updatedAt, {}});
        }
    }
    return versions;
}

HeldVersions::HeldVersions(const ProjectList& projects, const std::vector<KeptBack>& records) {
    std::set<std::string> ids;
    // Where projects share a time, `emplace` keeps the first in list order.
    std::unordered_map<double, std::string> byTime;
    for (const SharedProject& p : projects) {
        held_.insert_or_assign(std::pair(p->id, p->updatedAt), Holder{p->id, true});
        ids.insert(p->id);
        byTime.emplace(p->updatedAt, p->id);
    }
    for (const KeptBack& record : records) {
        if (record.saysWhatItBecame() && ids.contains(record.libraryId)) {
            held_.insert_or_assign(std::pair(record.id, record.updatedAt),
                                   Holder{record.libraryId, true});
        }
    }
    // Runs last, and with `emplace`: a match by time alone must not displace a sure holder.
    for (const KeptBack& record : records) {
        if (auto likely = byTime.find(record.updatedAt);
            !record.saysWhatItBecame() && likely != byTime.end()) {
            held_.emplace(std::pair(record.id, record.updatedAt), Holder{likely->second, false});
        }
    }
}

// A sure match wins even after a likely one; failing that, the first likely one is given.
std::optional<std::string> HeldVersions::holder(const std::vector<KeptBack>& versions) const {
    std::optional<std::string> likely;
    for (const KeptBack& version : versions) {
        if (auto found = held_.find({version.id, version.updatedAt}); found != held_.end()) {
            if (found->second.sure) {
                return found->second.id;
            }
            likely = likely.value_or(found->second.id);
        }
    }
    return likely;
}

bool HeldVersions::holdsSurely(const std::vector<KeptBack>& versions) const {
    return std::any_of(versions.begin(), versions.end(), [this](const KeptBack& version) {
        auto found = held_.find({version.id, version.updatedAt});
        return found != held_.end() && found->second.sure;
    });
}

bool settleKeptRecords(std::vector<KeptBack>& records, const ProjectList& projects) {
    std::set<std::string> ids;
    std::set<double> times;
    std::set<std::pair<std::string, double>> versions;
    for (const SharedProject& p : projects) {
        ids.insert(p->id);
        times.insert(p->updatedAt);
        versions.emplace(p->id, p->updatedAt);
    }
    bool changed = false;
    for (KeptBack& record : records) {
        if (!record.saysWhatItBecame() && versions.contains({record.id, record.updatedAt})) {
            record.libraryId = record.id;
            changed = true;
        }
    }
    // Comes after the loop above: a record just given its `libraryId` is now kept by id, so it
    // outlasts later edits of the project. One still without it goes once no project has its time.
    changed |= std::erase_if(records, [&](const KeptBack& record) {
                   return record.saysWhatItBecame() ? !ids.contains(record.libraryId)
                                                    : !times.contains(record.updatedAt);
               }) > 0;
    return changed;
}

}  // namespace pelkor
