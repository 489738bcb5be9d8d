// lb_group.h - A titled house group box: a faint shaded, outlined box around its content.
#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace pelkor {

// The box spans the width it is given, with its content at the top; an empty title shows only
// the box.
class LBGroup : public QWidget {
  public:
    explicit LBGroup(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QLabel* titleLabel() const { return title_; }
    QWidget* box() const { return box_; }
    // The owner's content goes here, 7 pt apart.
    QVBoxLayout* content() const { return content_; }

  private:
    QLabel* title_;
    QWidget* box_;
    QVBoxLayout* content_;
};

}  // namespace pelkor
