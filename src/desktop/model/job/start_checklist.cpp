// start_checklist.cpp - The start confirmation's checklist and its out-of-bounds notice.
#include "desktop/model/job/start_checklist.h"

#include <array>
#include <cmath>
#include <numbers>

#include "desktop/model/shell/mac_oob_toast.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/program_writer.h"
#include "geometry/shapes/element_geometry.h"
#include "i18n/mac_i18n.h"
#include "model/design/project.h"
#include "model/device/device_profile.h"

namespace pelkor {

namespace {

// Prepares what the user reads before a job starts: the confirmation text with the device's
// checklist, and the notice of shapes that will be left out. The current device type selects the
// profile that supplies both the checklist and the warning switch. Visible shapes are compared
// with the project's bed by the corners of their rotated boxes, and the result for the whole
// design decides whether the notice appears. This slack, in mm, keeps a shape flush with the edge
// from counting as outside through rounding.
constexpr double kSlack = 0.01;

DeviceProfile currentProfile(const KeyValueStore& store) {
    return DeviceProfile::load(store, precisionDeviceType(store));
}

bool cornerOutside(double x, double y, const Project& project) {
    return x < -kSlack || y < -kSlack || x > project.bedW + kSlack || y > project.bedH + kSlack;
}

bool elementOutside(const DesignElement& element, const Project& project) {
    const Rect box = elementLocalBounds(element);
    std::array<Point, 4> corners = {Point{box.x, box.y}, Point{box.x + box.width, box.y},
                                    Point{box.x + box.width, box.y + box.height},
                                    Point{box.x, box.y + box.height}};
    // Turns the corners about the box's centre, with the angle in degrees. A 100 by 20 box at the
    // origin turned by 90 moves its corner (0,0) to (60,-40), so it leaves the bed although the
    // unturned box fits.
    if (element.rotation != 0) {
        const double a = element.rotation * std::numbers::pi / 180;
        const double c = std::cos(a);
        const double s = std::sin(a);
        const Point centre = box.center();
        for (Point& p : corners) {
            const double dx = p.x - centre.x;
            const double dy = p.y - centre.y;
            p = {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
        }
    }
    // Corners are enough: the work area is a rectangle, so a box with all four inside it lies
    // inside entirely.
    for (const Point& p : corners) {
        if (cornerOutside(p.x, p.y, project)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string startChecklistText(const DeviceProfile& profile) {
    const std::vector<std::string> lines = DeviceProfile::splitLines(profile.checklist);
    // The empty result leaves the confirmation as the safety sentence alone, with no heading or
    // blank lines after it.
    if (!profile.checklistOn || lines.empty()) {
        return "";
    }
    std::string text = "\n\n" + macText("检查清单：", "Checklist:");
    for (const std::string& line : lines) {
        text += "\n\u2610 " + line;
    }
    return text;
}

std::string startChecklistText(const KeyValueStore& store) {
    return startChecklistText(currentProfile(store));
}

std::string startConfirmationMessage(const KeyValueStore& store) {
    return macWorkspaceText("laserWarn") + startChecklistText(store);
}

bool shapesOutsideWorkArea(const Project* project) {
    if (project == nullptr) {
        return false;
    }
    for (const DesignElement& element : project->elements) {
        // Hidden elements are passed over, wherever they lie.
        if (element.visible && elementOutside(element, *project)) {
            return true;
        }
    }
    return false;
}

OutsideShapes outsideShapesAtStart(const Project* project, const KeyValueStore& store) {
    if (project == nullptr) {
        return OutsideShapes::None;
    }
    const bool leftOutByWriter = Gcode::leavesOutsideShapesOut(store);
    OutsideShapes found = OutsideShapes::None;
    for (const DesignElement& element : project->elements) {
        if (!element.visible) {
            continue;
        }
        // Asked before the corner test, because a shape wholly outside would normally fail that
        // one too and be reported as reaching past the bed. With the writer's switch off, such a
        // shape does go on to the corner test.
        if (leftOutByWriter && Gcode::liesWhollyOutside(element, project->bedW, project->bedH)) {
            // The loop goes on, since a later shape may still reach past the bed and that result
            // outranks this one.
            found = OutsideShapes::LeftOut;
        } else if (elementOutside(element, *project)) {
            // Final at once: with one shape wholly outside and another across the edge, the answer
            // is this one in either order.
            return OutsideShapes::ReachPastTheBed;
        }
    }
    return found;
}

std::string shapesLeftOutNotice() {
    return macText("有图形超出工作区，超出部分不会被雕刻。",
                   "Some shapes are outside the work area; those parts will not be engraved.");
}

bool warnIfShapesOutsideWorkArea(const Project* project, const KeyValueStore& store,
                                 MacOOBToast& toast) {
    // The profile's switch is tested first, so the design is not searched when the warning is off.
    if (!currentProfile(store).oobWarn ||
        outsideShapesAtStart(project, store) != OutsideShapes::LeftOut) {
        return false;
    }
    toast.show(shapesLeftOutNotice());
    return true;
}

}  // namespace pelkor
