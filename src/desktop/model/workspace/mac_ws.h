// mac_ws.h - The desktop workspace state: tool, selection, view, text tool, history, options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/project_order.h"
#include "desktop/model/workspace/workspace_peers.h"
#include "desktop/model/workspace/ws_change.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/image_adjust.h"
#include "model/design/layer_params.h"
#include "model/design/process_params.h"
#include "model/design/project.h"
#include "model/design/var_text.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
class KeyValueStore;
class LaunchArguments;
class MacArrange;
struct MacPrefsData;
struct XformDrag;  // a transform-handle drag of the editing tools

using IdSet = std::set<std::string>;

// Where the canvas takes an element's colour from: the palette colour of its layer, or the
// system colour of its mode.
struct ElementColor {
    enum class Source { Layer, SystemRed, SystemGreen, SystemBlue };
    Source source = Source::SystemBlue;
    std::int64_t layer = 0;  // with Source::Layer

    bool operator==(const ElementColor&) const = default;
};

// Canvas size in view points.
struct ViewSize {
    double width = 0;
    double height = 0;

    bool operator==(const ViewSize&) const = default;
};

// The state of the desktop workspace, which every desktop view, command and tool reads and
// changes. The design is not held here: the projects live in the store, which the workspace
// reaches through a link that the desktop window sets; every change of the active project goes
// through one edit transaction (`edit` and its shapes) with an undo history of whole-project
// snapshots. Main thread only. `changed()` is sent after a change, once per batch.
class MacWS {
  public:
    // The edit transaction keeps at most this many undo snapshots.
    static constexpr std::size_t kUndoLimit = 200;

    // The text element open for editing on the canvas.
    struct TextEdit {
        std::string elId;
        bool isNew = false;                     // the edit created the element
        double left = 0;                        // model x of the left edge, kept while typing
        double top = 0;                         // model y of the top edge, kept while typing
        std::optional<DesignElement> original;  // as it was when the edit began; none when new

        bool operator==(const TextEdit&) const = default;
    };

    using ProjectChange = std::function<void(Project&)>;
    using SetChange = std::function<void(Project&, const IdSet&)>;
    using ElementChange = std::function<void(DesignElement&)>;
    // The per-element step of "Make Same Width/Height": the element, by width, the reference.
    using MatchSizeStep = std::function<void(DesignElement&, bool, const Rect&)>;

    // Reads the text-tool settings and the shear permission from `settings`, which it writes
    // on every assignment of them; the top dock tab comes from the launch arguments only.
    MacWS(KeyValueStore& settings, const LaunchArguments& arguments, const MacArrange& arrange);
    ~MacWS();
    MacWS(const MacWS&) = delete;
    MacWS& operator=(const MacWS&) = delete;

    // ---- Notification
    Signal<WsChange>& changed() { return changed_; }
    // Sent by the tool setter with the tool being left, after the new tool is stored: the
    // editing tools clear what that tool left behind.
    Signal<std::string>& toolLeft() { return toolLeft_; }
    // Defers notifications until the last open batch closes, then sends one.
    class [[nodiscard]] Batch {
      public:
        explicit Batch(MacWS& ws);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        MacWS& ws_;
    };
    Batch batch() { return Batch(*this); }
    // Announces a change kept outside the workspace that its views draw (the move settings'
    // last job position), so that they redraw.
    void announceChange(WsChange change) { notify(change); }

    // ---- The store
    // None until the desktop window sets it; the owner sets none before the store goes. While
    // a store is set, the desktop texts follow its language and its job shift is the
    // workspace's start-point shift (startFromReady).
    AppStore* store() const { return store_; }
    void setStore(AppStore* store);
    // Makes a blank project when the store holds none.
    void ensureProject();

    // Read-only views of the store, with fallbacks when there is no store or no project.
    const Project* project() const;
    double bedW() const;  // 300 without a project
    double bedH() const;  // 200 without a project
    bool useInch() const;
    // The selected elements in project order; ids without an element are passed over.
    std::vector<DesignElement> selectedElements() const;
    // The union of the unrotated local boxes of the selected elements, or none.
    std::optional<Rect> selectionBounds() const;
    // The selected element when exactly one is, as selectedElements() would give it alone.
    std::optional<DesignElement> soleSelected() const;

    // ---- Tool and selection
    const std::string& tool() const { return tool_; }
    void setTool(std::string tool);
    const IdSet& sel() const { return sel_; }
    void setSel(IdSet sel);
    const std::shared_ptr<XformDrag>& xform() const { return xform_; }
    void setXform(std::shared_ptr<XformDrag> drag) { xform_ = std::move(drag); }
    std::optional<int> hoverHandle() const { return hoverHandle_; }
    // An equal value is ignored; otherwise hoverSince is stamped first.
    void setHoverHandle(std::optional<int> handle);
    double hoverSince() const { return hoverSince_; }  // ms since 1970

    // ---- View (model mm, y up; view points, y down)
    double scale() const { return scale_; }
    void setScale(double scale);
    Point offset() const { return offset_; }  // view position of the bed's top-left corner
    void setOffset(Point offset);
    ViewSize viewSize() const { return viewSize_; }
    void setViewSize(ViewSize size);
    bool fitted() const { return fitted_; }
    const std::optional<Point>& cursor() const { return cursor_; }
    void setCursor(std::optional<Point> cursor);
    const std::optional<Rect>& marquee() const { return marquee_; }
    void setMarquee(std::optional<Rect> marquee);

    Point toView(Point model) const;
    Point toModel(Point view) const;
    // Fits and centres the bed with a 50-point margin; nothing in a view 50 points wide or less.
    void fitToBed();
    // Multiplies the zoom (kept within 0.1 to 80), keeping the anchor (default: the view's
    // centre) over the same model point.
    void zoom(double factor, std::optional<Point> anchor = std::nullopt);
    void pan(Point delta);
    // Whether the element's layer is shown: the layer record of its number decides; without
    // one, the hidden modes do.
    static bool layerShown(const DesignElement& element, const Project& project,
                           const std::set<std::string>& hiddenLayers);
    // A copy of the topmost visible element whose box, turned back by its rotation and grown by
    // the click tolerance, holds the model point.
    std::optional<DesignElement> hitTest(Point model) const;
    // The element the editing tools take at the model point: the topmost visible, unlocked
    // element with an outline segment within `tolerance` view points; else the topmost image,
    // barcode or filled shape holding the point.
    std::optional<DesignElement> elementUnder(Point model, double tolerance) const;
    // The click tolerance of the hit test, view points, kept within 0.5 to 20; 3 until set.
    double clickTolerance() const { return clickTolerance_; }
    void setClickTolerance(double points);
    // A length in mm as text in the current unit ("%.2f" mm, "%.3f" in), without a suffix.
    std::string formatLength(double mm) const;
    // A blank project made active, or the project with the id; both clear the history and the
    // selection and fit the view.
    void newProject();
    void openProject(std::string_view id);

    // ---- Text tool
    const std::optional<TextEdit>& textEdit() const { return textEdit_; }
    void setTextEdit(std::optional<TextEdit> edit);
    const std::string& textFamily() const { return textFamily_; }
    void setTextFamily(std::string family);
    const std::optional<std::string>& textFace() const { return textFace_; }
    void setTextFace(std::optional<std::string> face);
    double textSize() const { return textSize_; }
    void setTextSize(double size);
    bool textBold() const { return textBold_; }
    void setTextBold(bool bold);
    bool textItalic() const { return textItalic_; }
    void setTextItalic(bool italic);
    bool fieldFocused() const { return fieldFocused_; }
    void setFieldFocused(bool focused);

    // ---- Panels and sheets
    const std::optional<std::string>& sheet() const { return sheet_; }
    // Any sheet but "connect" also clears the connection sheet's size flags.
    void setSheet(std::optional<std::string> sheet);
    bool connectMin() const { return connectMin_; }
    void setConnectMin(bool value);
    bool connectMax() const { return connectMax_; }
    void setConnectMax(bool value);
    bool showImporter() const { return showImporter_; }
    void setShowImporter(bool value);
    bool showOpen() const { return showOpen_; }
    void setShowOpen(bool value);
    bool showClassic() const { return showClassic_; }
    void setShowClassic(bool value);
    bool confirmStart() const { return confirmStart_; }
    void setConfirmStart(bool value);
    const std::string& topTab() const { return topTab_; }
    void setTopTab(std::string tab);
    const std::string& laserTab() const { return laserTab_; }
    void setLaserTab(std::string tab);

    // ---- Options
    bool lockAspect() const { return lockAspect_; }
    void setLockAspect(bool value);
    const std::string& startFrom() const { return startFrom_; }
    void setStartFrom(std::string value);
    // Layer keys (element modes) hidden on the canvas; see hitTest for which elements they hide.
    const std::set<std::string>& hiddenLayers() const { return hiddenLayers_; }
    void setHiddenLayers(std::set<std::string> layers);
    const std::optional<int>& selLayer() const { return selLayer_; }
    void setSelLayer(std::optional<int> layer);
    int anchor() const { return anchor_; }
    void setAnchor(int index);
    int jobOrigin() const { return jobOrigin_; }
    void setJobOrigin(int index);
    bool cutSelected() const { return cutSelected_; }
    void setCutSelected(bool value);
    bool useSelOrigin() const { return useSelOrigin_; }
    void setUseSelOrigin(bool value);
    bool allowMove() const { return allowMove_; }
    void setAllowMove(bool value);
    bool allowSize() const { return allowSize_; }
    void setAllowSize(bool value);
    bool allowRotate() const { return allowRotate_; }
    void setAllowRotate(bool value);
    bool allowShear() const { return allowShear_; }
    void setAllowShear(bool value);

    // ---- The desktop preferences the workspace reads; their defaults until set. Set by their
    // owner, which sets none before it goes.
    const MacPrefsData& prefs() const;
    void setPrefs(const MacPrefsData* prefs) { prefs_ = prefs; }

    // ---- Imported shapes (after the import has made them part of the active project and
    // emptied the selection and the history)
    // Brings the shapes with the ids to their real size (from the SVG text, when the import was
    // an SVG file), then groups, centres in the view and selects them as the preferences say.
    // Elements whose ids are not in the set are left as they are. No undo step.
    void placeImportedShapes(const std::optional<std::string>& svgText, const IdSet& importedIds);

    // ---- The other desktop subsystems the commands call (set by the desktop window)
    const WorkspacePeers& peers() const { return peers_; }
    void setPeers(WorkspacePeers peers) { peers_ = peers; }

    // ---- Clipboard and its commands; none of them acts while a text field has the keyboard.
    const std::vector<DesignElement>& clipboard() const { return clipboard_; }
    void setClipboard(std::vector<DesignElement> elements) {
        clipboard_ = std::move(elements);
        notify(WsChange::Clipboard);
    }
    // The selected elements into the clipboard and onto the system clipboard.
    void copy();
    // Copy, then deleteSelection.
    void cut();
    // The clipboard (or shapes newly on the system clipboard) moved by (+d, -d) under new ids
    // and group ids, one undo step; the copies become the selection and the clipboard moves by
    // the same step, so that pastes cascade.
    void paste(double offset);
    // The selection pasted 5 mm right and down; the clipboard stays as it was.
    void duplicate();
    // The Delete key: a selected tab, node or segment of the active tool, else the selection.
    void deleteSelection();
    void selectAll();
    // Jogs the machine, nudges nodes or moves the selection by (dx, dy) mm, whichever takes
    // the key first. The jog goes by the key's direction times `jogFactor` jog steps, never
    // by the nudge step.
    void arrowKey(double dx, double dy, double jogFactor = 1);
    // Appends the copies under new ids, moved by (+d, -d); their ids go into `newIds`.
    static void appendClones(Project& project, const std::vector<DesignElement>& copies,
                             double offset, IdSet& newIds);

    // ---- Text typed on the canvas (one open at a time; see textEdit)
    // Ends an open edit and opens a new empty text whose first line is centred on the point.
    void beginTextAt(Point model);
    // Ends any other edit and opens an unlocked text element.
    void beginTextEdit(std::string_view id);
    std::optional<DesignElement> editingElement() const;
    // Writes the text into the open element, keeping its top-left corner; no undo step.
    void updateTextEdit(const std::string& text);
    // Drops characters without outlines and trailing white space, removes an emptied element,
    // settles the undo snapshot taken at the start and returns to the select tool.
    void commitTextEdit();

    // ---- Layers of the active project
    std::vector<LayerParams> layers() const;
    std::optional<LayerParams> layerById(std::int64_t index) const;
    ElementColor layerColor(const DesignElement& element) const;
    // Puts the selection on the layer (its record made with the current process parameters
    // when missing), one undo step, and selects the layer.
    void putSelectionOnLayer(std::int64_t index);
    static void assignSelectionToLayer(Project& project, std::int64_t index, const IdSet& ids,
                                       const ProcessParams& params);
    // Changes the record and puts the fill of its elements in step with its mode.
    static void updateLayerBody(Project& project, std::int64_t index,
                                const std::function<void(LayerParams&)>& change);
    static void moveLayerBody(Project& project, std::int64_t index, int step);
    static void removeLayerBody(Project& project, std::int64_t index);
    // A copy of the record under the lowest free number below 30, one undo step.
    void duplicateLayer(std::int64_t index);

    // ---- Edit transactions and history
    // Snapshots of whole projects, oldest first.
    const std::vector<SharedProject>& undoStack() const { return undoStack_; }
    const std::vector<SharedProject>& redoStack() const { return redoStack_; }
    // Runs the body on a copy of the active project and hands the copy to the store; with
    // undo, records the project as it was (at most kUndoLimit kept) and empties the redo stack;
    // then notifies. Nothing without a store or an active project, and nothing but the store's
    // message when the store refuses the change (the saved state would pass its limit): false
    // then.
    bool edit(bool undo, const ProjectChange& body);
    void editWithSet(bool undo, const IdSet& ids, const SetChange& body);
    // The change on every unlocked element whose id is in the set, in project order.
    void editSelection(bool undo, const IdSet& ids, const ElementChange& change);
    // The change on the first element with the id (the edit runs even when there is none).
    void editElementById(bool undo, std::string_view id, const ElementChange& change);
    // Records the active project (at most kUndoLimit kept) and empties the redo stack: the start
    // of an interactive change whose steps edit without undo.
    void pushUndo();
    // Takes the top snapshot back off when the interaction changed nothing.
    void dropLastUndo();
    // Both do nothing while a text field has the keyboard. A snapshot of a project other than
    // the active one empties both stacks instead of being written back.
    void undo();
    void redo();
    void clearHistory();
    static bool containsElement(std::string_view id, const Project& project);
    static void applyToSelectedElements(Project& project, const IdSet& ids,
                                        const ElementChange& change);

    // Edits with a built-in body.
    void addElement(bool undo, DesignElement element);
    void insertElementAfter(bool undo, std::string_view afterId, DesignElement element);
    void addLayer(bool undo, LayerParams layer, std::int64_t index);
    // Moves every element whose id is a key by its (dx, dy) mm.
    void applyFramesById(bool undo, const std::map<std::string, Point>& offsets);
    void setLockedEdit(bool undo, const IdSet& ids, bool locked);
    void setBedSize(bool undo, double w, double h);
    void setImageAdjustEdit(bool undo, std::string_view id, ImageAdjust adjust);
    void clearImageAdjustEdit(bool undo, std::string_view id);
    // One new group id for every unlocked element of the set.
    void groupEdit(bool undo, const IdSet& ids);
    void ungroupEdit(bool undo, const IdSet& ids);
    void clearTabsEdit(bool undo, const IdSet& ids);
    // Changes the tab list of one element and keeps it in ascending order; an empty list is
    // stored as none.
    void editElementTabs(bool undo, std::string_view id,
                         const std::function<void(std::vector<double>&)>& change);
    // Changes the variable text of one element, giving it the default record first.
    void editVarText(bool undo, std::string_view id, const std::function<void(VarText&)>& change);
    void resetFirstLayerTabSkip(bool undo);

    // ---- Selection edits: nothing without a selection; while a text is open for editing they
    // record no snapshot and re-fit that text afterwards; locked elements stay unchanged.
    void moveSelection(bool undo, double dx, double dy);
    void alignSelection(bool undo, std::string_view mode, const Rect& reference);
    void shiftSelectionByMap(bool undo, const std::map<std::string, double>& offsets,
                             bool horizontal);
    void resizeSelection(bool undo, bool byWidth, const Rect& reference,
                         const MatchSizeStep& matchSize);
    void setSelectionDouble(bool undo, double value,
                            const std::function<void(DesignElement&, double)>& change);
    void setSelectionFlag(bool undo, bool value,
                          const std::function<void(DesignElement&, bool)>& change);
    void setSelectionString(bool undo, const std::string& value,
                            const std::function<void(DesignElement&, const std::string&)>& change);
    // Font family and face of the selected texts, laid out again.
    void setSelectionFont(bool undo, const std::string& family,
                          const std::optional<std::string>& face);
    void editSelectedDouble(bool undo, double value,
                            const std::function<void(Project&, const IdSet&, double)>& body);
    void editSelectedSimple(bool undo, const SetChange& body);
    // "middle" stores no alignment (centred).
    void setSelectionAlignX(bool undo, const std::string& value);
    void setSelectionAlignY(bool undo, const std::string& value);
    void setHSpace1(bool undo);
    void setVSpace2(bool undo);
    void setVSpace8(bool undo);
    void resetTextSpacing(bool undo);
    // New text (and variable-text template); a text keeps its top-left corner.
    void setSelectionText(bool undo, const std::string& text);
    // Re-fits the text open for editing to the corner where the edit began.
    void remeasureEditedText();
    void applyTextToolSettings(DesignElement& element) const;

    // ---- Flip, rotate, align, distribute
    void rotateSelection(bool undo, double angle);
    static void rotateElement(DesignElement& element, bool several,
                              const std::map<std::string, Point>& pivots, double angle,
                              const std::optional<Rect>& bounds);
    static void flipElement(DesignElement& element, bool several, const std::optional<Rect>& bounds,
                            bool horizontal);
    // One element to the work area, several to their common bounds.
    void align(std::string_view mode);
    static void alignElement(DesignElement& element, std::string_view mode, const Rect& reference);
    // Spaces the centres of three or more selected elements evenly along one axis.
    void distribute(bool horizontal);
    static void shiftElementByMap(DesignElement& element,
                                  const std::map<std::string, double>& offsets, bool horizontal);

  private:
    struct LanguageCache;

    SharedProject activeShared() const;
    void notify(WsChange change);
    void endBatch();
    template <class T>
    void assign(T& field, T value, WsChange change);
    void refreshLanguage();
    // The common rule of the selection edits around `run(undo, ids)`.
    void underSelectionRule(bool undo, const std::function<void(bool, const IdSet&)>& run);
    void editSelectedTexts(bool undo, const ElementChange& change);
    static std::string initialTopTab(KeyValueStore& settings, const LaunchArguments& arguments);

    KeyValueStore& settings_;
    const MacArrange& arrange_;
    AppStore* store_ = nullptr;
    Connection storeConnection_;
    std::shared_ptr<LanguageCache> language_;

    std::string tool_ = "select";
    IdSet sel_;
    // What the bars and the canvas ask of the selection many times a pointer step, worked out
    // once for a version of the project (immutable while it lives) and of the selection.
    struct SelectionSummary {
        std::weak_ptr<const Project> project;
        std::uint64_t selection = 0;
        std::optional<Rect> bounds;
        std::size_t count = 0;  // selected elements found in the project
        std::size_t first = 0;  // the index of the first of them
    };
    const SelectionSummary& selectionSummary() const;
    mutable SelectionSummary selectionSummary_;
    std::uint64_t selectionVersion_ = 0;
    std::shared_ptr<XformDrag> xform_;
    std::optional<int> hoverHandle_;
    double hoverSince_;
    double scale_ = 2.0;
    Point offset_{60, 40};
    ViewSize viewSize_;
    std::optional<Point> cursor_;
    bool lockAspect_ = true;
    std::optional<std::string> sheet_;
    bool connectMin_ = false;
    bool connectMax_ = false;
    bool showImporter_ = false;
    bool showOpen_ = false;
    bool showClassic_ = false;
    bool confirmStart_ = false;
    std::optional<TextEdit> textEdit_;
    std::string textFamily_;
    std::optional<std::string> textFace_;
    double textSize_;
    bool textBold_;
    bool textItalic_;
    std::string startFrom_ = "absolute";
    std::set<std::string> hiddenLayers_;
    std::optional<Rect> marquee_;
    bool fieldFocused_ = false;
    std::optional<int> selLayer_;
    int anchor_ = 4;
    int jobOrigin_ = 6;
    std::string topTab_;
    std::string laserTab_ = "laser";
    bool cutSelected_ = false;
    bool useSelOrigin_ = false;
    bool allowMove_ = true;
    bool allowSize_ = true;
    bool allowRotate_ = true;
    bool allowShear_;
    // Moves the newest snapshot of `from` into the store, keeping the project it replaces on
    // `to`; false when nothing was written (a snapshot the store refuses stays on `from`).
    bool restoreSnapshot(std::vector<SharedProject>& from, std::vector<SharedProject>& to);
    // Pushes the snapshot (at most kUndoLimit kept) and empties the redo stack.
    void recordUndo(SharedProject before);

    std::vector<SharedProject> undoStack_;
    std::vector<SharedProject> redoStack_;
    std::vector<DesignElement> clipboard_;
    WorkspacePeers peers_;
    const MacPrefsData* prefs_ = nullptr;
    bool fitted_ = false;
    double clickTolerance_ = 3;

    Signal<WsChange> changed_;
    Signal<std::string> toolLeft_;
    int batchDepth_ = 0;
    WsChange pending_ = WsChange::None;
};

}  // namespace pelkor
