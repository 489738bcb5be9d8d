// mac_ws_text.cpp - Typing text on the canvas: begin, update and commit of the open text.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/text/text_measure.h"
#include "geometry/text/text_outline.h"
#include "i18n/i18n.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

constexpr double kMinTextBox = 4;  // mm

DesignElement* findIn(Project& p, std::string_view id) {
    auto it = std::find_if(p.elements.begin(), p.elements.end(),
                           [&](const DesignElement& e) { return e.id == id; });
    return it != p.elements.end() ? &*it : nullptr;
}

// Unicode white space (every space, tab and line break) taken off the end, one character at a
// time.
std::string withoutTrailingWhiteSpace(std::string text) {
    auto end = static_cast<int32_t>(text.size());
    while (end > 0) {
        int32_t i = end;
        UChar32 cp = -1;
        U8_PREV(text.data(), 0, i, cp);
        if (cp < 0 || !u_isUWhiteSpace(cp)) {
            break;
        }
        end = i;
    }
    text.resize(static_cast<std::size_t>(end));
    return text;
}

// The box fitted to the text, at least 4 mm each way, its top-left corner at the edit's.
void fitToEdit(DesignElement& e, const MacWS::TextEdit& edit) {
    const Gcode::TextSize size = Gcode::measureText(e);
    e.w = std::max(size.width, kMinTextBox);
    e.h = std::max(size.height, kMinTextBox);
    e.x = edit.left;
    e.y = edit.top - e.h;
}

void setText(DesignElement& e, const std::string& text) {
    e.text = text;
    if (e.vt) {
        e.vt->templateText = text;
    }
}

}  // namespace

void MacWS::beginTextAt(Point model) {
    Batch batch(*this);
    commitTextEdit();
    ensureProject();
    const Project* active = project();
    if (active == nullptr) {
        return;
    }
    DesignElement e;
    e.id = makeId("el");
    e.type = "text";
    e.text = "";
    e.mode = "engrave";
    e.fill = true;
    e.visible = true;
    applyTextToolSettings(e);

    DesignElement probe = e;
    probe.text = "X";
    const double top = model.y + Gcode::measureText(probe).height / 2;
    const Gcode::TextSize size = Gcode::measureText(e);
    e.x = model.x;
    e.y = top - size.height;
    e.w = size.width;
    e.h = size.height;

    pushUndo();
    Project working = *active;
    working.elements.push_back(e);
    if (!store_->updateProject(std::move(working))) {
        dropLastUndo();  // refused: the store said why
        return;
    }
    notify(WsChange::Project);

    setSel({e.id});
    setTextEdit(TextEdit{e.id, true, model.x, top, std::nullopt});
    setFieldFocused(true);
}

void MacWS::beginTextEdit(std::string_view id) {
    if (textEdit_ && textEdit_->elId == id) {
        return;
    }
    Batch batch(*this);
    commitTextEdit();
    const Project* active = project();
    if (active == nullptr) {
        return;
    }
    auto it = std::find_if(active->elements.begin(), active->elements.end(),
                           [&](const DesignElement& e) { return e.id == id; });
    if (it == active->elements.end() || it->type != "text" || it->locked) {
        return;
    }
    const DesignElement original = *it;
    // The corner kept while typing is where the text is drawn: a box that does not fit its
    // text (one made elsewhere, or resized) draws it by its alignment, not at the box's corner.
    const DesignElement drawn = Gcode::textBoxOrigin(original);
    pushUndo();
    setSel({original.id});
    setTextEdit(TextEdit{original.id, false, drawn.x, drawn.y + drawn.h, original});
    setFieldFocused(true);
}

std::optional<DesignElement> MacWS::editingElement() const {
    const Project* active = project();
    if (!textEdit_ || active == nullptr) {
        return std::nullopt;
    }
    for (const DesignElement& e : active->elements) {
        if (e.id == textEdit_->elId) {
            return e;
        }
    }
    return std::nullopt;
}

void MacWS::updateTextEdit(const std::string& text) {
    const Project* active = project();
    if (!textEdit_ || active == nullptr) {
        return;
    }
    Project working = *active;
    DesignElement* e = findIn(working, textEdit_->elId);
    if (e == nullptr) {
        return;
    }
    setText(*e, text);
    fitToEdit(*e, *textEdit_);
    store_->updateProject(std::move(working));
    notify(WsChange::Project);
}

void MacWS::commitTextEdit() {
    if (!textEdit_) {
        return;
    }
    Batch batch(*this);
    const TextEdit edit = *textEdit_;
    setTextEdit(std::nullopt);
    setFieldFocused(false);
    const Project* active = project();
    if (active == nullptr) {
        return;
    }
    Project working = *active;
    DesignElement* e = findIn(working, edit.elId);
    if (e == nullptr) {
        return;
    }

    const Gcode::OutlinableText kept =
        Gcode::outlinableText(e->text.value_or(""), e->fontFamily, e->fontFace, e->bold, e->italic);
    if (kept.dropped) {
        store_->setFlash(I18n::text("emojiRemoved", store_->state().settings.language));
    }
    const std::string cleaned = withoutTrailingWhiteSpace(kept.text);
    // Only white space is left exactly when nothing is left after the trailing trim.
    if (!cleaned.empty()) {
        setText(*e, cleaned);
        fitToEdit(*e, edit);
        bool unchanged = false;
        if (!edit.isNew && edit.original) {
            // Reopened and left as it was: keep its box too, though it only fits the text now.
            DesignElement fittedOriginal = *edit.original;
            fitToEdit(fittedOriginal, edit);
            unchanged = *e == fittedOriginal;
            if (unchanged) {
                *e = *edit.original;
            }
        }
        const std::string id = e->id;
        store_->updateProject(std::move(working));
        if (unchanged) {
            dropLastUndo();
        } else if (!redoStack_.empty()) {
            redoStack_.clear();
            notify(WsChange::History);
        }
        setSel({id});
    } else {
        const std::string id = e->id;
        std::erase_if(working.elements, [&](const DesignElement& x) { return x.id == id; });
        store_->updateProject(std::move(working));
        if (edit.isNew) {
            dropLastUndo();
        }
        setSel({});
    }
    notify(WsChange::Project);
    setTool("select");
}

}  // namespace pelkor
