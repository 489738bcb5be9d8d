// editor_insert.cpp - The code sheet, the text dialog and picked pictures: new elements and
// edits of codes and texts, each one undo step handed to the store.
#include <algorithm>
#include <utility>

#include "app/store/app_store.h"
#include "geometry/text/code_strokes.h"
#include "geometry/text/text_measure.h"
#include "geometry/text/text_outline.h"
#include "model/text/unicode_text.h"
#include "phone/model/editor/editor_model.h"
#include "phone/model/editor/element_edits.h"
#include "phone/model/editor/import_photo.h"
#include "platform/awaitables.h"
#include "platform/task.h"

namespace pelkor {

namespace {

// Stands in when the sheet's text is empty after trimming, and when a selected code element has no
// text of its own.
constexpr std::string_view kDefaultCodeText = "PELKOR";
// Share of the shorter bed side handed to the code generators as the size: on a 400 × 300 bed that
// is 300 * 0.55 = 165.
constexpr double kCodeBedShare = 0.55;
constexpr double kNewFontSize = 16;

// The members every new element of the sheet, dialog or picker shares.
DesignElement newElement(std::string type) {
    DesignElement e;
    e.type = std::move(type);
    e.w = 0;
    e.h = 0;
    e.fontSize = kNewFontSize;
    e.fontFamily = "sans";
    e.mode = "engrave";
    return e;
}

// Takes its arguments by value because they must outlive the wait below. The editor comes as a
// weak handle, so a picture may still be in work when the editor goes.
Task<void> readAndInsertPhoto(WorkerGroup::Ref workers, std::weak_ptr<EditorModel*> self,
                              std::filesystem::path file, std::filesystem::path target) {
    // The editor's going stops it: the picture would be removed anyway.
    auto store = onWorker(std::move(workers), [file, target](const CancelToken& stop) {
        // Both paths are copied into the worker's function; `target` is needed again after the
        // wait, to remove the file.
        return saveImportJPEG(file, target, stop);
    });
    const std::optional<StoredPicture> stored = co_await store;
    auto alive = self.lock();
    if (!alive) {
        // With an error code the removal doesn't throw when no file was written or it can't be
        // deleted.
        std::error_code ec;
        std::filesystem::remove(target, ec);  // nothing will refer to it
        co_return;
    }
    EditorModel& editor = **alive;
    // Counted down before the outcome is looked at, so that a refused picture also balances the
    // increment in importPhotoFile.
    editor.photoImportFinished();
    if (!stored) {
        editor.store().flashKey("importFailed");
        co_return;
    }
    editor.insertPhoto(*stored);
}

}  // namespace

// ---- Codes

void EditorModel::applyCodes() {
    std::string codeText = trimWhitespace(barcodeDraft);
    if (codeText.empty()) {
        codeText = kDefaultCodeText;
    }
    if (!draft) {
        return;
    }
    const double size = std::min(draft->bedW, draft->bedH) * kCodeBedShare;
    const std::optional<CodeStrokes> code =
        codesIsQr ? qrCodePaths(codeText, size) : code128Paths(codeText, size);
    // A stroke needs at least two points. This check comes before pushUndo, so a refused text
    // leaves no undo step, and the sheet stays open for another try.
    if (!code || code->points.size() < 2) {
        store_.flashKey("codeFailed");
        notify();
        return;
    }
    pushUndo();
    if (codesEditingId) {
        if (DesignElement* e = draftElement(codesEditingId)) {
            updateCodeElement(*e, codeText, *code, codesIsQr);
        }
    } else {
        DesignElement e = newElement("barcode");
        // Centred by the size the generator returned, not the one asked for: a code 165 wide on a
        // 400 bed gets x = (400 - 165) / 2 = 117.5.
        e.x = (draft->bedW - code->width) / 2;
        e.y = (draft->bedH - code->height) / 2;
        e.name = codesIsQr ? "QR" : "Code128";
        updateCodeElement(e, codeText, *code, codesIsQr);
        // The id has to be read before the element is moved into the list, since the move may
        // empty it.
        draft->selectedId = e.id;
        draft->elements.push_back(std::move(e));
    }
    commit();
    showCodes = false;
    tool = "select";
    notify();
}

void EditorModel::codesCancelled() {
    showCodes = false;
    notify();
}

void EditorModel::editSelectedCode() {
    const DesignElement* e = selectedElement();
    if (e == nullptr || e->type != "barcode") {
        return;
    }
    // A set id makes applyCodes rebuild this element instead of adding another one.
    codesEditingId = e->id;
    // Either field can mark the element as Code 128; without such a mark it opens as a QR code.
    codesIsQr = e->fontFamily != "code128" && e->src != "code128";
    barcodeDraft = e->text.value_or(std::string(kDefaultCodeText));
    showCodes = true;
    notify();
}

// ---- Texts

void EditorModel::applyText() {
    const DesignElement* selected = selectedElement();
    const Gcode::OutlinableText kept =
        selected ? Gcode::outlinableText(textDraft, selected->fontFamily, selected->fontFace,
                                         selected->bold, selected->italic)
                 : Gcode::outlinableText(textDraft, "", std::nullopt, false, false);
    showTextDlg = false;
    if (kept.dropped) {
        showEmojiWarn = true;
    }
    // Trimmed after the filter, so a text made up only of dropped characters and blanks counts as
    // empty and becomes the sample text.
    std::string body = trimWhitespace(kept.text);
    if (body.empty()) {
        body = text("defaultTextSample");
    }
    if (!textDlgCreate) {
        if (draft && draft->selectedId) {
            pushUndo();
            if (DesignElement* e = draftElement(draft->selectedId)) {
                e->text = body;
                Gcode::refitTextBox(*e);
            }
            commit();
        }
        notify();
        return;
    }
    if (!draft) {
        notify();
        return;
    }
    pushUndo();
    DesignElement e = newElement("text");
    e.text = body;
    e.fill = true;
    e.x = pendingText.x;
    e.y = pendingText.y;
    // The box starts at 0 × 0 and must be fitted to the text first, because the limits below are
    // worked out from its width and height.
    Gcode::refitTextBox(e);
    // Keeps the box on the bed: at bed width 400 a text 60 wide placed at 380 moves to 340. For a
    // text 500 wide the inner max turns the limit of -100 into 0, so it starts at the left edge.
    e.x = std::min(std::max(draft->bedW - e.w, 0.0), std::max(e.x, 0.0));
    e.y = std::min(std::max(draft->bedH - e.h, 0.0), std::max(e.y, 0.0));
    draft->selectedId = e.id;
    draft->elements.push_back(std::move(e));
    commit();
    tool = "select";
    notify();
}

void EditorModel::textCancelled() {
    showTextDlg = false;
    notify();
}

void EditorModel::emojiWarnClosed() {
    showEmojiWarn = false;
    notify();
}

void EditorModel::editSelectedText() {
    const DesignElement* e = selectedElement();
    textDraft = e && e->text ? *e->text : text("defaultTextSample");
    // Makes applyText change the selected element rather than add a new one at `pendingText`.
    textDlgCreate = false;
    showTextDlg = true;
    notify();
}

// ---- Pictures

void EditorModel::importPhotoFile(std::filesystem::path file) {
    tool = "select";
    // Counted before the task is spawned, so the notification below already reports the import as
    // running.
    ++photoImports_;
    notify();
    (void)spawn(store_.executor(),
                readAndInsertPhoto(workers_, self_, std::move(file), store_.newPhotoFile()));
}

void EditorModel::importerClosed() {
    showImporter = false;
    notify();
}

void EditorModel::photoImportFinished() {
    photoImports_ = std::max(0, photoImports_ - 1);
}

void EditorModel::insertPhoto(const StoredPicture& stored) {
    // The draft can have been dropped while the workers read the picture, as loadDraft does when
    // no project is active.
    if (!draft) {
        return;
    }
    pushUndo();
    const PhotoSize size = photoSizeOnBed(draft->bedW, draft->bedH, stored.width, stored.height);
    DesignElement e = newElement("image");
    e.w = size.w;
    e.h = size.h;
    e.x = (draft->bedW - e.w) / 2;
    e.y = (draft->bedH - e.h) / 2;
    e.src = stored.file.string();
    e.name = "Photo";
    draft->selectedId = e.id;
    draft->elements.push_back(std::move(e));
    commit();
    tool = "select";
    notify();
}

}  // namespace pelkor
