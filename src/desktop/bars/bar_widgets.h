// bar_widgets.h - The drawn controls of the workspace bars: switches, step buttons, the anchor
// grid, popover handles, option menus and the arrange icons.
#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/model/bars/bar_controls.h"
#include "desktop/model/bars/edit_bar_text.h"
#include "desktop/model/shell/motion.h"

namespace pelkor {

class Executor;

// A drawn on/off switch. A click reports the new value through onToggle; with `followsClick`
// the switch also shows it at once, otherwise the owner sets it back. A disabled one takes no
// clicks.
class OnOffSwitch : public QAbstractButton {
  public:
    bool isOn() const { return on_; }
    void setOn(bool on);

    std::function<void(bool)> onToggle;

  protected:
    OnOffSwitch(bool followsClick, QWidget* parent);

  private:
    bool on_ = false;
};

// The property bar's switch (blue) and the arrange options' switch (green), with a label. The
// owner holds the value.
class BarSwitch : public OnOffSwitch {
  public:
    enum class Look { Blue, Green };
    BarSwitch(const QString& label, Look look, QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSize track() const;

    Look look_;
};

// The laser panel's switch: a green (on) or red (off) track, pale while disabled, sized by the
// font scale. A click takes effect at once; the knob slides and the colour turns over
// kSwitchSlide, with a timer running only while it moves.
class LinuxSwitch : public OnOffSwitch {
  public:
    explicit LinuxSwitch(double fontScale, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool sliding() const { return ticker_.isActive(); }
    // Where the knob is drawn: 0 at the off end, 1 at the on end.
    double knobPosition() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Millis now() const { return Millis(clock_.elapsed()); }
    void tick();

    SwitchSize size_;
    Slide knob_{kSwitchSlide};
    QElapsedTimer clock_;
    QTimer ticker_;
};

// The up/down pair beside a number field: a press steps at once, a hold repeats.
class MacNumSpin : public QWidget {
  public:
    MacNumSpin(Executor& executor, double baseStep, QWidget* parent = nullptr);
    ~MacNumSpin() override;

    void setOnStep(std::function<void(double)> onStep);
    void setOnGestureEnd(std::function<void()> onEnd);
    QSize sizeHint() const override { return {18, 28}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    SpinRepeat up_;
    SpinRepeat down_;
    SpinRepeat* held_ = nullptr;
};

// The 3 × 3 picker of an anchor point.
class AnchorGrid : public QWidget {
  public:
    explicit AnchorGrid(double dot, QWidget* parent = nullptr);

    void setValue(int value);
    int value() const { return value_; }
    QSize sizeHint() const override;

    std::function<void(int)> onSet;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    AnchorGridGeometry geometry_;
    int value_ = 4;
};

// The narrow button with a double chevron that opens a popover.
class HandleButton : public QAbstractButton {
  public:
    explicit HandleButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {13, 40}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A menu button showing the current option in a small box; choosing an item calls onChoose.
class OptionMenuButton : public QToolButton {
  public:
    OptionMenuButton(double boxWidth, QWidget* parent = nullptr);

    // The options, the current id (shown as it is when no option has it) and a label.
    void setOptions(std::vector<BarOption> options, const std::string& current);

    std::function<void(const std::string&)> onChoose;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<BarOption> options_;
    std::string current_;
    double boxWidth_;
};

// One arrange action: the drawn icon of its id.
class ArrangeIconButton : public QAbstractButton {
  public:
    ArrangeIconButton(std::string id, QSize size, QWidget* parent = nullptr);
    const std::string& id() const { return id_; }
    QSize sizeHint() const override { return size_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string id_;
    QSize size_;
};

// Draws the arrange icon of the id into the box in the colour.
void paintArrangeIcon(QPainter& painter, const QRectF& box, const std::string& id,
                      const QColor& colour);

// The theme's text colour of a widget, dimmed to 0.28 when `usable` is false.
QColor barInk(const QWidget& widget, bool usable = true);

}  // namespace pelkor
