// mac_workspace_view.h - The desktop main window's workspace: bars, tool strip, canvas, dock.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/signal.h"

class QLabel;

namespace pelkor {

class AppStore;
class CanvasInput;
class CanvasPhotos;
class MacImageCache;
class MacCanvas;
class MacArrange;
class MacDialogs;
class MacEditBar;
class MacFile;
class JobPanel;
class MacJog;
class MacMeasure;
class MacMeasurePanel;
class MacMenu;
class MacOOBToastView;
class MacPrefs;
class MacSplitter;
class EscapeKey;
class MacToolStrip;
class MacTools;
class MacToolsHost;
class MacToolbar;
class MacToolbarView;
class MacTools;
class MacroRunner;
class MacTip;
class MacWS;
class ProjectSwitchWatch;
class ShapeClipboard;
class WorkspacePresenter;

// The application's shared desktop objects the workspace window works on.
struct WorkspaceParts {
    MacWS& ws;
    MacPrefs& prefs;
    MacMenu& menu;
    MacDialogs& dialogs;
    MacFile& file;
    MacArrange& arrange;
    MacJog& jog;
    ShapeClipboard* systemClipboard = nullptr;
    MacroRunner* macros = nullptr;
    MacTools* tools = nullptr;
    MacMeasure* measure = nullptr;  // the measure tool's card and highlight; none shows neither
    JobPanel* jobPanel = nullptr;   // none leaves the Laser tab a placeholder
    MacTip* tip = nullptr;          // hover cards for the toolbar and tool strip; none shows none
};

// One column: toolbar, property bar, the work row (tool strip, node bar while editing nodes,
// canvas with the floating notice over it, splitter and right-hand dock), palette and status
// bar. The bars not built yet stand as labelled placeholders. A new uiRev of the preferences
// builds the column again; the sheets, cover, importer and start confirmation are presented
// over it.
class MacWorkspaceView : public QWidget {
  public:
    // `appeared` runs each time the workspace shows (the preferences attach then).
    MacWorkspaceView(AppStore& store, WorkspaceParts parts, std::function<void()> appeared,
                     QWidget* parent = nullptr);
    ~MacWorkspaceView() override;

    // Where the canvas's pointer handling plugs in; none leaves the canvas inert.
    void setCanvasInput(CanvasInput* input);

    QWidget* content() const { return content_; }
    MacCanvas* canvas() const { return canvas_; }
    MacToolbarView* toolbar() const { return toolbar_; }
    MacEditBar* editBar() const { return editBar_; }
    MacToolStrip* toolStrip() const { return strip_; }
    MacSplitter* splitter() const { return splitter_; }
    QWidget* dock() const { return dock_; }
    QWidget* nodeBar() const { return nodeBar_; }
    const MacOOBToastView* toastView() const { return toastView_; }
    MacMeasurePanel* measurePanel() const { return measurePanel_; }
    WorkspacePresenter& presenter() const { return *presenter_; }
    MacToolsHost* toolsHost() const { return toolsHost_; }
    const MacImageCache& previews() const { return *previews_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void build();
    void layoutWorkRow();

    AppStore& store_;
    WorkspaceParts parts_;
    std::function<void()> appeared_;
    std::unique_ptr<CanvasPhotos> photos_;
    std::unique_ptr<MacImageCache> previews_;  // adjusted photo previews for the canvas
    std::unique_ptr<MacToolbar> toolbarModel_;
    std::unique_ptr<ProjectSwitchWatch> switchWatch_;
    std::unique_ptr<EscapeKey> escape_;
    CanvasInput* input_ = nullptr;
    QWidget* content_ = nullptr;
    MacToolbarView* toolbar_ = nullptr;
    MacEditBar* editBar_ = nullptr;
    MacToolStrip* strip_ = nullptr;
    MacCanvas* canvas_ = nullptr;
    MacSplitter* splitter_ = nullptr;
    QWidget* dock_ = nullptr;
    QWidget* dockDivider_ = nullptr;
    QWidget* nodeBar_ = nullptr;
    QWidget* nodeDivider_ = nullptr;
    MacOOBToastView* toastView_ = nullptr;
    MacMeasurePanel* measurePanel_ = nullptr;
    Connection measureConnection_;
    Connection toolsConnection_;  // repaints the canvas's tool overlay
    WorkspacePresenter* presenter_ = nullptr;
    MacToolsHost* toolsHost_ = nullptr;
    Connection prefsConnection_;
    Connection previewConnection_;
    Connection menuConnection_;
    Connection wsConnection_;
};

}  // namespace pelkor
