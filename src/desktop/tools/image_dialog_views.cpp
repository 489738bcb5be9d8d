// image_dialog_views.cpp - The trace-image and adjust-image tool dialogs.
#include "desktop/tools/image_dialog_views.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/house/house_style.h"
#include "desktop/model/tools/adjust_dialog.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/tool_dialogs.h"
#include "desktop/model/tools/trace_dialog.h"
#include "desktop/style/ui_text.h"
#include "desktop/tools/dlg_row_views.h"
#include "image/grey_bitmap.h"

namespace pelkor {

namespace {

// Lays out the image tracing and image adjusting dialogs and keeps their widgets in step with a
// model that each dialog owns. Input goes into the shared tool state when tracing and into the
// model's draft when adjusting. When the model signals a change, refresh() copies its pictures and
// texts into the widgets, with grey bitmaps turned into QImages on the way. Both constructors
// create all widgets first, then connect the signal, refresh once and call load(); refresh()
// relies on that order because it uses the widgets unchecked.
QVBoxLayout* plainColumn(QWidget* owner, int spacing) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QHBoxLayout* dialogRow(QWidget* owner) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(18);
    row->setAlignment(Qt::AlignTop);
    return row;
}

// The picture fitted into the rectangle with its proportions, each sample a sharp square.
QRectF fitted(const QImage& picture, const QRectF& into) {
    // The smaller ratio makes both sides fit: 200 x 100 into 260 x 300 gives 1.3, so 260 x 130,
    // centred. The picture must not be null, as its size is the divisor.
    const double s = std::min(into.width() / picture.width(), into.height() / picture.height());
    const QSizeF size(picture.width() * s, picture.height() * s);
    return {into.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

}  // namespace

QImage greyImage(const GreyBitmap& bitmap) {
    // An empty bitmap becomes a null image, which both preview widgets take as nothing to draw.
    if (bitmap.empty()) {
        return {};
    }
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_Grayscale8);
    for (int r = 0; r < bitmap.height(); ++r) {
        const auto row = bitmap.row(r);
        // Copied row by row because QImage pads its scan lines to a multiple of four bytes: a row
        // 10 samples wide takes up 12.
        std::copy(row.begin(), row.end(), image.scanLine(r));
    }
    return image;
}

PictureBox::PictureBox(QSize size, QWidget* parent) : QWidget(parent) {
    setFixedSize(size);
}

void PictureBox::setPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Half a pixel inside the widget, so that an outline centred on this edge is not cut off by
    // the widget's border.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 4, 4);
    painter.fillPath(clip, Qt::white);
    // The white ground stays visible for a null picture, which fitted() could not scale.
    if (!picture_.isNull()) {
        painter.setClipPath(clip);
        painter.drawImage(fitted(picture_, box), picture_);
        // The clip ends before the outline is drawn; otherwise the half of the line outside the
        // path would be lost.
        painter.setClipping(false);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    strokeRounded(painter, box, 4, houseGrey(0.4));
}

// Holds a reference to the model and reads it while painting, so the model has to live for as long
// as the preview can be painted.
TracePreview::TracePreview(const TraceDialogModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setFixedSize(440, 440);
}

void TracePreview::refresh() {
    // The samples are converted once per change of the model and reused by each repaint; the
    // outlines are read from the model when painting.
    samples_ = greyImage(model_.gray());
    update();
}

void TracePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor::fromRgbF(0.95F, 0.95F, 0.95F));
    // An error text takes the place of both the picture and the outlines.
    if (!model_.error().empty()) {
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                         qs(model_.error()));
        return;
    }
    const int gw = model_.columns();
    const int gh = model_.rows();
    // Without a grid there is nothing to place, and the scale below would divide by zero.
    if (gw < 1 || gh < 1) {
        return;
    }
    // Widget points per sample, the same both ways. A grid of 220 x 110 in the 440 point square
    // gives 2, with ox 0 and oy 110.
    const double s = std::min(double(width()) / gw, double(height()) / gh);
    const double ox = (width() - gw * s) / 2;
    const double oy = (height() - gh * s) / 2;
    if (!samples_.isNull()) {
        painter.setOpacity(0.55);
        // Without smoothing an enlarged sample stays a sharp square, so the outline can be
        // compared with the samples it runs along.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(ox, oy, gw * s, gh * s), samples_);
        // The outlines that follow are drawn at full strength.
        painter.setOpacity(1);
    }
    QPainterPath path;
    for (const std::vector<Point>& loop : model_.loops()) {
        // A single point has no line to draw.
        if (loop.size() < 2) {
            continue;
        }
        // Loop points are in grid units, so the scale and offset of the picture put them over the
        // samples they belong to.
        path.moveTo(ox + loop.front().x * s, oy + loop.front().y * s);
        for (std::size_t i = 1; i < loop.size(); ++i) {
            path.lineTo(ox + loop[i].x * s, oy + loop[i].y * s);
        }
        // Draws the edge from the last point back to the first; the loop need not repeat its first
        // point.
        path.closeSubpath();
    }
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

MacTraceDialog::MacTraceDialog(ToolDialogParts parts, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      model_(std::make_unique<TraceDialogModel>(parts.ws, parts.tools, parts.store.executor())) {
    setObjectName(QStringLiteral("traceDialog"));
    const auto t = [&](const char* zh, const char* en) { return macTextFor(parts.store, zh, en); };
    MacTools& tools = parts.tools;
    QHBoxLayout* row = dialogRow(this);

    auto* left = new QWidget(this);
    auto* stack = new QGridLayout(left);
    stack->setContentsMargins(0, 0, 0, 0);
    preview_ = new TracePreview(*model_, left);
    stack->addWidget(preview_, 0, 0);
    busy_ = new QLabel(QStringLiteral("…"), left);
    busy_->setObjectName(QStringLiteral("busyMark"));
    busy_->setFont(houseFont(static_cast<int>(std::lround(28 * parts.fontScale)), true));
    busy_->setAlignment(Qt::AlignCenter);
    // Shares the grid cell with the preview and is created after it, so the mark lies on top of
    // the picture.
    stack->addWidget(busy_, 0, 0, Qt::AlignCenter);
    row->addWidget(left, 0, Qt::AlignTop);

    auto* right = new QWidget(this);
    right->setFixedWidth(380);
    QVBoxLayout* column = plainColumn(right, 12);
    column->addWidget(dlgTitle(t("描摹图像", "Trace Image"), parts.fontScale, right));
    // Binds a slider to one trace parameter in the tools' shown state. `field` is generic because
    // the parameters need not have the same type. The lambdas keep a reference to the tools, which
    // therefore have to outlive the dialog.
    const auto traceNumber = [&tools](auto field, bool whole) {
        return DlgBinding{[&tools, field] { return static_cast<double>(tools.shown().tr.*field); },
                          [&tools, field, whole](double v) {
                              tools.update([&](ToolsShown& s) {
                                  using T = std::remove_reference_t<decltype(s.tr.*field)>;
                                  // Sliders deliver fractions; a whole parameter drops them, so
                                  // 127.9 is stored as 127.
                                  s.tr.*field = static_cast<T>(whole ? std::trunc(v) : v);
                              });
                          }};
    };
    threshold_ = new DlgSlider(t("阈值", "Threshold"), {0, 255}, 0,
                               traceNumber(&VectorOps::TraceParams::threshold, true), right);
    auto* cutoff = new DlgSlider(t("截止", "Cutoff"), {0, 255}, 0,
                                 traceNumber(&VectorOps::TraceParams::cutoff, true), right);
    auto* ignore = new DlgSlider(t("忽略小于 (px²)", "Ignore less than (px²)"), {0, 500}, 0,
                                 traceNumber(&VectorOps::TraceParams::ignoreLess, false), right);
    auto* smooth = new DlgSlider(t("平滑度", "Smoothness"), {0, 5}, 1,
                                 traceNumber(&VectorOps::TraceParams::smooth, false), right);
    for (DlgSlider* slider : {threshold_, cutoff, ignore, smooth}) {
        // DlgSlider writes the value before it calls onChange, so retrace() finds the new
        // parameter in place.
        slider->onChange = [this] { model_->retrace(); };
        column->addWidget(slider);
    }
    auto* show = new DlgSwitch(t("在画布上预览", "Show preview on canvas"), tools.shown().trShow,
                               parts.fontScale, right);
    show->onToggle = [this, &tools](bool on) {
        // The state is written first, so the model sees the new setting when it is told.
        tools.update([&](ToolsShown& s) { s.trShow = on; });
        model_->showPreviewChanged();
    };
    column->addWidget(show);
    auto* remove = new DlgSwitch(t("描摹后删除图片", "Delete image after trace"),
                                 tools.shown().trDelete, parts.fontScale, right);
    // Only stores the choice; unlike the preview switch it does not notify the model.
    remove->onToggle = [&tools](bool on) { tools.update([&](ToolsShown& s) { s.trDelete = on; }); };
    column->addWidget(remove);
    column->addWidget(dlgNote(t("亮度在 截止…阈值 之间的像素会被描摹。",
                                "Pixels with brightness between Cutoff and Threshold are traced."),
                              parts.fontScale, right));
    status_ = dlgNote({}, parts.fontScale, right);
    status_->setObjectName(QStringLiteral("traceStatus"));
    column->addWidget(status_);
    column->addStretch(1);
    buttons_ = new DlgButtons(
        t("取消", "Cancel"), t("描摹", "Trace"), [this] { model_->apply(); }, right);
    buttons_->onCancel = [&tools] { closeToolDialog(tools); };
    column->addWidget(buttons_);
    row->addWidget(right, 0, Qt::AlignTop);

    // Connected before load(), so that changes signalled during loading already reach the widgets;
    // the refresh in between shows the starting state.
    modelConnection_ = model_->changed().connect([this] { refresh(); });
    refresh();
    model_->load();
}

MacTraceDialog::~MacTraceDialog() {
    // Disconnected before the members are destroyed, so that no signal can call refresh() on a
    // dialog that is partly gone.
    modelConnection_.reset();
}

// Copies the model's results into the preview, the busy mark and the status line. The sliders and
// switches are not reloaded here; they show what the user set.
void MacTraceDialog::refresh() {
    preview_->refresh();
    busy_->setVisible(model_->busyMark());
    status_->setText(qs(model_->statusText()));
}

MacAdjustDialog::MacAdjustDialog(ToolDialogParts parts, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      model_(std::make_unique<AdjustDialogModel>(parts.ws, parts.tools, parts.store.executor())) {
    setObjectName(QStringLiteral("adjustDialog"));
    const auto t = [&](const char* zh, const char* en) { return macTextFor(parts.store, zh, en); };
    const double scale = parts.fontScale;
    QHBoxLayout* row = dialogRow(this);

    auto* left = new QWidget(this);
    QVBoxLayout* leftColumn = plainColumn(left, 8);
    auto* previews = new QHBoxLayout;
    previews->setSpacing(8);
    // `box` is a reference to the member pointer, so each call fills in original_ or processed_
    // while adding its column.
    const auto previewColumn = [&](PictureBox*& box, const QString& caption) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        box = new PictureBox({260, 300}, left);
        column->addWidget(box);
        column->addWidget(dlgNote(caption, scale, left));
        previews->addLayout(column);
    };
    previewColumn(original_, t("原图", "Original"));
    previewColumn(processed_, t("调整后（雕刻效果）", "Adjusted (burn preview)"));
    leftColumn->addLayout(previews);
    samples_ = dlgNote({}, scale, left);
    samples_->setAlignment(Qt::AlignCenter);
    leftColumn->addWidget(samples_);
    leftColumn->addStretch(1);
    row->addWidget(left, 0, Qt::AlignTop);

    auto* right = new QWidget(this);
    right->setFixedWidth(400);
    QVBoxLayout* column = plainColumn(right, 10);
    column->addWidget(dlgTitle(t("调整图像", "Adjust Image"), scale, right));
    AdjustDialogModel& model = *model_;
    // Binds a number row to one field of the draft. Writing copies the whole draft, changes the
    // one field and hands the copy back, so edits pass through setDraft() and the other fields are
    // kept.
    const auto draftNumber = [&model](double ImageAdjust::*field) {
        return DlgBinding{[&model, field] { return model.draft().*field; },
                          [&model, field](double v) {
                              ImageAdjust next = model.draft();
                              next.*field = v;
                              model.setDraft(std::move(next));
                          }};
    };
    brightness_ = new DlgSlider(t("亮度", "Brightness"), {-100, 100}, 0,
                                draftNumber(&ImageAdjust::brightness), right);
    // The rows that refresh() reloads together. The threshold slider joins the list further down,
    // because its place in the column is below the mode box.
    sliders_ = {
        brightness_,
        new DlgSlider(t("对比度", "Contrast"), {-100, 100}, 0, draftNumber(&ImageAdjust::contrast),
                      right),
        new DlgSlider(t("伽马", "Gamma"), {0.2, 3.0}, 2, draftNumber(&ImageAdjust::gamma), right)};
    for (DlgSlider* slider : sliders_) {
        column->addWidget(slider);
    }

    static const struct {
        const char* value;
        const char* zh;
        const char* en;
    } kModes[] = {{"grayscale", "灰度", "Grayscale"},
                  {"threshold", "阈值", "Threshold"},
                  {"floyd", "Floyd-Steinberg", "Floyd-Steinberg"},
                  {"jarvis", "Jarvis", "Jarvis"},
                  {"stucki", "Stucki", "Stucki"},
                  {"atkinson", "Atkinson", "Atkinson"},
                  {"ordered", "有序抖动", "Ordered"},
                  {"halftone", "半色调", "Halftone"}};
    mode_ = new QComboBox(right);
    for (const auto& m : kModes) {
        mode_->addItem(t(m.zh, m.en), QString::fromLatin1(m.value));
    }
    column->addWidget(dlgLabelledRow(t("图像模式", "Image mode"), 130, mode_, right));
    // activated fires when the user picks an entry, not for setCurrentIndex, so refresh() can
    // select a mode without writing the draft again.
    connect(mode_, &QComboBox::activated, this, [this](int index) {
        ImageAdjust next = model_->draft();
        next.dither = mode_->itemData(index).toString().toStdString();
        model_->setDraft(std::move(next));
    });
    threshold_ = new DlgSlider(t("阈值", "Threshold"), {0, 255}, 0,
                               draftNumber(&ImageAdjust::threshold), right);
    column->addWidget(threshold_);
    sliders_.push_back(threshold_);

    auto* flags = new QWidget(right);
    auto* flagRow = new QHBoxLayout(flags);
    flagRow->setContentsMargins(0, 0, 0, 0);
    flagRow->setSpacing(18);
    const auto flagSwitch = [&](const QString& label, bool ImageAdjust::*field) {
        // The switch starts from the draft; later changes of the draft reach it through setOn in
        // refresh().
        auto* s = new DlgSwitch(label, model.draft().*field, scale, flags);
        s->onToggle = [&model, field](bool on) {
            ImageAdjust next = model.draft();
            next.*field = on;
            model.setDraft(std::move(next));
        };
        flagRow->addWidget(s);
        return s;
    };
    invert_ = flagSwitch(t("反相", "Invert"), &ImageAdjust::invert);
    negative_ = flagSwitch(t("负片（反转雕刻）", "Negative image"), &ImageAdjust::negative);
    flagRow->addStretch(1);
    column->addWidget(flags);
    // Range 25 to 1000 in steps of 25, without decimals. Typing 300 puts 3, 30 and 300 into the
    // draft in turn, as the range is applied only on Return or by the stepper.
    dpi_ = new DlgNum({QStringLiteral("DPI"), {25, 1000}, 25, 0, {}},
                      draftNumber(&ImageAdjust::dpi), parts.store.executor(), right);
    column->addWidget(dpi_);
    interval_ = dlgNote({}, scale, right);
    column->addWidget(interval_);
    column->addWidget(
        dlgNote(t("这些参数保存在图片上，生成 G-code 时按此雕刻（逐行扫描、行内调功率）。",
                  "Settings are stored on the image and used when generating G-code "
                  "(row scans with inline power)."),
                scale, right));
    column->addStretch(1);
    buttons_ = new DlgButtons(
        t("取消", "Cancel"), t("应用", "Apply"), [this] { model_->apply(); }, right);
    // Cancel goes through the model, which holds the draft, whereas the trace dialog closes itself
    // directly.
    buttons_->onCancel = [this] { model_->cancel(); };
    // Touches no widget itself; the rows take up the new values when refresh() next runs.
    reset_ = buttons_->addExtra(t("恢复自动", "Reset to auto"), [this] { model_->resetToAuto(); });
    column->addWidget(buttons_);
    row->addWidget(right, 0, Qt::AlignTop);

    // The widgets are complete by now, and the connection is in place before load() can signal
    // anything.
    modelConnection_ = model_->changed().connect([this] { refresh(); });
    refresh();
    model_->load();
}

MacAdjustDialog::~MacAdjustDialog() {
    // As in the trace dialog, the signal is cut off while the widgets and the model still exist.
    modelConnection_.reset();
}

void MacAdjustDialog::refresh() {
    const AdjustDialogModel& m = *model_;
    // Either bitmap may be absent; a null image then clears the box to its white ground.
    original_->setPicture(m.original() ? greyImage(*m.original()) : QImage());
    processed_->setPicture(m.processed() ? greyImage(*m.processed()) : QImage());
    // An error takes the line of the sample text; with neither, the label is hidden and takes up
    // no space.
    samples_->setText(qs(m.error().empty() ? m.sampleText() : m.error()));
    samples_->setVisible(!samples_->text().isEmpty());
    interval_->setText(qs(lineIntervalText(m.draft().dpi)));
    // The threshold matters to the view in this one mode; in the others the row is hidden but
    // keeps its value.
    threshold_->setVisible(m.draft().dither == "threshold");
    for (DlgSlider* s : sliders_) {
        // DlgSlider blocks its signals while it reloads, so a value rounded to a slider position
        // does not end up in the draft.
        s->refresh();
    }
    // Leaves a number that is being typed alone, although each keystroke changes the draft.
    dpi_->refresh();
    invert_->setOn(m.draft().invert);
    negative_->setOn(m.draft().negative);
    const int index = mode_->findData(qs(m.draft().dither));
    // A mode that is not in the list gives -1; the box then keeps its present entry instead of
    // going blank.
    if (index >= 0) {
        mode_->setCurrentIndex(index);
    }
}

}  // namespace pelkor
