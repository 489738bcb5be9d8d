// canvas_text_entry_test.cpp - Typing into a turned text on the canvas with real key, input
// method and mouse events; the clipboard keys; a picture of the caret and selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

#include "desktop/canvas/caret_blinker.h"
#include "desktop/canvas_fixture.h"
#include "desktop/model/canvas/canvas_text_entry.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/style/theme_palette.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/text/text_measure.h"

namespace pelkor {
namespace {

class CanvasTextEntryTest : public test::CanvasTest {
  protected:
    ~CanvasTextEntryTest() override {
        view.reset();
        pointer.reset();
    }

    // "Laser" turned by 30°, opened for editing by a double click on its centre.
    MacCanvas& editTurnedText() {
        DesignElement t = test::textAt("t", 80, 80, "Laser");
        t.fontSize = 14;
        t.rotation = 30;
        Gcode::refitTextBox(t);
        MacCanvas& canvas = canvasWith({t});
        pointer = std::make_unique<MacPointer>(*ws, executor);
        canvas.setInput(pointer.get());
        canvas.show();
        settle();
        ws->setScale(2);
        ws->setOffset({100, 80});
        // A quarter of the way along the text: its centre holds the selection's move handle.
        const double turn = t.rotation * std::numbers::pi / 180;
        const QPoint on =
            at(t.x + t.w / 2 + std::cos(turn) * t.w / 4, t.y + t.h / 2 + std::sin(turn) * t.w / 4);
        // As a mouse sends it: a click, then the double-click press and its release.
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, on);
        QTest::mouseDClick(&canvas, Qt::LeftButton, {}, on);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, on);
        settle();
        return canvas;
    }
    TextEntry* entry() { return view->textEntry().entry(); }
    void sendComposition(const QString& preedit, const QString& commit) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QApplication::sendEvent(view.get(), &event);
    }

    std::unique_ptr<MacPointer> pointer;
    std::unique_ptr<MacTools> tools;
};

TEST_F(CanvasTextEntryTest, TypingIntoATurnedTextAndOneUndoRestoresIt) {
    MacCanvas& canvas = editTurnedText();
    ASSERT_TRUE(ws->textEdit());
    EXPECT_EQ(ws->textEdit()->elId, "t");
    ASSERT_NE(entry(), nullptr);

    QTest::keyClicks(&canvas, " cut");
    sendComposition(QString::fromUtf8("\u00e9"), {});
    EXPECT_EQ(element("t").text, "Laser cut\u00e9");  // the composition shows in the element
    sendComposition({}, QString::fromUtf8("\u00e9s"));
    QTest::keyClick(&canvas, Qt::Key_Return);
    QTest::keyClicks(&canvas, "ok");
    EXPECT_EQ(element("t").text, "Laser cut\u00e9s\nok");
    EXPECT_TRUE(ws->textEdit());

    QTest::keyClick(&canvas, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(ws->textEdit());
    EXPECT_EQ(entry(), nullptr);
    EXPECT_EQ(element("t").text, "Laser cut\u00e9s\nok");
    EXPECT_EQ(element("t").rotation, 30);
    ASSERT_EQ(ws->undoStack().size(), 1u);
    ws->undo();
    EXPECT_EQ(element("t").text, "Laser");
}

TEST_F(CanvasTextEntryTest, ClicksPlaceTheCaretAndClipboardKeysUsePlainText) {
    MacCanvas& canvas = editTurnedText();
    ASSERT_NE(entry(), nullptr);
    const TextCaretLayout* layout = entry()->layout();
    ASSERT_NE(layout, nullptr);
    const CaretSegment second = layout->caret(2);
    const Point mid = ws->toView((second.top + second.bottom) * 0.5);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(qRound(mid.x), qRound(mid.y)));
    EXPECT_TRUE(ws->textEdit());  // a press in the editor leaves it open
    EXPECT_EQ(entry()->caret(), 2u);
    QTest::keyClick(&canvas, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(entry()->selectedText(), "ser");

    // Menu shortcuts stay quiet: the editor claims the keys it uses.
    QKeyEvent copyOverride(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier, "c");
    QApplication::sendEvent(&canvas, &copyOverride);
    EXPECT_TRUE(copyOverride.isAccepted());
    QTest::keyClick(&canvas, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "ser");
    QTest::keyClick(&canvas, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(element("t").text, "La");
    QTest::keyClick(&canvas, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&canvas, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(element("t").text, "ser");

    // A press outside the editor ends the edit.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, at(250, 20));
    settle();
    EXPECT_FALSE(ws->textEdit());
    EXPECT_EQ(element("t").text, "ser");
}

TEST_F(CanvasTextEntryTest, LeavingTheCanvasCommitsButAPopupDoesNot) {
    MacCanvas& canvas = editTurnedText();
    QTest::keyClicks(&canvas, "!");
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&canvas, &popup);
    settle();
    ASSERT_TRUE(ws->textEdit());
    QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&canvas, &away);
    settle();
    EXPECT_FALSE(ws->textEdit());
    EXPECT_EQ(element("t").text, "Laser!");
    EXPECT_EQ(ws->undoStack().size(), 1u);
}

// Over the editor's box the pointer is an I-beam; the caret blinks while the text is open, a key
// shows it again at once, and the blink's timer stops once the edit has ended.
TEST_F(CanvasTextEntryTest, AnIBeamOverTheBoxAndABlinkingCaret) {
    MacCanvas& canvas = editTurnedText();
    tools = std::make_unique<MacTools>(*ws, arrange);
    pointer->setTools(tools.get());
    const CaretSegment second = entry()->layout()->caret(2);
    const Point mid = ws->toView((second.top + second.bottom) * 0.5);
    QTest::mouseMove(&canvas, QPoint(qRound(mid.x), qRound(mid.y)));
    EXPECT_EQ(canvas.cursor().shape(), Qt::IBeamCursor);
    QTest::mouseMove(&canvas, at(250, 20));
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);

    const CaretBlinker& blink = canvas.caretBlink();
    EXPECT_TRUE(blink.running());
    const CaretSegment caret = entry()->layout()->caret(entry()->caret());
    const Point c = ws->toView((caret.top + caret.bottom) * 0.5);
    const auto caretPixel = [&] {
        const QImage picture = canvas.grab().toImage();
        return picture.pixelColor(qRound(c.x * picture.devicePixelRatio()),
                                  qRound(c.y * picture.devicePixelRatio()));
    };
    QTRY_VERIFY_WITH_TIMEOUT(!blink.shown(), test::kHangGuardMs);
    const QColor hidden = caretPixel();
    EXPECT_LT(hidden.blueF(), hidden.redF() + 0.3) << "no accent blue while the caret is off";
    QTest::keyClick(&canvas, Qt::Key_End);
    EXPECT_TRUE(blink.shown()) << "a key shows the caret at once";
    const QColor shown = caretPixel();
    EXPECT_GT(shown.blueF(), shown.redF() + 0.3);

    QTest::keyClick(&canvas, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(ws->textEdit());
    QTRY_VERIFY_WITH_TIMEOUT(!blink.running(), test::kHangGuardMs);
}

// A picture of a turned text being edited, with the caret and a selection, for people to look
// at; the accent colour must show in it.
TEST_F(CanvasTextEntryTest, PictureOfATurnedTextBeingEdited) {
    MacCanvas& canvas = editTurnedText();
    QTest::keyClicks(&canvas, " engraver");
    QTest::keyClick(&canvas, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&canvas, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&canvas, Qt::Key_Left, Qt::ShiftModifier);
    settle();
    ASSERT_EQ(entry()->selectedText(), "ver");
    // The caret blinks in real time, and a loaded machine may pass a whole phase between two
    // steps: the picture is taken again until the caret shows just before and just after it.
    const CaretBlinker& blink = canvas.caretBlink();
    QImage picture;
    for (int tries = 0; tries < 50 && (picture.isNull() || !blink.shown()); ++tries) {
        QTRY_VERIFY_WITH_TIMEOUT(blink.shown(), test::kHangGuardMs);
        picture = canvas.grab().toImage();
    }
    ASSERT_TRUE(blink.shown());
    const std::filesystem::path folder(PELKOR_TEST_OUTPUT_DIR);
    EXPECT_TRUE(
        picture.save(QString::fromStdString((folder / "canvas-text-edit-en-light.png").string())));

    const CaretSegment caret = entry()->layout()->caret(entry()->caret());
    const Point c = ws->toView((caret.top + caret.bottom) * 0.5);
    const QColor shown = picture.pixelColor(qRound(c.x * picture.devicePixelRatio()),
                                            qRound(c.y * picture.devicePixelRatio()));
    EXPECT_GT(shown.blueF(), shown.redF() + 0.3);  // the accent blue

    store->edit([](AppState& s) { s.settings.language = "zh"; });
    canvas.setPalette(appearancePalette(true));
    settle();
    EXPECT_TRUE(canvas.grab().toImage().save(
        QString::fromStdString((folder / "canvas-text-edit-zh-dark.png").string())));
}

}  // namespace
}  // namespace pelkor
