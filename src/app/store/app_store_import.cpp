// app_store_import.cpp - Files the user picks become projects: pictures, SVG, backups, G-code.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "app/files/backup_file.h"
#include "app/files/kept_file.h"
#include "app/files/picture.h"
#include "app/import/gcode_file_text.h"
#include "app/import/import_blob.h"
#include "app/import/svg_import.h"
#include "app/import/svg_reader.h"
#include "app/import/text_decoding.h"
#include "app/services/device_session.h"
#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "app/store/state_snapshot.h"
#include "app/store/stored_state.h"
#include "gcode/check/sanitize_imported.h"
#include "i18n/i18n.h"
#include "model/text/json_record.h"
#include "model/text/unicode_text.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

constexpr int kPhotoJpegQuality = 85;
constexpr double kPhotoBedShare = 0.7;
constexpr double kPhotoMinSideMm = 10;

template <class List>
std::size_t cutTo(List& list, std::size_t limit) {
    if (list.size() <= limit) {
        return 0;
    }
    const std::size_t dropped = list.size() - limit;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(limit), list.end());
    return dropped;
}

// Whether the dispatcher takes the file as a photo: asked so, or by its extension.
bool isPhotoImport(const ImportBlob& blob, bool asPhoto) {
    return !blob.tooBig && (asPhoto || isImageExtension(blob.ext) || blob.looksLikeImage);
}

// "NC 8000 lines", and what was cut when the file did not fit.
std::string gcodeLabelText(const ImportedGcode& imported) {
    const std::string kept = std::to_string(imported.lines.size());
    if (imported.fileLines > imported.lines.size()) {
        return "NC " + kept + " of " + std::to_string(imported.fileLines) + " lines (file cut)";
    }
    const std::string counted = imported.lines.size() == 1 ? "NC 1 line" : "NC " + kept + " lines";
    if (imported.shortenedLines > 0) {
        return counted + " (long lines cut)";
    }
    return counted;
}

DesignElement gcodeLabel(std::string text) {
    DesignElement label;
    label.type = "text";
    label.x = 40;
    label.y = 80;
    label.w = 120;
    label.h = 18;
    label.text = std::move(text);
    label.fontSize = 16;
    label.fontFamily = "sans";
    label.mode = "mark";
    return label;
}

// Why shapes of an SVG drawing were left out, for the console.
std::string svgLeftOutText(const SvgReadNotes& notes) {
    std::string text;
    if (notes.stoppedAtPointLimit) {
        text += "; the limit of " + std::to_string(kMaxSvgImportPoints) +
                " points was reached and the shapes after it were left out";
    }
    if (notes.outOfReach > 0) {
        text += "; " + std::to_string(notes.outOfReach) + " shapes beyond ±" +
                std::to_string(static_cast<int>(kMaxSvgCoordinateMm / 1000)) + " m were left out";
    }
    if (notes.overElementLimit > 0) {
        text += "; " + std::to_string(notes.overElementLimit) + " more were left out: at most " +
                std::to_string(kMaxSvgElements) + " shapes are read";
    }
    if (!notes.stoppedAtPointLimit && notes.outOfReach == 0 && notes.overElementLimit == 0) {
        text += ": more than " + std::to_string(kMaxSvgCharacters) + " characters";
    }
    return text;
}

double pixelSize(std::optional<double> given, int decoded) {
    if (given && std::isfinite(*given)) {
        return std::max(*given, 1.0);
    }
    return std::max(static_cast<double>(decoded), 1.0);
}

// The image element of a stored picture, centred on a work area of bedW × bedH.
DesignElement photoElement(const StoredPicture& stored, std::string_view name, double bedW,
                           double bedH, std::optional<double> pixelWidth = std::nullopt,
                           std::optional<double> pixelHeight = std::nullopt) {
    const double pw = pixelSize(pixelWidth, stored.width);
    const double ph = pixelSize(pixelHeight, stored.height);
    // Never enlarged: a small picture lands one pixel to the millimetre.
    const double k = std::min({kPhotoBedShare * bedH / ph, kPhotoBedShare * bedW / pw, 1.0});
    DesignElement photo;
    photo.type = "image";
    photo.w = std::max(kPhotoMinSideMm, pw * k);
    photo.h = std::max(kPhotoMinSideMm, ph * k);
    photo.x = (bedW - photo.w) / 2;
    photo.y = (bedH - photo.h) / 2;
    photo.src = stored.file.string();
    photo.name = std::string(name);
    photo.fontSize = 16;
    photo.fontFamily = "sans";
    photo.mode = "engrave";
    return photo;
}

// The console line that says why a picture file could not be imported.
void tellPictureProblem(AppStore& store, std::string_view name, std::string_view problem) {
    store.noteInConsole("! import: " + std::string(name) + " was not imported. " +
                        std::string(problem));
}

// A picked file as the worker read it; an SVG drawing and a backup also read and measured
// there.
struct PickedFile {
    ImportBlob blob;
    std::optional<SvgImport> svg;
    std::optional<BackupContents> backup;
};

}  // namespace

void AppStore::flashCount(std::string_view key, std::size_t n) {
    flashWith(I18n::countKey(key, n), {{"{n}", std::to_string(n)}});
}

// ---- Picked files

void AppStore::importPickedFile(std::filesystem::path file, bool asPhoto,
                                std::function<void(bool)> done, PhotoIntoActive intoActive) {
    // The task owns itself; it checks that the store is still there when the read is done.
    (void)spawn(executor_, readAndImport(self_, std::move(file), asPhoto, std::move(done),
                                         std::move(intoActive)));
}

Task<void> AppStore::readAndImport(std::weak_ptr<AppStore*> self, std::filesystem::path file,
                                   bool asPhoto, std::function<void(bool)> done,
                                   PhotoIntoActive intoActive) {
    auto alive = self.lock();
    if (!alive) {
        co_return;
    }
    // An SVG drawing is read and measured on the worker too: only its project is made here.
    const auto [bedW, bedH] = (*alive)->newProjectBed();
    // A file the program kept in any of its folders imports whole at the size it was written.
    const std::uint64_t backupLimit =
        isKeptByProgram(file, (*alive)->keepFolders()) ? kMaxKeptImportBytes : kMaxBackupBytes;
    std::optional<WorkNotice> notice;
    notice.emplace((*alive)->readingNotice(file.filename().string()));
    const std::function<void(double)> told = notice->progress();
    const std::function<void()> beforeRead = (*alive)->services_.beforePickedFileRead;
    alive.reset();
    // Named, not a temporary of the co_await expression: GCC 12 may destroy such a temporary
    // twice.
    auto read = onWorker(workersOf(self), [file, asPhoto, bedW, bedH, backupLimit, told,
                                           beforeRead](const CancelToken& stop) {
        if (beforeRead) {
            beforeRead();
        }
        const bool json = toLowerCase(file.extension().string()) == ".json";
        PickedFile picked{readImportBlob(file, std::max<std::uint64_t>(kMaxPickedFileBytes,
                                                                       json ? backupLimit : 0)),
                          std::nullopt, std::nullopt};
        if (picked.blob.tooBig && json) {
            picked.backup = backupTooLarge(picked.blob.size, backupLimit);
            return picked;
        }
        if (picked.blob.tooBig || isPhotoImport(picked.blob, asPhoto)) {
            return picked;
        }
        stop.throwIfCancelled();  // the store has gone: nothing takes what is read
        if (picked.blob.ext == "svg") {
            picked.svg = readSvgImport(picked.blob.data, bedW, bedH);
        } else if (picked.blob.ext == "json") {
            picked.backup = readBackup(picked.blob.data, backupLimit, told);
        } else {
            return picked;
        }
        // Freed here, not where the result lands: letting go of a large block makes the
        // allocator merge the many small ones the reading freed, tens of milliseconds.
        std::string().swap(picked.blob.data);
        return picked;
    });
    PickedFile picked = co_await read;
    notice.reset();
    ImportBlob& blob = picked.blob;
    alive = self.lock();
    if (!alive) {
        co_return;
    }
    if (picked.svg) {
        const bool imported = importSvg(**alive, blob.name, std::move(*picked.svg));
        if (done) {
            done(imported);
        }
        co_return;
    }
    if (picked.backup) {
        const bool imported = (*alive)->importReadBackup(blob.name, std::move(*picked.backup));
        if (done) {
            done(imported);
        }
        co_return;
    }
    if (!isPhotoImport(blob, asPhoto)) {
        const bool imported = (*alive)->importFile(blob, asPhoto);
        if (done) {
            done(imported);
        }
        co_return;
    }
    // Only a photo that becomes a project of its own needs room in the library.
    const bool intoOpenProject = intoActive && (*alive)->activeProject() != nullptr;
    if (!intoOpenProject && (*alive)->refuseWhenFull()) {
        if (done) {
            done(false);
        }
        co_return;
    }
    // Decoding and encoding a large picture takes seconds: a worker does it, and the store
    // takes the stored file here, on the main thread.
    const std::filesystem::path photoFile = (*alive)->newPhotoFile();
    alive.reset();
    // The store's going stops it: what it makes would be dropped.
    auto prepare =
        onWorker(workersOf(self), [data = std::make_shared<const std::string>(std::move(blob.data)),
                                   photoFile](const CancelToken& stop) {
            std::string problem;
            std::optional<StoredPicture> stored =
                storePictureAsJpeg(data, photoFile, kPhotoJpegQuality, &problem, stop);
            return std::pair{std::move(stored), std::move(problem)};
        });
    const auto [stored, problem] = co_await prepare;
    alive = self.lock();
    if (!alive) {
        std::error_code ec;
        std::filesystem::remove(photoFile, ec);  // no project will refer to it
        co_return;
    }
    AppStore& store = **alive;
    bool added = false;
    {
        Batch batch(store);
        const Project* active = store.activeProject();
        if (stored && intoActive && active != nullptr) {
            // Told first: a refusal of the edit that adds it tells its own reason after this.
            store.flashKey("flashPhotoAdded");
            intoActive(photoElement(*stored, blob.name, active->bedW, active->bedH));
            added = true;
        } else {
            // A project that could not be made said why.
            added = stored && store.addStoredPhoto(*stored, blob.name);
        }
        if (!stored) {
            tellPictureProblem(store, blob.name, problem);
            store.flashKey("importFailed");
        } else if (!added) {
            std::error_code ec;
            std::filesystem::remove(stored->file, ec);  // no project refers to it
        }
    }
    if (done) {
        done(added);
    }
}

bool AppStore::importFile(const ImportBlob& blob, bool asPhoto) {
    Batch batch(*this);
    if (blob.tooBig && blob.ext == "json") {
        return importReadBackup(blob.name, backupTooLarge(blob.size, kMaxBackupBytes));
    }
    if (blob.tooBig) {
        flashKey("importFailed");
        return false;
    }
    if (isPhotoImport(blob, asPhoto)) {
        if (refuseWhenFull()) {
            return false;
        }
        const bool added = addPhoto(blob.data, blob.name);
        if (!added) {
            flashKey("importFailed");
        }
        return added;
    }
    if (blob.ext == "svg") {
        const auto [bedW, bedH] = newProjectBed();
        return importSvg(*this, blob.name, readSvgImport(blob.data, bedW, bedH));
    }
    if (blob.ext == "json") {
        return importReadBackup(blob.name, readBackup(blob.data));
    }
    if (isGcodeExtension(blob.ext) || blob.ext.empty()) {
        // A comment in an old code page must not cost the program: its words are ASCII.
        const std::string program = decodeUtf8OrLatin1(blob.data);
        if (blob.ext.empty() && !looksLikeGcode(program)) {
            flashKey("flashUnsupported");
            return false;
        }
        return importGcode(program, blob.name);
    }
    // ASCII text is UTF-8 text: one check serves both.
    const std::optional<std::string> text = decodeUtf8(blob.data);
    if (!text || !looksLikeGcode(*text)) {
        flashKey("flashUnsupported");
        return false;
    }
    return importGcode(*text, blob.name);
}

// ---- SVG

bool importSvg(AppStore& store, std::string_view fileName, SvgImport drawing) {
    AppStore::Batch batch(store);
    const std::string name(fileName);
    if (!drawing.decoded) {
        store.flashKey("importFailed");
        return false;
    }
    const SvgReadNotes& notes = drawing.notes;
    if (notes.tooLarge) {
        store.noteInConsole("! SVG import: " + name + " refused as too large" +
                            svgLeftOutText(notes));
        store.flashKey("flashSvgTooLarge");
        return false;
    }
    if (drawing.designBytes > kMaxImportedDesignBytes) {
        store.noteInConsole("! SVG import: " + name + " refused: its design would take " +
                            std::to_string(drawing.designBytes) + " bytes, more than " +
                            std::to_string(kMaxImportedDesignBytes));
        store.flashWith("flashDesignTooLarge",
                        {{"{mb}", std::to_string(wholeMegabytes(drawing.designBytes))},
                         {"{max}", std::to_string(kMaxImportedDesignBytes >> 20)}});
        return false;
    }
    if (store.refuseWhenStateWouldPass(drawing.designBytes)) {
        return false;
    }
    SharedProject made = store.createProject(importTitle(name, "SVG"));
    if (!made) {
        return false;
    }
    Project project = *made;
    project.elements = std::move(drawing.elements);
    const std::size_t count = project.elements.size();
    if (!store.updateProject(std::move(project))) {
        store.takeBackProject(made->id);
        return false;
    }
    if (notes.stoppedAtPointLimit || notes.outOfReach > 0 || notes.overElementLimit > 0) {
        store.noteInConsole("! SVG import: " + std::to_string(count) + " shapes of " + name +
                            " imported" + svgLeftOutText(notes));
    }
    if (notes.overElementLimit > 0) {
        store.flashWith("flashSvgImportedPartial",
                        {{"{n}", std::to_string(count)},
                         {"{left}", std::to_string(notes.overElementLimit)},
                         {"{max}", std::to_string(kMaxSvgElements)}});
    } else {
        store.flashCount("flashSvgImported", count);
    }
    return true;
}

// ---- Photos

bool AppStore::importImage(const Picture& image, double scale) {
    if (!std::isfinite(scale) || scale <= 0) {
        scale = 1;
    }
    std::optional<std::string> jpeg = encodeJpeg(image, kPhotoJpegQuality);
    if (!jpeg) {
        flashKey("importFailed");
        return false;
    }
    return addPhoto(*jpeg, "Photo", std::max(1.0, image.width * scale),
                    std::max(1.0, image.height * scale));
}

std::filesystem::path AppStore::importsFolder() const {
    std::error_code ec;
    return std::filesystem::absolute(services_.dataDir, ec) / "imports";
}

std::filesystem::path AppStore::newPhotoFile() const {
    return importsFolder() / (makeId("img") + ".jpg");
}

bool AppStore::addPhoto(std::string_view data, std::string_view name,
                        std::optional<double> pixelWidth, std::optional<double> pixelHeight) {
    std::string problem;
    const std::optional<StoredPicture> stored =
        storePictureAsJpeg(data, newPhotoFile(), kPhotoJpegQuality, &problem);
    if (!stored) {
        tellPictureProblem(*this, name, problem);
        return false;
    }
    return addStoredPhoto(*stored, name, pixelWidth, pixelHeight);
}

bool AppStore::addStoredPhoto(const StoredPicture& stored, std::string_view name,
                              std::optional<double> pixelWidth, std::optional<double> pixelHeight) {
    Batch batch(*this);
    SharedProject made = createProject(importTitle(name, "Photo"));
    if (!made) {
        return false;
    }
    Project project = *made;
    project.elements = {
        photoElement(stored, name, project.bedW, project.bedH, pixelWidth, pixelHeight)};
    if (!updateProject(std::move(project))) {
        takeBackProject(made->id);
        return false;
    }
    flashKey("flashPhotoAdded");
    return true;
}

// ---- Backups

bool AppStore::importBackup(std::string_view data, std::size_t* notImported, bool* replaced,
                            bool* refused) {
    BackupContents contents = readBackup(data);
    const bool replacing = contents.kind == BackupContents::Kind::ReplaceState;
    const bool imported = importBackupContents(std::move(contents), notImported, refused);
    if (replaced != nullptr) {
        *replaced = replacing && imported;
    }
    return imported;
}

bool AppStore::importReadBackup(std::string_view name, BackupContents contents) {
    Batch batch(*this);
    if (contents.kind == BackupContents::Kind::ReplaceState) {
        if (contents.state.projects.empty()) {
            // A library of no projects (a kept state whose projects all came back, perhaps) is
            // never offered in place of the user's: it would only empty it.
            noteInConsole("! backup not imported: " + std::string(name) +
                          " holds no projects; nothing was replaced");
            flashWith("flashBackupNoProjects", {{"{name}", name}});
            return false;
        }
        if (refuseReplaceWhileJob()) {
            return false;
        }
        // Nothing goes before the user has said yes.
        backupToReplace_ =
            BackupToReplace{std::string(name), projects_.size(), contents.state.projects.size()};
        pendingBackup_ = std::make_shared<BackupContents>(std::move(contents));
        notify(StoreChange::Question);
        return false;
    }
    std::size_t notImported = 0;
    bool refused = false;
    const bool tooLarge = contents.tooLarge;
    const std::uint64_t bytes = contents.bytes;
    const std::uint64_t limit = contents.limit;
    const bool restLeftOut = !contents.leftOut.empty();
    const bool imported = importBackupContents(std::move(contents), &notImported, &refused);
    if (refused) {
        // The refusal told why.
    } else if (!imported && tooLarge) {
        noteInConsole("! backup not imported: " + std::string(name) + " takes " +
                      std::to_string(bytes) + " bytes, more than the " + std::to_string(limit) +
                      " a backup may take");
        flashWith("flashBackupTooLarge", {{"{mb}", std::to_string(wholeMegabytes(bytes))},
                                          {"{max}", std::to_string(limit >> 20)}});
    } else if (!imported) {
        flashKey("importFailed");
    } else if (restLeftOut) {
        flashKey("flashBackupProjectsOnly");  // the console counts any left out for room
    } else if (notImported > 0) {
        flashCount("flashBackupPartial", notImported);
    } else {
        flashKey("flashBackupImported");
    }
    return imported;
}

bool AppStore::importBackupContents(BackupContents contents, std::size_t* notImported,
                                    bool* refused) {
    Batch batch(*this);
    std::size_t left = 0;
    switch (contents.kind) {
        case BackupContents::Kind::ReplaceState:
            if (refuseReplaceWhileJob()) {
                if (refused != nullptr) {
                    *refused = true;
                }
                return false;
            }
            left =
                replaceStateFromBackup(std::move(contents.state), std::move(contents.projectBytes));
            break;
        case BackupContents::Kind::MergeProjects:
            if (std::optional<std::size_t> merged =
                    mergeProjects(std::move(contents.projects), contents.projectBytes)) {
                left = *merged;
            } else {
                if (refused != nullptr) {
                    *refused = true;
                }
                return false;
            }
            break;
        case BackupContents::Kind::Unusable:
            break;
    }
    if (notImported != nullptr) {
        *notImported = left;
    }
    if (contents.kind == BackupContents::Kind::Unusable) {
        return false;
    }
    noteClearedPicturePaths(contents);
    if (!contents.leftOut.empty()) {
        std::string keys;
        for (const std::string& key : contents.leftOut) {
            keys += (keys.empty() ? "" : ", ") + key;
        }
        appendConsole(
            "! backup: its library's state could not be read; only its projects "
            "were imported (left out: " +
            keys + ")");
        persist(false);
    }
    return true;
}

void AppStore::noteClearedPicturePaths(const BackupContents& contents) {
    if (contents.clearedPicturePaths > 0) {
        appendConsole("! backup: " + std::to_string(contents.clearedPicturePaths) +
                      " picture paths were not usable files and were cleared");
        persist(false);
    }
}

bool AppStore::refuseReplaceWhileJob() {
    // The replacement resets the job's record and its checkpoint: a running job needs them, and
    // so does one that ended interrupted and waits to finish its half-burned piece.
    const bool running = jobIsActive();
    if (!running && !jobs().canResume()) {
        return false;
    }
    Batch batch(*this);
    if (running) {
        noteInConsole("! backup not imported: a job is running; nothing was replaced");
        flashKey("flashBackupNotWhileJob");
    } else {
        noteInConsole(
            "! backup not imported: an interrupted job waits to be resumed or discarded; nothing "
            "was replaced");
        flashKey("flashBackupNotWhileResume");
    }
    return true;
}

void AppStore::answerBackupToReplace(bool replace) {
    if (!backupToReplace_) {
        return;
    }
    std::shared_ptr<BackupContents> backup = std::move(pendingBackup_);
    backupToReplace_.reset();
    notify(StoreChange::Question);
    if (replace && backup && !refuseReplaceWhileJob()) {
        // The task owns itself; it checks that the store is still there when the file is kept.
        (void)spawn(executor_, keepThenReplace(self_, snapshot(), std::move(backup)));
    }
}

namespace {

// The library's copy as a kept file: the whole state as a save writes it, which Open brings
// back and which imports again as a backup.
std::optional<std::string> keepLibrary(const std::filesystem::path& dataDir,
                                       const StateSnapshot& library,
                                       const std::function<void()>& beforeWrite) {
    std::optional<std::string> text = encodeSnapshot(library);
    if (!text) {
        return std::nullopt;
    }
    if (beforeWrite) {
        beforeWrite();
    }
    return writeKeptFile(dataDir, "library-replaced-",
                         [&text](const FilePieceWriter& write) { write(*text); });
}

// Whether `now` holds what `copy` holds, but for what a replacement resets anyway and what
// changes by itself (the machine's reports, the running job, the console).
bool sameLibrary(const StateSnapshot& copy, const StateSnapshot& now) {
    if (copy.projects != now.projects) {  // immutable projects: a change is a new one
        return false;
    }
    AppState a = copy.state;
    AppState b = now.state;
    for (AppState* s : {&a, &b}) {
        s->device = DeviceState();
        s->job.reset();
        s->jobCheckpoint.reset();
        s->consoleLog.clear();
    }
    return a == b;
}

}  // namespace

Task<void> AppStore::keepThenReplace(std::weak_ptr<AppStore*> self, StateSnapshot library,
                                     std::shared_ptr<BackupContents> backup) {
    // The copy written must be the library the backup replaces: edits made while it is written
    // make another copy, taken when they are in. The rounds end when the user pauses; after
    // a few the last copy is written here at once, the window held for it.
    constexpr int kRounds = 4;
    std::filesystem::path dataDir;
    std::function<void()> beforeWrite;
    std::optional<WorkNotice> keeping;
    if (auto alive = self.lock()) {
        dataDir = (*alive)->dataDir();
        beforeWrite = (*alive)->services_.beforeStateWrite;
        keeping.emplace((*alive)->workNotice(WorkNotice::Step::KeepingLibrary));
    }
    std::optional<std::string> keptIn;
    std::shared_ptr<AppStore*> alive;
    for (int round = 0;; ++round) {
        std::optional<std::string> written;
        if (round < kRounds) {
            auto keep = onWorker(workersOf(self), [library, dataDir, beforeWrite] {
                return keepLibrary(dataDir, library, beforeWrite);
            });
            written = co_await keep;
            alive = self.lock();
            if (!alive) {
                co_return;  // what was written stays kept
            }
        } else {
            written = keepLibrary(dataDir, library, beforeWrite);
        }
        if (keptIn) {
            // An older copy: the new one holds more, or, failing, nothing is replaced.
            std::error_code ec;
            std::filesystem::remove(*keptIn, ec);
        }
        keptIn = std::move(written);
        if (!keptIn) {
            break;
        }
        StateSnapshot now = (*alive)->snapshot();
        if (sameLibrary(library, now)) {
            break;  // the copy is the library as it is at the replacement
        }
        library = std::move(now);
    }
    keeping.reset();
    AppStore& store = **alive;
    // Ends before the awaits below: the store may be gone when they resume.
    std::optional<Batch> batch(std::in_place, store);
    if (!keptIn) {
        store.appendConsole("! backup not imported: the library could not be kept in " +
                            dataDir.string() + " first; nothing was replaced");
        store.flashKey("flashBackupNotReplaced");
        store.persist(false);
        co_return;
    }
    if (store.refuseReplaceWhileJob()) {
        // A job began while the copy was written: the library stays, and so its copy is not
        // needed.
        batch.reset();
        alive.reset();
        co_await removeOnWorker(workersOf(self), *keptIn);
        co_return;
    }
    const std::size_t notImported =
        store.replaceStateFromBackup(std::move(backup->state), std::move(backup->projectBytes));
    letGo(std::move(library.projects));  // the library replaced
    store.noteClearedPicturePaths(*backup);
    store.appendConsole(
        "! backup replaced the library and settings; the library before it was "
        "kept in " +
        *keptIn);
    batch.reset();
    // The banner tells the replacement once it is stored: a large backup takes seconds.
    bool stored = false;
    {
        const WorkNotice saving = store.workNotice(WorkNotice::Step::Saving);
        auto save = store.persistAndConfirm();
        alive.reset();
        stored = co_await save;
    }
    alive = self.lock();
    if (!alive || !stored) {
        co_return;  // a save that failed said so
    }
    if (notImported > 0) {
        (*alive)->flashWith(I18n::countKey("flashBackupReplacedKeptPartial", notImported),
                            {{"{n}", std::to_string(notImported)},
                             {"{max}", std::to_string(kMaxProjects)},
                             {"{file}", *keptIn}});
    } else {
        (*alive)->flashWith("flashBackupReplacedKept", {{"{file}", *keptIn}});
    }
}

std::size_t AppStore::replaceStateFromBackup(AppState state,
                                             std::vector<std::uint64_t> projectBytes) {
    state.onboardingDone = true;
    // The machine's state is the live link's, never the backup's: a link that stays up keeps
    // what it shows, or the screens would call a connected machine disconnected.
    state.device = device_ && device_->hasLink() ? state_.device : DeviceState();
    state.job.reset();
    state.jobCheckpoint.reset();
    sortProjectsByUpdated(state.projects, projectBytes);
    const std::size_t dropped = cutTo(state.projects, kMaxProjects);
    cutTo(projectBytes, kMaxProjects);
    cutTo(state.messages, kMaxMessages);
    cutTo(state.jobHistory, kMaxHistory);
    cutTo(state.consoleLog, kConsoleLinesKeptAtLoad);
    if (state.categories.empty()) {
        state.categories.push_back(ProjectCategory::builtInDefault());
    }
    Batch batch(*this);
    install(std::move(state), projectBytes);
    learnSizesLater();
    normalizeCategories();
    if (dropped > 0) {
        appendConsole(
            "! backup: " +
            (dropped == 1 ? std::string("1 project") : std::to_string(dropped) + " projects") +
            " beyond the newest " + std::to_string(kMaxProjects) +
            (dropped == 1 ? " was" : " were") + " not imported");
    }
    // Encoded on a worker: written here, a large state would hold the window for seconds.
    persist(false);
    return dropped;
}

std::optional<std::size_t> AppStore::mergeProjects(std::vector<Project> projects,
                                                   const std::vector<std::uint64_t>& projectBytes) {
    Batch batch(*this);
    std::unordered_set<std::string> ids;
    for (const SharedProject& p : projects_) {
        ids.insert(p->id);
    }
    // The user's own projects stay: only what fits beside them comes in.
    const std::size_t room = kMaxProjects - std::min(projects_.size(), kMaxProjects);
    const std::size_t taken = std::min(projects.size(), room);
    const bool measured = projectBytes.size() == projects.size();
    ProjectList merged = projects_;
    for (std::size_t i = 0; i < taken; ++i) {
        Project& project = projects[i];
        const std::uint64_t tags = measured ? StateSizes::tagBytes(project) : 0;
        if (ids.contains(project.id)) {
            project.id = makeId("proj");
        }
        ids.insert(project.id);
        auto shared = std::make_shared<const Project>(std::move(project));
        if (measured) {
            // Measured as read; a new id changes only its tags.
            sizes_.learn(shared, projectBytes[i] - tags + StateSizes::tagBytes(*shared));
        }
        merged.insert(merged.begin(), std::move(shared));
    }
    if (refuseWhenProjectsWouldPass(merged, "flashStateFull")) {
        return std::nullopt;
    }
    projects_ = std::move(merged);
    state_.activeProjectId =
        projects_.empty() ? std::nullopt : std::optional<std::string>(projects_.front()->id);
    notify(StoreChange::State | StoreChange::Projects);
    const std::size_t left = projects.size() - taken;
    if (left > 0) {
        appendConsole(
            "! backup: " +
            (left == 1 ? std::string("1 project was") : std::to_string(left) + " projects were") +
            " not imported; the library holds at most " + std::to_string(kMaxProjects));
    }
    normalizeCategories();
    persist(false);
    return left;
}

// ---- G-code

bool AppStore::importGcode(std::string_view text, std::string_view fileName) {
    if (text.find('\0') != std::string_view::npos) {
        noteInConsole("! import: " + std::string(fileName) +
                      " holds NUL bytes; a binary file is not a G-code program");
        flashKey("importFailed");
        return false;
    }
    ImportedGcode imported = importedGcodeLines(text);
    if (imported.lines.empty()) {
        flashKey("importFailed");
        return false;
    }
    const std::size_t count = imported.lines.size();
    std::size_t changed = 0;
    (void)Gcode::sanitizeImported(imported.lines, &changed);
    Batch batch(*this);
    std::uint64_t programBytes = 0;
    for (const std::string& line : imported.lines) {
        programBytes += line.size() + 3;  // quotes and comma
    }
    if (refuseWhenStateWouldPass(programBytes)) {
        return false;
    }
    SharedProject made = createProject(importTitle(fileName, "NC"));
    if (!made) {
        return false;
    }
    Project project = *made;
    project.elements = {gcodeLabel(gcodeLabelText(imported))};
    project.importedGcode = std::move(imported.lines);
    if (!updateProject(std::move(project))) {
        takeBackProject(made->id);
        return false;
    }
    if (changed > 0) {
        noteInConsole("! import: control characters removed from " + std::to_string(changed) +
                      " lines of " + std::string(fileName));
    }
    if (imported.fileLines > count) {
        noteInConsole("! import: " + std::string(fileName) + " cut to its first " +
                      std::to_string(count) + " of " + std::to_string(imported.fileLines) +
                      " lines");
    }
    if (imported.shortenedLines > 0) {
        noteInConsole("! import: " + std::to_string(imported.shortenedLines) + " lines of " +
                      std::string(fileName) + " cut to " +
                      std::to_string(kMaxImportedGcodeLineLength) + " characters");
    }
    if (imported.fileLines > count) {
        flashWith("flashNcCut", {{"{n}", std::to_string(count)},
                                 {"{total}", std::to_string(imported.fileLines)}});
    } else if (imported.shortenedLines > 0) {
        // A single line, or a single long line among many, reads in the singular.
        const char* key = count == 1                     ? "flashNcLinesCutOne"
                          : imported.shortenedLines == 1 ? "flashNcLinesCutOneLong"
                                                         : "flashNcLinesCut";
        flashWith(key, {{"{n}", std::to_string(count)},
                        {"{long}", std::to_string(imported.shortenedLines)}});
    } else {
        flashCount("flashNcImported", count);
    }
    return true;
}

}  // namespace pelkor
