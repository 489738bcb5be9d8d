// laser_form_kit.cpp - The number fields, headings and notes of the laser tool sheet's forms.
#include "desktop/laser/laser_form_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

#include "desktop/house/house_style.h"
#include "desktop/house/lb_num.h"
#include "desktop/house/lb_switch.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Small builders that give the laser forms the same fields, labelled rows, switches and headings.
// The fields and switches write through callbacks, so whatever they are bound to must live as long
// as the widget.
QString laserText(const char* zh, const char* en) {
    return qs(macText(zh, en));
}

LBNum* laserNum(const std::optional<QString>& label, LBNumFormat format, double value,
                const std::function<void(double)>& set, QWidget* parent, int width) {
    auto* field = new LBNum(label, std::move(format), value, width, Qt::AlignTrailing, parent);
    // Set after the field is built with its value, so the constructor cannot write that value back
    // through `set`.
    field->onValue = set;
    return field;
}

QWidget* laserLabelled(const QString& label, QWidget* control, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new QLabel(label, line));
    // The control arrives with another parent, usually the form, and moves into the line so that
    // both hide and die together.
    control->setParent(line);
    row->addWidget(control);
    row->addStretch(1);
    return line;
}

LBSwitch* laserSwitch(const QString& label, bool& field, std::function<void()> changed,
                      QWidget* parent) {
    auto* toggle = new LBSwitch(label, parent);
    toggle->setOn(field);
    toggle->onToggle = [toggle, &field, changed = std::move(changed)](bool on) {
        field = on;
        // The switch is set to the new state before `changed` runs, so a refresh there finds the
        // switch and the field in agreement.
        toggle->setOn(on);
        if (changed) {
            changed();
        }
    };
    return toggle;
}

QLabel* laserHeading(const QString& text, double fontScale, QWidget* parent) {
    auto* heading = new QLabel(text, parent);
    // The size is rounded to a whole number: at a scale of 1.25, 14 becomes 17.5 and then 18.
    heading->setFont(houseFont(static_cast<int>(std::lround(14 * fontScale)), true));
    return heading;
}

}  // namespace pelkor
