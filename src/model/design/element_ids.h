// element_ids.h - Every element of a design told apart by its id.
#pragma once

#include <cstddef>

#include "model/design/project.h"

namespace pelkor {

// Gives each element whose id an earlier element already has a fresh id, keeping the first:
// the canvas, the selection and the edits find elements by id, and a design written by hand,
// by another program or by an old fault may repeat one. What names a repeated id (the phone
// editor's selection) cannot tell which element it meant and stays with the first. Gives the
// number of elements renumbered.
std::size_t renumberRepeatedIds(Project& project);

}  // namespace pelkor
