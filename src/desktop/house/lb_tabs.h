// lb_tabs.h - The house tab strip: one drawn tab per page at the leading edge.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;

namespace pelkor {

struct LBTab {
    std::string id;
    std::string icon;  // a theme icon's name; empty for none
    QString title;
};

// The owner holds the shown tab's id: a click reports the tab's id through onSelect.
class LBTabs : public QWidget {
  public:
    explicit LBTabs(std::vector<LBTab> tabs, QWidget* parent = nullptr);

    const std::string& selected() const { return selected_; }
    void setSelected(std::string id);
    QAbstractButton* tabButton(const std::string& id) const;

    std::function<void(const std::string&)> onSelect;

  private:
    std::vector<LBTab> tabs_;
    std::vector<QAbstractButton*> buttons_;
    std::string selected_;
};

}  // namespace pelkor
