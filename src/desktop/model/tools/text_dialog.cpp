// text_dialog.cpp - The Edit Text sheet: retypes one text element's text as one undoable edit.
#include "desktop/model/tools/text_dialog.h"

#include <optional>
#include <utility>

#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

const std::string& TextDialog::draft() const {
    return prefs_.textDialogDraft();
}

void TextDialog::setDraft(std::string draft) {
    prefs_.setTextDialogDraft(std::move(draft));
}

void TextDialog::cancel() {
    prefs_.setTextDialogId(std::nullopt);
    ws_.setSheet(std::nullopt);
}

void TextDialog::commit() {
    if (const std::optional<std::string> id = prefs_.textDialogId()) {
        const std::string text = prefs_.textDialogDraft();
        ws_.setSel({*id});
        ws_.setSelectionText(true, text);
    }
    cancel();
}

}  // namespace pelkor
