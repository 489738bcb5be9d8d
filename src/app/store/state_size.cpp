// state_size.cpp - The size of the application state as saved, known a project at a time.
#include "app/store/state_size.h"

#include <algorithm>
#include <span>
#include <unordered_set>

#include "model/text/json_path.h"
#include "model/text/json_record.h"
#include "model/text/json_writer.h"

namespace pelkor {

namespace {

// The most one byte of a text can take once written: a control character as "\u001f".
constexpr std::uint64_t kMostPerTextByte = 6;

template <class Record>
std::uint64_t boundOf(const Record& record) {
    JsonPath::Root root;
    JsonWriter out = JsonWriter::bounding();
    (void)writeJson(out, record, JsonPath(root));
    return out.size();
}

// A point with both handles, every number at its longest, and the comma after it.
std::uint64_t mostPerPoint() {
    static const std::uint64_t bytes = [] {
        PointF point;
        point.ix = point.iy = point.ox = point.oy = 0;
        return boundOf(point) + 1;
    }();
    return bytes;
}

// An element with every optional member present, its texts and lists empty, every number at
// its longest: what an element takes besides its texts, lists and variable text.
std::uint64_t mostPerElementFrame() {
    static const std::uint64_t bytes = [] {
        DesignElement e;
        e.id.clear();
        e.type.clear();
        e.fontFamily.clear();
        e.mode.clear();
        e.text = e.fontFace = e.src = e.name = e.groupId = e.alignX = e.alignY = std::string();
        e.points = std::vector<PointF>();
        e.paths = std::vector<std::vector<PointF>>();
        e.bez = std::vector<std::vector<PointF>>();
        e.tabs = std::vector<double>();
        e.layer = 0;
        e.adjust = ImageAdjust();
        e.textScaleX = e.tabWidth = e.hSpace = e.vSpace = 0;
        e.distort = e.weld = false;
        return boundOf(e) + 1;  // and its comma
    }();
    return bytes;
}

std::uint64_t textBound(const std::string& text) {
    return kMostPerTextByte * text.size();
}

std::uint64_t textBound(const std::optional<std::string>& text) {
    return text ? textBound(*text) : 0;
}

std::uint64_t pointsBound(const std::vector<PointF>& points) {
    return mostPerPoint() * points.size() + 2;
}

std::uint64_t pathsBound(const SharedList<std::vector<PointF>>& paths) {
    std::uint64_t bytes = 0;
    if (paths) {
        for (const std::vector<PointF>& path : *paths) {
            bytes += pointsBound(path) + 1;
        }
    }
    return bytes;
}

// An upper bound of an element's encoded size, from its counts: no point is looked at.
std::uint64_t elementBound(const DesignElement& e) {
    std::uint64_t bytes = mostPerElementFrame();
    bytes += textBound(e.id) + textBound(e.type) + textBound(e.fontFamily) + textBound(e.mode) +
             textBound(e.text) + textBound(e.fontFace) + textBound(e.src) + textBound(e.name) +
             textBound(e.groupId) + textBound(e.alignX) + textBound(e.alignY);
    if (e.points) {
        bytes += pointsBound(*e.points);
    }
    bytes += pathsBound(e.paths) + pathsBound(e.bez);
    if (e.tabs) {
        bytes += 25 * e.tabs->size();  // the longest number and its comma
    }
    if (e.vt) {
        bytes += boundOf(*e.vt) + 6;  // and its key
    }
    return bytes;
}

std::uint64_t frameBound(const Project& project) {
    JsonPath::Root root;
    JsonWriter out = JsonWriter::bounding();
    (void)writeJsonFrame(out, project, JsonPath(root));
    return out.size();
}

// Whether the element is the one before, unchanged: its lists are the same ones (shared, not
// compared point by point) and every other member is equal.
bool unchanged(const DesignElement& before, const DesignElement& now) {
    return before.points.sharesWith(now.points) && before.paths.sharesWith(now.paths) &&
           before.bez.sharesWith(now.bez) && before == now;
}

}  // namespace

std::uint64_t projectSizeBound(const Project& project) {
    std::uint64_t bytes = frameBound(project);
    for (const DesignElement& e : project.elements) {
        bytes += elementBound(e);
    }
    return bytes;
}

std::uint64_t projectGrowthBound(const Project& before, const Project& now) {
    // The frame as it is now bounds how much it grew; so does each changed element.
    std::uint64_t bytes = frameBound(now);
    for (std::size_t i = 0; i < now.elements.size(); ++i) {
        if (i < before.elements.size() && unchanged(before.elements[i], now.elements[i])) {
            continue;
        }
        bytes += elementBound(now.elements[i]);
    }
    return bytes;
}

std::uint64_t StateSizes::measure(const Project& project) {
    JsonPath::Root root;
    JsonWriter out = JsonWriter::measuring();
    // A project that cannot be encoded counts what was measured: its save fails and says so.
    (void)writeJson(out, project, JsonPath(root));
    return out.size();
}

std::uint64_t StateSizes::rest(const AppState& state) {
    JsonPath::Root root;
    JsonWriter out = JsonWriter::measuring();
    (void)writeJson(out, state, std::span<const SharedProject>(), JsonPath(root));
    return out.size();
}

std::uint64_t StateSizes::tagBytes(const Project& project) {
    JsonPath::Root root;
    JsonWriter out = JsonWriter::measuring();
    (void)writeJson(out, project.id, JsonPath(root));
    (void)writeJson(out, project.name, JsonPath(root));
    (void)writeJson(out, project.archived, JsonPath(root));
    (void)writeJson(out, project.categoryId, JsonPath(root));
    (void)writeJson(out, project.createdAt, JsonPath(root));
    (void)writeJson(out, project.updatedAt, JsonPath(root));
    return out.size();
}

std::uint64_t StateSizes::stampBytes(const Project& project) {
    JsonPath::Root root;
    JsonWriter out = JsonWriter::measuring();
    (void)writeJson(out, project.updatedAt, JsonPath(root));
    return out.size();
}

const StateSizes::Entry* StateSizes::find(const SharedProject& project) const {
    auto found = known_.find(project.get());
    if (found == known_.end() || found->second.owner.expired()) {
        return nullptr;
    }
    return &found->second;
}

void StateSizes::keep(const SharedProject& project, std::uint64_t bytes, Tier tier) {
    if (known_.size() >= dropAt_) {
        dropStale();
    }
    known_[project.get()] = Entry{project, bytes, tier};
}

void StateSizes::learn(const SharedProject& project, std::uint64_t bytes) {
    if (!project) {
        return;
    }
    keep(project, bytes, Tier::Exact);
    learnt_[project->id] = Learnt{project, bytes};
}

ProjectList StateSizes::learnAll(const ProjectList& list, const std::vector<std::uint64_t>& bytes) {
    for (std::size_t i = 0; i < list.size() && i < bytes.size(); ++i) {
        learn(list[i], bytes[i]);
    }
    return forgetAllBut(list);
}

ProjectList StateSizes::forgetAllBut(const ProjectList& list) {
    std::unordered_set<std::string_view> ids;
    for (const SharedProject& p : list) {
        if (p) {
            ids.insert(p->id);
        }
    }
    // Versions kept for projects since removed would only hold their memory.
    ProjectList gone;
    for (auto it = learnt_.begin(); it != learnt_.end();) {
        if (ids.contains(it->first)) {
            ++it;
            continue;
        }
        gone.push_back(std::move(it->second.version));
        it = learnt_.erase(it);
    }
    return gone;
}

bool StateSizes::learnRetagged(const SharedProject& before, const SharedProject& now) {
    const Entry* entry = before ? find(before) : nullptr;
    if (entry == nullptr || entry->tier != Tier::Exact || !now) {
        return false;
    }
    learn(now, entry->bytes - tagBytes(*before) + tagBytes(*now));
    return true;
}

ProjectList StateSizes::unlearnt(const ProjectList& list) const {
    ProjectList missing;
    for (const SharedProject& p : list) {
        const Entry* entry = p ? find(p) : nullptr;
        if (p && (entry == nullptr || entry->tier != Tier::Exact)) {
            missing.push_back(p);
        }
    }
    return missing;
}

std::uint64_t StateSizes::projectBound(const SharedProject& project, Tier tier) {
    const Entry* entry = find(project);
    if (entry != nullptr && entry->tier >= tier) {
        return entry->bytes;
    }
    std::uint64_t bytes = 0;
    auto before = learnt_.find(project->id);
    if (tier == Tier::Counted || before == learnt_.end()) {
        bytes = projectSizeBound(*project);
        tier = Tier::Counted;
    } else {
        bytes = before->second.bytes + projectGrowthBound(*before->second.version, *project);
        if (entry != nullptr) {
            bytes = std::min(bytes, entry->bytes);
        }
    }
    keep(project, bytes, tier);
    return bytes;
}

std::uint64_t StateSizes::exact(const SharedProject& project) {
    if (const Entry* entry = find(project); entry != nullptr && entry->tier == Tier::Exact) {
        return entry->bytes;
    }
    const std::uint64_t bytes = measure(*project);
    ++measuredHere_;
    learn(project, bytes);
    return bytes;
}

std::uint64_t StateSizes::bound(const ProjectList& list, Tier tier) {
    std::uint64_t bytes = 0;
    for (const SharedProject& p : list) {
        bytes += p ? projectBound(p, tier) : 0;
    }
    // The commas between the projects.
    return bytes + (list.empty() ? 0 : list.size() - 1);
}

std::uint64_t StateSizes::bound(const ProjectList& list) {
    return bound(list, Tier::Counted);
}

std::uint64_t StateSizes::projects(const ProjectList& list) {
    std::uint64_t bytes = 0;
    for (const SharedProject& p : list) {
        bytes += p ? exact(p) : 0;
    }
    return bytes + (list.empty() ? 0 : list.size() - 1);
}

bool StateSizes::wouldPass(std::uint64_t restBytes, const ProjectList& list, std::uint64_t limit) {
    if (restBytes + bound(list, Tier::Counted) <= limit ||
        restBytes + bound(list, Tier::Grown) <= limit) {
        return false;
    }
    return restBytes + projects(list) > limit;
}

void StateSizes::dropStale() {
    std::erase_if(known_, [](const auto& entry) { return entry.second.owner.expired(); });
    // Live copies (undo steps, snapshots) stay; the next sweep waits until as many again came.
    dropAt_ = std::max<std::size_t>(1024, known_.size() * 2);
}

}  // namespace pelkor
