// font_picker.cpp - Shown family names, the filtered family list, picking and the face menu.
#include "desktop/model/dialogs/font_picker.h"

#include "geometry/text/font_availability.h"
#include "geometry/text/font_catalog.h"
#include "i18n/mac_i18n.h"
#include "model/text/text_lines.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// Decides what the font picker shows and reports choices without applying them. The model holds
// the popover's open state and query, and filters the installed families through fontListFor. A
// pick goes out through the callback; the model's own family and face change only when the host
// calls setCurrent. Labels, check marks and the face menu are worked out afresh from that state on
// each call.
std::string defaultLabel() {
    return macText("默认", "Default");
}

}  // namespace

// The names must stay in lower case, because callers lower the family before comparing. Static
// storage keeps the returned reference valid.
const std::array<BuiltInFont, 4>& builtInFonts() {
    static constexpr std::array<BuiltInFont, 4> kFonts{{{"sans", "Sans (System)"},
                                                        {"serif", "Serif (System)"},
                                                        {"mono", "Mono (System)"},
                                                        {"rounded", "Rounded (System)"}}};
    return kFonts;
}

bool isBuiltInFont(std::string_view family) {
    const std::string lower = toLowerCase(family);
    for (const BuiltInFont& font : builtInFonts()) {
        if (lower == font.name) {
            return true;
        }
    }
    return false;
}

std::string fontDisplayName(std::string_view family) {
    const std::string lower = toLowerCase(family);
    // Built-in names are matched before the availability test, so they never get the warning mark.
    for (const BuiltInFont& font : builtInFonts()) {
        if (lower == font.name) {
            return std::string(font.shown);
        }
    }
    if (Gcode::isFontFamilyAvailable(family)) {
        return std::string(family);
    }
    // U+FE0E asks for the plain text form of the warning sign instead of the emoji.
    return std::string(family) + " \u26A0\uFE0E";
}

FontList fontListFor(std::string_view query, const std::vector<std::string>& installed) {
    const std::string wanted = toLowerCase(trimSpacesAndTabs(query));
    FontList out;
    // Any search hides the built-in rows, even one that matches their names. The trimming above
    // makes a query of only spaces count as blank.
    out.builtIns = wanted.empty();
    if (wanted.empty()) {
        out.families = installed;
        return out;
    }
    for (const std::string& family : installed) {
        if (toLowerCase(family).find(wanted) != std::string::npos) {
            out.families.push_back(family);
        }
    }
    return out;
}

void FontPickerModel::setCurrent(std::string family, std::optional<std::string> face) {
    family_ = std::move(family);
    face_ = std::move(face);
}

void FontPickerModel::setOpen(bool open) {
    open_ = open;
}

FontList FontPickerModel::list() const {
    return fontListFor(query_, installedFontFamilies());
}

std::string FontPickerModel::countText() const {
    return std::to_string(installedFontFamilies().size()) + " " +
           macText("个字体", "font families");
}

bool FontPickerModel::isCurrent(std::string_view name) const {
    return toLowerCase(name) == toLowerCase(family_);
}

void FontPickerModel::pick(const std::string& name) {
    if (onPick_) {
        // The callback runs before the state is reset, so a host that looks at the model during it
        // still sees the popover open and the query set. No face is passed, so the previous
        // family's face is not carried over.
        onPick_(name, std::nullopt);
    }
    open_ = false;
    query_.clear();
}

bool FontPickerModel::pickFirst() {
    // The list is a copy, so the name handed to pick stays valid when the query is cleared.
    // Built-in rows are not considered: a blank query picks the first installed family.
    const FontList shown = list();
    if (shown.families.empty()) {
        return false;
    }
    pick(shown.families.front());
    return true;
}

bool FontPickerModel::previewsFamily() const {
    return !isBuiltInFont(family_) && Gcode::isFontFamilyAvailable(family_);
}

std::string FontPickerModel::buttonHelp() const {
    return Gcode::isFontFamilyAvailable(family_)
               ? family_
               : macText("字体未安装，已用系统字体", "Font not installed – using the system font");
}

std::vector<FaceMenuItem> FontPickerModel::faceItems() const {
    const std::vector<FontFaceEntry> faces = fontFaces(family_);
    if (faces.size() < 2) {
        return {};
    }
    std::vector<FaceMenuItem> items{{defaultLabel(), std::nullopt, false}};
    for (const FontFaceEntry& entry : faces) {
        // An unset face equals no entry, so none of the family's faces is checked then.
        items.push_back({entry.style, entry.name, face_ == entry.name});
    }
    return items;
}

// Sends the current family along with the face and, unlike pick, leaves the popover and the search
// as they are.
void FontPickerModel::pickFace(const std::optional<std::string>& face) {
    if (onPick_) {
        onPick_(family_, face);
    }
}

std::string FontPickerModel::faceLabel() const {
    if (face_) {
        // A face that does not belong to the current family matches nothing here and falls through
        // to the default label.
        for (const FontFaceEntry& entry : fontFaces(family_)) {
            if (entry.name == *face_) {
                return entry.style;
            }
        }
    }
    return defaultLabel();
}

}  // namespace pelkor
