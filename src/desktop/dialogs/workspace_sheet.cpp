// workspace_sheet.cpp - Sheets over the workspace: window-modal dialogs placed by timed passes.
#include "desktop/dialogs/workspace_sheet.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>

#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/dialogs/qt_dialog_window.h"
#include "desktop/model/shell/sheet_placement.h"
#include "desktop/model/shell/window_titles.h"

namespace pelkor {

namespace {

// Positions a dialog over its parent window when it is shown. presentAsSheet() attaches a placer
// whose event filter starts the passes on Show, and a pass calls placeSheet(), which reads the
// frames and the main window afresh, so a size that settles late still counts. A dialog on the
// main window is aligned to it; one elsewhere is titled and centred.
void placeSheet(QDialog& sheet, const QWidget* main) {
    if (!sheet.isVisible() || sheet.width() <= 2) {
        return;
    }
    QWidget* host = sheet.parentWidget() != nullptr ? sheet.parentWidget()->window() : nullptr;
    if (host == nullptr || host != main) {
        sheet.setWindowTitle(
            QString::fromStdString(defaultWindowTitle(sheet.windowTitle().toStdString())));
        QtDialogWindow own(sheet);
        centreDialogWindow(own);
        return;
    }
    const Rect window = frameOf(*host);
    const Rect frame = frameOf(sheet);
    const Point origin = sheetOrigin(sheetTargetPoint(window, screenAreaOf(*host)),
                                     {frame.width, frame.height}, window);
    // Once the sheet is in place, later passes find no difference and do not move it again.
    if (originsDiffer(origin, {frame.x, frame.y})) {
        sheet.move(static_cast<int>(origin.x), static_cast<int>(origin.y));
    }
}

// Lives as the sheet's child, so the passes end with the sheet.
class SheetPlacer : public QObject {
  public:
    // The passes keep `dialogs` by reference and ask it for the main window at the time they run,
    // so it must outlive the sheet.
    SheetPlacer(QDialog& sheet, const MacDialogs& dialogs, Executor& executor)
        : QObject(&sheet),
          passes_(executor, [this, &sheet, &dialogs] { placeSheet(sheet, dialogs.mainWindow()); }) {
        sheet.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            passes_.start();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    SheetPlacementPasses passes_;
};

}  // namespace

void presentAsSheet(QDialog& sheet, const MacDialogs& dialogs, Executor& executor) {
    sheet.setWindowModality(Qt::WindowModal);
    new SheetPlacer(sheet, dialogs, executor);
}

}  // namespace pelkor
