// mac_menu_host.h - What the menus ask the main window to present: the export save dialog, the
// Run GCode open dialog, the grid prompt, web addresses.
#pragma once

#include <QObject>
#include <QPointer>

#include "platform/signal.h"

class QDialog;
class QFileDialog;
class QWidget;

namespace pelkor {

class JobPanel;
class MacMenu;

// Follows the menu state's flags and clears each when its dialog closes.
class MacMenuHost : public QObject {
  public:
    // `jobPanel` runs a chosen G-code file; none leaves Run GCode doing nothing.
    MacMenuHost(MacMenu& menu, JobPanel* jobPanel, QWidget& window);
    ~MacMenuHost() override;

    QFileDialog* exportDialog() const { return exportDialog_; }
    QFileDialog* runDialog() const { return runDialog_; }
    QDialog* gridPrompt() const { return gridPrompt_; }

  private:
    void sync();
    void openGridPrompt();

    MacMenu& menu_;
    JobPanel* jobPanel_;
    QWidget& window_;
    QPointer<QFileDialog> exportDialog_;
    QPointer<QFileDialog> runDialog_;
    QPointer<QDialog> gridPrompt_;
    Connection menuConnection_;
};

}  // namespace pelkor
