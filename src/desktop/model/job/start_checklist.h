// start_checklist.h - The start confirmation's checklist and its out-of-bounds notice.
#pragma once

#include <string>

namespace pelkor {

class KeyValueStore;
class MacOOBToast;
struct DeviceProfile;
struct Project;

// The machine's checklist as ballot-box lines, "\n\n" first, to append to the start
// confirmation; "" when the checklist is off or holds no line.
std::string startChecklistText(const DeviceProfile& profile);
// The same for the profile of the current device type.
std::string startChecklistText(const KeyValueStore& store);

// The start confirmation's message: the safety sentence, then the checklist of the current
// device type.
std::string startConfirmationMessage(const KeyValueStore& store);

// Whether a corner of a visible element's rotated bounding box leaves the project's work area
// (with 0.01 mm to spare); false without a project.
bool shapesOutsideWorkArea(const Project* project);

// The out-of-bounds notice: it promises no run, as the job's own check refuses a toolpath that
// leaves the bed.
std::string outsideWorkAreaWarning();

// Shows the out-of-bounds notice when the profile asks for the warning and a shape leaves the
// work area; true when it did.
bool warnIfShapesOutsideWorkArea(const Project* project, const DeviceProfile& profile,
                                 MacOOBToast& toast);
// The same for the profile of the current device type.
bool warnIfShapesOutsideWorkArea(const Project* project, const KeyValueStore& store,
                                 MacOOBToast& toast);

}  // namespace pelkor
