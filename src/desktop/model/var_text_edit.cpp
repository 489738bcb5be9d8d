// var_text_edit.cpp - The edit body of one text element's variable text.
#include "desktop/model/var_text_edit.h"

#include "geometry/text_measure.h"

namespace pelkor {

// Applies the change to a copy of the element's variable text, or to a new one whose template is
// its plain text. The resolved text is stored before the box is laid out, so the layout sees the
// new wording.
void varTextElementEdit(DesignElement& element, const std::function<void(VarText&)>& change) {
    VarText vt;
    if (element.vt) {
        vt = *element.vt;
    } else {
        vt.templateText = element.text.value_or("");
    }
    change(vt);
    element.text = vt.resolvedText();
    element.vt = std::move(vt);
    if (element.type != "text") {
        return;
    }
    const DesignElement laid = Gcode::textBoxOrigin(element);
    element.x = laid.x;
    element.y = laid.y;
    element.w = laid.w;
    element.h = laid.h;
}

}  // namespace pelkor
