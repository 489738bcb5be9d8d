// mac_ws_selection.cpp - Edits of the selected elements' properties, and the edited text's fit.
#include "desktop/model/workspace/mac_ws.h"

#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/model/workspace/element_offset.h"
#include "geometry/text/text_measure.h"

namespace pelkor {

namespace {

// Changes properties of the selected elements. Most setters hand a small change through
// editSelectedTexts to underSelectionRule, which decides whether an undo step is recorded. While a
// text edit is open no step is added, and the edited text's box is measured again afterwards. An
// element's y is its lower edge here and y + h its top, so text that grows in height needs a new y
// to keep its top in place.
constexpr double kMinTextBox = 4;  // mm

bool isText(const DesignElement& e) {
    return e.type == "text";
}

// Lays a text out again in its box by its alignment; only the box is written back.
void relayout(DesignElement& e) {
    if (!isText(e)) {
        return;
    }
    Gcode::refitTextBox(e);
}

Gcode::TextSize measuredBox(const DesignElement& e) {
    const Gcode::TextSize size = Gcode::measureText(e);
    // Keeps the box from shrinking to nothing with empty or tiny text: a measured 0 by 3 becomes 4
    // by 4.
    return {std::max(size.width, kMinTextBox), std::max(size.height, kMinTextBox)};
}

}  // namespace

// Runs an edit on the current selection, and does nothing if it is empty. The run callback must
// use the undo flag it receives, not the caller's, or an open text edit would gain extra steps.
void MacWS::underSelectionRule(bool undo, const std::function<void(bool, const IdSet&)>& run) {
    if (sel_.empty()) {
        return;
    }
    // A copy, so the set stays the same for the whole run even if the selection changes meanwhile.
    const IdSet ids = sel_;
    if (!textEdit_) {
        run(undo, ids);
        return;
    }
    // The text edit recorded its own snapshot when it began.
    run(false, ids);
    // Has to follow the run, as the box depends on the properties just changed.
    remeasureEditedText();
}

// Despite its name it reaches every unlocked selected element, not only texts, so a change meant
// for texts must test the type itself.
void MacWS::editSelectedTexts(bool undo, const ElementChange& change) {
    underSelectionRule(undo, [&](bool u, const IdSet& ids) { editSelection(u, ids, change); });
}

void MacWS::moveSelection(bool undo, double dx, double dy) {
    editSelectedTexts(undo, [dx, dy](DesignElement& e) { offsetElement(e, dx, dy); });
}

void MacWS::alignSelection(bool undo, std::string_view mode, const Rect& reference) {
    editSelectedTexts(undo, [&](DesignElement& e) { alignElement(e, mode, reference); });
}

void MacWS::shiftSelectionByMap(bool undo, const std::map<std::string, double>& offsets,
                                bool horizontal) {
    editSelectedTexts(undo, [&](DesignElement& e) { shiftElementByMap(e, offsets, horizontal); });
}

void MacWS::resizeSelection(bool undo, bool byWidth, const Rect& reference,
                            const MatchSizeStep& matchSize) {
    editSelectedTexts(undo, [&](DesignElement& e) { matchSize(e, byWidth, reference); });
}

void MacWS::setSelectionDouble(bool undo, double value,
                               const std::function<void(DesignElement&, double)>& change) {
    editSelectedTexts(undo, [&](DesignElement& e) { change(e, value); });
}

void MacWS::setSelectionFlag(bool undo, bool value,
                             const std::function<void(DesignElement&, bool)>& change) {
    editSelectedTexts(undo, [&](DesignElement& e) { change(e, value); });
}

void MacWS::setSelectionString(
    bool undo, const std::string& value,
    const std::function<void(DesignElement&, const std::string&)>& change) {
    editSelectedTexts(undo, [&](DesignElement& e) { change(e, value); });
}

void MacWS::setSelectionFont(bool undo, const std::string& family,
                             const std::optional<std::string>& face) {
    // A code's font family names its symbology: only texts take a font.
    editSelectedTexts(undo, [&](DesignElement& e) {
        if (!isText(e)) {
            return;
        }
        e.fontFamily = family;
        // Set together with the family: an absent face clears the one that went with the former
        // family.
        e.fontFace = face;
        relayout(e);
    });
}

// The body gets the whole project and the set, so unlike with editSelectedTexts locked elements
// are not filtered out for it.
void MacWS::editSelectedDouble(bool undo, double value,
                               const std::function<void(Project&, const IdSet&, double)>& body) {
    underSelectionRule(undo, [&](bool u, const IdSet& ids) {
        editWithSet(u, ids, [&](Project& p, const IdSet& set) { body(p, set, value); });
    });
}

void MacWS::editSelectedSimple(bool undo, const SetChange& body) {
    underSelectionRule(undo, [&](bool u, const IdSet& ids) { editWithSet(u, ids, body); });
}

void MacWS::setSelectionAlignX(bool undo, const std::string& value) {
    setSelectionString(undo, value, [](DesignElement& e, const std::string& v) {
        // The middle is stored as no value, so it reads the same as a text that was never aligned.
        e.alignX = v == "middle" ? std::nullopt : std::optional<std::string>(v);
    });
}

void MacWS::setSelectionAlignY(bool undo, const std::string& value) {
    setSelectionString(undo, value, [](DesignElement& e, const std::string& v) {
        e.alignY = v;
        // Choosing a vertical alignment also replaces the spacing the text had.
        e.vSpace = 2;
        relayout(e);
    });
}

void MacWS::setHSpace1(bool undo) {
    editSelectedTexts(undo, [](DesignElement& e) {
        e.hSpace = 1;
        relayout(e);
    });
}

void MacWS::setVSpace2(bool undo) {
    editSelectedTexts(undo, [](DesignElement& e) {
        e.vSpace = 2;
        relayout(e);
    });
}

void MacWS::setVSpace8(bool undo) {
    editSelectedTexts(undo, [](DesignElement& e) {
        e.vSpace = 8;
        relayout(e);
    });
}

void MacWS::resetTextSpacing(bool undo) {
    editSelectedTexts(undo, [](DesignElement& e) {
        e.hSpace.reset();
        e.vSpace.reset();
        e.alignX.reset();
        e.alignY.reset();
        // Comes after all four resets, so the layout sees none of the old values.
        relayout(e);
    });
}

void MacWS::setSelectionText(bool undo, const std::string& text) {
    editSelectedTexts(undo, [&](DesignElement& e) {
        // Taken before the box changes, so the text grows downwards from a fixed top: y 10 and
        // height 5 give top 15, and a new height of 8 gives y 7.
        const double top = e.y + e.h;
        e.text = text;
        if (e.vt) {
            // The template follows the typed text, so the two don't drift apart.
            e.vt->templateText = text;
        }
        // A code's data is not laid out as text; its box stays.
        if (!isText(e)) {
            return;
        }
        const Gcode::TextSize box = measuredBox(e);
        e.w = box.width;
        e.h = box.height;
        e.y = top - box.height;
    });
}

void MacWS::remeasureEditedText() {
    if (!textEdit_) {
        return;
    }
    const Project* active = project();
    if (active == nullptr) {
        return;
    }
    Project working = *active;
    auto it = std::find_if(working.elements.begin(), working.elements.end(),
                           [&](const DesignElement& e) { return e.id == textEdit_->elId; });
    if (it == working.elements.end()) {
        return;
    }
    const Gcode::TextSize box = measuredBox(*it);
    it->w = box.width;
    it->h = box.height;
    // The corner comes from the text edit, not from the element, so repeated measuring can't make
    // the text creep: top 50 and height 12 give y 38.
    it->x = textEdit_->left;
    it->y = textEdit_->top - box.height;
    // No snapshot and no notice of its own: the edit it follows has sent one.
    store_->updateProject(std::move(working));
}

// Changes only the element it is given; storing that element in the project is up to the caller.
void MacWS::applyTextToolSettings(DesignElement& element) const {
    element.fontFamily = textFamily_;
    element.fontFace = textFace_;
    element.fontSize = textSize_;
    element.bold = textBold_;
    element.italic = textItalic_;
}

}  // namespace pelkor
