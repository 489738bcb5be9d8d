// precision_settings_view.h - The engraving precision page: photo quality with previews and
// figures, the custom interval, curve smoothness, auto by material and apply to all.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "phone/model/me/precision_page.h"
#include "platform/signal.h"

// Declares the widgets of a settings page and the small clickable tile it uses three of. The page
// keeps a reference to the store and owns one PrecisionPage, which outsiders reach through page().
// The other accessors hand out the page's own controls as plain pointers and pass no ownership.
// The connection to the store is held as a member, so it lives no longer than the page.
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace pelkor {

class AppStore;
class LinuxSwitch;
class PrincipalTitle;
class SegmentedChoice;

// A preview of one level's line interval, magnified; a click picks the level.
class QualityTile : public QWidget {
  public:
    // The callback is kept in onPick_ for the tile's lifetime, so whatever it captures must live
    // at least as long as the tile.
    QualityTile(std::string level, double intervalMm, std::function<void()> onPick,
                QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override { return {100, 56}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    double intervalMm_;
    std::function<void()> onPick_;
    bool selected_ = false;
};

class PrecisionSettingsView : public QWidget {
  public:
    PrecisionSettingsView(AppStore& store, std::function<void()> back, QWidget* parent = nullptr);
    ~PrecisionSettingsView() override;

    PrecisionPage& page() { return *page_; }
    QPushButton* backButton() const { return back_; }
    SegmentedChoice* qualityChoice() const { return quality_; }
    // The index is not checked: tiles_ and stats_ hold three entries each, so only 0, 1 and 2 are
    // valid.
    QualityTile* tile(std::size_t index) const { return tiles_[index]; }
    QLabel* stat(std::size_t index) const { return stats_[index]; }
    QSlider* customSlider() const { return custom_; }
    QComboBox* curveChoice() const { return curve_; }
    LinuxSwitch* autoSwitch() const { return auto_; }
    LinuxSwitch* applyAllSwitch() const { return applyAll_; }
    QLabel* footer() const { return footer_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void sync();

    // Held by reference, so the store must outlive this view.
    AppStore& store_;
    std::unique_ptr<PrecisionPage> page_;
    PrincipalTitle* title_ = nullptr;
    QPushButton* back_ = nullptr;
    QLabel* imageHeader_ = nullptr;
    SegmentedChoice* quality_ = nullptr;
    std::array<QualityTile*, 3> tiles_{};
    std::array<QLabel*, 3> stats_{};
    std::array<QLabel*, 3> statTitles_{};
    QLabel* imageFootnote_ = nullptr;
    QLabel* customLabel_ = nullptr;
    QSlider* custom_ = nullptr;
    QLabel* vectorHeader_ = nullptr;
    QLabel* curveLabel_ = nullptr;
    QComboBox* curve_ = nullptr;
    QLabel* autoLabel_ = nullptr;
    LinuxSwitch* auto_ = nullptr;
    QLabel* applyAllLabel_ = nullptr;
    LinuxSwitch* applyAll_ = nullptr;
    QLabel* footer_ = nullptr;
    bool syncing_ = false;
    // Declared last, so it is destroyed first, while page_ and syncing_ still exist.
    Connection storeConnection_;
};

}  // namespace pelkor
