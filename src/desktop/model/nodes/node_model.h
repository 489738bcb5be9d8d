// node_model.h - The node lists of an element under node editing: reading them, writing them
// back, the results a commit makes of them, and the hit tests on nodes and segments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry/shapes/point.h"
#include "model/design/design_element.h"
#include "model/design/point_f.h"
#include "model/design/project.h"

namespace pelkor {

// One node list; a closed one has a segment from its last node back to its first.
struct NodeContour {
    std::vector<PointF> pts;
    bool closed = false;

    bool operator==(const NodeContour&) const = default;
};

// The segment of list `c` that starts at node `i`, the nearest point on it and its parameter.
struct NodeSegmentHit {
    int c = 0;
    int i = 0;
    PointF p;
    double t = 0;
};

// A handle counts only with both coordinates.
bool hasInHandle(const PointF& p);
bool hasOutHandle(const PointF& p);
bool hasHandles(const PointF& p);
Point anchorOf(const PointF& p);
PointF plainNode(Point p);
// Straight when the start has no outgoing and the end no incoming handle.
bool segmentIsStraight(const PointF& start, const PointF& end);
// The node with its position and complete handles moved by d.
PointF movedNode(const PointF& p, Point d);
// The points of the segment from start to end: the start, the curve's inner points (8 to 400
// steps) and the end.
std::vector<Point> segmentPoints(const PointF& start, const PointF& end);

// The smallest node count a list keeps: 3 closed, 2 open.
std::size_t minimumNodes(const NodeContour& list);
// Whether (c, i) names a node of the lists.
bool namesNode(const std::vector<NodeContour>& lists, int c, int i);

// The element's node lists: the Bézier lists while they agree with the flattened points, else
// those points; a polyline or draw of 4 or more points whose ends lie within 0.01 is closed and
// loses its repeated end. Other types have none.
std::vector<NodeContour> nodeContours(const DesignElement& element);
// Stores the lists: every list of a "path" as a closed subpath; the first list of any other
// type, its first node repeated at the end when closed. Curves keep `bez`, else it is cleared.
void writeNodeContours(DesignElement& element, const std::vector<NodeContour>& lists);
// Whether nodeContours gives the lists back after writeNodeContours into an element of the type.
bool readsBackUnchanged(const std::string& type, const std::vector<NodeContour>& lists);
// Writes the lists into the element with the id where it stands; no such element: nothing.
void writeNodeContoursInProject(Project& project, const std::string& id,
                                const std::vector<NodeContour>& lists);
// What a commit replaces the element with: the closed lists (3+ nodes) as one "path" keeping
// the id, then each open list (2+ nodes) as a "polyline" ("draw" for a draw) with fill off and
// a new id unless it comes first. Empty when no list is big enough.
std::vector<DesignElement> nodeCommitResults(const DesignElement& element,
                                             const std::vector<NodeContour>& lists);

// The nearest segment within `tolerance` mm; ties keep the earlier list, segment and piece.
std::optional<NodeSegmentHit> nearestSegment(const DesignElement& element, Point point,
                                             double tolerance);
std::optional<NodeSegmentHit> nearestSegment(const std::vector<NodeContour>& lists, Point point,
                                             double tolerance);
// The node nearest the point within `tolerance` (a later one only when strictly nearer).
struct NodeHit {
    int c = 0;
    int i = 0;
};
std::optional<NodeHit> nearestNode(const std::vector<NodeContour>& lists, Point point,
                                   double tolerance);
// The node tool's pick tolerance in mm at the zoom (view points per mm).
double nodeTolerance(double zoom);

// Inserts a node into the segment starting at node i of list c at parameter t: the point
// itself on a straight segment, an exact de Casteljau split of a curve. Nothing unless (c, i)
// names a node.
void splitBezierSegment(std::vector<NodeContour>& lists, int c, int i, double t, Point point);
// The body of the pointer's insertion: splits the hit segment of the element with the id and
// writes it back in place.
void insertNodeInProject(Project& project, const std::string& id, const NodeSegmentHit& hit);

}  // namespace pelkor
