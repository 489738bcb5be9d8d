// editor_properties_view_test.cpp - The editor's inspector, code sheet, text dialog and picture
// picker driven with real keys and clicks, with screenshots of each.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>

#include "app/files/picture.h"
#include "desktop/style/ui_text.h"
#include "image/image_fixtures.h"
#include "phone/editor/dim_field.h"
#include "phone/editor/editor_dialogs.h"
#include "phone/editor/properties_panel.h"
#include "phone/editor_view_fixture.h"
#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

// Works the inspector through the whole editor view, so each edit can be followed from the widget
// to the stored project and the undo stack.
class InspectorViewTest : public EditorViewTest {
  protected:
    // The editor with `element` selected.
    void showSelected(DesignElement element, const std::string& language = "en") {
        const std::string id = element.id;
        show({std::move(element)}, language);
        store->editProject(stored().id, [&](Project& p) { p.selectedId = id; });
        model().loadDraft(true);
        settle();
    }
    // Tab buttons are found by object name, the prefix plus the tab's id: "font" clicks
    // "inspectorTab_font".
    void selectTab(const char* id) { click((std::string("inspectorTab_") + id).c_str()); }
};

DesignElement sampleText() {
    DesignElement t = shapeAt("el_t", "text", 60, 80, 0, 0);
    t.text = "Coaster";
    t.fontSize = 18;
    return t;
}

TEST_F(InspectorViewTest, TypingIntoWidthAndReturnCommitsOneUndoStep) {
    showSelected(shapeAt("el_r", "rect", 10, 10, 40, 30));
    PropertiesPanel* inspector = view->inspector();
    ASSERT_TRUE(inspector->isVisible());
    // The inspector's scroll area is capped at 168 pixels, so it can't push the drawing out of a
    // phone's window.
    EXPECT_LE(child<QScrollArea>("inspectorScroll")->maximumHeight(), 168);
    QLineEdit* w = inspector->field('w')->edit();
    EXPECT_EQ(w->text(), QStringLiteral("40"));
    w->setFocus();
    w->selectAll();
    // A comma works as the decimal sign, so this is 52.5. The four keys make a single undo step,
    // because the value is committed by Return and not by each key.
    QTest::keyClicks(w, QStringLiteral("52,5"));
    QTest::keyClick(w, Qt::Key_Return);
    settle();
    EXPECT_DOUBLE_EQ(stored().elements[0].w, 52.5);
    EXPECT_EQ(model().undoStack.size(), 1u);

    // Leaving the field after Return commits nothing more; leaving it after typing commits.
    QLineEdit* x = inspector->field('x')->edit();
    // Taking the focus to X makes the width field lose it. That must not commit the same width a
    // second time, so the stack stays at one.
    x->setFocus();
    settle();
    EXPECT_EQ(model().undoStack.size(), 1u);
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("15"));
    x->clearFocus();
    settle();
    EXPECT_DOUBLE_EQ(stored().elements[0].x, 15);
    EXPECT_EQ(model().undoStack.size(), 2u);
    // The focus has to come back first: `clearFocus()` above took it away, and the field's refusal
    // is tested with real keys.
    x->setFocus();
    settle();
    // Refused text goes back to the value and commits nothing.
    x->selectAll();
    // Two decimal signs make no number. The field must show 15 again, as otherwise it would differ
    // from what is stored.
    QTest::keyClicks(x, QStringLiteral("1.2.3"));
    QTest::keyClick(x, Qt::Key_Return);
    settle();
    EXPECT_EQ(x->text(), QStringLiteral("15"));
    EXPECT_EQ(model().undoStack.size(), 2u);

    // Deleting the selection hides the inspector.
    click("tileDelete");
    EXPECT_FALSE(inspector->isVisible());
}

TEST_F(InspectorViewTest, TheCodesSheetMakesAQrElement) {
    show({});
    click("tool_barcode");
    ASSERT_NE(view->codesSheet(), nullptr);
    // The view gives the sheet out as a general pointer, so it's cast to reach the text field. The
    // null check before it must stay first.
    auto* sheet = static_cast<CodesSheet*>(view->codesSheet());
    QLineEdit* text = sheet->textField();
    EXPECT_EQ(text->text(), QStringLiteral("PELKOR"));
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("https://example.org"));
    saveShot(*sheet, "phone_codes_sheet_en_light.png");
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("codesApply")), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->codesSheet(), nullptr);
    ASSERT_EQ(stored().elements.size(), 1u);
    EXPECT_EQ(stored().elements[0].src, "qr");
    EXPECT_EQ(stored().elements[0].text, "https://example.org");

    // The inspector's code entry opens it again on that element; Code 128 keeps its place.
    click("editCode");
    // Fetches the sheet anew: the first one closed when its code was applied, and the old pointer
    // can't be used.
    sheet = static_cast<CodesSheet*>(view->codesSheet());
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("codesBar")), Qt::LeftButton);
    sheet->textField()->selectAll();
    QTest::keyClicks(sheet->textField(), QStringLiteral("ÄÖ"));
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("codesApply")), Qt::LeftButton);
    settle();
    EXPECT_NE(view->codesSheet(), nullptr);  // no Code 128 for that text: it stays open
    EXPECT_EQ(store->flash(), "Could not build that code");
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("codesCancel")),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(view->codesSheet(), nullptr);
    // One step, from the QR code. Neither the refused text nor the cancel may leave something to
    // undo.
    EXPECT_EQ(model().undoStack.size(), 1u);
}

TEST_F(InspectorViewTest, TheTextToolTwiceOpensTheDialogAndApplyAddsTheText) {
    show({});
    // The first click just selects the text tool; a second click on the tool already in use opens
    // the dialog.
    click("tool_text");
    EXPECT_EQ(view->textDialog(), nullptr);
    click("tool_text");
    ASSERT_NE(view->textDialog(), nullptr);
    auto* dialog = static_cast<TextDialog*>(view->textDialog());
    EXPECT_EQ(dialog->textField()->text(), QStringLiteral("Thanks"));
    dialog->textField()->selectAll();
    // The trailing space is there on purpose. Once the rocket is taken out, "Hello " is left, and
    // the stored text must be "Hello", so the end is trimmed after the removal.
    QTest::keyClicks(dialog->textField(), QStringLiteral("Hello "));
    dialog->textField()->insert(QStringLiteral("\U0001F680"));  // no key types a rocket
    saveShot(*dialog, "phone_text_dialog_en_light.png");
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("textApply")), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->textDialog(), nullptr);
    ASSERT_EQ(stored().elements.size(), 1u);
    EXPECT_EQ(stored().elements[0].text, "Hello");
    // Applying returns the editor to the select tool, so the next touch moves the new text and
    // doesn't begin another one.
    EXPECT_EQ(model().tool, "select");
    // The rocket has no outline: the alert tells so once the dialog has gone.
    ASSERT_NE(view->emojiAlert(), nullptr);
    auto* alert = static_cast<QMessageBox*>(view->emojiAlert());
    EXPECT_EQ(alert->text(), phoneText(*store, "emojiRemoved"));
    alert->buttons().front()->click();
    settle();
    EXPECT_EQ(view->emojiAlert(), nullptr);
    // The model's flag has to fall with the alert, or the warning would still count as open.
    EXPECT_FALSE(model().showEmojiWarn);
}

TEST_F(InspectorViewTest, UploadWithAJpegAddsAPhoto) {
    show({});
    const std::filesystem::path photo = temp.path() / "fixture.jpg";
    Picture picture;
    picture.width = 64;
    picture.height = 32;
    // Four bytes for each of 64 x 32 pixels, 8192 in all. The shape matters more than the colour:
    // it's twice as wide as high, which the placed size must keep.
    picture.pixels.assign(64 * 32 * 4, 200);
    writeFile(photo, *encodeJpeg(picture, 90));
    click("tool_upload");
    auto* files = qobject_cast<QFileDialog*>(view->importer());
    ASSERT_NE(files, nullptr);
    // Typed into the dialog's name field, as a user may do, and taken with Return.
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // The name field is a child of Qt's own file dialog; a native dialog of the platform would
    // have none, and the test would stop here.
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(photo.string()));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_EQ(view->importer(), nullptr);
    // The dialog is gone before the picture is ready, because the import goes on in the
    // background. The loop runs Qt's events next to the executor, since the result may wait in
    // either queue.
    ASSERT_TRUE(executor.runUntil([&] {
        QCoreApplication::processEvents();
        return model().photoImportsRunning() == 0;
    }));
    settle();
    ASSERT_EQ(stored().elements.size(), 1u);
    const DesignElement& e = stored().elements[0];
    EXPECT_EQ(e.type, "image");
    // The photo is placed 90 wide, and 64:32 then gives a height of 45. It's also selected, so the
    // inspector opens on it.
    EXPECT_DOUBLE_EQ(e.w, 90);
    EXPECT_DOUBLE_EQ(e.h, 45);
    EXPECT_EQ(stored().selectedId, e.id);
    EXPECT_EQ(child<QToolButton>("inspectorTab_engravingType")->text(),
              phoneText(*store, "tabEngravingType"));
    saveShot(*view, "phone_inspector_image_en_light.png");
    // One click crops a twentieth off the left side, and mirroring sets a flag on the element;
    // both leave the picture itself alone.
    click("cropIn");
    EXPECT_DOUBLE_EQ(stored().elements[0].cropL, 0.05);
    click("mirrorH");
    EXPECT_TRUE(stored().elements[0].flipH);

    // The photo entry picks a file too; cancelling adds nothing.
    click("tool_photo");
    ASSERT_NE(view->importer(), nullptr);
    view->importer()->reject();
    settle();
    EXPECT_EQ(view->importer(), nullptr);
    EXPECT_EQ(stored().elements.size(), 1u);
}

TEST_F(InspectorViewTest, TheCameraEntryFlashes) {
    show({});
    // Without a camera the entry must say so and open nothing, not even the file picker as a
    // substitute.
    click("tool_camera");
    EXPECT_EQ(child<QLabel>("editorFlash")->text(), QStringLiteral("Camera is not available"));
    EXPECT_EQ(view->importer(), nullptr);
}

TEST_F(InspectorViewTest, ScreenshotsOfEachTextTab) {
    showSelected(sampleText());
    // Counts the tabs by the prefix of their object names. Text has four, and the pictures below
    // are made tab by tab.
    ASSERT_EQ(view->inspector()
                  ->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^inspectorTab_")))
                  .size(),
              4u);
    saveShot(*view, "phone_inspector_text_edit_en_light.png");
    selectTab("engraving");
    click("mode_cut");
    EXPECT_EQ(stored().elements[0].mode, "cut");
    saveShot(*view, "phone_inspector_text_engraving_en_light.png");
    selectTab("font");
    // One click adds 2 to the size, so the sample's 18 becomes 20; the label must follow the
    // stored value.
    click("fontLarger");
    EXPECT_DOUBLE_EQ(stored().elements[0].fontSize, 20);
    click("style_bold");
    EXPECT_TRUE(stored().elements[0].bold);
    EXPECT_EQ(child<QLabel>("fontSizeText")->text(), QStringLiteral("Font size 20"));
    saveShot(*view, "phone_inspector_text_font_en_light.png");
    selectTab("alignment");
    click("align_r");
    // Right alignment puts the right edge at 300. The test adds x and width instead of expecting a
    // fixed x, because the text's width depends on its outlines and was just changed by size and
    // bold. The tolerance covers rounding in that sum.
    EXPECT_NEAR(stored().elements[0].x + stored().elements[0].w, 300, 1e-9);
    saveShot(*view, "phone_inspector_text_alignment_en_light.png");
    // Mode, size, bold and alignment make one step each; moving between tabs adds none.
    EXPECT_EQ(model().undoStack.size(), 4u);
}

TEST_F(InspectorViewTest, TheFontTabInChineseDark) {
    applyInterfaceStyle(InterfaceStyle::Dark);
    showSelected(sampleText(), "zh");
    selectTab("font");
    // Takes the expected caption by its key in the store's language, so the test needs no copy of
    // the Chinese text.
    EXPECT_EQ(child<QPushButton>("style_bold")->text(), phoneText(*store, "bold"));
    saveShot(*view, "phone_inspector_font_zh_dark.png");
}

}  // namespace
}  // namespace pelkor::test
