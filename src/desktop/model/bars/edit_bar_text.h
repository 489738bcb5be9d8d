// edit_bar_text.h - The property bar's text section: font, height, styles, spacing, alignment
// and the variable-text mode, for the single selected text or the text tool's defaults.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/design/design_element.h"

namespace pelkor {

class MacMenu;
class MacWS;

// An option of the bar's menus: its id and its title in the desktop language of the moment.
struct BarOption {
    std::string id;
    std::string title;

    bool operator==(const BarOption&) const = default;
};
std::vector<BarOption> alignXOptions();
std::vector<BarOption> alignYOptions();
std::vector<BarOption> varTextModeOptions();
// The title of the option with the id, or the id itself.
std::string optionTitle(const std::vector<BarOption>& options, const std::string& id);

// Upper Case shows on for a text that is not empty and has no lower-case letter.
bool capsShown(const std::optional<DesignElement>& element);

// Per element: the text in upper (on) or lower case; refits the box.
void setElementCaps(DesignElement& element, bool on);
// Off drops the horizontal stretch with the flag; refits the box.
void setElementDistort(DesignElement& element, bool on);
void setElementWeld(DesignElement& element, bool on);
// Spacing near 0 is cleared; otherwise held to -50...50 (letters) or -50...100 (lines).
void applyHSpace(DesignElement& element, double value);
void applyVSpace(DesignElement& element, double value);

// The section's commands. `element` is the single selected text of the drawing that built
// the control, or none: then only the text tool's defaults change.
class EditBarText {
  public:
    EditBarText(MacWS& ws, MacMenu& menu) : ws_(ws), menu_(menu) {}

    // Font, height, bold and italic change the defaults too.
    void pickFont(const std::string& family, const std::optional<std::string>& face, bool element);
    // At least 2 mm.
    void commitTextHeight(double height, bool element);
    void setBold(bool on, bool element);
    void setItalic(bool on, bool element);
    void setCaps(bool on);
    void setDistort(bool on);
    void setWeld(bool on);
    void commitHSpace(double value);
    void commitVSpace(double value);
    // "middle" stores no alignment.
    void setAlignX(const std::string& id);
    void setAlignY(const std::string& id);
    // A mode other than "normal" opens the variable-text panel.
    void setVarTextMode(const std::string& mode, const std::optional<DesignElement>& element);

  private:
    // Bold or italic: the default, and the single text when there is one.
    void setStyle(bool on, bool element, void (MacWS::*setDefault)(bool),
                  bool DesignElement::*field);

    MacWS& ws_;
    MacMenu& menu_;
};

}  // namespace pelkor
