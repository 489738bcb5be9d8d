// editor_insert_test.cpp - The code sheet, the text dialog and picked pictures: new elements,
// edits, refusals and their undo steps.
#include <filesystem>

#include "app/files/picture.h"
#include "app/import/import_blob.h"
#include "geometry/text/code_strokes.h"
#include "image/image_fixtures.h"
#include "phone/model/editor/import_photo.h"
#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

using EditorInsert = EditorTest;

// Every byte, four per pixel, is 90, so the picture is one flat tone and the tests can rely only
// on its size. The encoder's result is dereferenced unchecked, so pass a size that encodes.
std::string jpegOf(int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width * height * 4), 90);
    return *encodeJpeg(picture, 90);
}

// Each case starts on a fresh empty draft, so the single undo step counted at the end comes from
// that case's apply alone.
TEST_F(EditorInsert, CodesAreCentredOnTheBedAndSelected) {
    struct Case {
        bool qr;
        const char* typed;
        const char* text;
        const char* name;
    };
    // Blank input falls back to PELKOR, and surrounding spaces are trimmed before the code is
    // built.
    const Case cases[] = {
        {true, "  \n ", "PELKOR", "QR"},
        {true, " hello ", "hello", "QR"},
        {false, "A-42", "A-42", "Code128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        openWithElements({});
        editor->toolTapped("barcode");
        EXPECT_TRUE(editor->showCodes);
        editor->codesIsQr = c.qr;
        editor->barcodeDraft = c.typed;
        editor->applyCodes();
        ASSERT_EQ(stored().elements.size(), 1u);
        const DesignElement& e = stored().elements[0];
        EXPECT_EQ(e.type, "barcode");
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.fontFamily, c.qr ? "qr" : "code128");
        // The kind of code is held twice, in fontFamily and in src, and the two must agree.
        EXPECT_EQ(e.src, e.fontFamily);
        EXPECT_EQ(stored().selectedId, e.id);
        // The bed is 300 by 200, so its centre is 150, 100. The box centre is tested rather than
        // its corner because the size differs with the code.
        EXPECT_NEAR(e.x + e.w / 2, 150, 1e-9);
        EXPECT_NEAR(e.y + e.h / 2, 100, 1e-9);
        // Built for 0.55 × the shorter bed side.
        const std::optional<CodeStrokes> code =
            c.qr ? qrCodePaths(c.text, 110) : code128Paths(c.text, 110);
        // Exact equality works because the expected size comes from the same builder, given the
        // same text and the same 110 (0.55 × 200).
        EXPECT_EQ(e.w, code->width);
        EXPECT_EQ(e.h, code->height);
        EXPECT_FALSE(editor->showCodes);
        EXPECT_EQ(editor->tool, "select");
        EXPECT_EQ(editor->undoStack.size(), 1u);
    }
}

TEST_F(EditorInsert, ACodeThatCannotBeBuiltChangesNothing) {
    openWithElements({shapeAt("el_r", "rect", 10, 10, 20, 20)});
    // One step is planted beforehand, so a count still at 1 shows that the refused apply neither
    // pushed a step nor took one away.
    editor->undoStack.push_back(EditorSnapshot{*editor->draft, {}});
    // Copied before the sheet opens, so opening it must leave the draft untouched as well.
    const Project before = *editor->draft;
    editor->toolTapped("barcode");
    editor->codesIsQr = false;
    editor->barcodeDraft = "Grüße";  // Code 128 takes ASCII only
    editor->applyCodes();
    EXPECT_EQ(store->flash(), "Could not build that code");
    // The sheet stays open after a refusal, with the typed text still there to correct.
    EXPECT_TRUE(editor->showCodes);
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_EQ(*editor->draft, before);
    EXPECT_EQ(stored().elements, before.elements);
}

TEST_F(EditorInsert, AnEditedCodeKeepsItsPlaceIdAndName) {
    openWithElements({});
    editor->toolTapped("barcode");
    // Applied without typing anything, so the sheet's own defaults make the element: a QR code of
    // PELKOR, as the reopened sheet confirms below.
    editor->applyCodes();
    DesignElement code = stored().elements[0];
    code.x = 12;
    code.y = 7;
    code.rotation = 30;
    // With the old points dropped, the points found after the edit can only be newly built ones.
    code.points.reset();
    openWith({projectSelecting(code)});

    editor->editSelectedCode();
    EXPECT_TRUE(editor->showCodes);
    EXPECT_TRUE(editor->codesIsQr);
    EXPECT_EQ(editor->barcodeDraft, "PELKOR");
    EXPECT_EQ(editor->codesEditingId, code.id);
    editor->codesIsQr = false;
    editor->barcodeDraft = "SN-0001";
    editor->applyCodes();

    ASSERT_EQ(stored().elements.size(), 1u);
    const DesignElement& e = stored().elements[0];
    EXPECT_EQ(e.id, code.id);
    // The name stays QR although the element is now a Code 128: an edit replaces the content and
    // kind but not the name.
    EXPECT_EQ(e.name, "QR");
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(e.y, 7);
    EXPECT_EQ(e.rotation, 30);
    EXPECT_EQ(e.text, "SN-0001");
    EXPECT_EQ(e.src, "code128");
    ASSERT_TRUE(e.points && e.points->size() >= 2);
    // Points are in bed coordinates, so rebuilt strokes must be shifted to the element's x of 12
    // and not left at the origin.
    EXPECT_GE(e.points->front().x, 12);
    EXPECT_EQ(editor->undoStack.size(), 1u);

    editor->editSelectedCode();
    EXPECT_FALSE(editor->codesIsQr);  // opens as it is stored
}

TEST_F(EditorInsert, NewTextsStayOnTheBed) {
    struct Case {
        Point at;
        const char* typed;
        const char* text;
        bool warned;
    };
    // The escaped bytes are one emoji in UTF-8. It is dropped with a warning: after "Tea " the
    // rest is trimmed to "Tea", while alone it leaves nothing and the default "Thanks" is used.
    // Plain blanks take the same default without a warning.
    const Case cases[] = {
        {{-5, 80}, "Hi", "Hi", false},
        {{299, 199}, "Hi", "Hi", false},
        {{40, 80}, "Tea \xF0\x9F\x9A\x80", "Tea", true},
        {{40, 80}, "\xF0\x9F\x9A\x80", "Thanks", true},
        {{40, 80}, "  ", "Thanks", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        openWithElements({});
        editor->beginTextAt(c.at);
        EXPECT_TRUE(editor->showTextDlg);
        EXPECT_EQ(editor->textDraft, "Thanks");
        editor->textDraft = c.typed;
        editor->applyText();
        ASSERT_EQ(stored().elements.size(), 1u);
        const DesignElement& e = stored().elements[0];
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(editor->showEmojiWarn, c.warned);
        EXPECT_FALSE(editor->showTextDlg);
        EXPECT_GE(e.x, 0);
        // The tap at 299, 199 leaves no room for the text, so its box has to be pushed back inside
        // the far edges. The small margin allows for rounding.
        EXPECT_LE(e.x + e.w, 300 + 1e-9);
        EXPECT_LE(e.y + e.h, 200 + 1e-9);
        EXPECT_EQ(stored().selectedId, e.id);
        EXPECT_EQ(editor->undoStack.size(), 1u);
        // A tap at x -5 is pulled in to 0, while y, already on the bed, stays at the tapped 80.
        if (c.at.x < 0) {
            EXPECT_EQ(e.x, 0);
            EXPECT_EQ(e.y, 80);
        }
    }
}

TEST_F(EditorInsert, AnEditedTextRefitsByItsAlignment) {
    struct Case {
        std::optional<std::string> alignX;
        double keep;  // the edge or centre that stays, by alignment
    };
    // The box runs from x 20 to 120, so its left edge, right edge and centre are 20, 120 and 70.
    const Case cases[] = {{"left", 20}, {"right", 120}, {std::nullopt, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignX.value_or("centre"));
        DesignElement t = shapeAt("el_t", "text", 20, 50, 100, 20);
        t.text = "Hello";
        t.alignX = c.alignX;
        openWith({projectSelecting(t)});
        const std::string tool = editor->tool;
        editor->editSelectedText();
        EXPECT_EQ(editor->textDraft, "Hello");
        EXPECT_FALSE(editor->textDlgCreate);
        editor->textDraft = "Hello there, friend";
        editor->applyText();
        const DesignElement& e = stored().elements[0];
        EXPECT_EQ(e.text, "Hello there, friend");
        // Takes the same anchor from the refitted box: left edge, right edge, or centre when no
        // alignment is set. The longer text may change the width, but not this value.
        const double kept = !c.alignX ? e.x + e.w / 2 : *c.alignX == "left" ? e.x : e.x + e.w;
        EXPECT_NEAR(kept, c.keep, 1e-6);
        EXPECT_EQ(editor->tool, tool);
        EXPECT_EQ(editor->undoStack.size(), 1u);
    }
}

TEST_F(EditorInsert, PicturesTakeAShareOfTheBedAndKeepTheirAspect) {
    struct Case {
        double bedW, bedH, pw, ph, w, h;
    };
    // The longer side becomes 0.45 of the shorter bed side: 0.45 × 200 = 90, and 90 × 3000 / 4000
    // = 67.5. On the square bed 0.45 × 400 = 180.
    const Case cases[] = {
        {300, 200, 4000, 3000, 90, 67.5},
        {300, 200, 3000, 4000, 67.5, 90},
        {400, 400, 500, 500, 180, 180},
    };
    for (const Case& c : cases) {
        const PhotoSize size = photoSizeOnBed(c.bedW, c.bedH, c.pw, c.ph);
        EXPECT_DOUBLE_EQ(size.w, c.w);
        EXPECT_DOUBLE_EQ(size.h, c.h);
    }
    openWithElements({});
    // The test writes no file at this path, so the insert must work from the pixel size passed in.
    editor->insertPhoto({temp.path() / "x.jpg", 4000, 3000});
    const DesignElement& e = stored().elements[0];
    EXPECT_EQ(e.type, "image");
    EXPECT_EQ(e.name, "Photo");
    // Centred on the bed: (300 − 90) / 2 = 105 and (200 − 67.5) / 2 = 66.25.
    EXPECT_DOUBLE_EQ(e.x, 105);
    EXPECT_DOUBLE_EQ(e.y, 66.25);
    EXPECT_EQ(stored().selectedId, e.id);
    EXPECT_EQ(editor->undoStack.size(), 1u);
}

TEST_F(EditorInsert, PickedPicturesAreStoredOnWorkersAsTwoFiles) {
    openWithElements({});
    const std::filesystem::path photo = temp.path() / "photo.jpg";
    writeFile(photo, jpegOf(40, 30));
    editor->importPhotoFile(photo);
    // The same source is picked again before the first import is waited for, so the stored names
    // must differ even for identical pictures.
    editor->importPhotoFile(photo);
    EXPECT_TRUE(stored().elements.empty());  // nothing inline
    // Elements arrive only as the executor runs, so the test must wait for the running count to
    // reach zero before reading them.
    ASSERT_TRUE(executor.runUntil([&] { return editor->photoImportsRunning() == 0; }));

    ASSERT_EQ(stored().elements.size(), 2u);
    const std::string a = *stored().elements[0].src;
    const std::string b = *stored().elements[1].src;
    EXPECT_NE(a, b);
    for (const std::string& src : {a, b}) {
        const std::filesystem::path file(src);
        // The element points at a copy in the imports folder, not at the picked file.
        EXPECT_EQ(file.parent_path(), store->importsFolder());
        EXPECT_TRUE(file.filename().string().starts_with("img_"));
        EXPECT_EQ(file.extension(), ".jpg");
        EXPECT_EQ(loadPictureFile(file)->width, 40);
    }
    // Each picture is its own undo step, even when both were picked together.
    EXPECT_EQ(editor->undoStack.size(), 2u);
}

TEST_F(EditorInsert, RefusedPictureFilesFlashAndAddNothing) {
    const std::filesystem::path bomb = temp.path() / "bomb.png";
    writeFile(bomb, handMadePng(1, 1, 8, 6, std::string(5, '\0'), 1 << 20));
    const std::filesystem::path heic = temp.path() / "photo.heic";
    // The explicit length of 12 keeps the leading zero bytes, which would otherwise end the string
    // at once. The literal is split because the f of ftyp is a hex digit and would be read as part
    // of the \x18 escape.
    writeFile(heic, std::string("\0\0\0\x18"
                                "ftypheic",
                                12) +
                        std::string(64, 'x'));
    const std::filesystem::path big = temp.path() / "big.jpg";
    writeFile(big, "x");
    // Grows the file to one byte past the limit without having to write that much data.
    std::filesystem::resize_file(big, kMaxPickedFileBytes + 1);
    const std::filesystem::path folder = temp.path();
    for (const std::filesystem::path& file : {bomb, heic, big, folder}) {
        SCOPED_TRACE(file.string());
        openWithElements({});
        editor->importPhotoFile(file);
        ASSERT_TRUE(executor.runUntil([&] { return editor->photoImportsRunning() == 0; }));
        EXPECT_EQ(store->flash(), "Import failed");
        EXPECT_TRUE(stored().elements.empty());
        EXPECT_TRUE(editor->undoStack.empty());
    }
    // The folder may be missing or empty. Existence is tested first because is_empty throws on a
    // missing path.
    EXPECT_FALSE(std::filesystem::exists(store->importsFolder()) &&
                 !std::filesystem::is_empty(store->importsFolder()));
}

// The tap must leave no half-entered mode behind: the camera view stays closed and the tool is
// select.
TEST_F(EditorInsert, TheCameraFlashesAndOpensNothing) {
    openWithElements({});
    editor->toolTapped("camera");
    EXPECT_EQ(store->flash(), "Camera is not available");
    EXPECT_FALSE(editor->showCamera);
    EXPECT_EQ(editor->tool, "select");
}

}  // namespace
}  // namespace pelkor::test
