// template_checks.h - Reading generated elements back in the tests: points, boxes, ids.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/element_builders.h"

namespace pelkor::test {

inline TemplatePoints pointsOf(const DesignElement& element) {
    TemplatePoints points;
    for (const PointF& p : element.points.value_or(std::vector<PointF>{})) {
        points.push_back({p.x, p.y});
    }
    return points;
}

// The first `count` points of a polyline.
inline TemplatePoints firstPoints(const DesignElement& element, std::size_t count) {
    TemplatePoints points = pointsOf(element);
    points.resize(std::min(count, points.size()));
    return points;
}

// Stored hundredths read back as the same doubles their decimal text gives.
inline void expectPoint(Point actual, Point expected) {
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
}

inline void expectPoints(const TemplatePoints& actual, const TemplatePoints& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        expectPoint(actual[i], expected[i]);
    }
}

struct Box {
    double x, y, w, h;
};

inline void expectBox(const DesignElement& element, Box box) {
    EXPECT_NEAR(element.x, box.x, 1e-9);
    EXPECT_NEAR(element.y, box.y, 1e-9);
    EXPECT_NEAR(element.w, box.w, 1e-9);
    EXPECT_NEAR(element.h, box.h, 1e-9);
}

// Equal in every member but the id, which is fresh in each.
inline void expectSameButIds(std::vector<DesignElement> a, std::vector<DesignElement> b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i].id, b[i].id);
        b[i].id = a[i].id;
        EXPECT_EQ(a[i], b[i]) << "element " << i;
    }
}

}  // namespace pelkor::test
