// laser_form_kit.h - What the forms of the laser tool sheet share: the sheet's state, the
// font scale, the change call, and their number fields, headings and notes.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "desktop/model/dialogs/lb_num_model.h"

class QLabel;
class QWidget;

namespace pelkor {

class AppStore;
class LaserToolSheet;
class LBNum;
class LBSwitch;
class MacWS;

struct LaserFormParts {
    AppStore& store;
    MacWS& ws;
    LaserToolSheet& sheet;
    double fontScale = 1;
    // A control wrote the sheet's state: the buttons follow.
    std::function<void()> changed;
};

// The desktop text of a pair as a QString.
QString laserText(const char* zh, const char* en);

// A house number field `width` wide that writes through `set`.
LBNum* laserNum(const std::optional<QString>& label, LBNumFormat format, double value,
                const std::function<void(double)>& set, QWidget* parent, int width = 210);
// A label, then the control at its own width.
QWidget* laserLabelled(const QString& label, QWidget* control, QWidget* parent);
// A house switch bound to `field`; a click writes it, then calls `changed`.
LBSwitch* laserSwitch(const QString& label, bool& field, std::function<void()> changed,
                      QWidget* parent);
// A bold heading, 14 pt × the font scale.
QLabel* laserHeading(const QString& text, double fontScale, QWidget* parent);

}  // namespace pelkor
