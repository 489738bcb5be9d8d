// tabs_dialog_view.h - The Tabs dialog: holding tabs on the selection by count or spacing.
#pragma once

#include <QWidget>

#include "desktop/tools/shape_dialog_views.h"
#include "platform/signal.h"

class QPushButton;

namespace pelkor {

class DlgButtons;
class DlgNum;
class DlgSegments;
class DlgSwitch;

// Mode, number or spacing, width, "Skip inner shapes" and "Replace existing tabs", bound to the
// tools' tab settings; OK places the tabs, Remove Tabs takes the selection's tabs away, Cancel
// only closes.
class MacTabsDialog : public QWidget {
  public:
    MacTabsDialog(ToolDialogParts parts, QWidget* parent = nullptr);

    DlgSegments* mode() const { return mode_; }
    DlgNum* count() const { return count_; }
    DlgNum* spacing() const { return spacing_; }
    DlgNum* tabWidth() const { return width_; }
    DlgSwitch* skipInner() const { return skipInner_; }
    DlgSwitch* replace() const { return replace_; }
    DlgButtons* buttons() const { return buttons_; }
    QPushButton* removeButton() const { return remove_; }

  private:
    void showModeRow();

    ToolDialogParts parts_;
    DlgSegments* mode_;
    DlgNum* count_;
    DlgNum* spacing_;
    DlgNum* width_;
    DlgSwitch* skipInner_;
    DlgSwitch* replace_;
    DlgButtons* buttons_;
    QPushButton* remove_;
    Connection toolsConnection_;
};

}  // namespace pelkor
