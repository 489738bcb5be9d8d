// create_controls.h - The small controls of the Create tab and the case catalogue: filter
// chips, coloured icon tiles, clickable rounded cards, the start card's gradient and the
// parameter tiles.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "phone/model/create/create_model.h"

namespace pelkor {

// The direct child of `parent` named `name` that a rebuild has not put away yet, or null.
template <class T>
T* shownChild(const QWidget* parent, std::string_view name) {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (QObject* child : parent->children()) {
        auto* widget = dynamic_cast<T*>(child);
        if (widget != nullptr && !widget->isHidden() && widget->objectName() == wanted) {
            return widget;
        }
    }
    return nullptr;
}

// Fills the row of `chips` anew with one chip per entry, named "chip:<id>"; a click passes the
// id to `choose`.
void fillChipRow(QWidget* chips, const std::vector<FilterChip>& entries,
                 const std::function<void(const std::string&)>& choose);

// A symbol of our icon set in one colour, or a null pixmap when the set lacks it.
QPixmap tintedSymbol(std::string_view name, int side, const QColor& color, double pixelRatio = 2);
// A text for a push button: an ampersand shows as itself, not as a shortcut mark.
QString buttonText(const std::string& text);
// A label's font scaled and weighted.
void setLabelFont(QLabel* label, double scale, QFont::Weight weight);

// A text shown in at most `lines` lines of its width; what does not fit ends in an ellipsis.
class ClampedLabel : public QLabel {
  public:
    ClampedLabel(int lines, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void clamp();

    int lines_;
    QString full_;
};

// A capsule chip: accent-tinted with accent text while selected, faint otherwise.
class FilterChipButton : public QAbstractButton {
  public:
    FilterChipButton(const QString& text, bool selected, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool selected_;
};

// A symbol on a rounded square of its colour at 12 % opacity.
class IconTile : public QWidget {
  public:
    IconTile(std::string_view symbol, const QColor& color, int side, double radius,
             QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap symbol_;
    QColor color_;
    double radius_;
};

// A button drawn as a rounded card; its content is laid out in its own layout and lets the
// clicks through.
class CardButton : public QAbstractButton {
  public:
    explicit CardButton(double radius, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double radius_;
};

// A rounded panel filled from the accent colour (top leading) to violet (bottom trailing).
class GradientCard : public QWidget {
  public:
    explicit GradientCard(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rounded panel in the faint fill of tiles inside a card.
class TilePanel : public QWidget {
  public:
    explicit TilePanel(double radius, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double radius_;
};

}  // namespace pelkor
