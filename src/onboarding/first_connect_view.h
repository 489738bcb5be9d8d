// first_connect_view.h - The first-connect wizard's window content: draws FirstConnectModel and
// forwards input to it.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "desktop/model/connect/join_controls.h"
#include "onboarding/model/first_connect_model.h"
#include "platform/signal.h"

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pelkor {

class AppStore;

// A toolbar ("cancel", the title, "skip") over a scroll area with the header symbol and the
// step; the three prompts are message boxes over the window. Rebuilt from the model on each
// change; a field being typed in keeps its focus and cursor.
class FirstConnectView : public QWidget {
  public:
    // `configDir`: where the custom hotspot's password file lives.
    FirstConnectView(AppStore& store, std::filesystem::path configDir, QWidget* parent = nullptr);
    ~FirstConnectView() override;

    FirstConnectModel& model() { return model_; }
    // The prompt shown, or null.
    QMessageBox* prompt() const { return prompt_; }

  private:
    enum class Prompt { none, bleWifi, staAsk, staWarn };

    void queueRebuild();
    void rebuild();
    void syncPrompt();
    void openPrompt(Prompt kind);
    QString t(std::string_view key) const;

    QWidget* buildToolbar();
    QWidget* buildStep();
    void buildWelcome(QVBoxLayout* col);
    void buildScan(QVBoxLayout* col);
    void buildConnecting(QVBoxLayout* col);
    void buildWifi(QVBoxLayout* col);
    void buildTesting(QVBoxLayout* col);
    void buildDone(QVBoxLayout* col);
    void buildApJoin(QVBoxLayout* col);
    void buildApConnecting(QVBoxLayout* col);
    void buildApReady(QVBoxLayout* col);
    void buildStaForm(QVBoxLayout* col);
    void buildStaWriting(QVBoxLayout* col);
    void buildStaSwitch(QVBoxLayout* col);
    void buildStaScan(QVBoxLayout* col);
    void buildStaNotFound(QVBoxLayout* col);
    // The hotspot panel of the apJoin, staSwitch and staNotFound steps.
    QWidget* buildHotspotPanel(QWidget* parent);
    // Shows or hides every password of the wizard.
    QPushButton* eyeButton(QWidget* parent);
    // A password field with its eye button, bound to the model's password.
    QWidget* passwordRow(std::string_view placeholderKey, QWidget* parent);
    QPushButton* button(std::string_view key, QWidget* parent, std::function<void()> action);
    QPushButton* wideButton(std::string_view key, QWidget* parent, std::function<void()> action);

    AppStore& store_;
    FirstConnectModel model_;
    HotspotSettings hotspot_;
    std::unique_ptr<HotspotJoinPanel> hotspotPanel_;
    std::unique_ptr<StaJoinButton> staJoin_;
    QString hotspotError_;
    FcStep joinStep_ = FcStep::welcome;  // the step and password look the join controls are for
    bool joinShowPass_ = false;
    QVBoxLayout* layout_;
    QScrollArea* scroll_;
    QWidget* toolbar_ = nullptr;
    QPointer<QMessageBox> prompt_;
    Prompt promptKind_ = Prompt::none;
    bool rebuildQueued_ = false;
    Connection storeConnection_;
};

}  // namespace pelkor
