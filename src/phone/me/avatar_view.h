// avatar_view.h - The round profile picture, or the name's initial on the accent gradient.
#pragma once

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "phone/model/me/avatar_loader.h"

namespace pelkor {

class AvatarView : public QWidget {
  public:
    AvatarView(Executor& main, const std::filesystem::path& dataDir, int side,
               QWidget* parent = nullptr);

    void setProfile(const std::string& name, const std::optional<std::string>& avatarPath);
    // Whether a picture shows (else the initial).
    bool showsPicture() const { return !image_.isNull(); }
    const QString& initial() const { return initial_; }
    const AvatarLoader& loader() const { return loader_; }

    QSize sizeHint() const override { return {side_, side_}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AvatarLoader loader_;
    int side_;
    QString initial_;
    QImage image_;
    Connection loaderConnection_;
};

}  // namespace pelkor
