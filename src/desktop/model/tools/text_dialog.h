// text_dialog.h - The Edit Text sheet: retypes one text element's text as one undoable edit.
#pragma once

#include <string>

namespace pelkor {

class MacPrefs;
class MacWS;

// Works on the state the canvas's double click left: MacPrefs::textDialogId and the draft.
class TextDialog {
  public:
    TextDialog(MacPrefs& prefs, MacWS& ws) : prefs_(prefs), ws_(ws) {}

    const std::string& draft() const;
    void setDraft(std::string draft);
    // Clears the id and closes the sheet; writes nothing.
    void cancel();
    // Selects the element alone and gives it the draft as typed (text, variable-text template,
    // box measured again with its x and y + h kept), then closes as cancel.
    void commit();

  private:
    MacPrefs& prefs_;
    MacWS& ws_;
};

}  // namespace pelkor
