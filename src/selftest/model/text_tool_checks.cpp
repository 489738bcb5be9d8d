// text_tool_checks.cpp - The text tool end to end in the live workspace.
#include "selftest/model/text_tool_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "desktop/model/workspace/mac_ws.h"
#include "gcode/check/check_lines.h"
#include "geometry/text/font_availability.h"
#include "geometry/text/make_font.h"
#include "geometry/text/text_measure.h"
#include "geometry/text/text_outline.h"
#include "library/element_builders.h"
#include "model/text/json_record.h"
#include "platform/ids.h"
#include "selftest/model/check_format.h"
#include "selftest/model/self_test_workspace.h"

namespace pelkor {

namespace {

// The text style the checks change, put back at the end.
struct TextStyle {
    // The struct is filled by position in styleOf and textToolCheckLines, so the order of the
    // fields must match both places.
    std::string family;
    // None is a value of its own and is written back as such.
    std::optional<std::string> face;
    double size = 0;
    bool bold = false;
    bool italic = false;
};

TextStyle styleOf(const MacWS& ws) {
    return {ws.textFamily(), ws.textFace(), ws.textSize(), ws.textBold(), ws.textItalic()};
}

// Writes all five values, so a face left over from an earlier style is replaced even when the new
// style has none.
void applyStyle(MacWS& ws, const TextStyle& style) {
    ws.setTextFamily(style.family);
    ws.setTextFace(style.face);
    ws.setTextSize(style.size);
    ws.setTextBold(style.bold);
    ws.setTextItalic(style.italic);
}

// Zero without an active project, so a check that expects an element fails instead of reading
// through a null pointer.
std::size_t elementCount(const MacWS& ws) {
    const Project* project = ws.project();
    return project != nullptr ? project->elements.size() : 0;
}

bool hasOutline(const DesignElement& element) {
    return Gcode::textOutlinePath(element).has_value();
}

// Typing, committing and the undo steps of the text tool (checks 1 to 9).
void checkEditing(MacWS& ws, std::vector<std::string>& lines) {
    // Undo steps are checked as differences from this size, so steps already on the stack do not
    // matter.
    const std::size_t u0 = ws.undoStack().size();
    ws.beginTextAt({50, 100});
    // The count of 1 relies on the fresh project starting without elements.
    appendCheckLine(ws.textEdit().has_value() && elementCount(ws) == 1,
                    "click creates editing text object", lines);

    // The second line is Chinese, so the outline has to cover both scripts. The style size is 10,
    // and the height above 15 asked for below stands for the second line.
    ws.updateTextEdit("Hello\n你好世界");
    const std::optional<DesignElement> e = ws.editingElement();
    appendCheckLine(e && std::abs(e->x - 50) < 0.000001, "left edge stays at click x", lines);
    // Without an edited element the height is 0, so the check fails and its label still prints a
    // number.
    const double height = e ? e->h : 0;
    appendCheckLine(e && height > 15 && hasOutline(*e),
                    "two-line CJK text has outline (h " + fixedNumber(height, 1) + ")", lines);
    // Kept because the commit ends the editing that gives access to the element; the later steps
    // compare the selection with this id and reopen the same text by it.
    const std::string id = e ? e->id : std::string();

    ws.commitTextEdit();
    appendCheckLine(!ws.textEdit() && ws.sel() == IdSet{id} && ws.tool() == "select",
                    "commit keeps selection, tool → select", lines);
    appendCheckLine(ws.undoStack().size() == u0 + 1, "one undo step per commit", lines);

    ws.undo();
    appendCheckLine(elementCount(ws) == 0, "undo removes the whole new text", lines);

    // The text has to come back, since the remaining checks edit it again. The new baseline is
    // taken after the redo, because undo and redo change the size of the stack.
    ws.redo();
    const std::size_t u1 = ws.undoStack().size();
    ws.beginTextAt({10, 10});
    // Nothing was typed since beginTextAt, so the second text has to vanish: the count stays at 1,
    // which is the text brought back by the redo.
    ws.commitTextEdit();
    appendCheckLine(elementCount(ws) == 1 && ws.undoStack().size() == u1,
                    "empty text discarded, no undo step", lines);

    ws.beginTextEdit(id);
    ws.commitTextEdit();
    appendCheckLine(ws.undoStack().size() == u1, "unchanged edit adds no undo step", lines);

    // A test tube: no font of the pinned set outlines it (DejaVu Sans outlines the smiling
    // face), and colour emoji fonts do not count.
    ws.beginTextEdit(id);
    // The literal is split before the C because a hex escape takes in all hex digits that follow
    // it: written in one piece, the last byte would be read as \xAAC.
    ws.updateTextEdit(
        "AB\xF0\x9F\xA7\xAA"
        "C");
    ws.commitTextEdit();
    const Project* project = ws.project();
    // The front element is the text under edit, as the discarded empty one left nothing behind. An
    // element without text compares unequal to "ABC" and fails too.
    appendCheckLine(
        project != nullptr && !project->elements.empty() && project->elements.front().text == "ABC",
        "emoji removed on commit", lines);
}

// The installed families, a named family, its faces and the fallback (checks 10 to 14).
void checkFonts(const TextTestFonts& fonts, std::vector<std::string>& lines) {
    const std::vector<std::string>& installed = installedFontFamilies();
    // Installed families beyond the listed ones do no harm; the number in the label is that of all
    // installed families, not of the listed ones.
    appendCheckLine(missingFamilies(fonts.listed, installed).empty(),
                    "installed families listed (" + std::to_string(installed.size()) + ")", lines);

    DesignElement f = textElement("Ag中", 0, 0, 40, 30, 10, "sans", false);
    f.id = makeId("el");
    // The width in "sans" is the baseline. The named family counts as used when the same text
    // comes out more than 0.05 wider or narrower, so the family passed in must differ from "sans"
    // in its advances.
    const double w1 = Gcode::measureText(f).width;
    f.fontFamily = fonts.namedFamily;
    appendCheckLine(Gcode::isFontFamilyAvailable(fonts.namedFamily) &&
                        std::abs(Gcode::measureText(f).width - w1) > 0.05 && hasOutline(f),
                    "named family changes outline, CJK fallback ok", lines);

    const std::vector<FontFaceEntry> faces = fontFaces(fonts.facesFamily);
    appendCheckLine(faces.size() >= 4, fonts.facesFamily + " faces: " + firstFaceStyles(faces),
                    lines);
    // Without a bold face no line is added at all, not a failing one, so the result is one line
    // shorter.
    if (const std::optional<FontFaceEntry> bold = firstBoldFace(faces)) {
        DesignElement g = f;
        g.fontFamily = fonts.facesFamily;
        g.fontFace = bold->name;
        const Font font = Gcode::makeFont(g, 10);
        // The name is read back from the font that was made, which shows that the requested face
        // was found and not replaced by another. The null test on the face must come first.
        appendCheckLine(font.face() && font.face()->info().postscriptName == bold->name,
                        "face " + bold->name + " used", lines);
    }

    DesignElement h = f;
    h.fontFamily = "NoSuchFontXYZ";
    // Both halves are needed: the family has to be reported as unavailable, and the text must
    // still get an outline from some other font.
    appendCheckLine(!Gcode::isFontFamilyAvailable("NoSuchFontXYZ") && hasOutline(h),
                    "missing family falls back", lines);
}

// The project's program and its JSON (checks 15 and 16).
void checkProject(const MacWS& ws, std::vector<std::string>& lines) {
    const Project* project = ws.project();
    if (project == nullptr) {
        return;
    }
    const std::vector<std::string> program = selfTestProgram(*ws.store(), *project);
    appendCheckLine(program.size() >= 21,
                    "G-code generated (" + std::to_string(program.size()) + " lines)", lines);

    // The project is encoded and decoded again, and the first element must still have the family
    // "sans" that textToolCheckLines set before the text was typed. If either direction fails, the
    // check line is left out.
    const std::optional<std::string> encoded = encodeJsonText(*project);
    const std::optional<Project> decoded =
        encoded ? decodeJsonText<Project>(*encoded) : std::optional<Project>();
    if (decoded) {
        appendCheckLine(
            !decoded->elements.empty() && decoded->elements.front().fontFamily == "sans",
            "project round-trips", lines);
    }
}

}  // namespace

const TextTestFonts& pinnedTextTestFonts() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const TextTestFonts fonts{
        "Liberation Mono",
        "Liberation Sans",
        {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "Liberation Mono", "Liberation Sans",
         "Loma", "WenQuanYi Micro Hei"}};
    return fonts;
}

std::string firstFaceStyles(std::span<const FontFaceEntry> faces) {
    std::vector<std::string> styles;
    // The template argument is spelled out because the literal 4 is an int and size() is a
    // std::size_t, and std::min needs one common type.
    for (std::size_t i = 0; i < std::min<std::size_t>(4, faces.size()); ++i) {
        styles.push_back(faces[i].style);
    }
    return describeList(styles);
}

std::optional<FontFaceEntry> firstBoldFace(std::span<const FontFaceEntry> faces) {
    for (const FontFaceEntry& face : faces) {
        std::string lower = face.style;
        // The style is lowered in a copy, so the returned face keeps its own spelling. The lambda
        // takes an unsigned char because std::tolower is undefined for negative values, which a
        // plain char can hold for bytes above 127.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Any position counts, so "Semibold" matches as well, and a "Bold Italic" listed before
        // "Bold" is the one returned.
        if (lower.find("bold") != std::string::npos) {
            return face;
        }
    }
    return std::nullopt;
}

std::vector<std::string> missingFamilies(std::span<const std::string> listed,
                                         std::span<const std::string> installed) {
    std::vector<std::string> missing;
    for (const std::string& family : listed) {
        // Names are compared exactly, including letter case. A family listed twice and not
        // installed is reported twice.
        if (std::find(installed.begin(), installed.end(), family) == installed.end()) {
            missing.push_back(family);
        }
    }
    return missing;
}

std::optional<std::vector<std::string>> textToolCheckLines(MacWS& ws, const TextTestFonts& fonts) {
    // Read before the fresh project and the test style are set, so that it holds the user's own
    // values.
    const TextStyle previousStyle = styleOf(ws);
    const std::optional<SelfTestWorkspaceSnapshot> snapshot = snapshotWorkspaceForSelfTest(ws);
    if (!snapshot) {
        return std::nullopt;
    }
    // Fixed values, since later checks depend on them: the size for the two-line height and the
    // family for the JSON round trip.
    applyStyle(ws, TextStyle{"sans", std::nullopt, 10, false, false});

    std::vector<std::string> lines;
    // The order matters: checkProject reads the text element that checkEditing leaves in the
    // project. checkFonts works on elements of its own that are not added to the project.
    checkEditing(ws, lines);
    checkFonts(fonts, lines);
    checkProject(ws, lines);

    applyStyle(ws, previousStyle);
    resetWorkspaceForSelfTest(ws, *snapshot);
    return lines;
}

}  // namespace pelkor
