// element_path_cache.cpp - Building and keeping the element paths.
#include "desktop/canvas/element_path_cache.h"

#include <vector>

#include "desktop/model/canvas/element_figure.h"

namespace pelkor {

namespace {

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

ElementPathCache::ElementPathCache() : ElementPathCache(strokePath, fillPath) {}

void ElementPathCache::beginFrame(SharedProject project) {
    ++frame_;
    sameProject_ = project != nullptr && project == project_;
    project_ = std::move(project);
}

const ElementPathCache::Paths& ElementPathCache::paths(const DesignElement& element,
                                                       bool withFill) {
    auto [it, inserted] = entries_.try_emplace(element.id);
    Entry& entry = it->second;
    // An id met twice in one frame (a damaged project) is compared even in the same project.
    const bool trusted = sameProject_ && entry.frame != frame_;
    if (inserted || (!trusted && !(entry.element == element))) {
        entry.element = element;
        entry.paths = Paths{buildStroke_(element), QPainterPath(), false, {}};
        ++rebuilds_;
    }
    if (withFill && !entry.paths.fillBuilt) {
        entry.paths.fill = buildFill_(element);
        entry.paths.fillBuilt = true;
    }
    entry.frame = frame_;
    return entry.paths;
}

void ElementPathCache::endFrame(bool dropUndrawn) {
    if (!dropUndrawn) {
        return;
    }
    std::erase_if(entries_, [this](const auto& item) { return item.second.frame != frame_; });
}

}  // namespace pelkor
