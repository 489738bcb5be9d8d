// banner_view.h - The Home banner: full-width pictures paged by a drag and by themselves, with
// page dots over their bottom edge.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "phone/model/home/banner_pager.h"

class QSvgRenderer;

namespace pelkor {

class BannerView : public QWidget {
  public:
    static constexpr int kHeight = 160;

    // `pictures`: resource paths of SVG pictures, one page each. With none the banner is hidden.
    BannerView(Executor& executor, QStringList pictures, QWidget* parent = nullptr);
    ~BannerView() override;

    BannerPager& pager() { return pager_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    std::vector<std::unique_ptr<QSvgRenderer>> pictures_;
    BannerPager pager_;
    std::optional<QPointF> pressAt_;
    Connection pagerConnection_;
};

}  // namespace pelkor
