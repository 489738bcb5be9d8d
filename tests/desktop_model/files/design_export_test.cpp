// design_export_test.cpp - The File menu's exports: SVG texts, the PNG picture and its pixel
// cap, the G-code text, the file names and the log file.
#include <gtest/gtest.h>

#include <set>

#include "app/store/app_store.h"
#include "desktop/model/files/design_export.h"
#include "desktop_model/menu_fixture.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"
#include "image/png_decode.h"
#include "platform/files.h"

namespace pelkor {
namespace {

using test::MenuTest;

// Checks what the File menu offers for saving: the document's name, type and bytes, and the notice
// shown to the user. Some tests call the builders, such as designSvg and designPicture, directly;
// others trigger a menu row and follow it through the job panel's worker until the export dialog
// opens. PNG and G-code rows return while the job is still running, so those tests wait for
// saving() to turn false before they read exportDoc(). Writing the chosen file is a second
// background step with its own writing() mark.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without a further line feed, end - start is larger than what is left and substr stops at
        // the end of the text. A closing line feed adds no empty line: "a\nb\n" gives two.
        out.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// Fills just the Bezier anchors; the caller runs VectorOps::rebuildFromBez to get matching points.
// The 12, 8 set on the first anchor bends the first segment, while the second stays straight, so a
// path shows both a C and an L command.
DesignElement curve(std::string id, std::string type) {
    DesignElement e;
    e.id = std::move(id);
    e.type = std::move(type);
    std::vector<PointF> pts = {test::anchor(10, 10), test::anchor(20, 10), test::anchor(20, 20)};
    pts[0].ox = 12;
    pts[0].oy = 8;
    e.bez = std::vector<std::vector<PointF>>{pts};
    return e;
}

TEST(DesignExport, LengthsReadBackWithAPoint) {
    EXPECT_EQ(svgLength(288), "288.0");
    EXPECT_EQ(svgLength(300.5), "300.5");
    EXPECT_EQ(svgLength(0.1), "0.1");
}

// Separators and NUL are dropped, not replaced, and a name with nothing left falls back to
// "export". The length 5 is passed because the literal would otherwise end at its NUL.
TEST(DesignExport, FileNamesLoseSeparatorsAndNul) {
    EXPECT_EQ(exportFileName("Sign", "svg"), "Sign.svg");
    EXPECT_EQ(exportFileName("", "svg"), "export.svg");
    EXPECT_EQ(exportFileName("../../etc/passwd", "png"), "....etcpasswd.png");
    EXPECT_EQ(exportFileName(std::string("a\0b\\c", 5), "gcode"), "abc.gcode");
    EXPECT_EQ(exportFileName("/", "svg"), "export.svg");
}

// The three lines are the XML header, the opening tag and the closing tag. The other tests build
// on this count: a fourth line means one drawn element, found at index 2.
TEST_F(MenuTest, WithoutAProjectTheSvgIsThreeLinesOnA300By200Bed) {
    openWith({});
    MacMenu m(kv, *ws, 1440);
    m.exportSVG();
    ASSERT_TRUE(m.showExport());
    EXPECT_EQ(m.exportName(), "export.svg");
    EXPECT_EQ(m.exportType(), ExportType::Svg);
    EXPECT_EQ(m.exportDoc()->data,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300.0mm\" height=\"200.0mm\" "
              "viewBox=\"0 0 300.0 200.0\">\n"
              "</svg>\n");
}

TEST_F(MenuTest, TheSvgUsesTheBedAndFlipsY) {
    Project p;
    p.id = "sign";
    p.name = "Sign";
    p.bedW = 400;
    p.bedH = 400;
    openWith({p});
    MacMenu m(kv, *ws, 1440);
    m.exportSVG();
    EXPECT_EQ(m.exportName(), "Sign.svg");
    EXPECT_NE(m.exportDoc()->data.find("width=\"400.0mm\" height=\"400.0mm\" viewBox=\"0 0 400.0 "
                                       "400.0\""),
              std::string::npos);

    openWithElements({test::rectAt("r", 10, 10, 10, 10)});
    const std::vector<std::string> svg = lines(designSvg(*ws));
    ASSERT_EQ(svg.size(), 4u);
    // The SVG's y runs downwards, so on the 200 mm high bed y = 10 is written as 200 - 10 = 190.
    EXPECT_TRUE(svg[2].starts_with("<path d=\"M10.000 190.000 L"));
    EXPECT_TRUE(svg[2].ends_with("\" fill=\"none\" stroke=\"black\" stroke-width=\"0.1\"/>"));
}

// Both shapes have the same anchors, and the type decides: "path" gets a line back to its start
// and a Z, "polyline" stops at its last point. The control point 12, 8 appears as 12, 192 after
// the flip.
TEST_F(MenuTest, ClosedBezierPathsEndInZAndOpenOnesDoNot) {
    DesignElement closed = curve("c", "path");
    VectorOps::rebuildFromBez(closed);
    DesignElement open = curve("o", "polyline");
    VectorOps::rebuildFromBez(open);
    openWithElements({closed});
    // Guards the fixture: if anchors and points disagreed, the checks below would not be about a
    // curve.
    ASSERT_TRUE(VectorOps::bezMatchesPoints(active().elements[0])) << "fixture is a curve";
    std::vector<std::string> svg = lines(designSvg(*ws));
    ASSERT_EQ(svg.size(), 4u);
    EXPECT_NE(svg[2].find("d=\"M10.000 190.000 C12.000 192.000 20.000 190.000 20.000 190.000 "
                          "L20.000 180.000 L10.000 190.000 Z\""),
              std::string::npos)
        << svg[2];

    openWithElements({open});
    svg = lines(designSvg(*ws));
    ASSERT_EQ(svg.size(), 4u);
    EXPECT_NE(svg[2].find("d=\"M10.000 190.000 C12.000 192.000 20.000 190.000 20.000 190.000 "
                          "L20.000 180.000\""),
              std::string::npos)
        << svg[2];
}

TEST_F(MenuTest, HiddenLayersAndImagesStayOutOfBothPictures) {
    DesignElement hidden = test::rectAt("h", 10, 10, 10, 10);
    // The element is hidden through its layer: its index 3 matches the layer below whose show is
    // false.
    hidden.layer = 3;
    LayerParams layer;
    layer.index = 3;
    layer.show = false;
    openLayered({hidden, test::imageAt("i", 50, 50, 20, 20)}, {layer});
    EXPECT_EQ(lines(designSvg(*ws)).size(), 3u);
    const PngPicture png = designPicture(*ws);
    // A single drawn pixel would be darker than 255, so a fully white picture proves that neither
    // element left a mark.
    for (const std::uint8_t v : png.picture.bytes()) {
        ASSERT_EQ(v, 255);
    }
}

TEST_F(MenuTest, ThePngIs3000By2000WhiteWithBlackEdges) {
    open({test::rectAt("r", 10, 10, 10, 10)});
    // The picture is drawn and encoded on the job panel's worker, under its busy mark.
    commands->trigger("file.export.png");
    // The trigger returns with the job still running, and the dialog must not open before there is
    // a picture to offer.
    EXPECT_TRUE(jobPanel->saving());
    EXPECT_FALSE(menu->showExport());
    ASSERT_TRUE(executor.runUntil([this] { return !jobPanel->saving(); }));
    ASSERT_TRUE(menu->showExport());
    EXPECT_EQ(menu->exportName(), "Untitled.png");
    const std::string& data = menu->exportDoc()->data;
    const RgbaImage image =
        decodePng(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                  10'000'000, "test");
    ASSERT_EQ(image.width, 3000);
    ASSERT_EQ(image.height, 2000);
    // Decoded pixels are stored row by row with four bytes each; the first is enough for a black
    // and white picture.
    auto grey = [&](int x, int y) { return image.pixels[(std::size_t(y) * 3000 + x) * 4]; };
    EXPECT_EQ(grey(0, 0), 255);
    EXPECT_EQ(grey(2999, 1999), 255);
    // At 10 pixels per mm the edge at y = 10 mm lies on row 2000 - 100 = 1900, and column 150 is x
    // = 15 mm, the middle of the 10 to 20 mm side.
    EXPECT_EQ(grey(150, 1900), 0) << "the rectangle's lower edge at y = 10 mm";
    EXPECT_EQ(grey(150, 1850), 255) << "inside, unfilled";
    // A notice would mean that the density was lowered, which a 300 x 200 bed does not need.
    EXPECT_FALSE(store->flash().has_value());
}

// Edges that fall between pixel centres are antialiased: the pixels they half cover are grey,
// not black, and a slanted line shows a ramp of partial values along its sides.
TEST_F(MenuTest, ThePngStrokesAreAntialiased) {
    // The left edge at 10.25 mm lies on pixel 102.5: pixels 101 and 103 are half covered.
    open({test::rectAt("r", 10.25, 10, 10, 10),
          test::polylineOf("d", {test::anchor(50, 20), test::anchor(150, 57)})});
    const GreyBitmap& picture = designPicture(*ws).picture;
    auto grey = [&](int x, int y) {
        // This bitmap has one byte per pixel, unlike the decoded image with four.
        return int(picture.bytes()[std::size_t(y) * picture.width() + x]);
    };
    const int row = 1850;  // halfway up the rectangle's side
    struct Case {
        int column;
        int value;
    };
    // The values match a stroke two pixels wide centred on column 102: it covers 101.5 to 103.5,
    // so all of 102 and half of each neighbour, and half of 255 rounds to 128.
    for (const Case c :
         {Case{100, 255}, Case{101, 128}, Case{102, 0}, Case{103, 128}, Case{104, 255}}) {
        EXPECT_EQ(grey(c.column, row), c.value) << "column " << c.column;
    }

    // Across the slanted line, half way along: black in the middle, partial values beside it.
    std::set<int> partial;
    // Column 1000 is x = 100 mm, half way from 50 to 150, where the line is at y = 38.5 mm, or row
    // 1615. The rows 1590 to 1639 searched here leave space on both sides.
    for (int y = 2000 - 400 - 10; y < 2000 - 370 + 10; ++y) {
        const int v = grey(1000, y);
        if (v > 0 && v < 255) {
            partial.insert(v);
        }
    }
    EXPECT_GE(partial.size(), 2u);
}

TEST_F(MenuTest, AHugeBedGetsFewerPixelsAndSaysSo) {
    EXPECT_EQ(pngDensity(300, 200), 10);
    // 2000 x 2000 mm at 10 pixels per mm would be 400 million pixels. The square root of 40e6 /
    // 4e6 is about 3.162 per mm, so a side has 6324 pixels after rounding down, and the notice
    // rounds the density to 3.2.
    EXPECT_EQ(pngDensity(2000, 2000), std::sqrt(40e6 / 4e6));
    open({});
    store->editProject(store->activeProject()->id, [](Project& p) {
        p.bedW = 2000;
        p.bedH = 2000;
    });
    triggerAndWait("file.export.png");
    const PngPicture png = designPicture(*ws);
    EXPECT_LE(double(png.picture.width()) * png.picture.height(), kPngMaxPixels);
    EXPECT_EQ(png.picture.width(), 6324);
    EXPECT_TRUE(menu->showExport());
    ASSERT_TRUE(store->flash().has_value());
    EXPECT_EQ(*store->flash(), "PNG lowered to 3.2 pixels per mm");
}

TEST_F(MenuTest, GcodeIsMadeOnTheWorkerAndEndsInOneLineFeedOrSaysEmpty) {
    for (const char* row : {"file.saveGcode", "file.export.gcode"}) {
        open({test::rectAt("r", 10, 10, 10, 10)});
        commands->trigger(row);
        EXPECT_TRUE(jobPanel->saving()) << row;
        EXPECT_FALSE(menu->showExport()) << row;
        ASSERT_TRUE(executor.runUntil([this] { return !jobPanel->saving(); }));
        // A refused export shows its reason as a notice, so the notice is printed when the dialog
        // stays shut.
        ASSERT_TRUE(menu->showExport()) << store->flash().value_or("no flash");
        EXPECT_EQ(menu->exportName(), "Untitled.gcode");
        const std::string& text = menu->exportDoc()->data;
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.back(), '\n');
        // The byte before the last must differ, so the text ends in one line feed and not in a
        // blank line.
        EXPECT_NE(text[text.size() - 2], '\n');
        EXPECT_FALSE(jobPanel->exportDoc().has_value()) << "the panel's own dialog stays shut";

        // Opened again without elements, so the same row now has nothing to turn into a program.
        open({});
        triggerAndWait(row);
        EXPECT_FALSE(menu->showExport());
        ASSERT_TRUE(store->flash().has_value());
        EXPECT_EQ(*store->flash(), "Empty G-code");
    }
}

TEST_F(MenuTest, APhotoThatCannotBeReadIsOutlinedInsteadOfCallingTheGcodeEmpty) {
    const std::filesystem::path photo = dataDir() / "imports" / "broken.jpg";
    std::filesystem::create_directories(photo.parent_path());
    // The file exists but does not decode, so the test reaches the fallback for unreadable
    // pictures and not the one for a missing path.
    writeFileAtomically(photo, "\xFF\xD8\xFF not a picture after all");
    open({test::imageAt("i", 10, 10, 100, 100, photo.string())});
    triggerAndWait("file.saveGcode");
    // The picture cannot be read, so the raster falls back to its outline: a program, never
    // "Empty G-code".
    EXPECT_TRUE(menu->showExport());
    EXPECT_NE(store->flash(), std::optional<std::string>("Empty G-code"));
}

TEST_F(MenuTest, TheExportIsWrittenOnAWorkerAndAFailedWriteSaysSo) {
    open({});
    menu->beginExport("G21\n", ExportType::PlainText, "gcode");
    // The parent folder does not exist, which makes the write fail.
    menu->writeExport(temp.path() / "missing" / "out.gcode");
    EXPECT_TRUE(menu->writing());
    ASSERT_TRUE(executor.runUntil([this] { return !menu->writing(); }));
    EXPECT_EQ(store->flash(), "Couldn't save the file");
    EXPECT_FALSE(menu->showExport());

    // The failed write has closed the dialog, so the export is begun again before the second
    // write.
    menu->beginExport("G21\n", ExportType::PlainText, "gcode");
    menu->writeExport(temp.path() / "out.gcode");
    ASSERT_TRUE(executor.runUntil([this] { return !menu->writing(); }));
    EXPECT_EQ(store->flash(), "Exported");
    EXPECT_EQ(readFileLimited(temp.path() / "out.gcode", 100), "G21\n");
}

TEST(LogFile, HeaderTimeAndConsoleOldestFirstMasked) {
    EXPECT_EQ(utcStamp(0), "1970-01-01 00:00:00 +0000");
    EXPECT_EQ(logFileText({"newer", "older"}, "1.2", "34", "T"),
              "PELKOR 1.2 (34)\nT\n\nolder\nnewer\n");
    // The console part ends in its own line feed even when it is empty, hence three in a row after
    // the time.
    EXPECT_EQ(logFileText({}, "1.2", "34", "T"), "PELKOR 1.2 (34)\nT\n\n\n");
    EXPECT_EQ(logFileText({"> $54=secret"}, "", "", "T"), "PELKOR  ()\nT\n\n> $54=***\n");
}

TEST_F(MenuTest, SendLogsOffersPelkorLog) {
    open({});
    // The console is stored newest first; the log turns it round, so the sent command comes before
    // its answer.
    store->edit([](AppState& s) { s.consoleLog = {"< ok", "> G0 X1"}; });
    menu->sendLogs();
    ASSERT_TRUE(menu->showExport());
    EXPECT_EQ(menu->exportName(), "pelkor-log.txt");
    EXPECT_TRUE(menu->exportDoc()->data.starts_with("PELKOR "));
    EXPECT_TRUE(menu->exportDoc()->data.ends_with("\n\n> G0 X1\n< ok\n"));
    menu->exportSaved();
    EXPECT_FALSE(menu->showExport());
    EXPECT_EQ(store->flash(), "Exported");
}

}  // namespace
}  // namespace pelkor
