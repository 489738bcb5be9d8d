// lb_picker.h - A house pop-up menu drawn as a field: it shows the selected title and reports ids.
#pragma once

#include <QAbstractButton>
#include <functional>

#include "desktop/model/dialogs/house_controls.h"

class QMenu;

namespace pelkor {

// A click opens a menu of the items' titles; choosing one calls onPick with its id. An id that
// is not among the items shows as itself.
class LBPicker : public QAbstractButton {
  public:
    LBPicker(PickerItems items, std::string selected, int width, QWidget* parent = nullptr);

    void setItems(PickerItems items);
    void setSelected(std::string selected);
    const std::string& selected() const { return selected_; }
    QString shownTitle() const;
    QMenu* menu() const { return menu_; }
    QSize sizeHint() const override;

    std::function<void(const std::string&)> onPick;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void rebuildMenu();

    PickerItems items_;
    std::string selected_;
    int width_;
    QMenu* menu_;
};

}  // namespace pelkor
