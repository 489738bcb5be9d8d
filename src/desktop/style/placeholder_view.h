// placeholder_view.h - Stands where a screen that is not built yet will be, and says so.
#pragma once

#include <QWidget>

class QEvent;
class QLabel;
class QVBoxLayout;

namespace pelkor {

class CardStyle;

// A card with a title, a line saying what the screen will hold and that it is not built yet,
// and room for buttons below.
class PlaceholderView : public QWidget {
  public:
    explicit PlaceholderView(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& body);
    QString title() const;
    QString body() const;
    // Buttons and other controls go here, under the text.
    QVBoxLayout* actions() const { return actions_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void alignTexts();

    CardStyle* card_;
    QLabel* title_;
    QLabel* body_;
    QVBoxLayout* actions_;
};

}  // namespace pelkor
