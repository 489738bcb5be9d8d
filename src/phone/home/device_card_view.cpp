// device_card_view.cpp - The Home tab's coloured card: the machine, its link and position, and
// the job with its progress and the monitor button.
#include "phone/home/device_card_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/palette.h"
#include "phone/home/job_progress_line.h"
#include "phone/model/device/job_progress.h"
#include "platform/clock.h"

namespace pelkor {

namespace {

// Presents the card state that the home model computes. refresh() fetches that state, keeps it in
// state_ for paintEvent(), hands texts and visibility to the child widgets and restarts the
// progress bar's timer. From then on refreshBar() reads the job from the store and arms itself
// again until there is no job. Clicks go straight to the model, so the buttons change nothing on
// the card themselves; their texts and the background follow at the next refresh().
class Dot : public QWidget {
  public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(Palette::success));
        painter.drawEllipse(rect());
    }
};

}  // namespace

DeviceCardView::DeviceCardView(HomeModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      dot_(new Dot(this)),
      caption_(new QLabel(this)),
      detail_(new QLabel(this)),
      line_(new JobProgressLine(model.store(), this)),
      deviceButton_(new QPushButton(this)),
      bar_(new QProgressBar(this)),
      monitorButton_(new QPushButton(this)) {
    setObjectName(QStringLiteral("deviceCard"));
    // The labels lie on the card's own gradient, so their text is white whatever the theme's text
    // colour is.
    QPalette white = palette();
    white.setColor(QPalette::WindowText, Qt::white);
    caption_->setPalette(white);
    detail_->setPalette(white);
    detail_->setWordWrap(true);
    QFont strong = font();
    strong.setBold(true);
    detail_->setFont(strong);
    line_->setFont(strong);
    line_->setColor(Qt::white);
    deviceButton_->setObjectName(QStringLiteral("cardDeviceButton"));
    // The translucent white background lets the card's gradient show through the button.
    deviceButton_->setStyleSheet(QStringLiteral(
        "QPushButton{color:white;font-weight:600;padding:8px 12px;border-radius:14px;"
        "background:rgba(255,255,255,40);border:1px solid rgba(255,255,255,64);}"));
    monitorButton_->setObjectName(QStringLiteral("cardMonitorButton"));
    monitorButton_->setStyleSheet(
        QStringLiteral("QPushButton{color:white;font-weight:600;padding:8px;border-radius:8px;"
                       "background:rgba(255,255,255,56);border:none;}"));
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    bar_->setStyleSheet(QStringLiteral(
        "QProgressBar{background:rgba(255,255,255,60);border:none;border-radius:3px;}"
        "QProgressBar::chunk{background:#7B5CFF;border-radius:3px;}"));

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    statusRow->addWidget(dot_);
    statusRow->addWidget(caption_, 1);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addLayout(statusRow);
    text->addWidget(detail_);
    text->addWidget(line_);
    auto* main = new QHBoxLayout;
    // The text column takes all the spare width, which leaves the device button at its own size on
    // the trailing side.
    main->addLayout(text, 1);
    main->addSpacing(8);
    main->addWidget(deviceButton_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addLayout(main);
    column->addWidget(bar_);
    column->addWidget(monitorButton_);

    connect(deviceButton_, &QPushButton::clicked, this, [this] { model_.tapConnectOrDevice(); });
    connect(monitorButton_, &QPushButton::clicked, this, [this] { model_.tapMonitor(); });
    // Comes last because it writes to every child and starts the bar's timer.
    refresh();
}

DeviceCardView::~DeviceCardView() {
    // The pending callback holds `this`, so it must not fire once the card is gone.
    barTimer_.cancel();
}

void DeviceCardView::refresh() {
    // Kept as a member because paintEvent() needs the highlighted flag long after this call.
    state_ = model_.card();
    dot_->setVisible(state_.highlighted);
    caption_->setText(qs(state_.caption));
    // The detail text and the job line share one place in the column: exactly one of them is meant
    // to show, depending on jobPresent.
    detail_->setVisible(!state_.jobPresent);
    detail_->setText(qs(state_.detail));
    line_->setVisible(state_.jobPresent);
    const std::optional<JobState>& job = model_.store().state().job;
    line_->setJob(job);
    deviceButton_->setVisible(state_.deviceButton);
    deviceButton_->setText(qs(state_.deviceButtonText));
    monitorButton_->setVisible(state_.monitorButton);
    monitorButton_->setText(qs(model_.text("jobMonitor")));
    bar_->setVisible(state_.progressBar);
    // Drops the pending tick before refreshBar() arms a new one, so repeated refreshes do not pile
    // up ticks. Without a job refreshBar() returns early and the timer stays cancelled.
    barTimer_.cancel();
    refreshBar();
    // The gradient depends on state_, which the child widgets' own repaints do not cover.
    update();
}

void DeviceCardView::refreshBar() {
    const std::optional<JobState>& job = model_.store().state().job;
    if (!job) {
        return;
    }
    // The cast drops any fraction, so 42.9 shows as 42. The bar ignores a value outside its range
    // of 0 to 100 and keeps the previous one.
    bar_->setValue(static_cast<int>(jobProgressEstimate(*job, nowMs(), model_.store()).percent));
    // Each tick arms the next, half a second later. When the job has gone the chain ends, and only
    // refresh() starts it again.
    barTimer_ = model_.store().executor().after(Millis(500), [this] { refreshBar(); });
}

void DeviceCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    // The same flag shows the status dot, so the bright gradient and the dot appear together.
    if (state_.highlighted) {
        gradient.setColorAt(0, toQColor(Palette::accent));
        gradient.setColorAt(1, toQColor(Palette::accent2));
    } else {
        gradient.setColorAt(0, toQColor(Palette::deepBackground));
        gradient.setColorAt(1, QColor::fromRgbF(0.12f, 0.14f, 0.18f));
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 18, 18);
    painter.fillPath(shape, gradient);
}

}  // namespace pelkor
