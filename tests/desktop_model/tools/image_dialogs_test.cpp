// image_dialogs_test.cpp - The trace and adjust-image dialogs without widgets: grid sizes, the
// loops on the bed, photos read on a worker, stale and late results, and their undo steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/files/picture.h"
#include "desktop/model/tools/adjust_dialog.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/trace_dialog.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/regions/trace.h"
#include "geometry/shapes/element_geometry.h"
#include "image/decode_hold.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

using test::WorkspaceTest;

// A white picture with a black square in its middle half, as a JPEG file.
std::filesystem::path writeSquarePhoto(const std::filesystem::path& file, int side) {
    // The pixels go in as RGBA bytes, row by row from y = 0, which is the top of the picture. The
    // geometry tests further down rely on that direction.
    Picture p;
    p.width = side;
    p.height = side;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Half-open ranges make the square exactly half as wide as the picture: with side 64
            // it covers columns and rows 16 to 47, so 32 of 64.
            const bool inside =
                x >= side / 4 && x < 3 * side / 4 && y >= side / 4 && y < 3 * side / 4;
            const std::uint8_t v = inside ? 0 : 255;
            p.pixels.insert(p.pixels.end(), {v, v, v, 255});
        }
    }
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a worker can be asked to read the path. Binary mode keeps the JPEG bytes unchanged on
    // platforms that translate line ends.
    std::ofstream(file, std::ios::binary) << *encodeJpeg(p, 95);
    return file;
}

TEST(TraceGrid, LongerSideAtMost900AndEachAtLeast32) {
    // Sizes are in mm and the grid aims at 12 samples per mm, so 10 mm gives 120. A 100 mm side
    // would need 1200 and is cut to 900, which leaves 9 per mm and 450 for the 50 mm side. Each
    // side is raised to 32 separately, so 2 × 1 mm becomes a square grid and 2000 × 10 mm gets 32
    // rows where its scale of 0.45 asks for 4.5.
    const struct {
        double w, h;
        TraceGridSize grid;
    } cases[] = {{100, 50, {900, 450}},
                 {10, 10, {120, 120}},
                 {2, 1, {32, 32}},
                 {0.5, 0.5, {32, 32}},
                 {2000, 10, {900, 32}}};
    for (const auto& c : cases) {
        EXPECT_EQ(traceGridSize(c.w, c.h), c.grid) << c.w << " × " << c.h;
    }
}

// Grid rows count downwards while the bed's y axis points up, so grid corner (0, 0) lands on the
// photo's upper edge at y = 20 + 20 = 40. The three cases follow this one corner through no
// change, a flip and a turn.
TEST(TraceGrid, WorldLoopsFollowRotationAndFlips) {
    DesignElement photo = test::imageAt("el_p", 10, 20, 40, 20);
    const TraceLoops topLeft = {{{0, 0}}};  // the grid's top-left corner
    EXPECT_EQ(traceWorldLoops(photo, 100, 50, topLeft).front().front(), (Point{10, 40}));

    // The mirror axis is the photo's centre at x = 30, so the corner moves from x = 10 to x = 50
    // and keeps its y.
    photo.flipH = true;
    EXPECT_EQ(traceWorldLoops(photo, 100, 50, topLeft).front().front(), (Point{50, 40}));

    photo.flipH = false;
    photo.rotation = 90;  // counter-clockwise about the centre (30, 30)
    // The corner lies at (-20, 10) from the centre. A quarter turn counter-clockwise makes that
    // (-10, -20), which is (20, 10) on the bed.
    const Point p = traceWorldLoops(photo, 100, 50, topLeft).front().front();
    EXPECT_NEAR(p.x, 20, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
    // A grid without columns has no scale to the bed, so the result is empty instead of a division
    // by zero.
    EXPECT_TRUE(traceWorldLoops(photo, 0, 50, topLeft).empty());
}

class ImageDialogTest : public WorkspaceTest {
  protected:
    // Opens a project with the photo below a small rectangle, selects the photo and marks the
    // trace dialog as shown. The rectangle lets a test tell "right after the photo" from "at the
    // end". Each call replaces the tools, so a dialog model built on the former ones must be gone
    // before the next call.
    MacWS& openPhoto(std::string src, double w = 20, double h = 20) {
        MacWS& ws = openWithElements({test::imageAt("el_photo", 10, 10, w, h, std::move(src)),
                                      test::rectAt("el_after", 80, 80, 5, 5)});
        ws.setSel({"el_photo"});
        tools = std::make_unique<MacTools>(ws, arrange);
        tools->update([](ToolsShown& s) { s.dialog = "trace"; });
        return ws;
    }
    bool waitFor(const std::function<bool()>& done) { return executor.runUntil(done); }

    std::filesystem::path photoFile() { return writeSquarePhoto(tmp.path() / "sq.jpg", 64); }

    test::TempDir tmp;
    std::unique_ptr<MacTools> tools;
};

TEST_F(ImageDialogTest, TraceSamplesOnAWorkerAndAddsThePathAfterThePhoto) {
    MacWS& ws = openPhoto(photoFile().string());
    TraceDialogModel model(ws, *tools, executor);
    model.load();
    // Reading and tracing are two separate stages, so neither flag alone proves that a result is
    // there. The loops are checked as well, because they stay empty until the first trace lands.
    ASSERT_TRUE(
        waitFor([&] { return !model.loading() && !model.busy() && !model.loops().empty(); }));
    // The photo is 20 mm wide, and 20 × 12 samples gives 240, whatever the 64 pixels of the file.
    EXPECT_EQ(model.columns(), 240);
    EXPECT_EQ(model.rows(), 240);
    EXPECT_EQ(model.loops().size(), 1u);
    EXPECT_EQ(model.statusText(), "1 contours · 240×240 samples");
    EXPECT_EQ(tools->shown().tracePreview.size(), 1u);

    // Hiding the preview clears only what the canvas draws. The loops stay in the model, so the
    // apply below still has its outline.
    tools->update([](ToolsShown& s) { s.trShow = false; });
    model.showPreviewChanged();
    EXPECT_TRUE(tools->shown().tracePreview.empty());
    EXPECT_EQ(model.loops().size(), 1u);

    model.apply();
    EXPECT_FALSE(tools->shown().dialog);
    ASSERT_EQ(active().elements.size(), 3u);
    // Index 1 lies between the photo at 0 and the rectangle that came after it, so the path was
    // inserted there and not appended.
    const DesignElement& traced = active().elements[1];
    EXPECT_EQ(traced.name, "Trace");
    EXPECT_EQ(ws.sel(), IdSet{traced.id});
    // The photo starts at x = 10 and its black square a quarter of 20 mm further, at 15. The
    // tolerance of 0.3 mm is under four samples and leaves room for JPEG blur at the edges.
    const Rect box = elementLocalBounds(traced);
    EXPECT_NEAR(box.width, 10, 0.3);  // the middle half of the 20 mm photo
    EXPECT_NEAR(box.x, 15, 0.3);
    // One undo takes the path away again, so adding it was a single step.
    ws.undo();
    EXPECT_EQ(active().elements.size(), 2u);
}

TEST_F(ImageDialogTest, TraceReplacesThePhotoOrRefusesWhenNothingIsInside) {
    MacWS& ws = openPhoto(photoFile().string());
    TraceDialogModel model(ws, *tools, executor);
    tools->update([](ToolsShown& s) {
        s.tr.threshold = 10;  // only levels 5 … 10: nothing in a black-and-white photo
        s.tr.cutoff = 5;
        s.trDelete = true;
    });
    model.load();
    // The loops are expected to be empty here, so they cannot signal the end. The generation
    // reaching 1 shows that the first trace was started, and the busy flag that it has finished.
    ASSERT_TRUE(waitFor([&] { return model.generation() == 1 && !model.busy(); }));
    model.apply();
    // A refusal leaves everything as it was: the dialog stays open for other settings, and neither
    // a deletion nor an undo step is recorded although the photo was to be replaced.
    EXPECT_EQ(store->flash(), "Nothing to trace");
    EXPECT_EQ(tools->shown().dialog, "trace");
    EXPECT_TRUE(ws.undoStack().empty());

    // Only the trace parameters go back to their defaults. The delete option is a field of its own
    // and remains on for the second apply.
    tools->update([](ToolsShown& s) { s.tr = {}; });
    model.retrace();
    ASSERT_TRUE(waitFor([&] { return !model.busy(); }));
    model.apply();
    // Two elements remain, the trace in the photo's place and the rectangle. Removing the photo
    // and adding the path share one undo step, so a single undo cannot leave the project halfway.
    ASSERT_EQ(active().elements.size(), 2u);
    EXPECT_EQ(active().elements.front().name, "Trace");
    EXPECT_EQ(ws.undoStack().size(), 1u);
}

TEST_F(ImageDialogTest, OnlyTheNewestTraceLandsAndNothingAfterClosing) {
    MacWS& ws = openPhoto(photoFile().string());
    TraceLoops everything;
    {
        TraceDialogModel model(ws, *tools, executor);
        model.load();
        ASSERT_TRUE(waitFor([&] { return model.generation() == 1 && !model.busy(); }));
        // No executor turn runs between the two retraces, so the first is already outdated when
        // its result could arrive. Loading made generation 1 and these make 2 and 3.
        tools->update([](ToolsShown& s) { s.tr.threshold = 255; });  // every level
        model.retrace();
        tools->update([](ToolsShown& s) { s.tr.threshold = 128; });
        model.retrace();
        EXPECT_TRUE(model.busy());
        ASSERT_TRUE(waitFor([&] { return !model.busy(); }));
        EXPECT_EQ(model.generation(), 3);
        const VectorOps::TraceParams dark;
        // Tracing the same samples directly with default parameters gives the expected loops. A
        // late result for threshold 255 would count the white surround as well and differ.
        EXPECT_EQ(model.loops(),
                  VectorOps::trace(model.gray().bytes(), model.columns(), model.rows(), dark));

        // Clearing the preview by hand means that anything found in it later must come from the
        // trace still running.
        tools->update([](ToolsShown& s) { s.tracePreview.clear(); });
        model.retrace();  // still running when the dialog goes
    }
    // The condition never holds, so this runs the executor for the full 300 ms and gives a late
    // result time to arrive.
    executor.runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(tools->shown().tracePreview.empty());
}

// A sheet closed while its photo's read is held at a decode step: the close returns once the
// worker has seen its token, and does not wait for a step that cannot look at it (inside a
// library), which ends alone later.
TEST_F(ImageDialogTest, ClosingASheetDuringAHeldReadWaitsOnlyUntilTheWorkerSeesItsToken) {
    for (const bool trace : {true, false}) {
        for (const bool heedStop : {true, false}) {
            SCOPED_TRACE(trace ? "Trace" : "Adjust Image");
            SCOPED_TRACE(heedStop ? "a step that looks at its token" : "a step that cannot");
            MacWS& ws = openPhoto(photoFile().string());
            // The hold is set before the load and lives outside the inner block, so it is still
            // there after the sheet has gone.
            test::DecodeHold hold(heedStop);
            {
                // Only one of the two sheets is built in a pass. The closing brace of this block
                // destroys it, and that is the close under test.
                std::optional<TraceDialogModel> traceSheet;
                std::optional<AdjustDialogModel> adjustSheet;
                if (trace) {
                    traceSheet.emplace(ws, *tools, executor).load();
                } else {
                    adjustSheet.emplace(ws, *tools, executor).load();
                }
                executor.runReady();  // the read's task starts its worker
                ASSERT_TRUE(hold.waitUntilHeld());
            }
            if (heedStop) {
                EXPECT_TRUE(hold.waitUntilLeft());
                EXPECT_TRUE(hold.sawStop()) << "the close did not reach the read's token";
            } else {
                // The step is still held after the block has ended, which proves that the
                // destructor did not wait for it. It must then be released by hand, or the worker
                // would never leave.
                EXPECT_TRUE(hold.holding()) << "the close waited for the held step";
                hold.release();
                EXPECT_TRUE(hold.waitUntilLeft());
            }
            executor.runUntil([] { return false; }, std::chrono::milliseconds(50));
            EXPECT_TRUE(tools->shown().tracePreview.empty());
        }
    }
}

TEST_F(ImageDialogTest, BusyMarkShowsOnlyPastHalfASecond) {
    MacWS& ws = openPhoto(photoFile().string());
    TraceDialogModel model(ws, *tools, executor);
    model.load();
    ASSERT_TRUE(waitFor([&] { return model.generation() == 1 && !model.busy(); }));
    model.retrace();
    EXPECT_TRUE(model.busy());
    executor.advance(Millis{499});
    EXPECT_FALSE(model.busyMark());
    executor.advance(Millis{1});
    // The trace runs on a real worker and may have landed by now or not. Comparing the mark with
    // the busy flag holds in both cases.
    EXPECT_EQ(model.busyMark(), model.busy());
    ASSERT_TRUE(waitFor([&] { return !model.busy(); }));
    EXPECT_FALSE(model.busyMark());
}

TEST_F(ImageDialogTest, UnreadablePhotosShowTheErrorAndCloseWithoutAChange) {
    // An absolute path without a file and a relative path end in the same error.
    for (const std::string& src : {(tmp.path() / "missing.png").string(), std::string("rel.png")}) {
        MacWS& ws = openPhoto(src);
        TraceDialogModel trace(ws, *tools, executor);
        AdjustDialogModel adjust(ws, *tools, executor);
        trace.load();
        adjust.load();
        ASSERT_TRUE(waitFor([&] { return !trace.loading() && !adjust.loading(); }));
        EXPECT_EQ(trace.error(), "The picture could not be read");
        EXPECT_EQ(adjust.error(), "The picture could not be read");
        EXPECT_FALSE(trace.element());
        EXPECT_EQ(trace.statusText(), "0 contours · 0×0 samples");
        // Without an element, apply only closes the dialog. The second model then applies with the
        // dialog already closed, and still no undo step appears.
        trace.apply();
        EXPECT_FALSE(tools->shown().dialog);
        adjust.apply();
        EXPECT_TRUE(ws.undoStack().empty());
    }
}

TEST(AdjustGrid, LineIntervalsAndSampleGrids) {
    // The interval is 25.4 mm divided by the dpi, so 254 dpi gives 0.100. The dpi is first held to
    // 25 … 1000, which is why 10 reads like 25 and 4000 like 1000.
    const struct {
        double dpi;
        const char* text;
    } cases[] = {{254, "Line interval 0.100 mm"},
                 {1000, "Line interval 0.025 mm"},
                 {25, "Line interval 1.016 mm"},
                 {10, "Line interval 1.016 mm"},
                 {4000, "Line interval 0.025 mm"}};
    for (const auto& c : cases) {
        EXPECT_EQ(lineIntervalText(c.dpi), c.text);
    }
    Picture picture;
    picture.width = 8;
    picture.height = 8;
    picture.pixels.assign(8 * 8 * 4, 200);
    // The default setting takes 10 samples per mm, so 10 × 5 mm gives 100 × 50. For 100 mm the
    // 1000 samples are cut to 420 and the other side follows in proportion, while a tiny photo
    // still gets 2 × 2. The 8 × 8 pixels of the picture play no part in the size.
    const struct {
        double w, h;
        int columns, rows;
    } grids[] = {{100, 50, 420, 210}, {10, 5, 100, 50}, {0.01, 0.01, 2, 2}};
    for (const auto& g : grids) {
        DesignElement e = test::imageAt("el", 0, 0, g.w, g.h);
        e.adjust = ImageAdjust{};
        const std::optional<GreyBitmap> grid = imageSampleGrid(picture, e, kAdjustPreviewLimit);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->width(), g.columns);
        EXPECT_EQ(grid->height(), g.rows);
    }
}

TEST_F(ImageDialogTest, AdjustResamplesOnlyForANewDpiAndAppliesInOneStep) {
    MacWS& ws = openPhoto(photoFile().string(), 10, 5);
    AdjustDialogModel model(ws, *tools, executor);
    model.load();
    ASSERT_TRUE(waitFor([&] { return model.element().has_value(); }));
    EXPECT_EQ(model.draft(), ImageAdjust{});
    EXPECT_EQ(model.sampleText(), "Preview 100×50 samples");
    EXPECT_EQ(model.original(), model.processed());
    EXPECT_EQ(model.resamples(), 1);

    ImageAdjust draft = model.draft();
    // Brightness works on samples already taken, so only the processed picture changes and the
    // resample count stays at 1.
    draft.brightness = 40;
    model.setDraft(draft);
    EXPECT_EQ(model.resamples(), 1);
    EXPECT_NE(model.original(), model.processed());
    // Half of 254 dpi needs a new grid with half the samples each way, 50 × 25 instead of 100 ×
    // 50.
    draft.dpi = 127;
    model.setDraft(draft);
    EXPECT_EQ(model.resamples(), 2);
    EXPECT_EQ(model.sampleText(), "Preview 50×25 samples");

    model.apply();
    EXPECT_FALSE(tools->shown().dialog);
    EXPECT_EQ(element("el_photo").adjust, draft);
    EXPECT_EQ(ws.undoStack().size(), 1u);

    AdjustDialogModel again(ws, *tools, executor);
    again.load();
    ASSERT_TRUE(waitFor([&] { return again.element().has_value(); }));
    EXPECT_EQ(again.draft(), draft);  // each opening starts from the stored settings
    // Resetting removes the stored settings altogether instead of storing default ones. It is an
    // undo step of its own, so undoing it brings the applied draft back.
    again.resetToAuto();
    EXPECT_FALSE(element("el_photo").adjust);
    EXPECT_EQ(ws.undoStack().size(), 2u);
    ws.undo();
    EXPECT_EQ(element("el_photo").adjust, draft);
}

}  // namespace
}  // namespace pelkor
