// cut_order.cpp - The order of a job's layer sections and of the elements inside each.
#include "gcode/order/cut_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <unordered_map>

#include "gcode/emit/element_shape.h"
#include "gcode/order/nearest_walk.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor::Gcode {

namespace {

// A sort key: a comparison with NaN is false, which no sort can honour; NaN keys go last.
double sortable(double key) {
    // Infinite keys pass through unchanged, so a NaN key ties with a real +infinity and the stable
    // sort leaves the two in list order.
    return std::isnan(key) ? std::numeric_limits<double>::infinity() : key;
}

// All keys are sorted ascending, so the reversed directions negate the coordinate. With direction
// 2, centroids at x = 10 and x = 30 get the keys −10 and −30, and the one at 30 goes first.
double directionKey(std::int64_t direction, Point centroid) {
    switch (direction) {
        case 2:
            // The sign is flipped before sortable sees the key. Flipping it afterwards would turn
            // the +infinity that stands for NaN into −infinity and put that item first.
            return sortable(-centroid.x);
        case 3:
            return sortable(centroid.y);
        case 4:
            return sortable(-centroid.y);
        // Direction 0 does not get this far, because orderByCentroids tests for it before it
        // builds any keys.
        default:
            return sortable(centroid.x);
    }
}

// Indices 0 … n−1 stably sorted by their keys.
std::vector<std::size_t> sortedByKey(const std::vector<double>& keys) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The result lists indices by place: order[0] is the index of the item that goes first. Keys
    // {5, 2, 5} give {1, 0, 2}, the two equal keys staying in index order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

// The order of items with these centroids: a direction sort, a nearest-neighbour walk, or
// nothing (the identity).
std::vector<std::size_t> orderByCentroids(const std::vector<Point>& centroids,
                                          const CutOptimize& options) {
    // A direction wins over both nearest-neighbour options, which are then not looked at.
    if (centroids.size() >= 2 && options.direction != 0) {
        std::vector<double> keys;
        keys.reserve(centroids.size());
        for (Point c : centroids) {
            keys.push_back(directionKey(options.direction, c));
        }
        return sortedByKey(keys);
    }
    if (centroids.size() >= 2 && (options.reduceTravel || options.reduceTurns)) {
        // Each centroid serves as both entry and exit, so the walk jumps from centre to centre and
        // ignores where an element's path really ends. Either option starts the walk; only
        // reduceTurns adds the penalty for turning back.
        return nearestWalk(centroids, centroids, Point{0, 0}, options.reduceTurns).order;
    }
    // Lists of fewer than two items also end here, whatever the options say.
    std::vector<std::size_t> order(centroids.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    return order;
}

// Place k of the result gets items[order[k]], so A, B, C with the order {2, 0, 1} become C, A, B.
// The order must hold each index exactly once: a missing index loses its item, and a repeated one
// would read an item that has already been moved from.
template <class T>
std::vector<T> permuted(std::vector<T> items, const std::vector<std::size_t>& order) {
    std::vector<T> out;
    out.reserve(items.size());
    for (std::size_t i : order) {
        out.push_back(std::move(items[i]));
    }
    return out;
}

Point meanOf(std::span<const Point> points) {
    // Without this test an empty list would divide 0 by 0 and return NaN coordinates.
    if (points.empty()) {
        return {0, 0};
    }
    double sx = 0;
    double sy = 0;
    // Points are not filtered here, so one coordinate that is not finite makes that coordinate of
    // the mean not finite too.
    for (Point p : points) {
        sx += p.x;
        sy += p.y;
    }
    double n = static_cast<double>(points.size());
    return {sx / n, sy / n};
}

// Index lists standing for blocks: each element without a group alone, each group at the
// place of its first member.
std::vector<std::vector<std::size_t>> groupBlocks(const std::vector<DesignElement>& elements) {
    std::vector<std::vector<std::size_t>> blocks;
    std::unordered_map<std::string, std::size_t> blockOfGroup;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::optional<std::string>& group = elements[i].groupId;
        // Only an absent group id makes an element stand alone. An id that is present but empty is
        // a key like any other, and the elements that have it share a block.
        if (!group) {
            blocks.push_back({i});
            continue;
        }
        // blocks.size() is the index the new block will get if the group is new; for a known group
        // the stored index stays. Elements with the groups A, none, A, B give the blocks {0, 2},
        // {1}, {3}.
        auto [found, added] = blockOfGroup.try_emplace(*group, blocks.size());
        if (added) {
            blocks.emplace_back();
        }
        blocks[found->second].push_back(i);
    }
    return blocks;
}

// Most deeply nested first; equal depths keep the order reached.
std::vector<std::size_t> innerFirst(const std::vector<std::size_t>& order,
                                    const std::vector<DesignElement>& elements,
                                    const std::vector<ElementShape>& shapes) {
    // Shapes and ids are passed as pointers, in the order reached so far. They point into the
    // caller's vectors, so elements may only be moved after this function has returned.
    std::vector<const ElementShape*> orderedShapes;
    std::vector<const std::string*> ids;
    for (std::size_t i : order) {
        orderedShapes.push_back(&shapes[i]);
        ids.push_back(&elements[i].id);
    }
    std::vector<std::int64_t> depths = containmentDepths(orderedShapes, ids);
    // Looked up by id, as the order's own maps are: a later element of the same id wins.
    std::unordered_map<std::string, std::int64_t> depthOf;
    std::unordered_map<std::string, std::size_t> positionOf;
    // Both maps must be complete before the next loop reads them, because a later element can
    // still replace an entry. With ids a, b, a and depths 0, 1, 2, both a's end up with depth 2
    // and position 2.
    for (std::size_t k = 0; k < order.size(); ++k) {
        depthOf[*ids[k]] = depths[k];
        positionOf[*ids[k]] = k;
    }
    std::vector<std::int64_t> depth(order.size());
    std::vector<std::size_t> position(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        depth[k] = depthOf[*ids[k]];
        position[k] = positionOf[*ids[k]];
    }
    std::vector<std::size_t> ranks(order.size());
    std::iota(ranks.begin(), ranks.end(), std::size_t{0});
    std::stable_sort(ranks.begin(), ranks.end(), [&](std::size_t a, std::size_t b) {
        if (depth[a] != depth[b]) {
            return depth[a] > depth[b];
        }
        // Two different entries can only have the same position if they share an id; the stable
        // sort then keeps them in their current sequence.
        return position[a] < position[b];
    });
    std::vector<std::size_t> result;
    result.reserve(order.size());
    for (std::size_t k : ranks) {
        // The ranks are places in the incoming order, not element indices, so each one is
        // translated back through it.
        result.push_back(order[k]);
    }
    return result;
}

}  // namespace

// Builds the full shape and keeps only its centroid. A caller that also needs the shape, as
// orderGroupElements does, should call elementShape once and hold on to the result.
Point elementCentroid(const DesignElement& element, double curveToleranceMm) {
    return elementShape(element, curveToleranceMm).centroid;
}

// Each element weighs the same, however many outline points it has: two elements with centroids at
// x = 0 and x = 10 give x = 5.
Point blockCentroid(const Block& block, double curveToleranceMm) {
    std::vector<Point> centroids;
    centroids.reserve(block.size());
    for (const DesignElement& element : block) {
        centroids.push_back(elementCentroid(element, curveToleranceMm));
    }
    return meanOf(centroids);
}

std::vector<Block> blocksByGroupId(std::vector<DesignElement> elements) {
    std::vector<Block> blocks;
    // The grouping is finished before the first element is moved, so every group id is still
    // intact when it is read. Each index is in exactly one block, so no element is moved twice.
    for (const std::vector<std::size_t>& indices : groupBlocks(elements)) {
        Block& block = blocks.emplace_back();
        block.reserve(indices.size());
        for (std::size_t i : indices) {
            block.push_back(std::move(elements[i]));
        }
    }
    return blocks;
}

std::vector<Block> orderBlocks(std::vector<Block> blocks, const CutOptimize& options,
                               double curveToleranceMm) {
    // With fewer than two blocks there is nothing to order, and the outlines need not be computed.
    if (blocks.size() < 2) {
        return blocks;
    }
    std::vector<Point> centroids;
    centroids.reserve(blocks.size());
    for (const Block& block : blocks) {
        centroids.push_back(blockCentroid(block, curveToleranceMm));
    }
    // The centroids are a separate list, so the order can be worked out whether or not the blocks
    // have already been moved into the argument.
    return permuted(std::move(blocks), orderByCentroids(centroids, options));
}

// Sorts by element centroid alone: group ids and the innerFirst option play no part here, unlike
// in orderGroupElements.
std::vector<DesignElement> orderWithinBlock(std::vector<DesignElement> elements,
                                            const CutOptimize& options, double curveToleranceMm) {
    if (elements.size() < 2) {
        return elements;
    }
    std::vector<Point> centroids;
    centroids.reserve(elements.size());
    for (const DesignElement& element : elements) {
        centroids.push_back(elementCentroid(element, curveToleranceMm));
    }
    return permuted(std::move(elements), orderByCentroids(centroids, options));
}

// Walks in every case, without looking at a direction or another option. An empty list needs no
// test, since the walk then returns an empty order.
std::vector<Block> nearestNeighbourOrder(std::vector<Block> blocks, bool reduceTurns,
                                         double curveToleranceMm) {
    std::vector<Point> centroids;
    centroids.reserve(blocks.size());
    for (const Block& block : blocks) {
        centroids.push_back(blockCentroid(block, curveToleranceMm));
    }
    return permuted(std::move(blocks),
                    nearestWalk(centroids, centroids, Point{0, 0}, reduceTurns).order);
}

std::vector<DesignElement> orderGroupElements(std::vector<DesignElement> elements,
                                              const CutOptimize& options, double curveToleranceMm) {
    if (elements.size() < 2) {
        return elements;
    }
    // Each outline once: the centroids and the containment below share it.
    std::vector<ElementShape> shapes;
    shapes.reserve(elements.size());
    for (const DesignElement& element : elements) {
        shapes.push_back(elementShape(element, curveToleranceMm));
    }
    // Orders a subset of the elements and returns element indices. orderByCentroids answers with
    // places inside the subset, so the indices {4, 7, 9} with the local order {2, 0, 1} become {9,
    // 4, 7}.
    auto orderIndices = [&](const std::vector<std::size_t>& indices) {
        std::vector<Point> centroids;
        centroids.reserve(indices.size());
        for (std::size_t i : indices) {
            centroids.push_back(shapes[i].centroid);
        }
        std::vector<std::size_t> local = orderByCentroids(centroids, options);
        std::vector<std::size_t> out;
        out.reserve(indices.size());
        for (std::size_t k : local) {
            out.push_back(indices[k]);
        }
        return out;
    };

    std::vector<std::size_t> order;
    order.reserve(elements.size());
    if (options.orderByGroup) {
        std::vector<std::vector<std::size_t>> blocks = groupBlocks(elements);
        std::vector<Point> blockCentroids;
        blockCentroids.reserve(blocks.size());
        for (const std::vector<std::size_t>& block : blocks) {
            std::vector<Point> members;
            for (std::size_t i : block) {
                members.push_back(shapes[i].centroid);
            }
            blockCentroids.push_back(meanOf(members));
        }
        // There are at least two elements here, hence at least one block; a single block needs
        // only the index 0.
        std::vector<std::size_t> blockOrder = blocks.size() < 2
                                                  ? std::vector<std::size_t>(1, 0)
                                                  : orderByCentroids(blockCentroids, options);
        // The blocks are placed first, then the members inside each. A nearest-neighbour walk
        // inside a block starts from the origin again, not from where the block before it ended.
        for (std::size_t b : blockOrder) {
            std::vector<std::size_t> members =
                blocks[b].size() >= 2 ? orderIndices(blocks[b]) : blocks[b];
            order.insert(order.end(), members.begin(), members.end());
        }
    } else {
        std::vector<std::size_t> all(elements.size());
        std::iota(all.begin(), all.end(), std::size_t{0});
        order = orderIndices(all);
    }
    // Runs last and over the whole list, so depth outranks everything decided above: a deeply
    // nested member of a group goes ahead of shallower elements and can leave its group.
    if (options.innerFirst) {
        order = innerFirst(order, elements, shapes);
    }
    // Elements are moved only now, because the grouping and innerFirst read their ids in place.
    return permuted(std::move(elements), order);
}

std::vector<LayerSection> optimizeCutOrder(std::vector<LayerSection> sections,
                                           const CutOptimize& options, double curveToleranceMm) {
    if (!options.orderByLayer && sections.size() >= 2) {
        // The sections must be sorted before their elements are, since the loop further down can
        // change which element is first in a section.
        std::vector<double> keys;
        keys.reserve(sections.size());
        for (const LayerSection& section : sections) {
            if (section.elements.empty()) {
                // This also keeps front() from being called on an empty list. Empty sections go
                // last, in the order they had.
                keys.push_back(std::numeric_limits<double>::infinity());
                continue;
            }
            // Only the first element places the section.
            const DesignElement& first = section.elements.front();
            // A mean over points, not the middle of the extent: points at x = 0, 0 and 10 give
            // about 3.3. Points that are not finite are skipped so that one of them cannot spoil
            // the key.
            double sum = 0;
            std::size_t count = 0;
            for (const VectorOps::Contour& contour : VectorOps::outline(first, curveToleranceMm)) {
                for (Point p : contour.pts) {
                    if (isFinite(p)) {
                        sum += p.x;
                        ++count;
                    }
                }
            }
            // An outline without a finite point falls back to the middle of the stored box, and
            // sortable catches a box that is itself NaN.
            keys.push_back(
                sortable(count > 0 ? sum / static_cast<double>(count) : first.x + first.w / 2));
        }
        sections = permuted(std::move(sections), sortedByKey(keys));
    }
    for (LayerSection& section : sections) {
        // Only the order of the elements changes; the layer of the section stays as it is.
        section.elements =
            orderGroupElements(std::move(section.elements), options, curveToleranceMm);
    }
    return sections;
}

}  // namespace pelkor::Gcode
