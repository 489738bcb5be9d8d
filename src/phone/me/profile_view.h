// profile_view.h - The Me tab: the profile header with its menu, History, Settings and Help.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "phone/me/help_view.h"
#include "phone/me/profile_info_sheet.h"
#include "phone/me/push_transition.h"
#include "platform/signal.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace pelkor {

class AppStore;
class AvatarView;
class PrincipalTitle;

struct ProfileHost {
    std::function<void()> onSettings;
    std::function<void()> onHistory;
    std::function<void()> onUseSimulator;  // handed on to the help screen's host
    OpenUrl openUrl = systemOpenUrl();
    PickImageFile pickImage = imageFileDialog();
};

class ProfileView : public QWidget {
  public:
    ProfileView(AppStore& store, ProfileHost host, QWidget* parent = nullptr);
    ~ProfileView() override;

    AvatarView* avatar() const { return avatar_; }
    QPushButton* header() const { return header_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* emailLabel() const { return email_; }
    QToolButton* menuButton() const { return menu_; }
    QPushButton* historyButton() const { return history_; }
    QPushButton* settingsButton() const { return settings_; }
    QPushButton* helpButton() const { return help_; }
    // The help screen while it is pushed, else null.
    HelpView* helpView() const;
    ProfileInfoSheet* profileSheet() const;
    // The help screen's push or pop while it slides, else null.
    PushTransition* transition() const;
    // Opens the profile sheet in viewing or editing mode.
    void openProfileSheet(bool editing);

  private:
    void sync();
    void showHelp(bool shown);
    void slide(const QPixmap& under, const QPixmap& over, PushTransition::Way way);

    AppStore& store_;
    ProfileHost host_;
    QStackedWidget* stack_;
    PrincipalTitle* title_ = nullptr;
    QPushButton* header_ = nullptr;
    AvatarView* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* email_ = nullptr;
    QToolButton* menu_ = nullptr;
    QAction* viewAction_ = nullptr;
    QAction* editAction_ = nullptr;
    QPushButton* history_ = nullptr;
    QPushButton* settings_ = nullptr;
    QPushButton* help_ = nullptr;
    QPointer<HelpView> helpView_;
    QPointer<ProfileInfoSheet> sheet_;
    QPointer<PushTransition> transition_;
    Connection storeConnection_;
};

}  // namespace pelkor
