// mac_text_dialog.h - The Edit Text sheet: a title, a multi-line editor on the draft, Cancel/OK.
#pragma once

#include <QDialog>

#include "desktop/model/tools/text_dialog.h"

class QPlainTextEdit;

namespace pelkor {

class AppStore;
class LBFooter;
class MacPrefs;
class MacWS;

// 460 × 300; the workspace presents it while its sheet is "textdlg". Cancel and OK close it.
class MacTextDialog : public QDialog {
  public:
    MacTextDialog(AppStore& store, MacPrefs& prefs, MacWS& ws, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    LBFooter* footer() const { return footer_; }

  private:
    TextDialog model_;
    QPlainTextEdit* editor_;
    LBFooter* footer_;
};

}  // namespace pelkor
