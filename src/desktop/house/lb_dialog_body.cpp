// lb_dialog_body.cpp - A dialog page: its content scrolling above a divider and the Cancel/OK row.
#include "desktop/house/lb_dialog_body.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include "desktop/house/lb_footer.h"
#include "desktop/model/dialogs/dialog_frames.h"

namespace pelkor {

// Stacks a scroll area, a divider and the footer, and tells DialogFrames how tall the content
// wants to be and how much of it shows. An event filter on the content, the viewport and the
// footer drives this: layout requests and resizes lead to reportHeights, footer moves to
// reportFooter. Heights go out only when the pair differs from the last one sent, while the
// footer's position goes out on each of its events.
LBDialogBody::LBDialogBody(AppStore& store, DialogFrames* frames, std::string key, QWidget* content,
                           std::function<void()> cancel, std::function<void()> ok, QWidget* parent)
    : QWidget(parent),
      frames_(frames),
      key_(std::move(key)),
      scroll_(new QScrollArea(this)),
      content_(content),
      footer_(new LBFooter(store, std::move(cancel), std::move(ok), this)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content_);
    column->addWidget(scroll_, 1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    column->addWidget(footer_, 0);
    content_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    footer_->installEventFilter(this);
}

int LBDialogBody::visibleHeight() const {
    return scroll_->viewport()->height();
}

int LBDialogBody::naturalHeight() const {
    const int width = scroll_->viewport()->width();
    // Wrapping content gets taller as it gets narrower, so it is asked for its height at the
    // viewport's width.
    if (content_->hasHeightForWidth()) {
        return content_->heightForWidth(width);
    }
    return content_->sizeHint().height();
}

bool LBDialogBody::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == footer_ &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
        reportFooter();
    } else if ((watched == content_ && type == QEvent::LayoutRequest) ||
               (watched == scroll_->viewport() &&
                (type == QEvent::Resize || type == QEvent::Show))) {
        reportHeights();
    }
    // The filter only observes: the event still reaches the widget it was meant for.
    return QWidget::eventFilter(watched, event);
}

void LBDialogBody::reportHeights() {
    // A hidden page is skipped without touching reported_, so the viewport's Show event can still
    // bring the first report.
    if (frames_ == nullptr || !isVisible()) {
        return;
    }
    const std::pair<int, int> heights{naturalHeight(), visibleHeight()};
    if (reported_ == heights) {
        return;
    }
    // Stored before the call, so that a resize set off inside it is compared with this pair.
    reported_ = heights;
    frames_->reportHeights(key_, heights.first, heights.second);
}

void LBDialogBody::reportFooter() {
    if (frames_ == nullptr) {
        return;
    }
    // The footer's bottom edge in window coordinates: 24 tall with its top at 300 gives 324.
    frames_->recordFooter(key_, footer_->mapTo(window(), QPoint(0, footer_->height())).y());
}

}  // namespace pelkor
