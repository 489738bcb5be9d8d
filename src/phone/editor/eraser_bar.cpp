// eraser_bar.cpp - Symbol, size text and slider in a capsule.
#include "phone/editor/eraser_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

#include "desktop/bars/styled_icon.h"

namespace pelkor {

// Builds a size bar that works in both directions between the editor and a slider. Moving the
// slider writes whole millimetres to the model through valueChanged, while sync() reads the tool,
// text and radius back and places the bar in its parent. The constructor ends with sync(), so the
// first state comes from the model. The model is held by reference and must outlive the bar.
EraserBar::EraserBar(EditorModel& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setObjectName(QStringLiteral("eraserBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto* symbol = new QLabel(this);
    // 32 device pixels at ratio 2 give the 16 by 16 logical square painted below.
    QPixmap picture(32, 32);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QRectF(0, 0, 16, 16), "eraser.fill",
                    palette().color(QPalette::WindowText));
    }
    symbol->setPixmap(picture);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("eraserSize"));
    QFont font = label_->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setStyleHint(QFont::Monospace);
    label_->setFont(font);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(static_cast<int>(EditorModel::kMinEraserMm),
                      static_cast<int>(EditorModel::kMaxEraserMm));
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setMaximumWidth(180);
    row->addWidget(symbol);
    row->addWidget(label_);
    row->addWidget(slider_);
    connect(slider_, &QSlider::valueChanged, this,
            [this](int mm) { editor_.setEraserMm(static_cast<double>(mm)); });
    sync();
}

void EraserBar::sync() {
    setVisible(editor_.tool == "eraser");
    label_->setText(QString::fromStdString(editor_.eraserSizeText()));
    // Without the blocker, showing a radius of 3.4 as 3 could write 3 back to the model.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround(editor_.eraserRadiusMm())));
    // Resize to the new text first, because the centring below uses width(): a 200 wide bar in a
    // 400 wide parent lands at x = 100.
    adjustSize();
    if (parentWidget() != nullptr) {
        move((parentWidget()->width() - width()) / 2, 8);
    }
}

void EraserBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // The half-pixel inset keeps the one-pixel outline inside the widget instead of clipping it.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.88f);
    painter.fillPath(capsule, fill);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(capsule);
}

}  // namespace pelkor
