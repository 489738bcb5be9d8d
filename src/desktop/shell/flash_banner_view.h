// flash_banner_view.h - The flash message as a capsule hanging below the window's top edge.
#pragma once

#include <QString>
#include <QWidget>

namespace pelkor {

// Lies over its parent's content; clicks pass through it to what lies beneath.
class FlashBannerView : public QWidget {
  public:
    static constexpr int kTopOffset = 150;
    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 10;

    explicit FlashBannerView(QWidget* parent);

    // Shows the text, or hides the banner for an empty one; places it over the parent.
    void setText(const QString& text);
    const QString& text() const { return text_; }
    // Centres the banner 150 points below the parent's top edge, as wide as its text needs.
    void place();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect textRect(int maxWidth) const;

    QString text_;
};

}  // namespace pelkor
