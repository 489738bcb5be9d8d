// avatar_view.cpp - The round profile picture, or the name's initial.
#include "phone/me/avatar_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "desktop/style/theme_palette.h"
#include "phone/model/me/profile_texts.h"

namespace pelkor {

// Paints a fixed-size circle holding either a picture or a letter on a gradient. setProfile
// updates the letter and asks the loader for the picture; when the loader signals a change, the
// handler set up here rebuilds image_ and schedules a repaint. paintEvent then chooses by whether
// image_ is null.
AvatarView::AvatarView(Executor& main, const std::filesystem::path& dataDir, int side,
                       QWidget* parent)
    : QWidget(parent), loader_(main, dataDir), side_(side), initial_(QStringLiteral("M")) {
    setFixedSize(side, side);
    loaderConnection_ = loader_.changed().connect([this] {
        const std::shared_ptr<const Picture>& picture = loader_.picture();
        // QImage only wraps the loader's buffer, so copy() gives image_ its own pixels that
        // outlive the picture. Rows are tightly packed at four bytes a pixel: 100 pixels make 400
        // bytes.
        image_ = picture ? QImage(picture->pixels.data(), picture->width, picture->height,
                                  picture->width * 4, QImage::Format_RGBA8888)
                               .copy()
                         : QImage();
        update();
    });
}

void AvatarView::setProfile(const std::string& name, const std::optional<std::string>& avatarPath) {
    initial_ = QString::fromStdString(avatarInitial(name));
    loader_.request(avatarPath);
    update();
}

void AvatarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, side_, side_);
    QPainterPath circle;
    circle.addEllipse(box);
    painter.setClipPath(circle);
    if (!image_.isNull()) {
        // Cover the square, the overflow cut by the circle.
        const QSizeF size =
            QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // A 200x100 picture in a 50 box scales to 100x50 and starts at x = 25 - 50 = -25, losing
        // 25 on each side.
        const QRectF target(box.center().x() - size.width() / 2,
                            box.center().y() - size.height() / 2, size.width(), size.height());
        painter.drawImage(target, image_);
        return;
    }
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, toQColor(Palette::accent));
    gradient.setColorAt(1, toQColor(Palette::accent2));
    painter.fillRect(box, gradient);
    QFont font = painter.font();
    // A side of 64 gives 24.32, cut to 24 pixels.
    font.setPixelSize(static_cast<int>(side_ * 0.38));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, initial_);
}

}  // namespace pelkor
