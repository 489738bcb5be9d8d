// generate_design.h - A template id and an optional text made into a new design's elements.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "model/design/design_element.h"

namespace pelkor {

// Sample names given when the user typed none.
inline constexpr std::string_view kSampleFirstName = "MILA";
inline constexpr std::string_view kSampleFullName = "ALEX MORGAN";
// The nameplate's text for an id no template has.
inline constexpr std::string_view kUnknownTemplateText = "PELKOR";

// The elements of template `id` on the bed (y up), fresh ids every call; never empty. `text`
// is trimmed of white space and line breaks, and a blank one counts as none: a template that
// shows text then gets its default. Templates without text ignore it; an unknown id (also "")
// gives the nameplate.
std::vector<DesignElement> generateDesign(std::string_view id,
                                          std::optional<std::string_view> text);

// The same in the template frame (y down), before the one flip onto the bed.
std::vector<DesignElement> generateTemplateFrame(std::string_view id,
                                                 std::optional<std::string_view> text);

}  // namespace pelkor
