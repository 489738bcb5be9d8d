// palette_bar_view.h - The row of 32 layer colour chips under the canvas.
#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "desktop/model/bars/palette_bar.h"
#include "platform/signal.h"

namespace pelkor {

class MacPrefs;
class MacWS;

// One chip: the layer's colour with its label, a border while the layer is used or picked.
class PaletteChipButton : public QAbstractButton {
  public:
    PaletteChipButton(QFont font, QWidget* parent);
    void setChip(const PaletteChip& chip);
    const PaletteChip& chip() const { return chip_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    PaletteChip chip_;
};

// The chips share the bar's width; the bar takes no clicks while nothing is selected.
class MacPaletteBar : public QWidget {
  public:
    MacPaletteBar(MacWS& ws, MacPrefs& prefs, double fontScale, QWidget* parent = nullptr);
    ~MacPaletteBar() override;

    const std::vector<PaletteChipButton*>& chips() const { return chips_; }

  private:
    void refresh();

    MacWS& ws_;
    MacPrefs& prefs_;
    std::vector<PaletteChipButton*> chips_;
    Connection wsConnection_;
    Connection prefsConnection_;
};

}  // namespace pelkor
