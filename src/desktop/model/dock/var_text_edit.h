// var_text_edit.h - The edit body of one text element's variable text.
#pragma once

#include <functional>

#include "model/design/design_element.h"
#include "model/design/var_text.h"

namespace pelkor {

// Changes the element's variable text (a new one whose template is the element's text when it
// has none), then shows the text it gives now and fits the box to it.
void varTextElementEdit(DesignElement& element, const std::function<void(VarText&)>& change);

}  // namespace pelkor
