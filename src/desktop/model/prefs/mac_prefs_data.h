// mac_prefs_data.h - Every desktop preference as one value record, and its JSON coding.
#pragma once

#include <cstdint>
#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// Stored as one JSON object under MacPrefs::kStorageKey. Decoded member by member: a key that is
// missing, null or of the wrong type keeps its default here, and only a value that is not an
// object fails. Nothing is clamped here; each reader clamps where it uses a value. Lengths mm
// unless stated; "stored only" members are shown and edited by the settings dialog alone.
struct MacPrefsData {
    std::int64_t autosaveMin = 2;   // minutes; below 1 autosave is off
    bool checkUpdates = false;      // stored only
    bool beginner = false;          // stored only
    bool sysClipboard = true;       // copy and paste also go through the system clipboard
    bool playErrorSound = true;     // a job ending in error beeps
    bool ignoreOOB = true;          // mirrored to kIgnoreOutOfBoundsKey for the G-code writer
    bool invertWheel = false;       // zoom direction of the modified scroll wheel
    bool saveCutSel = false;        // cutSelected and useSelOrigin kept with the project
    bool ignoreStartOff = false;    // stored only
    bool defCutSel = false;         // cutSelected when no saved value applies
    bool dontHoldFocus = true;      // stored only
    bool defSelOrigin = false;      // useSelOrigin when no saved value applies
    bool saveJobLog = false;        // finished jobs are appended to the job log
    bool saveJobOrigin = false;     // jobOrigin and startFrom kept with the project
    bool saveSwitches = false;      // allowMove, allowSize and allowRotate kept with the project
    bool loadDefLayers = true;      // stored only
    bool switchToSelect = true;     // a drawing drag returns to the select tool
    bool internalDialogs = true;    // stored only
    bool rtl = false;               // stored only
    bool dblClickDialog = false;    // a double-clicked text opens the text dialog
    bool snapObjects = true;        // drags snap to other objects' edges and centres
    bool snapGrid = true;           // drags snap the corner to gridSnap
    std::int64_t gridContrast = 0;  // 0 low, 1 medium, 2 high
    double gridSpacing = 10.0;      // at least 0.5 where drawn
    double gridSnap = 1.0;
    double clickTol = 3.0;    // screen points, 0.5 to 20 where used
    double objSnapPx = 10.0;  // screen points
    double nudgeFine = 0.1;
    double nudge = 1.0;
    double nudgeBig = 10.0;
    bool antialias = true;
    bool filled = false;        // closed shapes drawn filled with their layer colour
    bool reduceMotion = false;  // stored only
    bool darkBg = false;        // the canvas is dark whatever the appearance
    bool paletteLabels = true;
    bool startupChecks = true;      // stored only
    bool lineCursor = false;        // full-length cross-hair through the pointer
    bool rotaryMain = false;        // stored only
    bool cylMain = false;           // stored only
    bool centerCross = false;       // a cross at the work area's centre
    bool highDPI = false;           // stored only
    std::int64_t cursorSize = 0;    // handle size: 0 normal, 1 large, 2 larger
    std::int64_t iconSize = 1;      // 0 small, 1 normal, 2 large, 3 larger
    std::int64_t curveQuality = 2;  // stored only
    std::int64_t fontSize = 0;      // side-panel text: 0 default, 1 large, 2 larger
    bool groupImported = false;
    bool selectImported = true;
    bool centerImported = false;  // in the visible part of the canvas
    bool aiHidden = false;        // stored only
    bool toolLayers = false;      // stored only
    bool dxfAutoUnits = true;     // stored only
    std::string dxfUnit = "mm";   // stored only
    bool dxfIgnoreText = false;   // stored only
    double dxfAutoClose = 0.01;   // stored only
    bool dxfArcs = true;          // stored only
    std::int64_t svgDpi = 96;     // SVG user units per inch when the size is not detected
    bool svgAuto = true;          // detect the SVG size from its head
    std::int64_t hpgl = 1016;     // stored only
    double printLine = 0.2;       // stored only
    std::int64_t camSystem = 1;   // stored only
    std::int64_t camOverlay = 1;  // stored only
    double camQuality = 0.0;      // stored only
    double camPreviewFps = 2.5;   // stored only
    double camFps = 20.0;         // stored only

    bool operator==(const MacPrefsData&) const = default;
};

// A non-finite double cannot be written: the whole record then fails to encode.
bool writeJson(JsonWriter& out, const MacPrefsData& value, const JsonPath& path);
bool readJson(const JsonValue& in, MacPrefsData& value, const JsonPath& path);

}  // namespace pelkor
