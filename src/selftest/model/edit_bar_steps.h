// edit_bar_steps.h - The edits the edit bar test makes on copies and on its own project: the
// bar's W and H rule, the variable-text modes and the text put back to plain.
#pragma once

#include <string_view>

#include "model/design/design_element.h"
#include "model/design/project.h"
#include "model/design/var_text.h"

namespace pelkor {

// The edit bar's W and H fields on one element: sizes of at least 0.5 mm; point shapes scale
// their geometry, other shapes take the box; a distorted text stretches its glyphs at the same
// font size, any other text scales its font size by the width; the box starts where it did.
void applyEditBarSize(DesignElement& element, double width, double height);

// Mode "serial" with the template "SN-{n}"; the rest of the record stays.
void setVarTextSerial(VarText& vt);
void setVarTextNormal(VarText& vt);
// The element with the id becomes the plain text "PELKOR" with its box refitted; no such
// element leaves the project as it was.
void clearVarTextToPlain(Project& project, std::string_view id);

}  // namespace pelkor
