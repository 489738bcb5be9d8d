// mac_measure_panel.cpp - The floating Measure card: header, rows grid, unit button and OK.
#include "desktop/tools/mac_measure_panel.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/house/house_style.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Builds a card of fixed size over its parent widget and fills it from the measure's rows. The
// constructor creates the labels once; after that sync() only rewrites their texts, so the change
// signals and the constructor can share that one call. sync() hides the card while the measure is
// closed; otherwise it fills the card, fits it to the new texts and calls place(), which works out
// the position from the parent's width and the drag offset. eventFilter() feeds that offset from
// the header's mouse events and calls place() again when the parent is resized.
constexpr int kHeaderHeight = 30;
constexpr double kRadius = 10;
constexpr int kValueWidth = 150;
constexpr int kButtonWidth = 90;
// The close button's style sheet has a radius of 6 px, half of this, which makes the square button
// a circle; change the two together.
constexpr int kDot = 12;

QLabel* cell(QWidget* parent, const QFont& font, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setAlignment(align | Qt::AlignVCenter);
    // Plain text keeps characters such as < or & in a label or value from being read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

MacMeasurePanel::MacMeasurePanel(MacMeasure& measure, AppStore& store, QWidget* parent)
    : QWidget(parent), measure_(measure) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The layout holds the card at its size hint, so it cannot be resized by hand and follows
    // texts that grow or shrink.
    column->setSizeConstraint(QLayout::SetFixedSize);

    header_ = new QWidget(this);
    header_->setFixedHeight(kHeaderHeight);
    // The filter sees only events that reach the header itself: a press on the title label is
    // passed up to it and can start a drag, while the close button keeps its own presses.
    header_->installEventFilter(this);
    auto* top = new QHBoxLayout(header_);
    top->setContentsMargins(10, 0, 10, 0);
    close_ = new QPushButton(header_);
    close_->setFixedSize(kDot, kDot);
    close_->setFlat(true);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-radius: 6px; background: rgb(255, 94, 87); }"));
    top->addWidget(close_);
    top->addStretch(1);
    title_ = new QLabel(header_);
    title_->setFont(houseFont(13, true));
    top->addWidget(title_);
    top->addStretch(1);
    top->addSpacing(kDot);  // keeps the title centred against the dot
    column->addWidget(header_);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    column->addWidget(line);

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const QFont text = houseFont(14);
    const auto trailing = static_cast<Qt::Alignment>(Qt::AlignTrailing);
    // Shape pairs fill rows 0 to 7 of columns 0 and 1. Segment pairs stop at row 6 of columns 2
    // and 3, which leaves row 7 there for the unit button and OK.
    for (int i = 0; i < 8; ++i) {
        const auto k = static_cast<std::size_t>(i);
        shapeLabels_[k] = cell(body, text, trailing);
        shapeValues_[k] = cell(body, text, Qt::AlignLeading);
        shapeValues_[k]->setMinimumWidth(kValueWidth);
        grid->addWidget(shapeLabels_[k], i, 0);
        grid->addWidget(shapeValues_[k], i, 1);
        if (i < 7) {
            segLabels_[k] = cell(body, text, trailing);
            segLabels_[k]->setContentsMargins(12, 0, 0, 0);
            segValues_[k] = cell(body, text, Qt::AlignLeading);
            segValues_[k]->setMinimumWidth(kValueWidth);
            grid->addWidget(segLabels_[k], i, 2);
            grid->addWidget(segValues_[k], i, 3);
        }
    }
    unit_ = new QPushButton(body);
    unit_->setMinimumWidth(kButtonWidth);
    unit_->setFont(text);
    grid->addWidget(unit_, 7, 2, Qt::AlignCenter);
    ok_ = new QPushButton(body);
    ok_->setMinimumWidth(kButtonWidth);
    ok_->setFont(text);
    ok_->setDefault(true);
    grid->addWidget(ok_, 7, 3, Qt::AlignTrailing);
    column->addWidget(body);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 64));
    setGraphicsEffect(shadow);

    // Neither button hides the card directly; that happens in sync(), when the measure reports its
    // change.
    connect(close_, &QPushButton::clicked, this, [this] { measure_.reset(); });
    connect(ok_, &QPushButton::clicked, this, [this] { measure_.reset(); });
    connect(unit_, &QPushButton::clicked, this, [this] { measure_.setInch(!measure_.inch()); });
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
    measureConnection_ = measure_.changed().connect([this] { sync(); });
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState) && measure_.isOpen()) {
            sync();  // the language may have changed
        }
    });
    // Covers a measure that is already open, and otherwise hides the card explicitly so that it
    // does not appear along with its parent.
    sync();
}

MacMeasurePanel::~MacMeasurePanel() = default;

void MacMeasurePanel::sync() {
    if (!measure_.isOpen()) {
        hide();
        return;
    }
    title_->setText(qs(macText("测量", "Measure")));
    const std::vector<MeasureRow> shapeRows = measure_.shapeInfoRows();
    const std::vector<MeasureRow> segRows = measure_.segmentInfoRows();
    // The double bound drops surplus rows, and labels beyond the last row keep their text: with 5
    // rows, labels 5 to 7 are not touched.
    for (std::size_t i = 0; i < shapeLabels_.size() && i < shapeRows.size(); ++i) {
        shapeLabels_[i]->setText(qs(shapeRows[i].label));
        shapeValues_[i]->setText(qs(shapeRows[i].value));
    }
    for (std::size_t i = 0; i < segLabels_.size() && i < segRows.size(); ++i) {
        segLabels_[i]->setText(qs(segRows[i].label));
        segValues_[i]->setText(qs(segRows[i].value));
    }
    // The button names the unit in use, not the one a click would switch to.
    unit_->setText(measure_.inch() ? QStringLiteral("in") : QStringLiteral("mm"));
    ok_->setText(qs(macText("OK", "OK")));
    // The new size must be set before place(), which centres the card by its width.
    adjustSize();
    place();
    show();
    raise();
}

void MacMeasurePanel::place() {
    const QWidget* host = parentWidget();
    if (host == nullptr) {
        return;
    }
    const Point off = drag_.offset();
    // With a host 1000 wide, a card 600 wide and an offset of (20, -10), x is 400 / 2 + 20 = 220
    // and y is 150 - 10 = 140.
    move(static_cast<int>(std::lround((host->width() - width()) / 2.0 + off.x)),
         static_cast<int>(std::lround(kTopGap + off.y)));
}

// The parent's resize is only observed and travels on, while handled header events return true and
// stop here. A set pressAt_ marks a running drag, so moves without a left press fall through to
// the base class.
bool MacMeasurePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == header_) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                pressAt_ = press->globalPosition();
                return true;
            }
        } else if (event->type() == QEvent::MouseMove && pressAt_) {
            // Measured in global coordinates because the header moves with the card, which would
            // shift local ones under the pointer. The distance is the total since the press: from
            // (500, 300) to (530, 290) it is (30, -10).
            const QPointF d = static_cast<QMouseEvent*>(event)->globalPosition() - *pressAt_;
            drag_.moved({d.x(), d.y()});
            place();
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease && pressAt_) {
            pressAt_.reset();
            drag_.ended();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MacMeasurePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 0.25 is half the outline's width of 0.5, so the whole stroke stays inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, systemBackground(palette()));
    // The clip gives the square header band the card's round top corners. It is undone before the
    // outline is drawn, or the outer half of that stroke would be cut off.
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, width(), kHeaderHeight),
                     palette().color(QPalette::Active, QPalette::AlternateBase));
    painter.restore();
    QPen outline(primaryColour(palette(), 0.35 * 0.6), 0.5, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
    painter.setPen(outline);
    painter.drawPath(shape);
}

}  // namespace pelkor
