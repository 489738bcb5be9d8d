// editor_model.h - The phone-style editor: its draft, undo history, view, gestures and start.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/project_order.h"
#include "geometry/shapes/point.h"
#include "model/design/design_element.h"
#include "model/design/point_f.h"
#include "model/design/project.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/worker_group.h"

namespace pelkor {

class AppStore;
struct StoredPicture;

// A size in canvas points.
struct EditorSize {
    double width = 0;
    double height = 0;
};

// One event of the canvas's drag: where it went down and where it is now, in canvas points.
struct DragValue {
    Point start;
    Point location;
    Point translation() const { return location - start; }
};

// The round handles around the selected element, in drawing order.
enum class SelectionHandle { Delete, Duplicate, Lock, Scale, Rotate };

// The rotation badge's text: the whole degrees within (-360, 360) and "°"; "—" when the
// rotation is not a number.
std::string rotationBadgeText(double rotation);

// The canvas drag in progress, from touch-down to release.
struct LiveDrag {
    enum class Kind {
        Resize,      // a box corner of the selection
        Handle,      // a selection handle, until it is told apart
        Pan,         // moves the view
        Move,        // moves the element
        Rotate,      // turns the element
        Scale,       // scales the element
        Draw,        // collects a freehand stroke
        Create,      // spans a new rectangle or ellipse
        TextMaybe,   // a text tap, unless it goes beyond 8 points
        SelectOnly,  // selects and does nothing more
        Erase,       // erases strokes
    };

    Kind kind = Kind::Pan;
    std::string corner;                                // Resize: "nw", "ne", "sw" or "se"
    SelectionHandle handle = SelectionHandle::Delete;  // Handle: which one
    Point lastTranslation;
    std::optional<std::string> elId;
    Point startMm;
    bool erasedOnce = false;
    double baseX = 0;
    double baseY = 0;
    double baseW = 1;
    double baseH = 1;
    double baseFont = 16;
    double baseRot = 0;
    SharedList<PointF> basePoints;
    double startAngle = 0;
    double fixedX = 0;
    double fixedY = 0;
    Point anchorPoint;
    Millis started{0};
    bool mutated = false;
};

// A tab of the bottom panel: its id and the text key of its title.
struct EditorTab {
    std::string_view id;
    std::string_view key;
    bool operator==(const EditorTab&) const = default;
};

// The freedesktop icon of an inspector tab.
std::string_view inspectorTabIcon(std::string_view tabId);

// One of the edit tab's number fields: X, Y, W, H ('x', 'y', 'w', 'h') in the shown unit or
// the rotation ('r') in degrees, and the key that makes the field show its value again.
struct DimFieldValue {
    char axis = 'x';
    std::string title;
    double value = 0;
    std::string sync;
};

// An entry of the tool bar: id, freedesktop icon name, title text key.
struct EditorTool {
    std::string_view id;
    std::string_view icon;
    std::string_view titleKey;
};

inline constexpr std::array<EditorTool, 10> kEditorTools{{
    {"select", "edit-select", "toolSelect"},
    {"text", "insert-text", "toolText"},
    {"rect", "draw-rectangle", "toolRect"},
    {"ellipse", "draw-ellipse", "toolEllipse"},
    {"draw", "draw-freehand", "toolDraw"},
    {"eraser", "draw-eraser", "toolEraser"},
    {"photo", "insert-image", "toolPhoto"},
    {"camera", "camera-photo", "toolCamera"},
    {"upload", "document-open", "toolUpload"},
    {"barcode", "view-barcode-qr", "toolCodes"},
}};

// What the job banner shows while a job is prepared or uploaded to the machine's card.
struct EditorJobBanner {
    std::string title;
    int percent = 0;
    std::string subtitle;
    double bar = 0.02;  // 0.02 to 1: never an empty bar
    std::string fileName;
};

// A state of the draft kept for undo: its elements shared with the other snapshots and the
// draft wherever they are unchanged, so that a snapshot of a large design copies only the
// elements edited since the one before.
struct EditorSnapshot {
    Project head;  // the draft without its elements
    std::vector<std::shared_ptr<const DesignElement>> elements;

    Project project() const;
};

// The editor of the store's active project. It edits a private copy (the draft) and hands the
// whole project back to the store after every edit; each edit is one undo step. Field names
// follow the editor's state table; the decoded pictures of image elements are cached by the
// canvas widget, which owns the file reads. Main thread only.
class EditorModel {
  public:
    static constexpr std::size_t kHistory = 30;
    static constexpr Millis kFlashClear{2400};
    static constexpr double kMinScale = 0.15;
    static constexpr double kMaxScale = 8;
    static constexpr double kZoomStep = 1.15;
    static constexpr std::string_view kEraserKey = "pk.eraserMm";
    static constexpr double kMinEraserMm = 1;
    static constexpr double kMaxEraserMm = 10;
    static constexpr double kStrokeStepMm = 0.15;
    static constexpr double kTapPoints = 10;
    static constexpr Millis kLongPress{450};

    // `dismiss` closes the editor; `onMonitor` hands over to the job monitor after a start.
    EditorModel(AppStore& store, std::function<void()> dismiss, std::function<void()> onMonitor);
    ~EditorModel();
    EditorModel(const EditorModel&) = delete;
    EditorModel& operator=(const EditorModel&) = delete;

    AppStore& store() const { return store_; }

    // ---- State (the editor's fields, in their order)
    std::optional<Project> draft;
    std::vector<EditorSnapshot> undoStack;  // oldest first
    std::vector<EditorSnapshot> redoStack;
    std::vector<PointF> liveStroke;
    std::optional<Point> eraserAt;
    std::string tool = "select";
    int bottomTab = 0;
    double scale = 1.0;
    double fitScale = 1.0;
    Point origin;
    bool fitted = false;
    EditorSize canvasSize;
    std::optional<LiveDrag> live;
    double pinchStartScale = -1.0;
    Point pinchStartOrigin;
    bool showJobSafety = false;
    bool showConnect = false;
    bool showPresets = false;
    bool showTextDlg = false;
    bool textDlgCreate = true;
    bool showEmojiWarn = false;
    std::string textDraft;
    Point pendingText{40, 80};
    bool showCodes = false;
    bool codesIsQr = true;
    std::string barcodeDraft = "PELKOR";
    std::optional<std::string> codesEditingId;
    std::optional<std::filesystem::path> photoItem;
    bool showCamera = false;
    bool showImporter = false;
    // The eraser size, kept in the key-value store (default 3 mm).
    double eraserMm() const;
    // The eraser's radius as used: the stored size within 1 to 10 mm.
    double eraserRadiusMm() const;
    // The eraser bar's label, "Eraser 3 mm".
    std::string eraserSizeText() const;
    void setEraserMm(double mm);

    // ---- Showing
    // Coming on screen loads the draft, keeping the one it has only while the store still holds
    // the project the editor last loaded or committed (a rename, a category move or a restore
    // elsewhere loads it afresh); while shown, a change of the active project reloads it and
    // each new flash is cleared 2.4 s later.
    void setShown(bool shown);
    bool shown() const { return shown_; }

    // ---- Draft and history
    void loadDraft(bool force);
    // Takes the active project's bed into the draft: no edit, no snapshot.
    void syncDraftBed();
    void pushUndo();
    void undoDraft();
    void redoDraft();
    // Hands the draft to the store unchanged; false when the store did not take it.
    bool commit();
    const DesignElement* selectedElement() const;
    // "none", "text", "image", "path" or "shape".
    std::string_view selectionKind() const;
    static std::vector<EditorTab> bottomTabs(std::string_view kind);
    void selectTab(int index);

    // ---- View
    void fitToScreen(EditorSize size);
    void fitTapped();
    void canvasSizeChanged(EditorSize size);
    void zoomBy(double factor);
    void pinchChanged(double magnification);
    void pinchEnded();
    int zoomPercent() const;
    Point screenToMm(Point p) const;
    Point mmToScreen(Point mm) const;

    // ---- Gestures
    void canvasDragChanged(const DragValue& value);
    void canvasDragEnded(const DragValue& value);
    // The element under a bed point within `tolerance` mm, topmost first; a copy.
    std::optional<DesignElement> hitTestElement(Point mm, double tolerance) const;
    // Prepares the text dialog for a new text at a bed point.
    void beginTextAt(Point mm);

    // ---- Freehand and eraser
    // A new one-point "draw" element at the touch-down; the stroke collects in `liveStroke`.
    void startStroke(Point mm);
    // Smooths the collected stroke into the element and commits; a tap takes it away again.
    void finishStroke(const std::optional<std::string>& elId);
    // One eraser step to a bed point, sampled every half radius from the previous one.
    void eraseTo(LiveDrag& drag, Point mm);

    // ---- Selection handles (canvas points)
    Point cornerScreenPoint(std::string_view corner, const DesignElement& element) const;
    Point handleScreenPoint(std::string_view corner, const DesignElement& element) const;
    Point rotateHandleScreenPoint(const DesignElement& element) const;
    // Where a handle is drawn: the grabbed one stays at its anchor during its drag.
    Point handleDrawPoint(SelectionHandle handle, const DesignElement& element) const;
    std::optional<SelectionHandle> handleAt(const DesignElement& element, Point at) const;
    std::optional<std::string> resizeCornerAt(const DesignElement& element, Point at) const;
    // The corner that a resize by `corner` keeps in place, in bed millimetres.
    static Point oppositeCornerPoint(const DesignElement& element, std::string_view corner);
    void rotateDrag(LiveDrag& drag, const DragValue& value);
    void scaleDrag(LiveDrag& drag, const DragValue& value);
    void resizeByCorner(DesignElement& element, std::string_view corner, const LiveDrag& drag,
                        Point mm) const;

    // ---- Selection actions
    void handleTapped(SelectionHandle handle, bool longPress);
    void deleteSelected();
    void duplicateSelected();
    void toggleSelectedLock();
    void rotateSelected(double step);
    void stepScaleSelected(bool grow);

    // ---- Tool bar, control row, title bar
    void toolTapped(std::string_view id);
    void openParameters();
    void closeEditor();
    void startFromEditor();
    // The connection sheet went away: the draft follows the bed it may have changed.
    void connectClosed();
    void presetsClosed();
    void safetyCancelled();
    // The safety sheet's execute: the job starts and the monitor takes over.
    void safetyExecuted();
    void cancelJob();

    // ---- Codes, texts and pictures
    // The code sheet's apply: a new centred code, or the edited one rebuilt; one undo step.
    // A text no code takes flashes "codeFailed" and changes nothing.
    void applyCodes();
    void codesCancelled();
    // Opens the code sheet on the selected code element.
    void editSelectedCode();
    // The text dialog's apply: characters without an outline are dropped (with the warning),
    // then a new text at `pendingText` or the selected one is changed; one undo step.
    void applyText();
    void textCancelled();
    void emojiWarnClosed();
    // Opens the text dialog on the selected text element.
    void editSelectedText();
    // Reads, decodes and stores the picked picture file on workers, then inserts it here; a
    // refused file flashes "importFailed".
    void importPhotoFile(std::filesystem::path file);
    void importerClosed();
    // A stored picture as a centred "Photo" element, the longer side 0.45 of the shorter bed
    // side; one undo step.
    void insertPhoto(const StoredPicture& stored);
    // Picked pictures still being read or stored.
    int photoImportsRunning() const { return photoImports_; }
    void photoImportFinished();

    // ---- Inspector (each edit finds its element by id; one undo step, even when it is gone)
    // The tab shown: the one at `bottomTab`, "edit" when that is outside the list.
    std::string_view inspectorTabId() const;
    bool inchUnit() const;
    double toDisplayLength(double mm) const;
    double fromDisplayLength(double shown) const;
    // The five fields for an element, from its box in millimetres.
    std::vector<DimFieldValue> dimensionFields(const DesignElement& element) const;
    // A dimension field's commit: `axis` is 'x', 'y', 'w', 'h' or 'r'; the value as entered.
    void commitDimension(char axis, const std::string& id, double value);
    void toggleFlipH(const std::string& id);
    void toggleFlipV(const std::string& id);
    void stepCrop(const std::string& id, double step);
    void setMode(const std::string& id, const std::string& mode);
    void toggleFill(const std::string& id);
    void stepFontSize(const std::string& id, double step);
    void setFontFamily(const std::string& id, const std::string& family);
    void toggleBold(const std::string& id);
    void toggleItalic(const std::string& id);
    void toggleUnderline(const std::string& id);
    // Moves the selection to a bed edge or centre: 'l', 'c', 'r' and 't', 'm', 'b'.
    void alignSelected(std::optional<char> horizontal, std::optional<char> vertical);
    // Shown while a job is prepared or an upload runs.
    std::optional<EditorJobBanner> jobBanner() const;
    std::string text(std::string_view key) const;

    // Sent after every change of the editor's state or of what it shows from the store.
    Signal<>& changed() { return changed_; }

  private:
    void dragBegan(const DragValue& value);
    void dragChanged(LiveDrag& drag, const DragValue& value);
    void beginSelectDrag(const DragValue& value, Point mm);
    void beginHandleDrag(const DragValue& value, const DesignElement& element,
                         SelectionHandle handle);
    // Finds the selection by id, snapshots, changes it and commits.
    void editSelected(const std::function<void(DesignElement&)>& change);
    void startShape(std::string_view type, Point mm);
    // A new selected element of the type at a bed point (1 × 1 mm), after an undo snapshot.
    DesignElement& addElementAt(std::string_view type, Point mm);
    void snapshotOnce(LiveDrag& drag);
    // Snapshots first (always), changes the draft's element of that id when there is one and
    // commits.
    void editElement(const std::string& id, const std::function<void(DesignElement&)>& change);
    // Undo and redo: the newest snapshot of `from` becomes the draft, the draft goes on `to`;
    // both stay as they are when the store refuses the snapshot.
    void stepHistory(std::vector<EditorSnapshot>& from, std::vector<EditorSnapshot>& to);
    EditorSnapshot draftSnapshot();
    DesignElement* draftElement(const std::optional<std::string>& id);
    void storeChanged();
    void scheduleFlashClear();
    void notify();

    AppStore& store_;
    std::function<void()> dismiss_;
    std::function<void()> onMonitor_;
    bool shown_ = false;
    std::optional<std::string> activeId_;
    // The store's copy of the draft's project as the editor last loaded or committed it: the
    // store replaces a project on every change, so another copy means someone else changed it.
    SharedProject synced_;
    // The draft's elements as the last snapshot shared them, in draft order.
    std::vector<std::shared_ptr<const DesignElement>> frozen_;
    std::optional<std::string> lastFlash_;
    std::string lastKind_ = "none";
    int photoImports_ = 0;
    std::shared_ptr<EditorModel*> self_;
    Connection storeConnection_;
    Signal<> changed_;
    WorkerGroup workers_;  // the photos being stored, waited for when the editor goes
};

}  // namespace pelkor
