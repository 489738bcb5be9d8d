// project_tile.h - One project on the Home tab: a row of the list, with its swipe buttons, or a
// card of the grid. A click opens it, a right click asks for its menu.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "app/store/project_order.h"
#include "model/design/project.h"

class QLabel;
class QPushButton;

namespace pelkor {

class HomeModel;
class ProjectThumbView;

class ProjectTile : public QWidget {
  public:
    // A row (`card` false) of the list, in the archive section when `archivedRow`, or a card.
    ProjectTile(HomeModel& model, SharedProject project, const QString& subtitle, bool card,
                bool archivedRow, QWidget* parent = nullptr);

    const Project& project() const { return *project_; }
    bool isCard() const { return card_; }
    bool archivedRow() const { return archivedRow_; }
    // Shows the project's current version and texts in place: a revealed swipe button, a press
    // under way and the focus stay.
    void refresh(SharedProject project, const QString& subtitle);
    // Asked for the project's menu at a global position.
    void setMenuRequest(std::function<void(const Project&, const QPoint&)> request) {
        menuRequest_ = std::move(request);
    }
    // The swipe buttons of a row (null on cards): archive or restore, and delete.
    QPushButton* archiveButton() const { return archive_; }
    QPushButton* deleteButton() const { return delete_; }
    bool swipeShown() const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void hideSwipe();

    HomeModel& model_;
    SharedProject project_;
    bool card_;
    bool archivedRow_;
    QLabel* name_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* chevron_ = nullptr;
    ProjectThumbView* thumb_ = nullptr;
    QPushButton* archive_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::optional<QPointF> pressAt_;
    double dragX_ = 0;
    std::function<void(const Project&, const QPoint&)> menuRequest_;
};

}  // namespace pelkor
