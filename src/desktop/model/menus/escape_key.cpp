// escape_key.cpp - The workspace window's one Escape.
#include "desktop/model/menus/escape_key.h"

#include "app/store/app_store.h"
#include "desktop/model/dock/right_dock.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/macro_run.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

// Decides what one Escape press means and carries it out in a fixed order: macro, jog, tool.
// enabled() and press() rest on the same conditions, and press() refuses when enabled() does.
// Parts that are null simply drop out of both.
bool EscapeKey::moveTabShown() const {
    return menu_ != nullptr && menu_->showRight() && upperPanelId(ws_.topTab()) == "move";
}

bool EscapeKey::connected() const {
    const AppStore* store = ws_.store();
    return store != nullptr && store->state().device.connected;
}

bool EscapeKey::enabled() const {
    const bool running = macros_ != nullptr && macros_->running();
    const bool canExit = tools_ != nullptr && tools_->canExitTool();
    return running || canExit || (jog_ != nullptr && connected() && moveTabShown());
}

bool EscapeKey::press() {
    if (!enabled()) {
        return false;
    }
    // Called without asking whether a macro runs; stopping an idle runner is harmless.
    if (macros_ != nullptr) {
        macros_->stop();
    }
    const bool canExit = tools_ != nullptr && tools_->canExitTool();
    // A tool that can be left is enough to cancel the jog, even with the Move tab hidden.
    if (jog_ != nullptr && connected() && (moveTabShown() || canExit)) {
        jog_->cancelJog();
    }
    if (canExit) {
        tools_->exitTool();
    }
    return true;
}

}  // namespace pelkor
