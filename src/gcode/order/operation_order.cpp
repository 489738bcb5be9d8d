// operation_order.cpp - The order of element modes in a job: marks, then engraving, then cuts.
#include "gcode/order/operation_order.h"

#include <algorithm>
#include <string>

#include "model/text/unicode_text.h"

namespace pelkor::Gcode {

// An empty or unknown mode ranks with engraving, between marks and cuts.
int modeRank(const DesignElement& element) {
    std::string mode = toLowerCase(element.mode);
    if (mode == "mark") {
        return 0;
    }
    return mode == "cut" ? 2 : 1;
}

std::vector<DesignElement> sortByOperation(std::vector<DesignElement> elements) {
    // Ranks are worked out once per element, so the comparisons do not lower-case the mode again
    // and again.
    std::vector<int> ranks;
    ranks.reserve(elements.size());
    std::vector<std::size_t> order(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        ranks.push_back(modeRank(elements[i]));
        order[i] = i;
    }
    // The modes cut, engrave, mark, cut have the ranks 2, 1, 0, 2 and give the order 2, 1, 0, 3.
    std::stable_sort(order.begin(), order.end(),
                     [&ranks](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
    std::vector<DesignElement> sorted;
    sorted.reserve(elements.size());
    for (std::size_t i : order) {
        sorted.push_back(std::move(elements[i]));
    }
    return sorted;
}

}  // namespace pelkor::Gcode
