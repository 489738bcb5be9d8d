// project_thumb_view.h - A project's thumbnail: its template picture, its drawing from a bounded
// cache, or a folder in its category's colour.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/store/project_order.h"
#include "model/design/project.h"
#include "phone/model/home/project_thumb.h"

namespace pelkor {

class AppStore;

// The drawing of the project's visible elements at the size (device pixels by `pixelRatio`).
QImage renderProjectThumb(const Project& project, ThumbSize size, qreal pixelRatio = 1);
// The same through the process-wide cache of at most kThumbCacheLimit pictures.
QImage projectThumbImage(const Project& project, ThumbSize size, qreal pixelRatio = 1);
// Pictures in the process-wide cache.
std::size_t projectThumbCacheSize();
// Thumbnails being drawn on a worker for the views that wait for them.
std::size_t projectThumbsDrawing();

// The resource path of the picture of the template the project was made from, or empty when
// there is none (no template, an unknown one, or no picture shipped for it).
QString templatePicturePath(const AppStore& store, const Project& project);

// A square of `side` points with corner radius 10, or, without a side, as wide as its parent
// and 96 points high with corner radius 12. A drawing missing from the cache is made on a
// worker; the wood tone stands in until it is there.
class ProjectThumbView : public QWidget {
  public:
    ProjectThumbView(const AppStore& store, SharedProject project, std::optional<int> side,
                     QWidget* parent = nullptr);

    // Shows another version of the project; repaints only when it is another one.
    void setProject(const AppStore& store, SharedProject project);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SharedProject project_;
    std::optional<int> side_;
    QString picture_;
    QColor placeholderColor_;
};

}  // namespace pelkor
