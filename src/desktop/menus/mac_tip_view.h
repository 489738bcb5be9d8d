// mac_tip_view.h - The hover tip card over the window, and the hover filter that controls wear.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/signal.h"

namespace pelkor {

class MacTip;
struct MacTipInfo;

// The card of MacTip's info over the whole window, in the theme's palette; it takes no input.
class MacTipOverlay : public QWidget {
  public:
    MacTipOverlay(MacTip& tip, QWidget& window);
    ~MacTipOverlay() override;

    // The card's size for the current info (zero without one).
    QSize cardSize() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    MacTip& tip_;
    Connection tipConnection_;
};

// Reports hovering over the controls it is attached to; their own tool tips stay quiet. Any
// control can wear it: `title` gives the card's heading, `key` the tip table's row ("copy",
// "t.rect"), `side` puts the card right of the control instead of below it.
class MacTipHover : public QObject {
  public:
    MacTipHover(MacTip& tip, QObject* parent);

    void attach(QWidget* control, std::function<std::string()> title, std::string key, bool side);
    // The same for a control whose card texts come from elsewhere than the tip table.
    struct CardText {
        std::string title;
        std::string detail;
        std::string key;
    };
    void attachCard(QWidget* control, std::function<CardText()> text, bool side);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Source {
        QPointer<QWidget> control;
        std::function<CardText()> text;
        bool side = false;
    };

    MacTipInfo infoOf(const Source& source) const;
    // The card of the control under the point (global coordinates), or none.
    void hoverAt(QPoint global);

    MacTip& tip_;
    std::vector<Source> sources_;
};

}  // namespace pelkor
