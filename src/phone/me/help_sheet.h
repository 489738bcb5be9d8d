// help_sheet.h - A titled, scrolling text with a button on either side of the title: the
// product guide and the privacy notice.
#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class QTextBrowser;

namespace pelkor {

class PrincipalTitle;

class HelpSheet : public QDialog {
  public:
    // Each button closes the sheet first, then runs its action.
    HelpSheet(const QString& title, const QString& text, const QString& leading,
              std::function<void()> onLeading, const QString& trailing,
              std::function<void()> onTrailing, QWidget* parent = nullptr);

    QString title() const;
    QTextBrowser* text() const { return text_; }
    QPushButton* leadingButton() const { return leading_; }
    QPushButton* trailingButton() const { return trailing_; }

  private:
    PrincipalTitle* title_;
    QTextBrowser* text_;
    QPushButton* leading_;
    QPushButton* trailing_;
};

}  // namespace pelkor
