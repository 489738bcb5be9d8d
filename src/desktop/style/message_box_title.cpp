// message_box_title.cpp - Message boxes as wide as their window titles.
#include "desktop/style/message_box_title.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace pelkor {

namespace {

// The close button and the menu of a title bar, with their margins.
constexpr int kFrameButtons = 160;

}  // namespace

int titleRoom(const QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kFrameButtons;
}

void keepTitleWhole(QMessageBox& box) {
    if (box.windowTitle().isEmpty()) {
        box.setWindowTitle(QStringLiteral("PELKOR Studio"));
    }
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    grid->addItem(new QSpacerItem(titleRoom(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace pelkor
