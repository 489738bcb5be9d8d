// template_sheet_test.cpp - The 34 templates and the welcome puzzle drawn as they lie on the bed.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <filesystem>

#include "app/template_design_library.h"
#include "app/welcome_state.h"
#include "library/bed_flip.h"
#include "library/generate_design.h"
#include "ui_fixture.h"

namespace pelkor::test {
namespace {

// Renders design elements to PNG pictures and counts non-white pixels to prove that something was
// drawn. Both tests follow one path: fill an image with white, outline the bed with drawBed, pass
// the elements through BedSketch, end the painter, then read pixels and save. BedSketch maps bed
// coordinates, whose y grows upward from the lower edge, to image pixels below a given top left
// corner. White is the paper colour throughout, because inkedPixels takes any other colour for
// ink.
constexpr double kBedWidth = 300;

// A stand-in for the canvas's element painter: boxes, outlines and texts, the bed's y upward
// and the screen's downward, cut lines red, engraving dark.
class BedSketch {
  public:
    // Keeps a reference to the painter, which must outlive the sketch. The origin is the bed's top
    // left corner in image pixels.
    BedSketch(QPainter& painter, QPointF origin, double scale)
        : painter_(painter), origin_(origin), scale_(scale) {}

    // Sets pen and brush anew for each element, so nothing carries over from the one before. A
    // type outside these four, a polyline without points or a text without a string leaves no
    // mark.
    void draw(const DesignElement& e) {
        const QColor ink = e.mode == "cut" ? QColor(210, 40, 40) : QColor(30, 30, 30);
        painter_.setPen(QPen(ink, 1));
        // A cut element stays hollow even when its fill flag is set.
        painter_.setBrush(e.fill && e.mode != "cut" ? QBrush(QColor(120, 120, 120)) : Qt::NoBrush);
        const QRectF box = toScreen(e.x, e.y, e.w, e.h);
        if (e.type == "rect") {
            painter_.drawRect(box);
        } else if (e.type == "ellipse") {
            painter_.drawEllipse(box);
        } else if (e.type == "polyline" && e.points) {
            // The points are taken as bed coordinates of their own; the element's x and y are not
            // added. The line is closed only if its last point repeats the first.
            QPolygonF line;
            for (const PointF& p : *e.points) {
                line << toScreen(p.x, p.y);
            }
            painter_.drawPolyline(line);
        } else if (e.type == "text" && e.text) {
            QFont font(e.fontFamily == "serif"  ? "DejaVu Serif"
                       : e.fontFamily == "mono" ? "DejaVu Sans Mono"
                                                : "DejaVu Sans");
            font.setBold(e.bold);
            // Letters as large as the box holds them at 0.62 of their height a character.
            const QString text = QString::fromStdString(*e.text);
            // The max with 1 keeps an empty string from dividing by zero.
            const double across = e.w / (0.62 * std::max<qsizetype>(1, text.size()));
            // The tighter of height and width wins. A box 40 wide and 9 high with 10 characters
            // gives 9 / 1.2 = 7.5 and 40 / 6.2 = 6.45; at scale 3 that is 19.35, cut to 19 pixels.
            // Qt refuses a pixel size of zero, hence the floor of 1.
            font.setPixelSize(std::max(1, static_cast<int>(std::min(e.h / 1.2, across) * scale_)));
            painter_.setFont(font);
            painter_.setPen(ink);
            painter_.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
        }
    }

  private:
    QPointF toScreen(double x, double y) const {
        // Bed y 0 lands kTemplateFrameHeight * scale below the origin, and y equal to the frame
        // height lands on the origin itself.
        return origin_ + QPointF(x * scale_, (kTemplateFrameHeight - y) * scale_);
    }
    QRectF toScreen(double x, double y, double w, double h) const {
        // The element's y is its lower edge, so the top left corner on screen comes from y + h.
        return QRectF(toScreen(x, y + h), QSizeF(w * scale_, h * scale_));
    }

    QPainter& painter_;
    QPointF origin_;
    double scale_;
};

// Pixels of the cell that are not the paper's white.
int inkedPixels(const QImage& image, QRect cell) {
    int count = 0;
    // QRect's bottom and right are the last pixels inside it, so the loops include them. The cell
    // must lie within the image.
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            count += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    return count;
}

void drawBed(QPainter& painter, QRectF bed) {
    painter.setPen(QPen(QColor(170, 190, 220), 1, Qt::DashLine));
    // Without a brush the paper inside the outline stays white and adds nothing to the ink count.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bed);
}

TEST(TemplateSheet, DrawsEveryTemplateOnTheBed) {
    qtApp();
    const char* ids[] = {
        "gen-nameplate",       "gen-photo-frame",   "gen-material-test",   "gen-circle-badge",
        "gen-coaster",         "gen-keychain",      "gen-luggage-tag",     "gen-business-card",
        "gen-qr-frame",        "gen-bookmark",      "gen-ornament",        "gen-hex-tile",
        "gen-heart-gift",      "gen-box-corners",   "gen-power-ladder",    "gen-clock-face",
        "gen-pet-tag",         "gen-wedding",       "kid-name-puzzle",     "kid-shape-sorter",
        "kid-sea-friends",     "kid-wave-puzzle",   "kid-memory-match",    "kid-build-blocks",
        "kid-fruit-fractions", "kid-counting-dice", "kid-pocket-checkers", "kid-glider-kit",
        "kid-block-drop",      "kid-gear-spinner",  "kid-pine-ornament",   "kid-little-bus",
        "kid-rocket-keychain", "kid-number-tiles",
    };
    constexpr int kColumns = 6;
    constexpr double kScale = 1.2;
    // A cell is 300 * 1.2 + 10 = 370 pixels wide, 5 spare on either side of the bed. Of the 26
    // extra rows, 20 lie above the bed for the caption and 6 below.
    const QSize cell(static_cast<int>(kBedWidth * kScale) + 10,
                     static_cast<int>(kTemplateFrameHeight * kScale) + 26);
    // Rounds up so that a part-filled last row gets its space: (34 + 5) / 6 = 6 rows.
    const int rows = (static_cast<int>(std::size(ids)) + kColumns - 1) / kColumns;
    QImage sheet(cell.width() * kColumns, cell.height() * rows, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    std::vector<QRect> beds;
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        // Index 7 falls in column 1 of row 1, so its bed starts at x = 370 + 5 = 375.
        const QPoint corner(static_cast<int>(i % kColumns) * cell.width() + 5,
                            static_cast<int>(i / kColumns) * cell.height() + 20);
        painter.setPen(Qt::darkBlue);
        painter.setFont(QFont("DejaVu Sans", 9));
        painter.drawText(corner + QPoint(0, -6), ids[i]);
        const QRect bed(corner, QSize(static_cast<int>(kBedWidth * kScale),
                                      static_cast<int>(kTemplateFrameHeight * kScale)));
        beds.push_back(bed);
        drawBed(painter, bed);
        BedSketch sketch(painter, corner, kScale);
        for (const DesignElement& e : generateDesign(ids[i], std::nullopt)) {
            sketch.draw(e);
        }
    }
    // Painting has to be finished before the pixels are counted and the image is saved.
    painter.end();
    for (std::size_t i = 0; i < beds.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        // The inset of 2 pixels leaves the dashed outline out of the count, so an empty bed cannot
        // pass on its frame.
        EXPECT_GT(inkedPixels(sheet, beds[i].adjusted(2, 2, -2, -2)), 200);
    }
    const std::filesystem::path file =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "template-sheet.png";
    // QImage::save creates no folders, so the output directory must exist beforehand.
    EXPECT_TRUE(sheet.save(QString::fromStdString(file.string()), "PNG"));
}

TEST(TemplateSheet, DrawsTheWelcomePuzzle) {
    qtApp();
    const TemplateDesignLibrary library;
    const AppState state = makeWelcomeState(library);
    const Project& puzzle = state.projects.at(1);
    // Stops here when the count differs, before any picture is made.
    ASSERT_EQ(puzzle.elements.size(), 33u);
    constexpr double kScale = 3;
    QImage image(static_cast<int>(puzzle.bedW * kScale) + 20,
                 static_cast<int>(puzzle.bedH * kScale) + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bed(10, 10, puzzle.bedW * kScale, puzzle.bedH * kScale);
    drawBed(painter, bed);
    BedSketch sketch(painter, bed.topLeft(), kScale);
    for (const DesignElement& e : puzzle.elements) {
        sketch.draw(e);
    }
    painter.end();
    // The sun sits in the upper half of the picture, the title in the lower.
    const QRect upper(static_cast<int>(138 * kScale) + 10, static_cast<int>(40 * kScale) + 10,
                      static_cast<int>(24 * kScale), static_cast<int>(24 * kScale));
    // The square starts at 138 * 3 + 10 = 424 across and 40 * 3 + 10 = 130 down, 72 pixels a side.
    // More than 100 of its 5184 pixels must carry ink.
    EXPECT_GT(inkedPixels(image, upper), 100);
    const std::filesystem::path file =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "welcome-puzzle.png";
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

}  // namespace
}  // namespace pelkor::test
