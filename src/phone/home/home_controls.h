// home_controls.h - The small controls of the Home tab: colour dots and swatches, category
// chips, quick-action tiles, the bell with its unread dot and the brand logo.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QSvgRenderer>
#include <QWidget>
#include <functional>

class QLayout;
class QScrollArea;

namespace pelkor {

// Empties a layout that is rebuilt: its widgets are hidden at once and deleted later (one of
// them may be the button whose click asked for the rebuild).
void clearLayout(QLayout* layout);
// Opens a surface when the model wants it and closes it when the model no longer does; a
// surface the user closes reports through `closed`.
void syncSurface(QPointer<QDialog>& slot, bool wanted, const std::function<QDialog*()>& make,
                 const std::function<void(QDialog&)>& closed, QObject* guard);
// Calls `rebuild` on the next turn of the event loop, once however often it is asked for until
// then; `queued` stays set until `rebuild` clears it. Later, not now: the click that asked may
// come from a widget the rebuild takes away.
void scheduleRebuild(bool& queued, QObject* owner, const std::function<void()>& rebuild);
// A frameless horizontal strip of chips without scroll bars around `chips`, which gets an empty
// row layout of that spacing and side margins.
QScrollArea* chipStrip(QWidget* chips, int height, int spacing, int sideMargin, QWidget* parent);
// A frameless vertical scroll area around `list`, which gets an empty vertical layout.
QScrollArea* scrollingList(QWidget* list, QWidget* parent);

class ColorDot : public QWidget {
  public:
    ColorDot(const QColor& color, int side, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
};

// A 24-point circle, ringed in the text colour while selected.
class ColorSwatch : public QAbstractButton {
  public:
    ColorSwatch(const QColor& color, bool selected, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
    bool selected_;
};

// A capsule with a colour dot and a text; tinted in its colour while selected.
class ChipButton : public QAbstractButton {
  public:
    ChipButton(const QColor& color, const QString& text, bool selected, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
    bool selected_;
};

// A rounded tile with an icon box over a title of at most two lines; the highlighted one has
// the violet-to-accent tint.
class QuickTile : public QAbstractButton {
  public:
    QuickTile(const QIcon& icon, bool highlighted, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool highlighted_;
};

// The messages bell, with the red dot over its top-trailing corner while a message is unread.
class BellButton : public QAbstractButton {
  public:
    explicit BellButton(QWidget* parent = nullptr);
    void setDot(bool dot);
    bool dot() const { return dot_; }
    QSize sizeHint() const override { return {36, 36}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool dot_ = false;
};

// A resource SVG scaled to fill a square with rounded corners.
class RoundedPicture : public QWidget {
  public:
    RoundedPicture(const QString& path, int side, double radius, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSvgRenderer svg_;
    double radius_;
};

}  // namespace pelkor
