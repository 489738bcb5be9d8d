// job_safety_dialog.cpp - The sheet that asks for a clear work area before a job starts or resumes.
#include "desktop/job/job_safety_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/job/job_quality_switcher.h"
#include "desktop/shell/system_beep.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/palette.h"

namespace pelkor {

// The row of five dots, one lit per countdown second sounded.
class GateDots : public QWidget {
  public:
    static constexpr int kDot = 10;
    static constexpr int kGap = 8;

    explicit GateDots(QWidget* parent) : QWidget(parent) {
        // There is one gap fewer than there are dots: five steps give 5 * 10 + 4 * 8 = 82 wide and
        // 10 high.
        setFixedSize(StartGate::kSteps * kDot + (StartGate::kSteps - 1) * kGap, kDot);
    }
    void setLit(int lit) {
        // refresh passes the count on each gate change; only a different count causes a repaint.
        if (lit != lit_) {
            lit_ = lit;
            update();
        }
    }
    int lit() const { return lit_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Unlit dots take the text colour at a quarter of its strength, so they follow the theme.
        QColor off = palette().color(QPalette::WindowText);
        off.setAlphaF(0.25f);
        for (int i = 0; i < StartGate::kSteps; ++i) {
            // The dots fill in reading order, from the right in a right-to-left language.
            const int step = i * (kDot + kGap);
            // In a row 82 wide the second dot has step 18 and lies at 18, or at 82 - 10 - 18 = 54
            // when mirrored.
            const int x = isRightToLeft() ? width() - kDot - step : step;
            painter.setBrush(i < lit_ ? toQColor(Palette::accent) : off);
            painter.drawEllipse(QRectF(x, 0, kDot, kDot));
        }
    }

  private:
    int lit_ = 0;
};

namespace {

// A filled amber warning triangle in a faint amber circle.
class WarningBadge : public QWidget {
  public:
    static constexpr int kSymbol = 28;
    static constexpr int kInset = 12;

    explicit WarningBadge(QWidget* parent) : QWidget(parent) {
        // The symbol plus an inset on both sides makes a square of 28 + 2 * 12 = 52.
        setFixedSize(kSymbol + 2 * kInset, kSymbol + 2 * kInset);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor amber = toQColor(Palette::warning);
        QColor faint = amber;
        faint.setAlphaF(0.18f);
        painter.setBrush(faint);
        painter.drawEllipse(rect());

        const QRectF box(kInset, kInset + 1, kSymbol, kSymbol - 3);
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top());
        triangle.lineTo(box.right(), box.bottom());
        triangle.lineTo(box.left(), box.bottom());
        triangle.closeSubpath();
        // The thick pen with round joins softens the triangle's corners and widens it by half the
        // pen's width on each side, which the inset has to leave room for.
        painter.setPen(QPen(amber, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(amber);
        painter.drawPath(triangle);

        // The exclamation mark cut out of the triangle.
        const qreal cx = box.center().x();
        // The mark is painted in the window colour over the amber, so it looks cut out on a
        // background close to that colour.
        painter.setPen(QPen(palette().color(QPalette::Window), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(cx, box.top() + box.height() * 0.38),
                         QPointF(cx, box.top() + box.height() * 0.68));
        painter.drawPoint(QPointF(cx, box.top() + box.height() * 0.86));
    }
};

// Turns a colour with channels from 0 to 1 into style sheet text. The channels are scaled to 255
// and rounded, so 0.5 becomes 128, while the separate alpha argument stays a fraction and c's own
// alpha is not used.
QString rgba(const Rgba& c, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRound(c.r * 255))
        .arg(qRound(c.g * 255))
        .arg(qRound(c.b * 255))
        .arg(alpha);
}

}  // namespace

// Builds the sheet around a StartGate, which holds the countdown and decides what a press does;
// the dialog forwards presses to it and draws its state in refresh. The sound has to be settled
// before the gate is made, and the gate before the signals are connected. The labels and buttons
// stay without text until the refresh at the end.
JobSafetyDialog::JobSafetyDialog(AppStore& store, bool showQuality, std::function<void()> onCancel,
                                 std::function<void()> onExecute, QWidget* parent,
                                 StartGateSound* sound)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      store_(store),
      title_(new QLabel(this)),
      body_(new QLabel(this)),
      countdown_(new QLabel(this)),
      status_(new QLabel(this)),
      dots_(new GateDots(this)),
      cancel_(new QPushButton(this)),
      start_(new QPushButton(this)) {
    if (sound == nullptr) {
        // ownSound_ is declared before gate_, so on destruction the gate goes first and does not
        // outlive the sound it was given.
        ownSound_ = std::make_unique<SystemBeep>();
        sound = ownSound_.get();
    }
    gate_ = std::make_unique<StartGate>(store_.executor(), *sound, std::move(onCancel),
                                        std::move(onExecute));
    setModal(true);
    setMinimumWidth(400);

    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    QFont subheadline = body_->font();
    subheadline.setPointSizeF(subheadline.pointSizeF() * 0.95);
    body_->setFont(subheadline);
    body_->setForegroundRole(QPalette::PlaceholderText);
    QFont numberFont = countdown_->font();
    numberFont.setPointSize(52);
    numberFont.setBold(true);
    countdown_->setFont(numberFont);
    QPalette numberPalette = countdown_->palette();
    numberPalette.setColor(QPalette::WindowText, toQColor(Palette::accent));
    countdown_->setPalette(numberPalette);
    QFont statusFont = subheadline;
    statusFont.setWeight(QFont::DemiBold);
    status_->setFont(statusFont);
    for (QLabel* label : {title_, body_, countdown_, status_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        // The countdown is a bare number and is the one label that does not wrap; the translated
        // texts may need several lines.
        label->setWordWrap(label != countdown_);
    }

    // The placeholders are the text colour, the background, an extra rule, the hover background,
    // and the text and background when disabled. Both buttons fill the same template, so a change
    // to their order must be made in both calls.
    const QString button = QStringLiteral(
        "QPushButton { border: none; border-radius: 8px; padding: 12px 8px; color: %1;"
        " background: %2; %3 }"
        "QPushButton:hover { background: %4; }"
        "QPushButton:disabled { color: %5; background: %6; }");
    cancel_->setStyleSheet(button.arg(rgba(Palette::danger, 1), rgba(Palette::danger, 0.15), "",
                                      rgba(Palette::danger, 0.24), rgba(Palette::danger, 0.5),
                                      rgba(Palette::danger, 0.08)));
    start_->setStyleSheet(button.arg("white", rgba(Palette::accent, 1), "font-weight: 600;",
                                     rgba(Palette::accent, 0.85), rgba({1, 1, 1, 1}, 0.8),
                                     rgba(Palette::accent, 0.4)));
    for (QPushButton* b : {cancel_, start_}) {
        // Return must not start a laser job: neither button is the dialog's default.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setCursor(Qt::PointingHandCursor);
    }
    // Presses go to the gate, not to the closures directly, so the gate's phase decides whether
    // they count.
    connect(cancel_, &QPushButton::clicked, this, [this] { gate_->pressCancel(); });
    connect(start_, &QPushButton::clicked, this, [this] { gate_->pressStart(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    column->addWidget(new WarningBadge(this), 0, Qt::AlignHCenter);
    column->addWidget(title_);
    column->addWidget(body_);
    column->addWidget(countdown_);
    column->addWidget(status_);
    if (showQuality) {
        // Making the switcher drops the override of an earlier job, so a sheet without it leaves
        // that override alone.
        quality_ = new JobQualitySwitcher(store_, this);
        column->addWidget(quality_);
    }
    column->addWidget(dots_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(cancel_);
    buttons->addWidget(start_);
    column->addLayout(buttons);

    // Every gate change redraws the whole sheet, so the countdown, the dots and the Start button
    // move together.
    gateConnection_ = gate_->changed().connect([this] { refresh(); });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {  // the language
            refresh();
        }
    });
    refresh();
}

JobSafetyDialog::~JobSafetyDialog() = default;

QString JobSafetyDialog::countdownText() const {
    return countdown_->text();
}

QString JobSafetyDialog::statusText() const {
    return status_->text();
}

int JobSafetyDialog::litDots() const {
    return dots_->lit();
}

QWidget* JobSafetyDialog::dotsView() const {
    return dots_;
}

// Lets the program close the sheet but not the user. A close() call from a closure arrives as an
// event that is not spontaneous, and the result then follows the gate: Accepted in the Run phase,
// Rejected in any other.
void JobSafetyDialog::closeEvent(QCloseEvent* event) {
    // The window manager's close button is the user dismissing the sheet; refuse it.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // A caller's close: end the dialog directly, since QDialog would route it through reject().
    done(gate_->phase() == StartGate::Phase::Run ? Accepted : Rejected);
    event->accept();
}

// Redraws texts, dots and button states from the gate and the current language. It keeps nothing
// of its own between calls, so it may run at any time once the widgets and the gate exist.
void JobSafetyDialog::refresh() {
    const StartGate& gate = *gate_;
    const QString title = phoneText(store_, "jobGateTitle");
    setWindowTitle(title);
    title_->setText(title);
    body_->setText(phoneText(store_, "jobGateBody"));
    countdown_->setText(QString::number(gate.remaining()));
    if (gate.counting()) {
        // The translated sentence carries {n} where the seconds belong; with 3 left, that mark is
        // replaced by 3.
        status_->setText(phoneText(store_, "jobGateUnlock")
                             .replace(QStringLiteral("{n}"), QString::number(gate.remaining())));
    } else {
        status_->setText(phoneText(store_, "jobGateReady"));
    }
    // quality_ stays null when the sheet was made without the switcher. Otherwise a level can be
    // picked only while the gate is neither counting nor settled.
    if (quality_ != nullptr) {
        quality_->setEnabled(!gate.counting() && !gate.settled());
    }
    dots_->setLit(gate.beeped());
    cancel_->setText(phoneText(store_, "cancel"));
    start_->setText(phoneText(store_, "jobGateStart"));
    start_->setEnabled(gate.startEnabled());
}

}  // namespace pelkor
