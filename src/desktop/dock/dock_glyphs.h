// dock_glyphs.h - The small drawn symbols and the colour chip of the dock's panels, and the
// button that shows one.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <functional>

class QPainter;

namespace pelkor {

// Each draws into the centred square of `box` with lines of `ink`; `paper` is the colour
// behind it, which shapes cut out of a filled glyph show.
enum class DockGlyph { CheckOn, CheckOff, ChevronUp, ChevronDown, Cross, Duplicate };
void paintDockGlyph(QPainter& painter, const QRectF& box, DockGlyph glyph, const QColor& ink,
                    const QColor& paper);

// A rounded chip of a layer colour with its label centred on it.
void paintLayerChip(QPainter& painter, const QRectF& box, const QColor& fill, const QString& label,
                    const QColor& text, const QFont& font, double radius);

// A button that draws one glyph at `glyphSize` in the middle of its fixed size, with a rounded
// border when bordered; dimmed while disabled.
class GlyphButton : public QAbstractButton {
  public:
    GlyphButton(DockGlyph glyph, double glyphSize, QSize size, bool bordered,
                QWidget* parent = nullptr);
    void setGlyph(DockGlyph glyph);
    DockGlyph glyph() const { return glyph_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    DockGlyph glyph_;
    double glyphSize_;
    bool bordered_;
};

}  // namespace pelkor
