// editor_view.h - The phone-style full-screen editor: title bar, job banner, flash, canvas,
// tool bar and control row.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "desktop/job/job_safety_dialog.h"
#include "phone/model/editor/editor_model.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QStackedWidget;
class QToolButton;

namespace pelkor {

class AppStore;
class EditorCanvas;
class EraserBar;
class PropertiesPanel;
class PrincipalTitle;

// What the host does for the editor: close it, hand over to the job monitor, and show the
// connection and material-preset sheets.
struct EditorHost {
    std::function<void()> dismiss;
    std::function<void()> onMonitor;
    std::function<void()> openConnect;
    std::function<void()> openPresets;
};

// Draws an EditorModel and forwards input to it; the rules live in the model.
class EditorView : public QWidget {
  public:
    EditorView(AppStore& store, EditorHost host, QWidget* parent = nullptr);
    ~EditorView() override;

    EditorModel& model() { return *model_; }
    EditorCanvas* canvas() const { return canvas_; }
    EraserBar* eraserBar() const { return eraserBar_; }
    JobSafetyDialog* safetySheet() const { return safety_; }
    PropertiesPanel* inspector() const { return inspector_; }
    // The open code sheet, text dialog, removed-characters alert and picture picker, if any.
    QDialog* codesSheet() const { return codes_; }
    QDialog* textDialog() const { return textDialog_; }
    QDialog* emojiAlert() const { return emoji_; }
    QDialog* importer() const { return importer_; }

  private:
    QWidget* buildEditor();
    QWidget* buildBanner();
    QWidget* buildToolBar();
    QWidget* buildControlRow();
    void refresh();
    void retranslate();
    void syncSheets();
    void syncEditSheets();

    AppStore& store_;
    EditorHost host_;
    std::unique_ptr<EditorModel> model_;
    QStackedLayout* pages_ = nullptr;
    QWidget* noProject_ = nullptr;
    QLabel* noProjectText_ = nullptr;
    QPushButton* noProjectCancel_ = nullptr;
    QWidget* editor_ = nullptr;
    QPushButton* cancel_ = nullptr;
    PrincipalTitle* title_ = nullptr;
    QStackedWidget* start_ = nullptr;
    QPushButton* next_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerTitle_ = nullptr;
    QLabel* bannerPercent_ = nullptr;
    QPushButton* bannerCancel_ = nullptr;
    QProgressBar* bannerBar_ = nullptr;
    QLabel* bannerSubtitle_ = nullptr;
    QLabel* bannerFile_ = nullptr;
    QLabel* flash_ = nullptr;
    EditorCanvas* canvas_ = nullptr;
    EraserBar* eraserBar_ = nullptr;
    std::array<QToolButton*, kEditorTools.size()> tools_{};
    QPushButton* parameters_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QLabel* zoomPercent_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QToolButton* fit_ = nullptr;
    QToolButton* undo_ = nullptr;
    QToolButton* redo_ = nullptr;
    PropertiesPanel* inspector_ = nullptr;
    QPointer<JobSafetyDialog> safety_;
    QPointer<QDialog> codes_;
    QPointer<QDialog> textDialog_;
    QPointer<QDialog> emoji_;
    QPointer<QDialog> importer_;
    std::string language_;
    bool connectAsked_ = false;
    bool presetsAsked_ = false;
    Connection modelConnection_;
};

}  // namespace pelkor
