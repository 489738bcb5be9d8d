// app_settings_view.h - The phone settings screen with its two pages pushed inside: the language
// picker and the engraving precision page.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "phone/model/me/settings_screen.h"
#include "platform/signal.h"

// Declares the widget through which a user edits application settings held by an AppStore. A
// SettingsScreen member and references to the store and the closing callback sit beside pointers
// to the controls. A QStackedWidget holds the form and the pages pushed over it, while tracked
// pointers follow the objects that come and go. The accessors hand out the live controls
// themselves, so a caller that changes one changes the screen.
class QComboBox;
class QLabel;
class QListWidget;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace pelkor {

// Only the names are declared here, so a file that calls members of these classes must include
// their headers itself.
class AppStore;
class LinuxSwitch;
class PrecisionSettingsView;
class PrincipalTitle;
class SegmentedChoice;

// Every change is written at once (the store saves after its debounce); Save only closes.
// `close` closes the screen.
class AppSettingsView : public QWidget {
  public:
    // The store is kept by reference and must outlive the view.
    AppSettingsView(AppStore& store, std::function<void()> close, QWidget* parent = nullptr);
    ~AppSettingsView() override;

    SettingsScreen& screen() { return screen_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* languageRow() const { return languageRow_; }
    QLabel* languageValue() const { return languageValue_; }
    SegmentedChoice* themeChoice() const { return theme_; }
    SegmentedChoice* unitChoice() const { return unit_; }
    QPushButton* precisionRow() const { return precisionRow_; }
    QLabel* precisionValue() const { return precisionValue_; }
    LinuxSwitch* preferSdSwitch() const { return preferSd_; }
    LinuxSwitch* gridSwitch() const { return grid_; }
    LinuxSwitch* smoothSwitch() const { return smooth_; }
    QSpinBox* maxSField() const { return maxS_; }
    QComboBox* laserModeChoice() const { return laserMode_; }
    QLabel* jogStepLabel() const { return jogStepLabel_; }
    // The sign alone decides: 1 or 5 gives the up button, while 0 and negative values give the
    // down button.
    QPushButton* jogStepButton(int direction) const { return direction > 0 ? stepUp_ : stepDown_; }
    QLabel* jogFeedLabel() const { return jogFeedLabel_; }
    // Follows the same rule as jogStepButton, so 0 also selects the down button.
    QPushButton* jogFeedButton(int direction) const { return direction > 0 ? feedUp_ : feedDown_; }
    QPushButton* resetRow() const { return reset_; }
    QMessageBox* resetAlert() const;
    // The pushed pages; null while not shown.
    QListWidget* languageList() const;
    PrecisionSettingsView* precisionPage() const;
    QStackedWidget* pages() const { return stack_; }

  private:
    QWidget* buildForm();
    void pushLanguages();
    void pushPrecision();
    void popPage();
    void askReset();
    void sync();

    AppStore& store_;
    std::function<void()> close_;
    SettingsScreen screen_;
    // This pointer has no default value, unlike those below it, so the constructor must set it
    // before pages() is called.
    QStackedWidget* stack_;
    PrincipalTitle* title_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* languageRow_ = nullptr;
    QLabel* languageLabel_ = nullptr;
    QLabel* languageValue_ = nullptr;
    QLabel* appearanceHeader_ = nullptr;
    QLabel* themeLabel_ = nullptr;
    SegmentedChoice* theme_ = nullptr;
    QLabel* unitsHeader_ = nullptr;
    QLabel* unitsLabel_ = nullptr;
    SegmentedChoice* unit_ = nullptr;
    QPushButton* precisionRow_ = nullptr;
    QLabel* precisionLabel_ = nullptr;
    QLabel* precisionValue_ = nullptr;
    QLabel* preferSdLabel_ = nullptr;
    LinuxSwitch* preferSd_ = nullptr;
    QLabel* gridLabel_ = nullptr;
    LinuxSwitch* grid_ = nullptr;
    QLabel* smoothLabel_ = nullptr;
    LinuxSwitch* smooth_ = nullptr;
    QSpinBox* maxS_ = nullptr;
    QComboBox* laserMode_ = nullptr;
    QLabel* jogStepLabel_ = nullptr;
    QPushButton* stepDown_ = nullptr;
    QPushButton* stepUp_ = nullptr;
    QLabel* jogFeedLabel_ = nullptr;
    QPushButton* feedDown_ = nullptr;
    QPushButton* feedUp_ = nullptr;
    QPushButton* reset_ = nullptr;
    QLabel* resetLabel_ = nullptr;
    QProgressBar* resetSpinner_ = nullptr;
    // QPointer becomes null by itself when its object is destroyed, so a closed page or alert
    // leaves no dangling pointer behind in these four members.
    QPointer<QWidget> languagePage_;
    QPointer<QListWidget> languageList_;
    QPointer<PrecisionSettingsView> precisionPage_;
    QPointer<QMessageBox> resetAlert_;
    bool syncing_ = false;
    bool resetRunning_ = false;
    // Declared last and therefore destroyed first of the members, while screen_ and close_ still
    // exist. Child widgets go later still, in the QWidget destructor.
    Connection storeConnection_;
};

}  // namespace pelkor
