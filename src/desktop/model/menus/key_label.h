// key_label.h - Shortcuts written the Mac way (⌃ ⌥ ⇧ ⌘ and a key) in their Linux form.
#pragma once

#include <string>
#include <string_view>

namespace pelkor {

// "⇧⌘Z" → "Ctrl+Shift+Z", "⌥⌘1" → "Ctrl+Alt+1", "⌫" → "Backspace", "⌘↩" → "Ctrl+Return":
// ⌘ is Ctrl, ⌥ Alt, ⇧ Shift, ⌃ Meta. Qt reads the result as a key sequence. Empty stays empty.
std::string linuxKeyText(std::string_view macKey);

}  // namespace pelkor
