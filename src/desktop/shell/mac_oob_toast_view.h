// mac_oob_toast_view.h - Draws the workspace's floating short warning over its host's top edge.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/signal.h"

class QVariantAnimation;

namespace pelkor {

class MacOOBToast;

// Lies over the whole of its parent and follows its size; clicks and drags pass through to
// what lies beneath. The notice hangs 14 points below the top edge, centred, at most 560
// points wide, and fades and slides in as the text comes and out as it goes. A held notice
// carries a close mark and is dismissed by a click on it; only its box takes that click.
class MacOOBToastView : public QWidget {
  public:
    static constexpr int kTopGap = 14;
    static constexpr int kMaxWidth = 560;
    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 9;
    static constexpr int kSpacing = 8;
    static constexpr int kIconSize = 16;
    static constexpr double kFontSize = 14;
    static constexpr int kCloseSize = 10;

    MacOOBToastView(MacOOBToast& toast, QWidget* parent);
    ~MacOOBToastView() override;

    // The desktop font scale the notice's text size is multiplied by.
    void setFontScale(double scale);
    // The notice's box in this view's coordinates; empty while nothing is shown.
    QRect noticeRect() const;
    // 0 hidden, 1 fully shown; in between while fading.
    double presence() const { return presence_; }
    const QString& shownText() const { return text_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void sync();
    // A held notice takes clicks on its box; otherwise every click passes through.
    void takeClicks();
    void fadeTo(double target);
    QRect textRect(int maxTextWidth) const;

    MacOOBToast& toast_;
    QString text_;
    bool held_ = false;
    double presence_ = 0;
    QVariantAnimation* fade_;
    Connection toastConnection_;
};

}  // namespace pelkor
