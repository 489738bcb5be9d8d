// mac_ws.cpp - The workspace state: construction, stored settings, setters, the store link.
#include "desktop/model/workspace/mac_ws.h"

#include <mutex>
#include <variant>

#include "app/store/app_store.h"
#include "desktop/model/job/job_origin.h"
#include "desktop/model/shell/launch_arguments.h"
#include "geometry/shapes/element_geometry.h"
#include "i18n/mac_i18n.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Holds the state behind the desktop views and reports its changes as WsChange flags. Plain
// setters go through assign, which compares, stores and calls notify; notify gathers flags in
// pending_, and endBatch emits them once no Batch is open. The text-tool setters and setAllowShear
// also write to the key-value store, from which the constructor reads them back. setStore links an
// AppStore through callbacks that have to be withdrawn before the workspace goes. Selection
// queries share one memo, keyed by project snapshot and selection version.
constexpr const char* kFamilyKey = "macText.family";
constexpr const char* kFaceKey = "macText.face";
constexpr const char* kSizeKey = "macText.size";
constexpr const char* kBoldKey = "macText.bold";
constexpr const char* kItalicKey = "macText.italic";
constexpr const char* kShearKey = "mac.allowShear";
constexpr const char* kTopTabKey = "macTopTab";

// A missing, zero or negative size gives 16, so a stored 0 or -3 never becomes the starting text
// size.
double storedTextSize(const KeyValueStore& kv) {
    std::optional<double> size = kv.getDouble(kSizeKey);
    return size && *size > 0 ? *size : 16;
}

// Only a stored Boolean counts.
bool storedShear(const KeyValueStore& kv) {
    // The raw value is examined, so a value of another type under this key falls through to true.
    std::optional<KvValue> value = kv.get(kShearKey);
    if (value) {
        if (const bool* b = std::get_if<bool>(&*value)) {
            return *b;
        }
    }
    return true;
}

}  // namespace

// The language the desktop texts follow, kept apart so that text lookups on other threads
// never read the store.
struct MacWS::LanguageCache {
    // Held by refreshLanguage while writing and by the language source while copying the string
    // out.
    std::mutex mutex;
    std::string language = "system";
};

// `settings` and `arrange` are kept by reference and must outlive the workspace. The language
// cache has shared ownership so that the source installed by setStore can hold it weakly.
MacWS::MacWS(KeyValueStore& settings, const LaunchArguments& arguments, const MacArrange& arrange)
    : settings_(settings),
      arrange_(arrange),
      language_(std::make_shared<LanguageCache>()),
      hoverSince_(nowMs()),
      textFamily_(settings.getString(kFamilyKey).value_or("sans")),
      textFace_(settings.getString(kFaceKey)),
      textSize_(storedTextSize(settings)),
      textBold_(settings.getBool(kBoldKey).value_or(false)),
      textItalic_(settings.getBool(kItalicKey).value_or(false)),
      topTab_(initialTopTab(settings, arguments)),
      allowShear_(storedShear(settings)) {}

MacWS::~MacWS() {
    // The job shift captures `this`, so it is taken off before the object dies. store_ must still
    // be a live store here, or have been set to none beforehand.
    if (store_ != nullptr) {
        store_->setJobShift({});
        setMacLanguageSource(nullptr);
    }
}

// Runs inside the constructor's initializer list, so it works from its arguments alone and touches
// no member.
std::string MacWS::initialTopTab(KeyValueStore& settings, const LaunchArguments& arguments) {
    // A tab saved by an older version never applies; only this run's arguments choose one. A
    // read-only store is left exactly as it is.
    if (!settings.readOnly()) {
        settings.remove(kTopTabKey);
    }
    return arguments.string(kTopTabKey).value_or("move");
}

// ---- Notification

MacWS::Batch::Batch(MacWS& ws) : ws_(ws) {
    // Batches nest by count: with two open, closing the inner one takes the depth from 2 to 1 and
    // sends nothing; closing the outer one takes it to 0 and sends.
    ++ws_.batchDepth_;
}

MacWS::Batch::~Batch() {
    ws_.endBatch();
}

void MacWS::notify(WsChange change) {
    // Flags merge, so a selection change and a view change within one batch arrive as a single
    // value with both set.
    pending_ |= change;
    if (batchDepth_ == 0) {
        endBatch();
    }
}

void MacWS::endBatch() {
    // notify also calls this with no batch open; the depth must then stay at 0 and not go
    // negative.
    if (batchDepth_ > 0) {
        --batchDepth_;
    }
    if (batchDepth_ > 0 || pending_ == WsChange::None) {
        return;
    }
    // pending_ is emptied before emitting because a listener may call a setter. That nested notify
    // then sends only its own flag, and nothing is sent twice.
    const WsChange sent = std::exchange(pending_, WsChange::None);
    changed_.emit(sent);
}

template <class T>
void MacWS::assign(T& field, T value, WsChange change) {
    // An equal value sends nothing, so a listener that writes back what it has just read does not
    // start a loop.
    if (field == value) {
        return;
    }
    // Stored before notify, because with no batch open the listeners run at once and read the
    // field.
    field = std::move(value);
    notify(change);
}

// ---- The store

void MacWS::setStore(AppStore* store) {
    const bool had = store_ != nullptr;
    if (had) {
        // Done while store_ still points to the old store, which would otherwise keep a callback
        // into this workspace.
        store_->setJobShift({});
    }
    store_ = store;
    storeConnection_.reset();
    if (store_ != nullptr) {
        // The job start and the framing shift their copy of the project to the start point.
        store_->setJobShift([this](Project& project) { return startFromReady(*this, project); });
        storeConnection_ = store_->changed().connect([this](StoreChange change) {
            if (touches(change, StoreChange::OtherState)) {
                refreshLanguage();
            }
        });
        // Fills the cache before the source is installed, so the first text lookup already finds
        // the store's language.
        refreshLanguage();
        // The source captures only a weak pointer, not `this`: a lookup that outlasts the
        // workspace gets "system" instead of reaching into a destroyed object.
        std::weak_ptr<LanguageCache> cache = language_;
        setMacLanguageSource([cache] {
            auto shared = cache.lock();
            if (!shared) {
                return std::string("system");
            }
            std::lock_guard lock(shared->mutex);
            return shared->language;
        });
    } else if (had) {
        // Reached only when a store is taken away without a successor; if there was none before
        // either, the language source is left alone.
        setMacLanguageSource(nullptr);
    }
    notify(WsChange::Project);
}

void MacWS::refreshLanguage() {
    // The store is read before locking, so the mutex covers only the move into the cache.
    std::string language = store_ != nullptr ? store_->state().settings.language : "system";
    std::lock_guard lock(language_->mutex);
    language_->language = std::move(language);
}

void MacWS::ensureProject() {
    if (store_ == nullptr || store_->activeProject() != nullptr) {
        return;
    }
    // Made active and saved by the store.
    store_->createProject();
}

const Project* MacWS::project() const {
    return store_ != nullptr ? store_->activeProject() : nullptr;
}

SharedProject MacWS::activeShared() const {
    return store_ != nullptr ? store_->activeShared() : nullptr;
}

double MacWS::bedW() const {
    const Project* p = project();
    return p != nullptr ? p->bedW : 300;
}

double MacWS::bedH() const {
    const Project* p = project();
    return p != nullptr ? p->bedH : 200;
}

bool MacWS::useInch() const {
    return store_ != nullptr && store_->state().settings.unit == "inch";
}

std::vector<DesignElement> MacWS::selectedElements() const {
    std::vector<DesignElement> out;
    const Project* p = project();
    if (p == nullptr) {
        return out;
    }
    // Walks the project, not the id set, which gives project order; each result is a full copy
    // that later edits do not touch.
    for (const DesignElement& e : p->elements) {
        if (sel_.contains(e.id)) {
            out.push_back(e);
        }
    }
    return out;
}

// Reuses the memo while the project snapshot and selectionVersion_ are unchanged. The reference
// points at the memo itself, which a later call may overwrite, so copy whatever must last.
const MacWS::SelectionSummary& MacWS::selectionSummary() const {
    const SharedProject p = activeShared();
    SelectionSummary& memo = selectionSummary_;
    // A version still alive cannot share its address with another.
    if (p && memo.selection == selectionVersion_ && memo.project.lock() == p) {
        return memo;
    }
    memo = SelectionSummary{p, selectionVersion_, std::nullopt, 0, 0};
    if (!p) {
        return memo;
    }
    Rect bounds = Rect::null();
    for (std::size_t i = 0; i < p->elements.size(); ++i) {
        const DesignElement& e = p->elements[i];
        if (sel_.contains(e.id)) {
            bounds = bounds.united(elementLocalBounds(e));
            // Keeps the index of the first hit: with elements 2 and 5 selected, 2 is stored while
            // count is 0, and at 5 count is already 1, so first stays 2.
            memo.first = memo.count++ == 0 ? i : memo.first;
        }
    }
    // Without a hit, bounds stays empty, so callers never receive the null rectangle the union
    // started from.
    if (memo.count > 0) {
        memo.bounds = bounds;
    }
    return memo;
}

std::optional<Rect> MacWS::selectionBounds() const {
    return selectionSummary().bounds;
}

std::optional<DesignElement> MacWS::soleSelected() const {
    const SelectionSummary& summary = selectionSummary();
    // The summary holds the project weakly; this lock keeps it alive while the element is copied.
    // `first` means something only when count is not 0.
    const SharedProject p = summary.project.lock();
    if (summary.count != 1 || !p) {
        return std::nullopt;
    }
    return p->elements[summary.first];
}

// ---- Tool and selection

void MacWS::setTool(std::string tool) {
    if (tool == tool_) {
        return;
    }
    std::string left = std::exchange(tool_, std::move(tool));
    // Holds back the Tool notification until the toolLeft_ listeners have run, so views redraw
    // once, after the old tool's leftovers are cleared.
    Batch batch(*this);
    notify(WsChange::Tool);
    toolLeft_.emit(left);
}

void MacWS::setSel(IdSet sel) {
    // Raised before assign notifies, so a listener asking for the selection summary gets a fresh
    // one. An equal set raises it too, which costs just one recomputation.
    ++selectionVersion_;
    assign(sel_, std::move(sel), WsChange::Selection);
}

void MacWS::setHoverHandle(std::optional<int> handle) {
    if (handle == hoverHandle_) {
        return;
    }
    // Stamped before the handle is announced, so listeners never pair the new handle with the old
    // time. Leaving a handle (none) restarts the time as well.
    hoverSince_ = nowMs();
    hoverHandle_ = handle;
    notify(WsChange::Hover);
}

// ---- View state

void MacWS::setScale(double scale) {
    assign(scale_, scale, WsChange::View);
}

void MacWS::setOffset(Point offset) {
    assign(offset_, offset, WsChange::View);
}

void MacWS::setViewSize(ViewSize size) {
    assign(viewSize_, size, WsChange::View);
}

void MacWS::setCursor(std::optional<Point> cursor) {
    assign(cursor_, cursor, WsChange::Cursor);
}

void MacWS::setMarquee(std::optional<Rect> marquee) {
    assign(marquee_, marquee, WsChange::Marquee);
}

// ---- Text tool

void MacWS::setTextEdit(std::optional<TextEdit> edit) {
    assign(textEdit_, std::move(edit), WsChange::TextEdit);
}

void MacWS::setTextFamily(std::string family) {
    // Written before the string is moved into the field, and written even when the value is
    // unchanged.
    settings_.setString(kFamilyKey, family);
    assign(textFamily_, std::move(family), WsChange::TextTool);
}

void MacWS::setTextFace(std::optional<std::string> face) {
    if (face) {
        settings_.setString(kFaceKey, *face);
    } else {
        // Choosing no face erases the key, so the next construction reads none and not an earlier
        // face.
        settings_.remove(kFaceKey);
    }
    assign(textFace_, std::move(face), WsChange::TextTool);
}

void MacWS::setTextSize(double size) {
    settings_.setDouble(kSizeKey, size);
    assign(textSize_, size, WsChange::TextTool);
}

void MacWS::setTextBold(bool bold) {
    settings_.setBool(kBoldKey, bold);
    assign(textBold_, bold, WsChange::TextTool);
}

void MacWS::setTextItalic(bool italic) {
    settings_.setBool(kItalicKey, italic);
    assign(textItalic_, italic, WsChange::TextTool);
}

void MacWS::setFieldFocused(bool focused) {
    assign(fieldFocused_, focused, WsChange::Focus);
}

// ---- Panels and sheets

void MacWS::setSheet(std::optional<std::string> sheet) {
    Batch batch(*this);
    // Closing the sheet (none) counts as leaving "connect" and clears both flags; setting the same
    // sheet again leaves them. The batch joins up to three Panels changes into one notification.
    if (sheet != sheet_ && sheet != "connect") {
        setConnectMin(false);
        setConnectMax(false);
    }
    assign(sheet_, std::move(sheet), WsChange::Panels);
}

void MacWS::setConnectMin(bool value) {
    assign(connectMin_, value, WsChange::Panels);
}
void MacWS::setConnectMax(bool value) {
    assign(connectMax_, value, WsChange::Panels);
}
void MacWS::setShowImporter(bool value) {
    assign(showImporter_, value, WsChange::Panels);
}
void MacWS::setShowOpen(bool value) {
    assign(showOpen_, value, WsChange::Panels);
}
void MacWS::setShowClassic(bool value) {
    assign(showClassic_, value, WsChange::Panels);
}
void MacWS::setConfirmStart(bool value) {
    assign(confirmStart_, value, WsChange::Panels);
}
void MacWS::setTopTab(std::string tab) {
    // Kept for this run only: nothing is written under the tab's key, which the constructor
    // erases.
    assign(topTab_, std::move(tab), WsChange::Panels);
}
void MacWS::setLaserTab(std::string tab) {
    assign(laserTab_, std::move(tab), WsChange::Panels);
}

// ---- Options

void MacWS::setLockAspect(bool value) {
    assign(lockAspect_, value, WsChange::Options);
}
void MacWS::setStartFrom(std::string value) {
    assign(startFrom_, std::move(value), WsChange::Options);
}
void MacWS::setHiddenLayers(std::set<std::string> layers) {
    assign(hiddenLayers_, std::move(layers), WsChange::Layers);
}
void MacWS::setSelLayer(std::optional<int> layer) {
    assign(selLayer_, layer, WsChange::Layers);
}
void MacWS::setAnchor(int index) {
    assign(anchor_, index, WsChange::Options);
}
void MacWS::setJobOrigin(int index) {
    assign(jobOrigin_, index, WsChange::Options);
}
void MacWS::setCutSelected(bool value) {
    assign(cutSelected_, value, WsChange::Options);
}
void MacWS::setUseSelOrigin(bool value) {
    assign(useSelOrigin_, value, WsChange::Options);
}
void MacWS::setAllowMove(bool value) {
    assign(allowMove_, value, WsChange::Options);
}
void MacWS::setAllowSize(bool value) {
    assign(allowSize_, value, WsChange::Options);
}
void MacWS::setAllowRotate(bool value) {
    assign(allowRotate_, value, WsChange::Options);
}

void MacWS::setAllowShear(bool value) {
    // Unlike the move, size and rotate permissions, this one is stored and returns at the next
    // construction.
    settings_.setBool(kShearKey, value);
    assign(allowShear_, value, WsChange::Options);
}

}  // namespace pelkor
