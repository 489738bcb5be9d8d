// console_view.h - The phone-style console sheet: the machine log, newest line first, and one
// command line with Send.
#pragma once

#include <QWidget>
#include <functional>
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
class PrincipalTitle;

// Send hands the typed line to the device session, which refuses a blank one or a missing
// machine with its own banner, and empties the field either way; Return in the field does
// nothing. `close` closes the sheet.
class ConsoleView : public QWidget {
  public:
    ConsoleView(AppStore& store, std::function<void()> close, QWidget* parent = nullptr);
    ~ConsoleView() override;

    QLineEdit* field() const { return field_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPlainTextEdit* logView() const { return log_; }

  private:
    void sync();

    AppStore& store_;
    std::function<void()> close_;
    std::unique_ptr<ConsoleSend> command_;
    PrincipalTitle* title_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* send_ = nullptr;
    std::vector<std::string> shown_;
    Connection storeConnection_;
};

}  // namespace pelkor
