// ws_change.h - What one change notification of the desktop workspace says has changed.
#pragma once

#include <cstdint>

namespace pelkor {

// Bits of a notification; one batch of workspace changes sends them together.
enum class WsChange : std::uint32_t {
    None = 0,
    Tool = 1u << 0,
    Selection = 1u << 1,
    Hover = 1u << 2,       // the transform handle under the pointer
    View = 1u << 3,        // scale, offset, view size
    Cursor = 1u << 4,      // the pointer position on the design
    Marquee = 1u << 5,     // the rubber band of a selection drag
    TextTool = 1u << 6,    // the font settings given to new text
    TextEdit = 1u << 7,    // the text open for editing on the canvas
    Panels = 1u << 8,      // sheet, importer, open, classic, start confirmation, dock tabs
    Options = 1u << 9,     // aspect lock, permissions, job start options, anchors
    Layers = 1u << 10,     // hidden layers, the layer picked in the layer panel
    Focus = 1u << 11,      // a text field has the keyboard
    Project = 1u << 12,    // an edit transaction, undo or redo wrote the active project
    History = 1u << 13,    // the undo or redo stack
    Clipboard = 1u << 14,  // the workspace's clipboard of copied shapes
};

constexpr WsChange operator|(WsChange a, WsChange b) {
    return static_cast<WsChange>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr WsChange operator&(WsChange a, WsChange b) {
    return static_cast<WsChange>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr WsChange& operator|=(WsChange& a, WsChange b) {
    return a = a | b;
}
// Whether `changes` includes any of `what`.
constexpr bool touches(WsChange changes, WsChange what) {
    return (changes & what) != WsChange::None;
}

}  // namespace pelkor
