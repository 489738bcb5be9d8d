// tool_dialogs.h - The tool dialogs' host rules: which dialog, closing, the offset and circular
// array OK actions, and the job watcher that advances variable text.
#pragma once

#include <optional>
#include <string>

#include "model/design/design_element.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
class MacTools;
class MacWS;
struct ToolsShown;

enum class ToolDialogKind { Offset, CircArray, Trace, AdjustImage, Tabs, Empty };

// The dialog a `dialog` id shows; an unknown id shows an empty sheet.
ToolDialogKind toolDialogKind(const std::string& id);
// No dialog, and no trace preview on the canvas.
void closeToolDialog(MacTools& tools);

// The first selected element when it is an image with a file; what the image dialogs work on.
std::optional<DesignElement> firstSelectedPhoto(const MacWS& ws);

// OK of the offset dialog: the offset with the dialog's parameters, then closing.
void applyOffsetDialog(MacWS& ws, MacTools& tools);
// OK of the circular-array dialog: the copies (or the refusal), then closing.
void applyCircArrayDialog(MacWS& ws, MacTools& tools);
// The centre-point mode's note: the distance from the selection's centre to the centre point;
// none without a selection.
std::optional<double> circArrayNoteRadius(const MacWS& ws, const ToolsShown& params);

// Hands every change of the current job's status to the job-done hook; the status present at
// construction counts as seen.
class JobDoneWatch {
  public:
    JobDoneWatch(AppStore& store, MacWS& ws);

  private:
    std::optional<std::string> status() const;

    AppStore& store_;
    MacWS& ws_;
    std::optional<std::string> last_;
    Connection connection_;
};

}  // namespace pelkor
