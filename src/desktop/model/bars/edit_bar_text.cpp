// edit_bar_text.cpp - The property bar's text section: font, height, styles, spacing, alignment
// and the variable-text mode, for the single selected text or the text tool's defaults.
#include "desktop/model/bars/edit_bar_text.h"

#include <algorithm>
#include <cmath>

#include "desktop/model/dock/var_text_edit.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/text/text_measure.h"
#include "i18n/mac_i18n.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// Turns the text section's controls into edits of the selection and, for font, height, bold and
// italic, of the text tool's defaults as well. Free functions change one DesignElement. The
// EditBarText commands pass these functions, or small lambdas, to the workspace, which applies
// them to the selected elements. Changes that alter the text's extent end in Gcode::refitTextBox,
// which has to run after the fields are set. Neutral values such as no spacing, middle alignment
// and weld off are stored as an absent optional.
constexpr double kSmallestFont = 2;  // mm
// Magnitudes below this count as zero, so rounding residue from a typed or stepped value doesn't
// get stored as real spacing.
constexpr double kNoSpacing = 1e-9;

// The zero test comes before the clamp: 0 gives no value, 120 with an upper limit of 100 gives
// 100, and -60 with a lower limit of -50 gives -50.
std::optional<double> spacing(double value, double lower, double upper) {
    if (std::abs(value) < kNoSpacing) {
        return std::nullopt;
    }
    return std::clamp(value, lower, upper);
}

// Ids other than "middle" are stored unchanged and unchecked, so callers must pass ids from the
// option lists.
std::optional<std::string> alignment(const std::string& id) {
    return id == "middle" ? std::nullopt : std::optional<std::string>(id);
}

}  // namespace

// The ids end up in the element through alignment(), so they must stay the same in every language.
// The titles are looked up again on each call.
std::vector<BarOption> alignXOptions() {
    return {{"left", macText("左", "Left")},
            {"middle", macWorkspaceText("middle")},
            {"right", macText("右", "Right")}};
}

std::vector<BarOption> alignYOptions() {
    return {{"top", macText("顶部", "Top")},
            {"middle", macWorkspaceText("middle")},
            {"bottom", macText("底部", "Bottom")}};
}

// setVarTextMode() writes these ids into the element and compares against "normal", so renaming
// one here affects stored data too.
std::vector<BarOption> varTextModeOptions() {
    return {{"normal", macText("普通", "Normal")},
            {"serial", macText("序列号", "Serial Number")},
            {"csv", macText("CSV 合并", "CSV Merge")}};
}

std::string optionTitle(const std::vector<BarOption>& options, const std::string& id) {
    for (const BarOption& o : options) {
        if (o.id == id) {
            return o.title;
        }
    }
    return id;
}

// The state is derived from the text rather than from a flag. "AB1" shows on, and so does "123",
// because upper-casing leaves digits as they are.
bool capsShown(const std::optional<DesignElement>& element) {
    if (!element || !element->text || element->text->empty()) {
        return false;
    }
    return toUpperCase(*element->text) == *element->text;
}

// Rewrites the text itself, so mixed case isn't restored: "Ab" becomes "AB" when switched on and
// "ab" when switched off again.
void setElementCaps(DesignElement& element, bool on) {
    if (element.text) {
        element.text = on ? toUpperCase(*element.text) : toLowerCase(*element.text);
    }
    Gcode::refitTextBox(element);
}

// Switching on leaves an existing textScaleX alone. Switching off clears it before the refit, so
// the box is not fitted with a leftover stretch.
void setElementDistort(DesignElement& element, bool on) {
    if (on) {
        element.distort = true;
    } else {
        element.distort.reset();
        element.textScaleX.reset();
    }
    Gcode::refitTextBox(element);
}

void setElementWeld(DesignElement& element, bool on) {
    element.weld = on ? std::optional<bool>(true) : std::nullopt;
}

void applyHSpace(DesignElement& element, double value) {
    element.hSpace = spacing(value, -50, 50);
    Gcode::refitTextBox(element);
}

// Lines may spread further than letters: 80 is kept here, while applyHSpace() would cut it to 50.
void applyVSpace(DesignElement& element, double value) {
    element.vSpace = spacing(value, -50, 100);
    Gcode::refitTextBox(element);
}

// The defaults change in either case; the element flag decides only whether the selection follows.
// An empty face is passed on as it is, so a face chosen for the previous family doesn't linger in
// the default.
void EditBarText::pickFont(const std::string& family, const std::optional<std::string>& face,
                           bool element) {
    ws_.setTextFamily(family);
    ws_.setTextFace(face);
    if (element) {
        ws_.setSelectionFont(true, family, face);
    }
}

void EditBarText::commitTextHeight(double height, bool element) {
    // Limited once, before both uses, so the default and the selected text get the same height:
    // 1.5 becomes 2 for both.
    const double size = std::max(height, kSmallestFont);
    ws_.setTextSize(size);
    if (element) {
        ws_.setSelectionDouble(true, size, [](DesignElement& e, double v) {
            e.fontSize = v;
            Gcode::refitTextBox(e);
        });
    }
}

// The setter and the field must name the same property, since nothing here ties them together.
// Passing both as member pointers lets bold and italic share one path.
void EditBarText::setStyle(bool on, bool element, void (MacWS::*setDefault)(bool),
                           bool DesignElement::*field) {
    (ws_.*setDefault)(on);
    if (element) {
        ws_.setSelectionFlag(true, on, [field](DesignElement& e, bool v) {
            e.*field = v;
            Gcode::refitTextBox(e);
        });
    }
}

void EditBarText::setBold(bool on, bool element) {
    setStyle(on, element, &MacWS::setTextBold, &DesignElement::bold);
}

void EditBarText::setItalic(bool on, bool element) {
    setStyle(on, element, &MacWS::setTextItalic, &DesignElement::italic);
}

void EditBarText::setCaps(bool on) {
    ws_.setSelectionFlag(true, on, setElementCaps);
}

void EditBarText::setDistort(bool on) {
    ws_.setSelectionFlag(true, on, setElementDistort);
}

void EditBarText::setWeld(bool on) {
    ws_.setSelectionFlag(true, on, setElementWeld);
}

// The raw value goes to the workspace; applyHSpace() clears or limits it for each element.
void EditBarText::commitHSpace(double value) {
    ws_.setSelectionDouble(true, value, applyHSpace);
}

void EditBarText::commitVSpace(double value) {
    ws_.setSelectionDouble(true, value, applyVSpace);
}

void EditBarText::setAlignX(const std::string& id) {
    ws_.setSelectionString(true, id,
                           [](DesignElement& e, const std::string& v) { e.alignX = alignment(v); });
}

void EditBarText::setAlignY(const std::string& id) {
    ws_.setSelectionString(true, id,
                           [](DesignElement& e, const std::string& v) { e.alignY = alignment(v); });
}

// Edits by the id of the element the control was built with, not through the current selection.
// Without an element neither the edit nor the panel happens.
void EditBarText::setVarTextMode(const std::string& mode,
                                 const std::optional<DesignElement>& element) {
    if (!element) {
        return;
    }
    // Copied before the edit starts, with a missing text read as empty. The lambdas below hold it
    // and the mode by reference, so they are valid only during this call.
    const std::string text = element->text.value_or("");
    ws_.editElementById(true, element->id, [&](DesignElement& e) {
        varTextElementEdit(e, [&](VarText& vt) {
            vt.mode = mode;
            // The element's text seeds the template just once. With the text "A01", choosing
            // "serial" makes "A01" the template, and a later switch to "csv" keeps whatever
            // template is there by then.
            if (vt.templateText.empty()) {
                vt.templateText = text;
            }
        });
    });
    if (mode != "normal") {
        menu_.showRightPanel("vartext");
    }
}

}  // namespace pelkor
