// canvas_text_entry.cpp - Following the workspace's open text and placing the editor on the view.
#include "desktop/model/canvas/canvas_text_entry.h"

#include <cmath>

#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

namespace {

// Keeps at most one TextEntry in step with the workspace's open text edit and turns its caret and
// selection into view points. Workspace changes run follow, which creates, replaces, finishes or
// drops the entry. Presses and drawing go through entry(), which treats a dead entry as none.
std::array<Point, 4> quadToView(const MacWS& ws, const SelectionQuad& quad) {
    return {ws.toView(quad[0]), ws.toView(quad[1]), ws.toView(quad[2]), ws.toView(quad[3])};
}

}  // namespace

CanvasTextEntry::CanvasTextEntry(MacWS& ws, Executor& executor) : ws_(ws), executor_(executor) {
    wsConnection_ = ws.changed().connect([this](WsChange change) { follow(change); });
    // Called once by hand, so an edit that was already open gets its entry without waiting for a
    // change.
    follow(WsChange::TextEdit);
}

CanvasTextEntry::~CanvasTextEntry() {
    // Disconnecting first keeps follow from running if the teardown changes the workspace.
    wsConnection_.reset();
    if (entry_) {
        entry_->tearDown();
    }
}

void CanvasTextEntry::follow(WsChange change) {
    const std::optional<MacWS::TextEdit>& edit = ws_.textEdit();
    if (!edit) {
        if (entry_) {
            entry_->tearDown();
            entry_.reset();
        }
        return;
    }
    if (!entry_ || entry_->elId() != edit->elId) {
        if (entry_) {
            entry_->tearDown();
        }
        const std::optional<DesignElement> e = ws_.editingElement();
        // An element that is gone or has no text starts the entry with an empty string.
        entry_ = std::make_unique<TextEntry>(ws_, executor_, edit->elId,
                                             e && e->text ? *e->text : std::string());
        // Emitted after entry_ is set, so listeners can already call entry().
        began_.emit();
        return;
    }
    if (touches(change, WsChange::Tool)) {
        entry_->finish();  // another tool was picked
    }
}

TextEntry* CanvasTextEntry::entry() {
    return entry_ && !entry_->dead() ? entry_.get() : nullptr;
}

bool CanvasTextEntry::containsView(Point view) const {
    if (!entry_ || entry_->dead()) {
        return false;
    }
    const std::optional<TextOverlayGeo> geo = textOverlayGeometry(ws_);
    return geo && textEditorContains(*geo, view);
}

void CanvasTextEntry::pressAt(Point view, bool extend) {
    if (TextEntry* e = entry()) {
        e->placeCaretAt(ws_.toModel(view), extend);
    }
}

std::optional<TextEntryFigure> CanvasTextEntry::figure() {
    TextEntry* e = entry();
    const TextCaretLayout* layout = e != nullptr ? e->layout() : nullptr;
    if (layout == nullptr) {
        return std::nullopt;
    }
    TextEntryFigure figure;
    const CaretSegment caret = layout->caret(e->shownCaret());
    figure.caret = {ws_.toView(caret.bottom), ws_.toView(caret.top)};
    if (e->composing()) {
        // Composed text starts at the caret: with the caret at 3 and a preedit of size 2, the
        // quads cover 3 to 5. The ordinary selection is left out meanwhile.
        for (const SelectionQuad& quad :
             layout->selection(e->caret(), e->caret() + e->preedit().size())) {
            figure.preedit.push_back(quadToView(ws_, quad));
        }
    } else {
        for (const SelectionQuad& quad : layout->selection(e->anchor(), e->caret())) {
            figure.selection.push_back(quadToView(ws_, quad));
        }
    }
    return figure;
}

}  // namespace pelkor
