// card_style.h - The card look of grouped content: padded, rounded, filled and outlined.
#pragma once

#include <QFrame>

namespace pelkor {

// Lay the card's content out in its own layout; the card keeps 14-point margins around it and
// draws its fill and outline for the light or dark appearance of its palette.
class CardStyle : public QFrame {
  public:
    static constexpr int kPadding = 14;
    static constexpr qreal kRadius = 16;

    explicit CardStyle(QWidget* parent = nullptr);

    bool darkAppearance() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pelkor
