// panel_tabs.h - The dock's title bars and tab strips: one row of tabs in three sizes, or
// wrapped rows when none of them fits.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "desktop/model/dock/right_dock.h"

namespace pelkor {

// A bold title at the top of an area of the dock.
class PanelTitle : public QWidget {
  public:
    PanelTitle(const QString& title, double fontScale, QWidget* parent = nullptr);
    void setTitle(const QString& title) { label_->setText(title); }
    QString title() const { return label_->text(); }

  private:
    QLabel* label_;
};

// One tab: its title (or short title) with side margins, a bar of the accent colour over the
// selected one.
class PanelTabButton : public QAbstractButton {
  public:
    PanelTabButton(const DockTab& tab, double fontScale, QWidget* parent);
    // New titles of the same tab (another language).
    void setTitles(const DockTab& tab);
    void setLook(bool selected, double margin, bool shortTitle);
    bool selected() const { return selected_; }
    const std::string& id() const { return id_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string id_;
    QString title_;
    QString shortTitle_;
    double fontScale_;
    bool selected_ = false;
    double margin_ = kTabMarginFull;
};

// The strip shows the first layout whose row fits its width and records it in
// panelTabLayouts. A tap writes the tab's id through `select`.
class MacPanelTabs : public QWidget {
  public:
    MacPanelTabs(std::vector<DockTab> tabs, std::string selected,
                 std::function<void(std::string)> select, double fontScale,
                 QWidget* parent = nullptr);

    void setSelected(const std::string& id);
    // The same tabs with new titles: the layout is chosen and recorded again.
    void setTitles(std::vector<DockTab> tabs);
    TabStripLayout layoutShown() const { return shown_; }
    const std::vector<PanelTabButton*>& buttons() const { return buttons_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void arrange(int width);

    std::vector<DockTab> tabs_;
    std::string selected_;
    std::function<void(std::string)> select_;
    double fontScale_;
    std::vector<PanelTabButton*> buttons_;
    TabStripLayout shown_ = TabStripLayout::Full;
    bool arranged_ = false;
};

}  // namespace pelkor
