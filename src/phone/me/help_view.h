// help_view.h - The help screen: quick start, gestures and device hints, product manuals,
// privacy and About, with the maker's links.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/signal.h"

class QLabel;
class QPushButton;

namespace pelkor {

class AppStore;
class HelpSheet;
class PrincipalTitle;

// Opens an address outside the application.
using OpenUrl = std::function<void(std::string_view url)>;
// The system browser, through the desktop's open-URL action.
OpenUrl systemOpenUrl();

class HelpView : public QWidget {
  public:
    // `back` leaves the screen; `onUseSimulator` connects the simulated machine for practice.
    HelpView(AppStore& store, std::function<void()> back, std::function<void()> onUseSimulator,
             OpenUrl openUrl, QWidget* parent = nullptr);
    ~HelpView() override;

    QPushButton* backButton() const { return back_; }
    // The rows of the built-in machine models, in their order.
    const std::vector<QPushButton*>& manualRows() const { return manualRows_; }
    QPushButton* simulatorButton() const { return simulator_; }
    QPushButton* supportButton() const { return support_; }
    QPushButton* privacyReadButton() const { return privacyRead_; }
    QPushButton* privacyOnlineButton() const { return privacyOnline_; }
    QPushButton* websiteButton() const { return website_; }
    QPushButton* visitButton() const { return visit_; }
    // The sheet on show, or null.
    HelpSheet* sheet() const;
    // Every text of the page, in order, for checks.
    QStringList texts() const;

  private:
    void build();
    void retranslate();
    void openManual(std::size_t index);
    void openPrivacy();
    void showSheet(HelpSheet* sheet);

    AppStore& store_;
    std::function<void()> goBack_;
    std::function<void()> onUseSimulator_;
    OpenUrl openUrl_;
    PrincipalTitle* title_ = nullptr;
    QPushButton* back_ = nullptr;
    // Labels with the text key they show; list lines are numbered.
    struct KeyedLabel {
        QLabel* label;
        std::string_view key;
        int number;  // 0: not a list line
    };
    std::vector<KeyedLabel> labels_;
    std::vector<QPushButton*> manualRows_;
    std::vector<QLabel*> manualViews_;
    QPushButton* simulator_ = nullptr;
    QPushButton* support_ = nullptr;
    QPushButton* privacyRead_ = nullptr;
    QPushButton* privacyOnline_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* build_ = nullptr;
    QPushButton* website_ = nullptr;
    QPushButton* visit_ = nullptr;
    QPointer<HelpSheet> sheet_;
    Connection storeConnection_;
};

}  // namespace pelkor
