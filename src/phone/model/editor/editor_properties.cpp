// editor_properties.cpp - The inspector's edits of one element: dimensions, image options,
// mode and fill, font and alignment; each one undo step handed to the store.
#include <cmath>

#include "app/store/app_store.h"
#include "phone/model/editor/dim_text.h"
#include "phone/model/editor/editor_model.h"
#include "phone/model/editor/element_box.h"
#include "phone/model/editor/element_edits.h"

namespace pelkor {

namespace {

// Turns each inspector action into one undo step on the draft. The edit methods hand a small
// change to editElement, which records the undo step, looks the element up by id, applies the
// change, then commits and notifies. Lengths are kept in millimetres and converted only at the
// edge: outwards in dimensionFields, back in commitDimension. The rules for geometry, crop and
// font size are left to functions such as applyDimension and alignElementOnBed, which see
// millimetres only.
constexpr double kMmPerInch = 25.4;

}  // namespace

// Any id without a case of its own, including the "edit" that inspectorTabId falls back to, gets
// the document icon.
std::string_view inspectorTabIcon(std::string_view tabId) {
    if (tabId == "engraving" || tabId == "engravingType") {
        return "draw-brush";
    }
    if (tabId == "font") {
        return "preferences-desktop-font";
    }
    if (tabId == "alignment") {
        return "format-justify-center";
    }
    return "document-edit";
}

// The tab list depends on the kind of selection, so a stored index can lie past its end. The sign
// is tested before the cast, because a negative index would turn into a huge unsigned one.
std::string_view EditorModel::inspectorTabId() const {
    const std::vector<EditorTab> tabs = bottomTabs(selectionKind());
    if (bottomTab >= 0 && static_cast<std::size_t>(bottomTab) < tabs.size()) {
        return tabs[static_cast<std::size_t>(bottomTab)].id;
    }
    return "edit";
}

// Just the exact text "inch" switches units; every other setting shows millimetres.
bool EditorModel::inchUnit() const {
    return store_.state().settings.unit == "inch";
}

double EditorModel::toDisplayLength(double mm) const {
    return inchUnit() ? mm / kMmPerInch : mm;
}

double EditorModel::fromDisplayLength(double shown) const {
    return inchUnit() ? shown * kMmPerInch : shown;
}

std::vector<DimFieldValue> EditorModel::dimensionFields(const DesignElement& element) const {
    const Rect box = editorElementBox(element);
    // The sync key is built from millimetres, not from the shown number, so it does not depend on
    // the unit. A box at x = 25.4 shows 1 in inches, while its key is made from 254 in either
    // unit.
    const auto field = [&](char axis, const char* title, double mm) {
        return DimFieldValue{axis, title, toDisplayLength(mm),
                             dimSyncKey(element.id, axis, mm * 10)};
    };
    return {
        field('x', "X", box.x), field('y', "Y", box.y), field('w', "W", box.width),
        field('h', "H", box.height),
        DimFieldValue{'r', "°", element.rotation, dimSyncKey(element.id, 'r', element.rotation)}};
}

// The undo step is pushed before the change is made. The draft is tested after that, and without
// one nothing is changed, committed or notified. An id that is not in the draft skips the change
// alone.
void EditorModel::editElement(const std::string& id,
                              const std::function<void(DesignElement&)>& change) {
    pushUndo();
    if (!draft) {
        return;
    }
    if (DesignElement* e = draftElement(id)) {
        change(*e);
    }
    commit();
    notify();
}

void EditorModel::commitDimension(char axis, const std::string& id, double value) {
    // Degrees have no unit setting and pass unconverted; a typed width of 2 inches becomes 50.8
    // mm.
    const double v = axis == 'r' ? value : fromDisplayLength(value);
    editElement(id, [&](DesignElement& e) { applyDimension(e, axis, v); });
}

void EditorModel::toggleFlipH(const std::string& id) {
    editElement(id, [](DesignElement& e) { e.flipH = !e.flipH; });
}

void EditorModel::toggleFlipV(const std::string& id) {
    editElement(id, [](DesignElement& e) { e.flipV = !e.flipV; });
}

void EditorModel::stepCrop(const std::string& id, double step) {
    editElement(id, [step](DesignElement& e) { adjustCrop(e, step); });
}

void EditorModel::setMode(const std::string& id, const std::string& mode) {
    // Capturing by reference is enough here, since editElement calls the change before it returns.
    editElement(id, [&mode](DesignElement& e) { e.mode = mode; });
}

void EditorModel::toggleFill(const std::string& id) {
    editElement(id, [](DesignElement& e) { e.fill = !e.fill; });
}

void EditorModel::stepFontSize(const std::string& id, double step) {
    editElement(id, [step](DesignElement& e) { stepElementFontSize(e, step); });
}

void EditorModel::setFontFamily(const std::string& id, const std::string& family) {
    editElement(id, [&family](DesignElement& e) { e.fontFamily = family; });
}

void EditorModel::toggleBold(const std::string& id) {
    editElement(id, [](DesignElement& e) { e.bold = !e.bold; });
}

void EditorModel::toggleItalic(const std::string& id) {
    editElement(id, [](DesignElement& e) { e.italic = !e.italic; });
}

void EditorModel::toggleUnderline(const std::string& id) {
    editElement(id, [](DesignElement& e) { e.underline = !e.underline; });
}

void EditorModel::alignSelected(std::optional<char> horizontal, std::optional<char> vertical) {
    if (!draft || !draft->selectedId) {
        return;
    }
    // The id and the bed size are copied out first, so nothing passed to editElement refers into
    // the draft it is about to work on.
    const std::string id = *draft->selectedId;
    const double bedW = draft->bedW;
    const double bedH = draft->bedH;
    editElement(id,
                [&](DesignElement& e) { alignElementOnBed(e, bedW, bedH, horizontal, vertical); });
}

}  // namespace pelkor
