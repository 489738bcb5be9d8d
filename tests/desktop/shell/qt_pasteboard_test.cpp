// qt_pasteboard_test.cpp - The shape exchange over Qt's clipboard, offscreen.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "desktop/shell/qt_pasteboard.h"
#include "desktop/ui_fixture.h"

namespace pelkor::test {
namespace {

class QtPasteboardTest : public UiTest {};

TEST_F(QtPasteboardTest, WritesBothFormsAndCountsChanges) {
    QtPasteboard pasteboard;
    const std::int64_t start = pasteboard.changeCount();
    pasteboard.writeShapes("[]", "PELKOR: 0 shape(s)");
    settle();
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    EXPECT_EQ(pasteboard.readShapes(), "[]");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "PELKOR: 0 shape(s)");

    // Another program's text: counted, and no shapes.
    QGuiApplication::clipboard()->setText("hello");
    settle();
    EXPECT_GT(pasteboard.changeCount(), start + 1);
    EXPECT_FALSE(pasteboard.readShapes());
}

}  // namespace
}  // namespace pelkor::test
