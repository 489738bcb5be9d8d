// image_dialog_views.h - The trace-image and adjust-image tool dialogs.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "desktop/tools/shape_dialog_views.h"
#include "platform/signal.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace pelkor {

class AdjustDialogModel;
class DlgNum;
class DlgSwitch;
class DlgSlider;
class GreyBitmap;
class TraceDialogModel;

// A grey picture of the samples, one byte a pixel.
QImage greyImage(const GreyBitmap& bitmap);

// A white box with a picture fitted inside without smoothing, and a thin grey border.
class PictureBox : public QWidget {
  public:
    PictureBox(QSize size, QWidget* parent = nullptr);
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
};

// A square with the samples at 0.55 opacity and the traced loops in red, scaled without
// smoothing; the loader's error in place of the picture.
class TracePreview : public QWidget {
  public:
    explicit TracePreview(const TraceDialogModel& model, QWidget* parent = nullptr);
    void refresh();
    QSize sizeHint() const override { return {440, 440}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const TraceDialogModel& model_;
    QImage samples_;
};

// Limits, minimum area, smoothness and the two switches; samples and loops are redone on a
// worker as they change. Trace adds the loops as one path.
class MacTraceDialog : public QWidget {
  public:
    MacTraceDialog(ToolDialogParts parts, QWidget* parent = nullptr);
    ~MacTraceDialog() override;

    TraceDialogModel& model() const { return *model_; }
    DlgButtons* buttons() const { return buttons_; }
    DlgSlider* threshold() const { return threshold_; }
    QLabel* status() const { return status_; }
    QLabel* busyMark() const { return busy_; }

  private:
    void refresh();

    ToolDialogParts parts_;
    std::unique_ptr<TraceDialogModel> model_;
    TracePreview* preview_;
    QLabel* busy_;
    QLabel* status_;
    DlgSlider* threshold_;
    DlgButtons* buttons_;
    Connection modelConnection_;
};

// Tone, mode, invert and DPI over two previews (plain and as burned); Apply stores the settings
// on the photo, Reset to auto removes them.
class MacAdjustDialog : public QWidget {
  public:
    MacAdjustDialog(ToolDialogParts parts, QWidget* parent = nullptr);
    ~MacAdjustDialog() override;

    AdjustDialogModel& model() const { return *model_; }
    DlgButtons* buttons() const { return buttons_; }
    QPushButton* resetButton() const { return reset_; }
    DlgSlider* brightness() const { return brightness_; }
    DlgSlider* thresholdRow() const { return threshold_; }
    DlgNum* dpi() const { return dpi_; }
    QComboBox* mode() const { return mode_; }
    QLabel* sampleText() const { return samples_; }
    PictureBox* processedBox() const { return processed_; }

  private:
    void refresh();

    ToolDialogParts parts_;
    std::unique_ptr<AdjustDialogModel> model_;
    PictureBox* original_;
    PictureBox* processed_;
    QLabel* samples_;
    QLabel* interval_;
    DlgSlider* brightness_;
    DlgSlider* threshold_;
    std::vector<DlgSlider*> sliders_;
    DlgNum* dpi_;
    QComboBox* mode_;
    DlgSwitch* invert_;
    DlgSwitch* negative_;
    DlgButtons* buttons_;
    QPushButton* reset_ = nullptr;
    Connection modelConnection_;
};

}  // namespace pelkor
