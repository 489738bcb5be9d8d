// element_path_cache.h - Each element's outline as a QPainterPath, rebuilt only when it changes.
#pragma once

#include <QPainterPath>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "app/project_order.h"
#include "desktop/canvas/canvas_fill_picture.h"
#include "model/design/design_element.h"

namespace pelkor {

// Paths in bed millimetres (y up), drawn through the frame's view transform, so that zooming
// and panning rebuild nothing. An entry is rebuilt when its element differs in any field from
// the copy it was built from; entries of elements not drawn in a whole frame are dropped at its
// end.
// The builders default to the workspace canvas's figures.
class ElementPathCache {
  public:
    struct Paths {
        QPainterPath stroke;  // the edges, runs of connected edges as one sub-path
        QPainterPath fill;    // closed contours, even-odd; built on first use
        bool fillBuilt = false;
        mutable FillPicture fillPicture;  // the fill as last drawn
    };
    using Builder = QPainterPath (*)(const DesignElement&);

    ElementPathCache();
    ElementPathCache(Builder stroke, Builder fill) : buildStroke_(stroke), buildFill_(fill) {}

    // Elements of the same (immutable) project as the last frame are not compared again.
    void beginFrame(SharedProject project);
    // The paths of the element, with the fill built when `withFill`.
    const Paths& paths(const DesignElement& element, bool withFill);
    // Entries of elements not drawn since beginFrame are dropped unless `dropUndrawn` is false
    // (a frame that drew only some elements).
    void endFrame(bool dropUndrawn = true);

    // Stroke paths built since the cache was made (fill paths are not counted).
    std::size_t rebuilds() const { return rebuilds_; }
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        // Not a default element: that would draw a fresh random id for every new entry.
        DesignElement element{ForDecoding{}};
        Paths paths;
        std::size_t frame = 0;
    };

    Builder buildStroke_;
    Builder buildFill_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t frame_ = 0;
    SharedProject project_;
    bool sameProject_ = false;
    std::size_t rebuilds_ = 0;
};

}  // namespace pelkor
