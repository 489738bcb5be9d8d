// job_progress_line.cpp - One line with a job's name and live percent and, when known, the time
// left; refreshed twice a second while the job runs or is paused, else once a minute.
#include "phone/home/job_progress_line.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include "app/store/app_store.h"
#include "platform/clock.h"

namespace pelkor {

namespace {

// Paints a job's head text at the leading edge and the remaining time at the trailing edge, from a
// copy of the job held by the widget. setJob swaps the copy, drops the pending timer and calls
// refresh, which takes a new estimate from the clock and the store and arms the timer that calls
// it again. Painting and the text getters read the last estimate, so the percent moves only with a
// refresh.
constexpr int kSpacing = 8;

// Fixed pitch, so the time's width depends on its number of characters and not on which digits it
// shows.
QFont timeFont(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF());
    font.setBold(base.bold());
    return font;
}

}  // namespace

JobProgressLine::JobProgressLine(const AppStore& store, QWidget* parent)
    : QWidget(parent), store_(store), color_(palette().color(QPalette::WindowText)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

JobProgressLine::~JobProgressLine() {
    // The timer's callback captures this, so it must not outlive the widget.
    timer_.cancel();
}

void JobProgressLine::setJob(std::optional<JobState> job) {
    job_ = std::move(job);
    // Without this the old timer would go on beside the one refresh arms, each renewing itself.
    timer_.cancel();
    refresh();
}

void JobProgressLine::setColor(const QColor& color) {
    color_ = color;
    update();
}

void JobProgressLine::refresh() {
    // No timer is armed without a job, so refreshing rests until the next setJob.
    if (!job_) {
        progress_ = {};
        update();
        return;
    }
    progress_ = jobProgressEstimate(*job_, nowMs(), store_);
    update();
    timer_ = store_.executor().after(jobProgressRefresh(*job_), [this] { refresh(); });
}

QString JobProgressLine::shownTime() const {
    if (!job_ || !progress_.remainingMs) {
        return {};
    }
    return QString::fromStdString(formatRemainingMs(*progress_.remainingMs));
}

QString JobProgressLine::shownHead() const {
    if (!job_) {
        return {};
    }
    const QString head = QString::fromStdString(jobProgressHead(*job_, progress_));
    const QString time = shownTime();
    // Measured in the time's own font: with a width of 200 and a time 60 wide, the head gets 200 -
    // 68 = 132.
    const int timeWidth =
        time.isEmpty() ? 0 : QFontMetrics(timeFont(font())).horizontalAdvance(time) + kSpacing;
    return QFontMetrics(font()).elidedText(head, Qt::ElideRight, width() - timeWidth);
}

QSize JobProgressLine::sizeHint() const {
    return {200, QFontMetrics(font()).height()};
}

void JobProgressLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_);
    painter.setFont(font());
    // Leading and trailing: right to left in Arabic.
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading, shownHead());
    painter.setFont(timeFont(font()));
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignTrailing, shownTime());
}

}  // namespace pelkor
