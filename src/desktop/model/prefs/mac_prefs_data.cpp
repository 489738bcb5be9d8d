// mac_prefs_data.cpp - Every desktop preference as one value record, and its JSON coding.
#include "desktop/model/prefs/mac_prefs_data.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {

using P = MacPrefsData;
// Binds each preference to its JSON key in one table that writing and reading share, so the two
// directions cannot drift apart in spelling or type. The key strings are the stored format: after
// renaming one, records already stored no longer match it, and that preference comes back as its
// default. A member added to the struct needs a line here too, or it is neither written nor read
// and starts at its default after each load. PerMember is what lets one bad member fall back alone
// instead of failing the whole record.
constexpr auto kCoding = jsonRecord<P>(
    JsonDiscipline::PerMember, jsonField("autosaveMin", &P::autosaveMin),
    jsonField("checkUpdates", &P::checkUpdates), jsonField("beginner", &P::beginner),
    jsonField("sysClipboard", &P::sysClipboard), jsonField("playErrorSound", &P::playErrorSound),
    jsonField("ignoreOOB", &P::ignoreOOB), jsonField("invertWheel", &P::invertWheel),
    jsonField("saveCutSel", &P::saveCutSel), jsonField("ignoreStartOff", &P::ignoreStartOff),
    jsonField("defCutSel", &P::defCutSel), jsonField("dontHoldFocus", &P::dontHoldFocus),
    jsonField("defSelOrigin", &P::defSelOrigin), jsonField("saveJobLog", &P::saveJobLog),
    jsonField("saveJobOrigin", &P::saveJobOrigin), jsonField("saveSwitches", &P::saveSwitches),
    jsonField("loadDefLayers", &P::loadDefLayers), jsonField("switchToSelect", &P::switchToSelect),
    jsonField("internalDialogs", &P::internalDialogs), jsonField("rtl", &P::rtl),
    jsonField("dblClickDialog", &P::dblClickDialog), jsonField("snapObjects", &P::snapObjects),
    jsonField("snapGrid", &P::snapGrid), jsonField("gridContrast", &P::gridContrast),
    jsonField("gridSpacing", &P::gridSpacing), jsonField("gridSnap", &P::gridSnap),
    jsonField("clickTol", &P::clickTol), jsonField("objSnapPx", &P::objSnapPx),
    jsonField("nudgeFine", &P::nudgeFine), jsonField("nudge", &P::nudge),
    jsonField("nudgeBig", &P::nudgeBig), jsonField("antialias", &P::antialias),
    jsonField("filled", &P::filled), jsonField("reduceMotion", &P::reduceMotion),
    jsonField("darkBg", &P::darkBg), jsonField("paletteLabels", &P::paletteLabels),
    jsonField("startupChecks", &P::startupChecks), jsonField("lineCursor", &P::lineCursor),
    jsonField("rotaryMain", &P::rotaryMain), jsonField("cylMain", &P::cylMain),
    jsonField("centerCross", &P::centerCross), jsonField("highDPI", &P::highDPI),
    jsonField("cursorSize", &P::cursorSize), jsonField("iconSize", &P::iconSize),
    jsonField("curveQuality", &P::curveQuality), jsonField("fontSize", &P::fontSize),
    jsonField("groupImported", &P::groupImported), jsonField("selectImported", &P::selectImported),
    jsonField("centerImported", &P::centerImported), jsonField("aiHidden", &P::aiHidden),
    jsonField("toolLayers", &P::toolLayers), jsonField("dxfAutoUnits", &P::dxfAutoUnits),
    jsonField("dxfUnit", &P::dxfUnit), jsonField("dxfIgnoreText", &P::dxfIgnoreText),
    jsonField("dxfAutoClose", &P::dxfAutoClose), jsonField("dxfArcs", &P::dxfArcs),
    jsonField("svgDpi", &P::svgDpi), jsonField("svgAuto", &P::svgAuto), jsonField("hpgl", &P::hpgl),
    jsonField("printLine", &P::printLine), jsonField("camSystem", &P::camSystem),
    jsonField("camOverlay", &P::camOverlay), jsonField("camQuality", &P::camQuality),
    jsonField("camPreviewFps", &P::camPreviewFps), jsonField("camFps", &P::camFps));

}  // namespace

// The result must be checked: false means that no usable record was made, as with a NaN in nudge,
// and the caller should then keep the bytes it already has.
bool writeJson(JsonWriter& out, const MacPrefsData& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

// Values are taken without a range check, so a stored clickTol of 100 arrives as 100 and is
// limited only where it is used. Decoding {"nudge": 2} into a freshly made record gives nudge 2
// and the defaults elsewhere.
bool readJson(const JsonValue& in, MacPrefsData& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
