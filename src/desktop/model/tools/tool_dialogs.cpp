// tool_dialogs.cpp - The tool dialogs' host rules: which dialog, closing, the offset and circular
// array OK actions, and the job watcher that advances variable text.
#include "desktop/model/tools/tool_dialogs.h"

#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/dock/var_text_advance.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/offset_array_ops.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

// Maps a dialog id to its kind and carries out OK for the offset and circular-array dialogs with
// the parameters held in MacTools. Both OK paths run their operation on the workspace first and
// end in closeToolDialog, which clears the dialog and the trace preview in one update. Separately,
// JobDoneWatch compares the store's job status with the last one it saw and passes a difference on
// to the variable-text advance.
ToolDialogKind toolDialogKind(const std::string& id) {
    if (id == "offset") {
        return ToolDialogKind::Offset;
    }
    if (id == "circArray") {
        return ToolDialogKind::CircArray;
    }
    if (id == "trace") {
        return ToolDialogKind::Trace;
    }
    if (id == "adjustImg") {
        return ToolDialogKind::AdjustImage;
    }
    if (id == "tabs") {
        return ToolDialogKind::Tabs;
    }
    return ToolDialogKind::Empty;
}

void closeToolDialog(MacTools& tools) {
    tools.update([](ToolsShown& s) {
        s.dialog.reset();
        s.tracePreview.clear();
    });
}

std::optional<DesignElement> firstSelectedPhoto(const MacWS& ws) {
    const std::vector<DesignElement> selected = ws.selectedElements();
    // Just the front element is looked at, so a photo further back in the selection gives none; an
    // empty src counts as no file.
    if (selected.empty() || selected.front().type != "image" ||
        selected.front().src.value_or("").empty()) {
        return std::nullopt;
    }
    return selected.front();
}

void applyOffsetDialog(MacWS& ws, MacTools& tools) {
    const ToolsShown s = tools.shown();
    offsetSelection(ws, s.ofJoin, s.ofDelete, s.ofDist);
    closeToolDialog(tools);
}

void applyCircArrayDialog(MacWS& ws, MacTools& tools) {
    buildCircularArray(ws, tools.shown());
    closeToolDialog(tools);
}

std::optional<double> circArrayNoteRadius(const MacWS& ws, const ToolsShown& params) {
    const std::optional<Rect> bounds = ws.selectionBounds();
    if (!bounds) {
        return std::nullopt;
    }
    // A selection centred at (30, 40) with the centre point at (0, 0) gives 50.
    return std::hypot(bounds->midX() - params.caCX, bounds->midY() - params.caCY);
}

// last_ is initialised through status(), which reads store_, so store_ must stay declared before
// last_.
JobDoneWatch::JobDoneWatch(AppStore& store, MacWS& ws) : store_(store), ws_(ws), last_(status()) {
    connection_ = store_.changed().connect([this](StoreChange change) {
        if (!touchesBeyond(change, StoreChange::Device)) {
            return;  // a status report: the job's status is as it was
        }
        std::optional<std::string> now = status();
        if (now == last_) {
            return;
        }
        // last_ takes the new status before the hook runs, so a store change signalled from inside
        // the hook compares equal above and does not advance the text again.
        std::optional<std::string> previous = std::exchange(last_, now);
        advanceVarTextOnJobDone(ws_, previous, now);
    });
}

std::optional<std::string> JobDoneWatch::status() const {
    const auto& job = store_.state().job;
    return job ? std::optional<std::string>(job->status) : std::nullopt;
}

}  // namespace pelkor
