// canvas_bands_test.cpp - A whole frame's elements drawn by several threads in bands: paths met
// twice and paths reaching over several bands, a thread that cannot start, designs that repeat
// an element id, and the fill pictures' memory while a filled design is panned.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/files/project_file.h"
#include "desktop/canvas/canvas_painter.h"
#include "desktop/canvas/element_path_cache.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/canvas_fixture.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/shot_file.h"
#include "model/text/json_record.h"

namespace pelkor {
namespace {

constexpr int kSide = 400;  // the test pictures, in pixels: a 200 mm bed at 2 points a mm

DesignElement rectAt(std::string id, double x, double y, double w, double h) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "rect";
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

// 64 small squares, the first 32 in the top half, the rest in the bottom half and each with
// the id of the one 32 before it when `repeated`; then four tall rectangles over every band,
// all with one id when `repeated`. Every fourth shape filled.
Project bandDesign(bool repeated) {
    Project p;
    p.bedW = 200;
    p.bedH = 200;
    for (int i = 0; i < 64; ++i) {
        const int twin = i % 32;
        const double x = 8 + (twin % 8) * 23;
        const double y = (i < 32 ? 110 : 10) + (twin / 8) * 21 + (i < 32 ? 0 : 3);
        const double side = i < 32 ? 12 : 16;  // the second of a pair is larger
        DesignElement e = rectAt(
            repeated ? "el_" + std::to_string(twin) : "el_" + std::to_string(i), x, y, side, side);
        e.fill = i % 4 == 0;
        p.elements.push_back(e);
    }
    for (int i = 0; i < 4; ++i) {
        DesignElement e = rectAt(repeated ? "el_tall" : "el_tall" + std::to_string(i), 3 + i * 50,
                                 2 + i, 4 + i, 190 - 2 * i);
        e.fill = i % 2 == 0;
        p.elements.push_back(e);
    }
    return p;
}

struct BandScene {
    CanvasScene scene;
    std::vector<QRectF> bounds;
};

BandScene sceneOf(CanvasPainter& painter, const SharedProject& project) {
    BandScene s;
    s.scene.project = project;
    s.scene.map = CanvasViewMap{2, {0, 0}, project->bedW, project->bedH};
    const QTransform toView = canvasViewTransform(s.scene.map);
    for (const DesignElement& e : project->elements) {
        ElementDraw draw;
        draw.element = &e;
        draw.color = Rgba{0.1, 0.2, 0.8, 1};
        draw.fill = e.fill;
        s.scene.elements.push_back(draw);
        s.bounds.push_back(toView.mapRect(painter.modelBounds(e, e.fill)).adjusted(-7, -7, 7, 7));
    }
    return s;
}

QImage blankPicture() {
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The frame as one thread draws it in one go.
QImage oneThreadFrame(CanvasPhotos& photos, const SharedProject& project) {
    CanvasPainter painter(photos);
    const BandScene s = sceneOf(painter, project);
    QImage image = blankPicture();
    QPainter p(&image);
    painter.paintElements(p, s.scene, {}, true);
    p.end();
    return image;
}

QImage bandFrame(CanvasPainter& painter, const SharedProject& project) {
    const BandScene s = sceneOf(painter, project);
    QImage image = blankPicture();
    painter.paintElementsInBands(image, s.scene, {}, s.bounds, [&] { image.fill(Qt::white); });
    return image;
}

class CanvasBandsTest : public test::CanvasTest {
  protected:
    void SetUp() override {
        test::CanvasTest::SetUp();
        if (std::thread::hardware_concurrency() < 2) {
            GTEST_SKIP() << "one core: the frame is never shared out";
        }
    }

    CanvasPhotos bandPhotos{executor, dataDir()};
};

// Elements that repeat an id (a damaged design) and elements over several bands, drawn by every
// band thread, each frame with paths built afresh so that the threads meet paths Qt has not
// yet converted: every element comes out with its own outline, as one thread draws the same
// design with ids of their own.
TEST_F(CanvasBandsTest, RepeatedAndSharedPathsAreDrawnByEveryBandWithTheirOwnOutlines) {
    const auto repeated = std::make_shared<const Project>(bandDesign(true));
    const QImage expected =
        oneThreadFrame(bandPhotos, std::make_shared<const Project>(bandDesign(false)));
    for (int frame = 0; frame < 100; ++frame) {
        CanvasPainter painter(bandPhotos);
        const QImage drawn = bandFrame(painter, repeated);
        ASSERT_EQ(drawn, expected) << "frame " << frame;
        if (frame == 0) {
            test::saveShot(drawn, "canvas_bands_repeated_ids.png");
            // Every element has an entry of its own.
            EXPECT_EQ(painter.paths().size(), repeated->elements.size());
        }
    }
    // One painter over many frames of the same and of new projects keeps to the same outlines.
    CanvasPainter painter(bandPhotos);
    for (int frame = 0; frame < 20; ++frame) {
        const auto project =
            frame % 3 == 0 ? std::make_shared<const Project>(bandDesign(true)) : repeated;
        ASSERT_EQ(bandFrame(painter, project), expected) << "kept painter, frame " << frame;
    }
}

// A band thread that cannot start, whether the system refuses it or its work cannot be copied:
// the others must not wait for it; the frame is drawn on the calling thread instead, whole.
TEST_F(CanvasBandsTest, ABandThreadThatCannotStartLeavesTheFrameToOneThread) {
    const auto project = std::make_shared<const Project>(bandDesign(false));
    const QImage expected = oneThreadFrame(bandPhotos, project);
    struct Case {
        int failing;  // the start that throws, counted from 0
        std::function<void()> refuse;
    };
    const auto refused = [] {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    const Case cases[] = {
        {0, refused},
        {1, refused},
        {2, refused},
        {1, [] { throw std::bad_alloc(); }},
        {2, [] { throw std::runtime_error("no thread"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        CanvasPainter painter(bandPhotos);
        int asked = 0;
        std::atomic<int> ran = 0;
        painter.setThreadStart([&](std::function<void()> run) {
            if (asked++ == c.failing) {
                c.refuse();
            }
            return std::jthread([&ran, run = std::move(run)] {
                ++ran;
                run();
            });
        });
        EXPECT_EQ(bandFrame(painter, project), expected);
        EXPECT_EQ(asked, c.failing + 1);
        EXPECT_EQ(ran.load(), c.failing);  // the ones started, each let go
    }
}

// The layers beneath fail while the band threads wait for the fill pictures: the failure
// reaches the caller and every band thread is let go.
TEST_F(CanvasBandsTest, ABandThreadIsLetGoWhenTheCallingThreadFails) {
    const auto project = std::make_shared<const Project>(bandDesign(false));
    CanvasPainter painter(bandPhotos);
    int started = 0;
    std::atomic<int> ended = 0;
    painter.setThreadStart([&](std::function<void()> run) {
        ++started;
        return std::jthread([&ended, run = std::move(run)] {
            run();
            ++ended;
        });
    });
    const BandScene s = sceneOf(painter, project);
    QImage image = blankPicture();
    EXPECT_THROW(painter.paintElementsInBands(image, s.scene, {}, s.bounds,
                                              [] { throw std::runtime_error("beneath"); }),
                 std::runtime_error);
    EXPECT_GT(started, 0);
    EXPECT_EQ(ended.load(), started);
    // The painter draws the next frame as before.
    EXPECT_EQ(bandFrame(painter, project), oneThreadFrame(bandPhotos, project));
}

// A file of 600 elements that use 300 ids twice, the twins in different bands: once opened, every
// id is the element's own, and whole frames through the widget's band painter draw each element
// with its own outline.
TEST_F(CanvasBandsTest, ADesignWithRepeatedIdsOpenedFromAFileDrawsEveryElementInWholeFrames) {
    Project written;
    for (int i = 0; i < 600; ++i) {
        const int twin = i % 300;
        written.elements.push_back(
            rectAt("el_" + std::to_string(twin), 5 + (twin % 30) * 9.8,
                   (i < 300 ? 105 : 5) + (twin / 30) * 9.5 + (i < 300 ? 0 : 1), i < 300 ? 4 : 6,
                   i < 300 ? 4 : 6));
    }
    const std::optional<PKProjectFile::Decoded> opened =
        PKProjectFile::decode(*encodeJsonText(written), dataDir() / "imports");
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->projects.size(), 1u);
    const std::vector<DesignElement>& elements = opened->projects[0].elements;
    std::set<std::string> ids;
    for (const DesignElement& e : elements) {
        ids.insert(e.id);
    }
    EXPECT_EQ(ids.size(), elements.size());

    MacCanvas& canvas = canvasWith(elements);
    canvas.show();
    settle();
    const std::size_t wholeDraws = canvas.elementLayer().wholeDraws();
    QImage shown;
    for (int frame = 0; frame < 30; ++frame) {
        CanvasLook look;
        look.filled = frame % 2 == 1;
        canvas.setLook(look);
        shown = canvas.grab().toImage();
    }
    EXPECT_GE(canvas.elementLayer().wholeDraws(), wholeDraws + 29);
    test::saveShot(shown, "canvas_bands_file_with_repeated_ids.png");
    // Each element's left edge is drawn: a pixel of its outline differs from the blank middle
    // of the larger squares and from the paper between them.
    const QColor paper = shown.pixelColor(at(2, 100));
    int missing = 0;
    for (const DesignElement& e : store->activeProject()->elements) {
        const QPoint edge = at(e.x, e.y + e.h / 2);
        bool drawn = false;
        for (int dx = -1; dx <= 1 && !drawn; ++dx) {
            drawn = shown.pixelColor(edge + QPoint(dx, 0)) != paper;
        }
        missing += drawn ? 0 : 1;
    }
    EXPECT_EQ(missing, 0);
}

// 2,000 filled shapes panned over at two zooms, a canvas row at a time in steps that each draw
// only the strip they uncover: the fill pictures never hold more than their budget, and after
// a whole frame none is kept for a shape off the canvas or at the former zoom.
TEST_F(CanvasBandsTest, FillPicturesStayWithinTheirBudgetWhileAFilledDesignIsPanned) {
    std::vector<DesignElement> elements;
    for (int i = 0; i < 2000; ++i) {
        DesignElement e =
            rectAt("el_" + std::to_string(i), 0.5 + (i % 50) * 6, 0.5 + (i / 50) * 5, 5.5, 4.5);
        e.rotation = 10;  // not a rectangle Qt fills on its fast path
        elements.push_back(e);
    }
    MacCanvas& canvas = canvasWith(elements);
    CanvasLook filled;
    filled.filled = true;
    canvas.setLook(filled);
    canvas.show();
    settle();
    const auto onCanvas = [&] {
        // Each shape's box, padded for its turn, against the canvas.
        std::size_t count = 0;
        for (const DesignElement& e : elements) {
            const Point a = ws->toView({e.x - 1, e.y - 1});
            const Point b = ws->toView({e.x + e.w + 1, e.y + e.h + 1});
            count += QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y))
                             .normalized()
                             .intersects(QRectF(0, 0, kW, kH))
                         ? 1
                         : 0;
        }
        return count;
    };
    constexpr double kStep = 200;
    std::size_t most = 0;
    for (double scale : {20.0, 40.0}) {
        SCOPED_TRACE(scale);
        ws->setScale(scale);
        const double width = 300 * scale;
        const double height = 200 * scale;
        for (int row = 0; row < 3; ++row) {
            ws->setOffset({0, -(height - kH) + row * kH});
            canvas.grab();  // drawn whole
            EXPECT_LE(canvas.pathCache().fillPictures(), onCanvas());
            for (double x = kStep; x < width - kW; x += kStep) {
                ws->pan({-kStep, 0});
                canvas.grab();
                most = std::max(most, canvas.pathCache().fillPictureBytes());
                ASSERT_LE(canvas.pathCache().fillPictureBytes(),
                          ElementPathCache::kFillPictureBudget);
            }
        }
    }
    // The pans made pictures up to the budget: the least recently drawn were let go.
    EXPECT_GT(most, ElementPathCache::kFillPictureBudget / 2);
    EXPECT_GT(canvas.elementLayer().panDraws(), 100u);
}

}  // namespace
}  // namespace pelkor
