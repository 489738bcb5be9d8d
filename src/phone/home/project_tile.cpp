// project_tile.cpp - One project on the Home tab: a row of the list, with its swipe buttons, or
// a card of the grid. A click opens it, a right click asks for its menu.
#include "phone/home/project_tile.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/palette.h"
#include "phone/home/project_thumb_view.h"
#include "phone/model/home/home_model.h"
#include "phone/model/home/tile_swipe.h"

namespace pelkor {

namespace {

// Shows one project as a row or a card and turns mouse gestures on it into calls on the shared
// HomeModel. A left press stores its position, and the release hands the travelled distance to
// tileRelease, whose answer decides between opening, archiving, revealing one of the two hidden
// buttons or just putting them away. Cards are built without those buttons, so code that touches
// them first checks for null or for a card. The texts and the thumbnail are replaced in place by
// refresh, which the row constructor also uses to fill its own labels.
QPushButton* swipeButton(const QString& text, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(QStringLiteral("QPushButton{color:white;font-weight:600;border:none;"
                                         "border-radius:8px;padding:0 14px;background:%1;}")
                              .arg(color.name()));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // A hidden widget takes no space in a box layout, so the row looks plain until a swipe shows
    // the button.
    button->hide();
    return button;
}

}  // namespace

// The project must not be null, since its id and name are read straight away. A card returns early
// and leaves archive_, delete_ and chevron_ null.
ProjectTile::ProjectTile(HomeModel& model, SharedProject project, const QString& subtitle,
                         bool card, bool archivedRow, QWidget* parent)
    : QWidget(parent),
      model_(model),
      project_(std::move(project)),
      card_(card),
      archivedRow_(archivedRow) {
    setObjectName(QString::fromStdString("project:" + project_->id));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    name_ = new QLabel(qs(project_->name), this);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setForegroundRole(QPalette::PlaceholderText);
    QFont small = subtitle_->font();
    // The subtitle scales from the inherited font: 10 points become 8 on a card and 9 in a row.
    small.setPointSizeF(small.pointSizeF() * (card ? 0.8 : 0.9));
    subtitle_->setFont(small);
    for (QLabel* label : {name_, subtitle_}) {
        // Mouse events pass through the labels to the tile, so press and release are measured in
        // the tile's own coordinates.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMinimumWidth(0);
    }
    if (card) {
        subtitle_->setWordWrap(true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(8);
        thumb_ = new ProjectThumbView(model.store(), project_, std::nullopt, this);
        thumb_->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(thumb_);
        column->addWidget(name_);
        column->addWidget(subtitle_);
        return;
    }
    archive_ = swipeButton(qs(model.archiveSwipeText(archivedRow)), QColor(255, 149, 0), this);
    archive_->setObjectName(QStringLiteral("swipeArchive"));
    delete_ = swipeButton(qs(model.text("delete")), toQColor(Palette::danger), this);
    delete_->setObjectName(QStringLiteral("swipeDelete"));
    connect(archive_, &QPushButton::clicked, this,
            [this] { model_.swipeArchive(*project_, archivedRow_); });
    // The buttons are hidden before the model is asked, so the row is back in its resting state
    // whatever follows the request.
    connect(delete_, &QPushButton::clicked, this, [this] {
        hideSwipe();
        model_.swipeDelete(*project_);
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    // The archive button is the first item of the row and the delete button the last. The layout
    // mirrors both in a right-to-left language.
    row->addWidget(archive_);
    thumb_ = new ProjectThumbView(model.store(), project_, 56, this);
    thumb_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(thumb_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(name_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    chevron_ = new QLabel(this);
    chevron_->setForegroundRole(QPalette::PlaceholderText);
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron_);
    row->addWidget(delete_);
    // This comes last because refresh writes to the buttons and the chevron, which must exist by
    // then.
    refresh(project_, subtitle);
}

// Only texts and the picture change here. The widgets, pressAt_ and the visibility of the swipe
// buttons are left alone, so an update in the middle of a gesture does not break it.
void ProjectTile::refresh(SharedProject project, const QString& subtitle) {
    project_ = std::move(project);
    name_->setText(qs(project_->name));
    subtitle_->setText(subtitle);
    thumb_->setProject(model_.store(), project_);
    if (card_) {
        return;
    }
    archive_->setText(qs(model_.archiveSwipeText(archivedRow_)));
    delete_->setText(qs(model_.text("delete")));
    chevron_->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("‹")
                                                           : QStringLiteral("›"));
}

bool ProjectTile::swipeShown() const {
    // The null checks make this false for cards. isVisible is also false while the tile itself or
    // a parent is hidden.
    return (archive_ != nullptr && archive_->isVisible()) ||
           (delete_ != nullptr && delete_->isVisible());
}

void ProjectTile::hideSwipe() {
    // Both buttons are created together, so one null check covers the pair.
    if (archive_ != nullptr) {
        archive_->hide();
        delete_->hide();
    }
}

void ProjectTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressAt_ = event->position();
        dragX_ = 0;
    }
}

void ProjectTile::mouseMoveEvent(QMouseEvent* event) {
    if (pressAt_) {
        dragX_ = event->position().x() - pressAt_->x();
    }
}

void ProjectTile::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left press on this tile; releasing another button leaves the
    // stored press in place.
    if (!pressAt_ || event->button() != Qt::LeftButton) {
        return;
    }
    // The distance is signed: a press at x 200 released at x 120 gives -80. The reading direction
    // goes to tileRelease separately.
    const double dx = event->position().x() - pressAt_->x();
    pressAt_.reset();
    const TileRelease release =
        tileRelease(dx, width(), layoutDirection() == Qt::RightToLeft, card_, swipeShown());
    // This must follow the tileRelease call, which needs to know whether a button was showing
    // before the release. Every release thus starts from hidden buttons, and the reveal cases show
    // just one again.
    hideSwipe();
    switch (release) {
        case TileRelease::Open:
            model_.openProject(*project_);
            break;
        // Nothing is left to do, as hideSwipe has already run.
        case TileRelease::PutAway:
            break;
        case TileRelease::Archive:
            model_.swipeArchive(*project_, archivedRow_);
            break;
        case TileRelease::RevealArchive:
            archive_->show();
            break;
        case TileRelease::RevealDelete:
            delete_->show();
            break;
    }
}

void ProjectTile::contextMenuEvent(QContextMenuEvent* event) {
    if (menuRequest_) {
        menuRequest_(*project_, event->globalPos());
    }
}

void ProjectTile::paintEvent(QPaintEvent*) {
    // Rows paint no background of their own. A card reads the palette at each paint, so a switch
    // between light and dark shows at the next repaint.
    if (!card_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, toQColor(Palette::cardFill(isDarkPalette(palette()))));
}

}  // namespace pelkor
