// escape_key.h - The workspace window's one Escape: it stops a macro run, cancels a jog and
// leaves the current tool.
#pragma once

namespace pelkor {

class MacJog;
class MacMenu;
class MacTools;
class MacWS;
class MacroRunner;

// Qt fires neither of two shortcuts on one key, so everything Escape does goes through here.
// Any part may be none. Main thread only.
class EscapeKey {
  public:
    EscapeKey(MacWS& ws, const MacMenu* menu, MacJog* jog, MacroRunner* macros, MacTools* tools)
        : ws_(ws), menu_(menu), jog_(jog), macros_(macros), tools_(tools) {}

    // The dock shows the Move tab.
    bool moveTabShown() const;
    // Whether Escape does anything now.
    bool enabled() const;
    // Stops a running macro; with a machine connected cancels the jog while the Move tab shows
    // or a tool can be left; then leaves the tool. Whether anything was done.
    bool press();

  private:
    bool connected() const;

    MacWS& ws_;
    const MacMenu* menu_;
    MacJog* jog_;
    MacroRunner* macros_;
    MacTools* tools_;
};

}  // namespace pelkor
