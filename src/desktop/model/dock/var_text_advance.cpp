// var_text_advance.cpp - Variable-text records of text elements: default, store, step, job
// advance.
#include "desktop/model/dock/var_text_advance.h"

#include <algorithm>

#include "desktop/model/bars/arrange_selection.h"
#include "geometry/text/text_measure.h"

namespace pelkor {

// Ties an element's variable-text record to the text it draws. A template edit starts from the
// stored record, or from a default built on the element's own text, and ends in storeVarText, as a
// step does, so that record, text and box change together. A step first probes copies and opens an
// edit only when some record can move. The job hook is the automatic form of that step.
VarText varTextOrDefault(const DesignElement& element) {
    if (element.vt) {
        return *element.vt;
    }
    VarText record;
    record.templateText = element.text.value_or("");
    return record;
}

bool isVariableText(const DesignElement& element) {
    return element.type == "text" && element.vt && element.vt->mode != "normal";
}

void storeVarText(DesignElement& element, VarText record) {
    // Resolved before the next line moves the record away.
    std::string text = record.resolvedText();
    element.vt = std::move(record);
    // An empty result leaves the old text and box on the canvas, though the record is already
    // stored.
    if (element.type != "text" || text.empty()) {
        return;
    }
    element.text = std::move(text);
    Gcode::refitTextBox(element);
}

void setVarTextTemplate(Project& project, std::string_view id, const std::string& templateText) {
    auto it = std::find_if(project.elements.begin(), project.elements.end(),
                           [&](const DesignElement& e) { return e.id == id; });
    if (it == project.elements.end()) {
        return;
    }
    VarText record = varTextOrDefault(*it);
    record.templateText = templateText;
    storeVarText(*it, std::move(record));
}

void advanceVariableText(MacWS& ws, bool automatic, std::int64_t steps,
                         const std::optional<IdSet>& ids) {
    const Project* project = ws.project();
    if (ws.store() == nullptr || project == nullptr) {
        return;
    }
    const auto candidate = [&](const DesignElement& e) {
        // isVariableText comes first because it makes sure that `vt` is set before autoAdvance is
        // read.
        return isVariableText(e) && (!ids || ids->contains(e.id)) &&
               (!automatic || e.vt->autoAdvance);
    };
    bool ended = false;
    bool moves = false;
    for (const DesignElement& e : project->elements) {
        if (candidate(e)) {
            // Steps a copy, since this pass only asks who can move. Both flags may end up set,
            // when one text steps while another is at its end.
            VarText probe = *e.vt;
            (probe.advance(steps) ? moves : ended) = true;
        }
    }
    MacWS::Batch batch(ws);
    if (ended) {
        macFlash(ws, "变量文本已到末尾", "Variable text reached the end");
    }
    if (!moves) {
        return;  // nothing to step: no undo step either
    }
    ws.edit(!automatic, [&](Project& p) {
        for (DesignElement& e : p.elements) {
            if (!candidate(e)) {
                continue;
            }
            VarText next = *e.vt;
            // A record that cannot step is dropped with its copy, so that element keeps its
            // record, text and box.
            if (next.advance(steps)) {
                storeVarText(e, std::move(next));
            }
        }
    });
}

void advanceVarTextOnJobDone(MacWS& ws, const std::optional<std::string>& previous,
                             const std::optional<std::string>& next) {
    // Only the turn into "done" counts: "running" to "done" steps once, "done" to "done" does
    // nothing. A missing previous status differs from "done" too, so none to "done" also steps.
    if (next == "done" && previous != "done") {
        advanceVariableText(ws, true, 1, std::nullopt);
    }
}

}  // namespace pelkor
