// shape_dialog_views.h - The offset and circular-array tool dialogs.
#pragma once

#include <QWidget>
#include <functional>

#include "desktop/tools/dlg_row_views.h"
#include "platform/signal.h"

class QLabel;
class QVBoxLayout;
class QWidget;

namespace pelkor {

class AppStore;
class DlgButtons;
class DlgNum;
class DlgSwitch;
class MacTools;
class MacWS;
struct ToolsShown;

// Everything a tool dialog view works with.
struct ToolDialogParts {
    AppStore& store;
    MacWS& ws;
    MacTools& tools;
    double fontScale = 1;
};

// A binding to one number of the tools' shown state.
DlgBinding toolsNumber(MacTools& tools, double ToolsShown::*field);
// A switch bound to one flag of the tools' shown state.
DlgSwitch* toolsSwitch(const ToolDialogParts& parts, const QString& label, bool ToolsShown::*field,
                       QWidget* parent);
// The dialog's column: 24 pt margins, the spacing between rows, a fixed width.
QVBoxLayout* dialogColumn(QWidget* owner, int spacing, int width);
// Cancel (closing the dialog) and OK (running `ok`).
DlgButtons* okButtons(const ToolDialogParts& parts, std::function<void()> ok, QWidget* parent);

// Distance, corners and "Delete original", bound to the tools' offset parameters; OK offsets
// the selection and closes.
class MacOffsetDialog : public QWidget {
  public:
    MacOffsetDialog(ToolDialogParts parts, QWidget* parent = nullptr);
    DlgButtons* buttons() const { return buttons_; }
    DlgNum* distance() const { return distance_; }

  private:
    DlgButtons* buttons_;
    DlgNum* distance_;
};

// Count, centre (by radius or a point), total angle and rotation; OK builds the array and
// closes.
class MacCircArrayDialog : public QWidget {
  public:
    MacCircArrayDialog(ToolDialogParts parts, QWidget* parent = nullptr);
    DlgButtons* buttons() const { return buttons_; }
    DlgNum* count() const { return count_; }

  private:
    void showCentreRows();

    ToolDialogParts parts_;
    DlgButtons* buttons_;
    DlgNum* count_;
    QWidget* pointRows_;
    QLabel* radiusNote_;
    QWidget* radiusRows_;
    Connection toolsConnection_;
};

}  // namespace pelkor
