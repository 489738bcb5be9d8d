// hotspot_panel_view.h - The widgets of a hotspot join panel, shared by the connection window
// and the first-connect wizard.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace pelkor {

class AppStore;
class HotspotJoinPanel;

// The panel's join button and message, then the custom hotspot's name and password. The
// password field shows in clear only with `clearPassword`; `passwordToggle`, when given, sits
// beside it. `saveError` holds the text of a password file that could not be written;
// `rebuild` runs when it changes.
QWidget* buildHotspotPanelView(AppStore& store, HotspotJoinPanel& panel, QString& saveError,
                               bool clearPassword, QWidget* passwordToggle,
                               std::function<void()> rebuild);

}  // namespace pelkor
