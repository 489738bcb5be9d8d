// node_drag.h - Writing the node lists of a running node or handle drag into the element, so that
// a step re-flattens only the segments next to the moved nodes.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "desktop/model/nodes/node_model.h"
#include "model/design/design_element.h"
#include "model/design/point_f.h"
#include "model/design/project.h"

namespace pelkor {

// Writes lists that differ from the drag's base only at some nodes, with the same result as
// writeNodeContours. The base's flattened lists are made once, when the drag begins; a step
// copies them with the segments next to the moved nodes flattened again, or, when the element
// still holds what the last step wrote and those segments keep their point counts, overwrites
// just those points in place.
class NodeDragWriter {
  public:
    // A node of the lists: list, index.
    using NodeIndex = std::pair<std::size_t, std::size_t>;

    // Prepares a drag of the element's nodes starting from `base`.
    void begin(const DesignElement& element, const std::vector<NodeContour>& base);
    // Writes `lists` (the base with the nodes at `moved` changed) into the element with the id
    // in the project. `continues`: the project holds what the last write made.
    void write(Project& project, const std::string& id, const std::vector<NodeContour>& lists,
               const std::vector<NodeIndex>& moved, bool continues);

  private:
    // A stored list (a list of `bez`, or the one list flattened into `points`) flattened.
    struct Flat {
        std::vector<PointF> points;
        std::vector<std::size_t> anchorAt;  // where each node's point stands in `points`
    };
    // A segment whose points a step computes again, and those points.
    struct Span {
        std::size_t list = 0;
        std::size_t start = 0;  // its start node in the stored list
        std::vector<PointF> inner;

        bool sameSegment(const Span& other) const {
            return list == other.list && start == other.start;
        }
    };

    bool fits(const DesignElement& element, const std::vector<NodeContour>& lists,
              const std::vector<NodeIndex>& moved) const;
    void collectChanges(const std::vector<NodeContour>& lists, const std::vector<NodeIndex>& moved);
    bool layoutKept() const;
    void writeInPlace(DesignElement& element, const std::vector<NodeContour>& lists);
    void writeWhole(DesignElement& element, const std::vector<NodeContour>& lists);
    void spliceFromBase(std::size_t list, const std::vector<NodeContour>& lists,
                        std::vector<PointF>& out, std::vector<std::size_t>& anchorAt) const;

    std::string id_;
    std::string type_;
    bool path_ = false;
    bool curves_ = false;
    std::vector<NodeContour> base_;
    std::vector<Flat> baseFlat_;
    // Where the last write put each node, and its moved nodes and segments.
    struct Layout {
        std::vector<std::size_t> anchorAt;
        std::size_t size = 0;
    };
    std::vector<Layout> last_;
    std::vector<NodeIndex> lastNodes_;
    std::vector<Span> lastSpans_;
    bool lastValid_ = false;
    // Per step, reused between steps.
    std::vector<NodeIndex> nodes_;  // moved nodes of the stored lists
    std::vector<Span> spans_;
    std::vector<std::vector<PointF>> stored_;
};

}  // namespace pelkor
