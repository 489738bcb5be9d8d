// var_text_edit.cpp - The edit body of one text element's variable text.
#include "desktop/model/dock/var_text_edit.h"

#include "desktop/model/workspace/element_offset.h"
#include "geometry/text/text_measure.h"

namespace pelkor {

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
    Gcode::refitTextBox(element);
}

}  // namespace pelkor
