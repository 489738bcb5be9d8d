// cut_order.h - The order of a job's layer sections and of the elements inside each.
#pragma once

#include <optional>
#include <vector>

#include "gcode/order/cut_optimize.h"
#include "geometry/shapes/point.h"
#include "geometry/text/text_outline.h"
#include "model/design/design_element.h"
#include "model/design/layer_params.h"

namespace pelkor::Gcode {

// One layer of the writer with its elements; never empty.
struct LayerSection {
    std::optional<LayerParams> layer;
    std::vector<DesignElement> elements;

    bool operator==(const LayerSection&) const = default;
};

// Elements ordered as a unit: a group, or a single element.
using Block = std::vector<DesignElement>;

// Without `orderByLayer` the sections go left to right by the mean x of their first element's
// outline; inside each section the elements go through orderGroupElements.
std::vector<LayerSection> optimizeCutOrder(std::vector<LayerSection> sections,
                                           const CutOptimize& options,
                                           double curveToleranceMm = kDefaultCurveToleranceMm);

// Groups kept together (with `orderByGroup`), blocks and elements ordered by direction or by
// nearest neighbour, then with `innerFirst` the most deeply nested elements first.
std::vector<DesignElement> orderGroupElements(std::vector<DesignElement> elements,
                                              const CutOptimize& options,
                                              double curveToleranceMm = kDefaultCurveToleranceMm);

// One block per element without a group, one per group id at the place of its first member.
std::vector<Block> blocksByGroupId(std::vector<DesignElement> elements);

// A direction sorts by block centroid (stable); else reduceTravel or reduceTurns orders by
// nearest neighbour; else nothing changes.
std::vector<Block> orderBlocks(std::vector<Block> blocks, const CutOptimize& options,
                               double curveToleranceMm = kDefaultCurveToleranceMm);
std::vector<DesignElement> orderWithinBlock(std::vector<DesignElement> elements,
                                            const CutOptimize& options,
                                            double curveToleranceMm = kDefaultCurveToleranceMm);

// Greedy nearest neighbour by block centroid from the origin; with `reduceTurns` a block
// behind the last move counts twice its distance.
std::vector<Block> nearestNeighbourOrder(std::vector<Block> blocks, bool reduceTurns,
                                         double curveToleranceMm = kDefaultCurveToleranceMm);

// The mean of the element's finite outline points; the centre of its stored box without any.
Point elementCentroid(const DesignElement& element,
                      double curveToleranceMm = kDefaultCurveToleranceMm);
// The mean of the element centroids; (0, 0) for an empty block.
Point blockCentroid(const Block& block, double curveToleranceMm = kDefaultCurveToleranceMm);

}  // namespace pelkor::Gcode
