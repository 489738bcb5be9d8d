// status_bar.cpp - The texts of the workspace's status bar and its four handle switches.
#include "desktop/model/bars/status_bar.h"

#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "model/device/transport_label.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Turns the workspace and the device state into the bar's texts, built anew on each call. Lengths
// go through the workspace's formatLength and take their unit from unitOf, so both follow the
// workspace's settings. The switches work as a pair: statusSwitches reads the four flags, and
// setHandlePermission writes back the one named by a switch's `which`.
std::string unitOf(const MacWS& ws) {
    return ws.useInch() ? "in" : "mm";
}

}  // namespace

std::vector<StatusSwitch> statusSwitches(const MacWS& ws) {
    return {
        {HandlePermission::Move, macWorkspaceText("tMove"), ws.allowMove()},
        {HandlePermission::Size, macWorkspaceText("tSize"), ws.allowSize()},
        {HandlePermission::Rotate, macWorkspaceText("tRotate"), ws.allowRotate()},
        {HandlePermission::Shear, macWorkspaceText("tShear"), ws.allowShear()},
    };
}

void setHandlePermission(MacWS& ws, HandlePermission which, bool on) {
    // There is no default, so a compiler that warns about unhandled enum values points here when a
    // permission is added.
    switch (which) {
        case HandlePermission::Move:
            ws.setAllowMove(on);
            return;
        case HandlePermission::Size:
            ws.setAllowSize(on);
            return;
        case HandlePermission::Rotate:
            ws.setAllowRotate(on);
            return;
        case HandlePermission::Shear:
            ws.setAllowShear(on);
            return;
    }
}

std::string statusPointerText(const MacWS& ws) {
    const std::optional<Point>& cursor = ws.cursor();
    // Only a missing cursor gives dashes; a cursor at 0, 0 is a position like any other.
    if (!cursor) {
        return "x: \u2014, y: \u2014";
    }
    return "x: " + ws.formatLength(cursor->x) + ", y: " + ws.formatLength(cursor->y) + " " +
           unitOf(ws);
}

std::optional<std::string> statusSelectionText(const MacWS& ws) {
    const std::optional<Rect> box = ws.selectionBounds();
    if (!box) {
        return std::nullopt;
    }
    return macWorkspaceText("selection") + ": " + ws.formatLength(box->width) + " \u00d7 " +
           ws.formatLength(box->height) + " " + unitOf(ws);
}

std::string linkLabel(const std::optional<std::string>& transport) {
    const std::string label = transportLabel(transport);
    // Compares finished labels, not the raw transport, so whatever transportLabel shows as the
    // simulator is translated too.
    return label == transportLabel("simulator") ? macWorkspaceText("simulator") : label;
}

std::string statusConnectionText(const DeviceState& device) {
    // Checked before connectionType is read, so a link left over from an earlier connection does
    // not show.
    if (!device.connected) {
        return macWorkspaceText("disconnected");
    }
    return macWorkspaceText("connected") + " \u00b7 " + linkLabel(device.connectionType);
}

std::optional<std::string> statusMachineText(const DeviceState& device) {
    if (!device.connected) {
        return std::nullopt;
    }
    // One decimal, independent of the workspace's inch setting: 12.34 shows as X12.3.
    return device.state + " \u00b7 X" + formatFixed(device.mposX, 1) + " Y" +
           formatFixed(device.mposY, 1);
}

}  // namespace pelkor
