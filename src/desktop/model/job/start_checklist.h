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

// What a start does with shapes beyond the work area, as far as the design tells before its
// program is written.
enum class OutsideShapes {
    None,             // every visible shape lies inside
    LeftOut,          // the writer leaves out those wholly outside, and the rest lie inside
    ReachPastTheBed,  // a shape the job keeps reaches past the bed: the job's own check judges
                      // its toolpath and refuses one that leaves the bed, with the point
};
// For the visible elements of `project` (none without one), with the writer's switch for shapes
// wholly outside as `store` holds it.
OutsideShapes outsideShapesAtStart(const Project* project, const KeyValueStore& store);

// The notice of shapes the job leaves out.
std::string shapesLeftOutNotice();

// At the start question: shows the notice of shapes left out when the profile of the current
// device type asks for the warning and that is what a start of `project` does; true when it
// did. A shape that reaches past the bed gets no notice here: the start's refusal is the one
// warning then, and the notice would promise a run.
bool warnIfShapesOutsideWorkArea(const Project* project, const KeyValueStore& store,
                                 MacOOBToast& toast);

}  // namespace pelkor
