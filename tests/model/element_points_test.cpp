// element_points_test.cpp - An element's point lists: shared by copies, copied when written.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include "model/design/project.h"
#include "model/text/json_record.h"

namespace pelkor {
namespace {

std::vector<PointF> line(int count, double y) {
    std::vector<PointF> points;
    for (int i = 0; i < count; ++i) {
        PointF p;
        p.x = i;
        p.y = y;
        points.push_back(p);
    }
    return points;
}

DesignElement pathElement() {
    DesignElement e;
    e.id = "el_1";
    e.type = "path";
    e.points = line(100, 1);
    e.paths = std::vector<std::vector<PointF>>{line(50, 2), line(50, 3)};
    e.bez = std::vector<std::vector<PointF>>{line(10, 4)};
    return e;
}

// Where a list lives, read through const access so that reading takes no copy.
template <class List>
const void* storage(const List& list) {
    return list->data();
}

TEST(ElementPoints, CopiesShareTheListsUntilOneIsWritten) {
    Project project;
    project.elements = {pathElement(), pathElement()};
    project.elements[1].id = "el_2";
    const Project snapshot = project;
    const DesignElement& kept = snapshot.elements[0];

    for (std::size_t i = 0; i < 2; ++i) {
        const DesignElement& a = std::as_const(project).elements[i];
        const DesignElement& b = snapshot.elements[i];
        EXPECT_EQ(storage(a.points), storage(b.points));
        EXPECT_EQ(storage(a.paths), storage(b.paths));
        EXPECT_EQ(storage(a.bez), storage(b.bez));
    }

    // Writing each list of the first element through the project gives it lists of its own;
    // the snapshot, and the second element, keep theirs.
    DesignElement& edited = project.elements[0];
    for (PointF& p : *edited.points) {
        p.x += 5;
    }
    (*edited.paths)[1].push_back(PointF{});
    edited.bez->clear();
    EXPECT_NE(storage(std::as_const(edited).points), storage(kept.points));
    EXPECT_EQ(kept.points->front().x, 0);
    EXPECT_EQ(std::as_const(edited).points->front().x, 5);
    EXPECT_EQ((*kept.paths)[1].size(), 50u);
    EXPECT_EQ(kept.bez->size(), 1u);
    EXPECT_EQ(kept, pathElement());
    EXPECT_NE(std::as_const(edited), kept);
    EXPECT_EQ(storage(std::as_const(project).elements[1].points),
              storage(snapshot.elements[1].points));

    // A list written while not shared stays where it is.
    const void* own = storage(std::as_const(edited).points);
    edited.points->front().y = 9;
    EXPECT_EQ(storage(std::as_const(edited).points), own);
}

TEST(ElementPoints, EqualityAndPresenceReadAsBefore) {
    DesignElement a = pathElement();
    DesignElement b = pathElement();  // equal lists in other storage
    EXPECT_EQ(a, b);
    b.points = std::vector<PointF>{};
    EXPECT_NE(a, b);
    EXPECT_TRUE(b.points.has_value());
    b.points.reset();
    EXPECT_FALSE(b.points);
    EXPECT_NE(a, b);
    a.points = std::nullopt;
    EXPECT_EQ(a, b);
    EXPECT_EQ(b.points.value_or(line(2, 0)).size(), 2u);
}

TEST(ElementPoints, TheStoredFormIsUnchanged) {
    DesignElement e = pathElement();
    PointF p;
    p.x = 1.5;
    p.y = -2;
    e.points = std::vector<PointF>{p};
    e.paths = std::vector<std::vector<PointF>>{};  // present and empty: written as []
    e.bez.reset();                                 // absent: left out
    const std::optional<std::string> text = encodeJsonText(e);
    ASSERT_TRUE(text);
    const JsonValue json = *parseJsonText(*text);
    EXPECT_EQ(json["points"], JsonValue::parse(R"([{"x":1.5,"y":-2}])"));
    EXPECT_EQ(json["paths"], JsonValue::array());
    EXPECT_FALSE(json.contains("bez"));

    std::optional<DesignElement> back = decodeJsonText<DesignElement>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
    EXPECT_EQ(encodeJsonText(*back), text);

    JsonValue withNull = json;
    withNull["points"] = nullptr;
    std::optional<DesignElement> nulled = decodeJson<DesignElement>(withNull);
    ASSERT_TRUE(nulled);
    EXPECT_FALSE(nulled->points);
}

// A worker reads its copy of a project while the main thread edits its own, and reads it again
// after the edit: it sees the points as they were handed over.
TEST(ElementPoints, AWorkersCopyIsNotChangedByAnEdit) {
    Project project;
    project.elements = {pathElement()};
    for (int round = 0; round < 20; ++round) {
        std::latch edited(1);
        double before = 0;
        double after = 0;
        std::thread worker([&, copy = project] {
            auto sum = [&copy] {
                double total = 0;
                for (const PointF& p : *copy.elements[0].points) {
                    total += p.x;
                }
                return total;
            };
            before = sum();
            edited.wait();
            after = sum();
        });
        for (PointF& p : *project.elements[0].points) {
            p.x += 1;
        }
        edited.count_down();
        worker.join();
        EXPECT_EQ(before, 4950 + 100.0 * round);
        EXPECT_EQ(after, before);
    }
}

}  // namespace
}  // namespace pelkor
