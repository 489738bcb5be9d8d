// node_overlay.h - The node editor's part of the tool overlay: the outline, the selected segment,
// the handles and the node markers of the element under node editing, in view points. What the
// highlighted nodes cannot change is kept between frames, so that a painter can keep its picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/model/nodes/node_model.h"
#include "desktop/model/select/frame_drawing.h"
#include "geometry/shapes/point.h"

namespace pelkor {

class MacTools;
class MacWS;

// A node of the path under node editing: a 7 × 7 marker, a circle for a node with a handle, else
// a square; white with an accent rim of width 1, or red when selected.
struct NodeMarker {
    Point at;  // view points
    bool round = false;
    bool selected = false;

    bool operator==(const NodeMarker&) const = default;
};

// The outline of the segments between nodes that are not highlighted, and the markers of the
// unselected nodes: a drag or a handle drag moves none of it.
struct NodeOverlayFixed {
    OverlayShape outline;
    std::vector<NodeMarker> markers;

    bool operator==(const NodeOverlayFixed&) const = default;
};

// Drawn in this order: the fixed outline, `live` (the outline of the segments at highlighted
// nodes, the selected segment, the handle lines), the handle dots, the fixed markers, then the
// selected markers.
struct NodeOverlay {
    std::shared_ptr<const NodeOverlayFixed> fixed;  // the same object while it is unchanged
    OverlayDrawing live;
    OverlayShape handleDots;  // filled circles of one size
    std::vector<NodeMarker> markers;

    bool operator==(const NodeOverlay& other) const;
};

// Each node's part in a frame, per list: bit 0 highlighted (its handles shown, its segments
// drawn each frame), bit 1 selected.
using NodeRoles = std::vector<std::vector<std::uint8_t>>;

// The fixed part of the last frame, made again when the view, the roles or a node it draws
// changed.
class NodeOverlayCache {
  public:
    std::shared_ptr<const NodeOverlayFixed> fixed(const MacWS& ws,
                                                  const std::vector<NodeContour>& lists,
                                                  const NodeRoles& roles);

  private:
    bool holds(const MacWS& ws, const std::vector<NodeContour>& lists,
               const NodeRoles& roles) const;

    std::shared_ptr<const NodeOverlayFixed> fixed_;
    Point origin_;  // where the view put (0, 0) and (1, 1)
    Point unit_;
    std::vector<NodeContour> lists_;
    NodeRoles roles_;
};

// The node editor's drawing; empty unless the tool is "nodes" and the element exists.
NodeOverlay nodeOverlayDrawing(const MacWS& ws, const MacTools& tools);

}  // namespace pelkor
