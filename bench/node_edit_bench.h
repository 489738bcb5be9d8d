// node_edit_bench.h - A workspace editing the nodes of one large closed path, for the node
// benchmarks.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>

#include "bench_workspace.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop/model/tools/mac_tools.h"
#include "platform/memory_tuning.h"

namespace pelkor::bench {

// A "path" of `nodes` plain nodes on a wavy ring about (200, 200), every tenth node a curve node.
inline Project nodeRingProject(int nodes) {
    DesignElement e;
    e.id = "ring";
    e.type = "path";
    std::vector<PointF> ring;
    for (int i = 0; i < nodes; ++i) {
        const double a = 2 * std::numbers::pi * i / nodes;
        const double r = 150 + 5 * std::sin(40 * a);
        PointF p = plainNode({200 + r * std::cos(a), 200 + r * std::sin(a)});
        if (i % 10 == 0) {
            p.ix = p.x - 0.01;
            p.iy = p.y;
            p.ox = p.x + 0.01;
            p.oy = p.y;
        }
        ring.push_back(p);
    }
    writeNodeContours(e, {{std::move(ring), true}});
    Project project;
    project.bedW = 400;
    project.bedH = 400;
    project.elements.push_back(std::move(e));
    return project;
}

struct NodeBench {
    // The allocator set as the application sets it at start, before anything is allocated.
    explicit NodeBench(int nodes) : w((keepFreedMemory(), nodeRingProject(nodes))) {
        tools = std::make_unique<MacTools>(*w.ws, *w.arrange);
        w.ws->setScale(3);
        w.ws->setOffset({0, 0});
        w.ws->setTool("nodes");
        tools->beginNodeEdit(w.store->activeProject()->elements.front());
    }

    BenchWorkspace w;
    std::unique_ptr<MacTools> tools;
};

}  // namespace pelkor::bench
