// var_text_advance.h - Variable-text records of text elements: default, store, step, job advance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/workspace/mac_ws.h"
#include "model/design/design_element.h"
#include "model/design/project.h"
#include "model/design/var_text.h"

namespace pelkor {

// The element's record, or the default one whose template is the element's text.
VarText varTextOrDefault(const DesignElement& element);
// A "text" element with a record whose mode is not "normal".
bool isVariableText(const DesignElement& element);
// Stores the record; a text takes its resolved text (when not empty) and is laid out again in
// its box.
void storeVarText(DesignElement& element, VarText record);
// The template of the first element with the id set, text and box following; no match, nothing.
void setVarTextTemplate(Project& project, std::string_view id, const std::string& templateText);

// Steps the variable texts of the active project by `steps` values: those in `ids` (all when
// none) and, when automatic, only those that advance after a job. One edit, with an undo
// snapshot only when not automatic; elements at the end of their range stay and the end is
// flashed. When none can step, nothing is edited and no undo step is left.
void advanceVariableText(MacWS& ws, bool automatic, std::int64_t steps,
                         const std::optional<IdSet>& ids);
// The job-status hook: one automatic step when the status turns "done".
void advanceVarTextOnJobDone(MacWS& ws, const std::optional<std::string>& previous,
                             const std::optional<std::string>& next);

}  // namespace pelkor
