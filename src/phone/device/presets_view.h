// presets_view.h - The material preset picker: the built-in presets, or custom power, speed and
// passes set with three sliders.
#pragma once

#include <QWidget>
#include <functional>

#include "phone/model/device/presets_model.h"
#include "platform/signal.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace pelkor {

class AppStore;
class PrincipalTitle;

// A pick takes effect at once and keeps the sheet open; Apply stores the sliders as custom
// parameters and closes it; Cancel closes it and stores nothing. `close` closes the sheet.
class PresetsView : public QWidget {
  public:
    PresetsView(AppStore& store, std::function<void()> close, QWidget* parent = nullptr);
    ~PresetsView() override;

    QListWidget* list() const { return list_; }
    QSlider* powerSlider() const { return power_; }
    QSlider* speedSlider() const { return speed_; }
    QSlider* passesSlider() const { return passes_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }
    const PresetPicker& picker() const { return picker_; }

  private:
    void build();
    void sync();
    void syncSliders();

    AppStore& store_;
    std::function<void()> close_;
    PresetPicker picker_;
    QPushButton* cancel_ = nullptr;
    PrincipalTitle* title_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* materialHeader_ = nullptr;
    QLabel* customHeader_ = nullptr;
    QLabel* powerLabel_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QLabel* passesLabel_ = nullptr;
    QSlider* power_ = nullptr;
    QSlider* speed_ = nullptr;
    QSlider* passes_ = nullptr;
    QPushButton* apply_ = nullptr;
    bool syncing_ = false;
    Connection storeConnection_;
};

}  // namespace pelkor
