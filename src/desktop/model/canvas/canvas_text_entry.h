// canvas_text_entry.h - The canvas's text editor: one entry for the workspace's open text, made
// when an edit begins and torn down when it ends, and what the canvas draws of it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/model/canvas/text_entry.h"
#include "desktop/model/workspace/ws_change.h"
#include "geometry/shapes/point.h"
#include "platform/signal.h"

namespace pelkor {

class Executor;
class MacWS;

// The editor as the canvas paints it, in view points.
struct TextEntryFigure {
    std::array<Point, 2> caret;                   // bottom, top
    std::vector<std::array<Point, 4>> selection;  // quads
    std::vector<std::array<Point, 4>> preedit;    // quads under the composed text
};

class CanvasTextEntry {
  public:
    // Both outlive it.
    CanvasTextEntry(MacWS& ws, Executor& executor);
    ~CanvasTextEntry();
    CanvasTextEntry(const CanvasTextEntry&) = delete;
    CanvasTextEntry& operator=(const CanvasTextEntry&) = delete;

    // The live entry, none while no text is edited (or the edit is ending).
    TextEntry* entry();
    // An edit began (the canvas takes the keyboard then).
    Signal<>& began() { return began_; }

    // Whether a view point lies in the editor's box (the element's box with its margins, turned
    // with it), where presses place the caret.
    bool containsView(Point view) const;
    void pressAt(Point view, bool extend);
    std::optional<TextEntryFigure> figure();

  private:
    void follow(WsChange change);

    MacWS& ws_;
    Executor& executor_;
    std::unique_ptr<TextEntry> entry_;
    Signal<> began_;
    Connection wsConnection_;
};

}  // namespace pelkor
