// console_panel_view.h - The console tab of the dock: the machine log and one command line.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/signal.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pelkor {

class AppStore;
class ConsoleSend;
class MacWS;

// The log runs oldest to newest and follows the newest line. Return in the field sends even
// without a machine (the session then asks to connect first); the button waits for one.
class MacConsolePanel : public QWidget {
  public:
    MacConsolePanel(AppStore& store, MacWS& ws, double fontScale, QWidget* parent = nullptr);
    ~MacConsolePanel() override;

    QLineEdit* field() const { return field_; }
    QPushButton* sendButton() const { return send_; }
    QPlainTextEdit* logView() const { return log_; }
    // The rows shown now.
    const std::vector<std::string>& rows() const { return rows_; }
    // Shows the store's log again when it changed; scrolls to the newest line when the number
    // of lines changed.
    void refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sendCommand();

    AppStore& store_;
    std::unique_ptr<ConsoleSend> command_;
    QPlainTextEdit* log_;
    QLineEdit* field_;
    QPushButton* send_;
    std::vector<std::string> rows_;
    Connection storeConnection_;
};

}  // namespace pelkor
