// element_path_cache.cpp - Building and keeping the element paths.
#include "desktop/canvas/element_path_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/model/canvas/element_figure.h"

namespace pelkor {

namespace {

// Each polyline opens a sub-path of its own with moveTo, so separate runs are never joined by a
// line. front() needs every polyline to hold at least one point.
QPainterPath strokePath(const DesignElement& element) {
    QPainterPath path;
    for (const std::vector<Point>& line : elementStrokePolylines(element)) {
        path.moveTo(line.front().x, line.front().y);
        for (std::size_t i = 1; i < line.size(); ++i) {
            path.lineTo(line[i].x, line[i].y);
        }
    }
    return path;
}

// Point-based elements hold their place in their points; the others are placed by x and y.
bool placedByBox(const std::string& type) {
    return type != "polyline" && type != "draw" && type != "barcode" && type != "path";
}

// With the odd-even rule a contour inside another cuts a hole: a point within both is enclosed
// twice and stays empty, whichever way the contours run. Every contour must hold at least one
// point.
QPainterPath fillPath(const DesignElement& element) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const VectorOps::Contour& contour : elementFillContours(element)) {
        path.moveTo(contour.pts.front().x, contour.pts.front().y);
        for (std::size_t i = 1; i < contour.pts.size(); ++i) {
            path.lineTo(contour.pts[i].x, contour.pts[i].y);
        }
        path.closeSubpath();
    }
    return path;
}

}  // namespace

// Only these two builders are known to follow x and y, so only this constructor sets placed_. With
// other builders placeOf gives nothing and moveTo refuses, so each change is a full build.
ElementPathCache::ElementPathCache() : ElementPathCache(strokePath, fillPath) {
    placed_ = true;
}

// The first frame raises the generation from 0 to 1, which keeps 0 free for entries last used
// outside a frame. A null project raises it every time, so it never counts as the same project.
void ElementPathCache::beginFrame(SharedProject project) {
    ++frame_;
    open_ = true;
    if (project == nullptr || project != project_) {
        ++generation_;
    }
    // Holding the project keeps its elements alive, so an address remembered in Entry::source
    // cannot come to mean an element of a newer project while the generation stands.
    project_ = std::move(project);
}

// Tries the id, then the id with a separator and 1, 2 and so on, up to the first fitting or free
// key. With two elements of id "a" in one frame, the first takes "a" and paths() stamps it with
// the frame; the second finds it taken and gets the key ending in 1. Outside a frame, an element
// that matches no copy reuses the first entry of its id, so a new entry is made only when the id
// has none.
ElementPathCache::Entry& ElementPathCache::entryFor(const DesignElement& element) {
    std::string key = element.id;
    Entry* fallback = nullptr;
    for (std::size_t n = 1;; ++n) {
        const auto it = entries_.find(key);
        if (it == entries_.end()) {
            if (!open_ && fallback != nullptr) {
                return *fallback;
            }
            return entries_.try_emplace(std::move(key)).first->second;
        }
        Entry& entry = it->second;
        if (entry.source == &element) {
            return entry;
        }
        if (open_ && entry.frame != frame_) {
            return entry;  // not yet taken by another element of this frame
        }
        if (!open_ && entry.element == element) {
            return entry;
        }
        if (fallback == nullptr) {
            fallback = &entry;
        }
        key = element.id + '\x1f' + std::to_string(n);
    }
}

std::optional<Point> ElementPathCache::placeOf(const DesignElement& element) const {
    // Qt leaves points that are not finite out of a path; a translation would not.
    if (!placed_ || !placedByBox(element.type) || !std::isfinite(element.x) ||
        !std::isfinite(element.y)) {
        return std::nullopt;
    }
    return Point{element.x, element.y};
}

// Makes the stroke at the origin and translates it: an element at (30, 20) is built at (0, 0) and
// moved by (30, 20). The copy taken first is what later calls compare with and what buildFill
// builds from.
void ElementPathCache::build(Entry& entry, const DesignElement& element) {
    entry.element = element;
    const std::optional<Point> place = placeOf(element);
    if (place) {
        DesignElement frame = element;
        frame.x = 0;
        frame.y = 0;
        entry.frameStroke = buildStroke_(frame);
    } else {
        entry.frameStroke = buildStroke_(element);
    }
    entry.at = place.value_or(Point{});
    entry.frameFill = QPainterPath();
    // Replacing the whole of Paths also drops the old fill and its picture; paths() builds the
    // fill again when it is asked for.
    entry.paths =
        Paths{entry.frameStroke.translated(entry.at.x, entry.at.y), QPainterPath(), false, {}};
    entry.built = true;
    ++rebuilds_;
}

// Works from the entry's copy and its `at`, so build or moveTo must have brought both up to date.
void ElementPathCache::buildFill(Entry& entry) const {
    if (placeOf(entry.element)) {
        DesignElement frame = entry.element;
        frame.x = 0;
        frame.y = 0;
        entry.frameFill = buildFill_(frame);
    } else {
        entry.frameFill = buildFill_(entry.element);
    }
    entry.paths.fill = entry.frameFill.translated(entry.at.x, entry.at.y);
    entry.paths.fillBuilt = true;
}

// A refusal may leave the copy with the new x and y but otherwise old fields, so the caller must
// build after false.
bool ElementPathCache::moveTo(Entry& entry, const DesignElement& element) {
    const std::optional<Point> to = placeOf(element);
    if (!to || !placeOf(entry.element)) {
        return false;
    }
    // Put at the new place, the copy equals the element only when nothing else differs (when
    // something does, the caller builds the entry again from the element).
    entry.element.x = element.x;
    entry.element.y = element.y;
    if (!(entry.element == element)) {
        return false;
    }
    entry.at = *to;
    // Translated from the path at the origin, not from the last placed one: going from x = 10 to x
    // = 25 shifts by 25, not by a further 15, so rounding does not add up over many moves.
    entry.paths.stroke = entry.frameStroke.translated(to->x, to->y);
    if (entry.paths.fillBuilt) {
        entry.paths.fill = entry.frameFill.translated(to->x, to->y);
    }
    entry.paths.fillPicture = FillPicture{};  // drawn at the old place
    ++moves_;
    return true;
}

// Takes the cheapest way that holds: no comparison, an equal copy, a move, then a build. The
// reference stays valid while other entries are added, but not once endFrame erases its entry.
const ElementPathCache::Paths& ElementPathCache::paths(const DesignElement& element,
                                                       bool withFill) {
    Entry& entry = entryFor(element);
    // The same element of the same live project as when the entry was last used in a frame.
    const bool trusted =
        open_ && project_ != nullptr && entry.generation == generation_ && entry.source == &element;
    if (!entry.built || (!trusted && !(entry.element == element) && !moveTo(entry, element))) {
        build(entry, element);
    }
    if (withFill && !entry.paths.fillBuilt) {
        buildFill(entry);
    }
    entry.source = &element;
    // The 0 makes the next frame compare the element again, since no project vouched for it here.
    entry.generation = open_ ? generation_ : 0;
    if (open_) {
        entry.frame = frame_;
    }
    return entry.paths;
}

// The project stays held after the frame, so the next frame can still recognise its elements
// without comparing them.
void ElementPathCache::endFrame(bool dropUndrawn) {
    open_ = false;
    if (!dropUndrawn) {
        return;
    }
    std::erase_if(entries_, [this](const auto& item) { return item.second.frame != frame_; });
}

// Pictures drawn since the last call are stamped with the current frame and their flag is cleared
// for the next round. With sizes 30, 30 and 20 and a budget of 64, the total of 80 is too much, so
// the longest undrawn goes; if that is a 30, the remaining 50 fits and the rest stay. Pictures
// just drawn come last but can go too when they alone exceed the budget.
void ElementPathCache::keepFillPicturesWithin(std::size_t budget, bool whole) {
    std::size_t total = 0;
    std::vector<Entry*> held;
    for (auto& [key, entry] : entries_) {
        FillPicture& picture = entry.paths.fillPicture;
        if (picture.image.isNull()) {
            continue;
        }
        if (picture.drawn) {
            picture.drawn = false;
            entry.drawnAt = frame_;
        } else if (whole) {
            picture.image = QImage();
            continue;
        }
        total += static_cast<std::size_t>(picture.image.sizeInBytes());
        held.push_back(&entry);
    }
    if (total <= budget) {
        return;
    }
    std::sort(held.begin(), held.end(),
              [](const Entry* a, const Entry* b) { return a->drawnAt < b->drawnAt; });
    for (Entry* entry : held) {
        if (total <= budget) {
            break;
        }
        QImage& image = entry->paths.fillPicture.image;
        total -= static_cast<std::size_t>(image.sizeInBytes());
        image = QImage();
    }
}

std::size_t ElementPathCache::fillPictureBytes() const {
    std::size_t total = 0;
    for (const auto& [key, entry] : entries_) {
        total += static_cast<std::size_t>(entry.paths.fillPicture.image.sizeInBytes());
    }
    return total;
}

std::size_t ElementPathCache::fillPictures() const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(),
        [](const auto& item) { return !item.second.paths.fillPicture.image.isNull(); }));
}

}  // namespace pelkor
