// app_store_import.cpp - Files the user picks become projects: pictures, SVG, backups, G-code.
#include <algorithm>
#include <cmath>
#include <system_error>
#include <unordered_set>

#include "app/app_store.h"
#include "app/backup_file.h"
#include "app/gcode_file_text.h"
#include "app/import_blob.h"
#include "app/name_text.h"
#include "app/picture.h"
#include "app/stored_state.h"
#include "app/svg_reader.h"
#include "app/text_decoding.h"
#include "i18n/i18n.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// Turns a picked file into projects. The file is read on a worker, then importFile picks a route
// by extension and content. The photo, SVG and G-code routes decode their input before they create
// a project, so unreadable input leaves no empty one behind; they then fill a copy of the new
// project and hand it back through updateProject. A backup instead replaces the whole state or
// merges into the library, with the project list cut to its limit.
constexpr int kPhotoJpegQuality = 85;
constexpr double kPhotoBedShare = 0.7;
constexpr double kPhotoMinSideMm = 10;

// Keeps the first limit entries and returns how many were removed: 10 entries with a limit of 8
// lose the last two and give 2. The order of the list decides what is lost, so sort before the
// call where that matters.
template <class List>
std::size_t cutTo(List& list, std::size_t limit) {
    if (list.size() <= limit) {
        return 0;
    }
    const std::size_t dropped = list.size() - limit;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(limit), list.end());
    return dropped;
}

// An imported program has no shapes of its own, so this text element stands for it in the project.
DesignElement gcodeLabel(std::size_t lines) {
    DesignElement label;
    label.type = "text";
    label.x = 40;
    label.y = 80;
    label.w = 120;
    label.h = 18;
    label.text = "NC " + std::to_string(lines) + " lines";
    label.fontSize = 16;
    label.fontFamily = "sans";
    label.mode = "mark";
    return label;
}

// A given size wins if it is finite; otherwise the decoded size is used. Both are raised to at
// least 1, because addPhoto divides by the result: 0.2 becomes 1, and NaN with a decoded 640
// becomes 640.
double pixelSize(std::optional<double> given, int decoded) {
    if (given && std::isfinite(*given)) {
        return std::max(*given, 1.0);
    }
    return std::max(static_cast<double>(decoded), 1.0);
}

}  // namespace

void AppStore::flashCount(std::string_view key, std::size_t n) {
    setFlash(
        replacePlaceholder(I18n::text(key, state_.settings.language), "{n}", std::to_string(n)));
}

// ---- Picked files

void AppStore::importPickedFile(std::filesystem::path file, bool asPhoto,
                                std::function<void(bool)> done) {
    // The task owns itself; it checks that the store is still there when the read is done.
    (void)spawn(executor_, readAndImport(self_, std::move(file), asPhoto, std::move(done)));
}

// The parameters are taken by value because the coroutine outlives the call that started it.
Task<void> AppStore::readAndImport(std::weak_ptr<AppStore*> self, std::filesystem::path file,
                                   bool asPhoto, std::function<void(bool)> done) {
    // Named, not a temporary of the co_await expression: GCC 12 may destroy such a temporary
    // twice.
    auto read = onWorker([file] { return readImportBlob(file); });
    ImportBlob blob = co_await read;
    // The store may have gone during the read. In that case nothing is imported and done is not
    // called.
    auto alive = self.lock();
    if (!alive) {
        co_return;
    }
    const bool imported = (*alive)->importFile(blob, asPhoto);
    if (done) {
        done(imported);
    }
}

bool AppStore::importFile(const ImportBlob& blob, bool asPhoto) {
    Batch batch(*this);
    if (blob.tooBig) {
        flashKey("importFailed");
        return false;
    }
    // Tested before the extensions below, so a file picked as a photo, or one whose content looks
    // like an image, goes to the picture decoder even if it is named .svg or .json.
    if (asPhoto || isImageExtension(blob.ext) || blob.looksLikeImage) {
        const bool added = addPhoto(blob.data, blob.name);
        if (!added) {
            flashKey("importFailed");
        }
        return added;
    }
    if (blob.ext == "svg") {
        std::optional<std::string> text = decodeUtf8(blob.data);
        if (!text) {
            text = decodeUtf16(blob.data);
        }
        if (!text) {
            flashKey("importFailed");
            return false;
        }
        // This is a copy: the elements set below reach the store only through updateProject.
        Project project = *createProject(importTitle(blob.name, "SVG"));
        bool stoppedAtPointLimit = false;
        project.elements = svgToElements(*text, project.bedW, project.bedH, &stoppedAtPointLimit);
        const std::size_t count = project.elements.size();
        updateProject(std::move(project));
        // Reaching the point limit still counts as a successful import; the console line is what
        // tells the user that the drawing is incomplete.
        if (stoppedAtPointLimit) {
            appendConsole("! SVG import stopped at " + std::to_string(kMaxSvgImportPoints) +
                          " points; the rest of the drawing was left out");
        }
        flashCount("flashSvgImported", count);
        return true;
    }
    if (blob.ext == "json") {
        const bool imported = importBackup(blob.data);
        flashKey(imported ? "flashBackupImported" : "importFailed");
        return imported;
    }
    // ASCII text is UTF-8 text: one check serves both.
    const std::optional<std::string> text = decodeUtf8(blob.data);
    // A known G-code extension is trusted without sniffing, while a file with no extension must
    // also look like G-code.
    if (isGcodeExtension(blob.ext) || blob.ext.empty()) {
        if (!text) {
            flashKey("importFailed");
            return false;
        }
        if (blob.ext.empty() && !looksLikeGcode(*text)) {
            flashKey("flashUnsupported");
            return false;
        }
        return importGcode(*text, blob.name);
    }
    // Any other extension is accepted on content alone, and text that is not UTF-8 is reported as
    // unsupported.
    if (!text || !looksLikeGcode(*text)) {
        flashKey("flashUnsupported");
        return false;
    }
    return importGcode(*text, blob.name);
}

// ---- Photos

bool AppStore::importImage(const Picture& image, double scale) {
    // A scale that is zero, negative or not finite falls back to one unit per pixel.
    if (!std::isfinite(scale) || scale <= 0) {
        scale = 1;
    }
    std::optional<std::string> jpeg = encodeJpeg(image, kPhotoJpegQuality);
    if (!jpeg) {
        flashKey("importFailed");
        return false;
    }
    // The scaled size is passed along because the encoded JPEG carries only the pixel count: 800
    // pixels at a scale of 0.5 are laid out as 400.
    return addPhoto(*jpeg, "Photo", std::max(1.0, image.width * scale),
                    std::max(1.0, image.height * scale));
}

// Decodes the picture, stores it as a JPEG and creates a project with that one image centred on
// the bed. The file is written before the project is created, so a failed write leaves the library
// unchanged. Failure is only returned; importFile shows the message.
bool AppStore::addPhoto(std::string_view data, std::string_view name,
                        std::optional<double> pixelWidth, std::optional<double> pixelHeight) {
    const std::optional<Picture> picture = decodePicture(data);
    if (!picture) {
        return false;
    }
    const std::optional<std::string> jpeg = encodeJpeg(*picture, kPhotoJpegQuality);
    if (!jpeg) {
        return false;
    }
    std::error_code ec;
    // Made absolute because the path is kept in the project and must not depend on the working
    // directory.
    const std::filesystem::path folder =
        std::filesystem::absolute(services_.dataDir, ec) / "imports";
    std::filesystem::create_directories(folder, ec);  // a failure shows in the write
    const std::filesystem::path file = folder / (makeId("img") + ".jpg");
    try {
        writeFileAtomically(file, *jpeg);
    } catch (const Error&) {
        return false;
    }
    const double pw = pixelSize(pixelWidth, picture->width);
    const double ph = pixelSize(pixelHeight, picture->height);

    Batch batch(*this);
    Project project = *createProject(importTitle(name, "Photo"));
    const double bedW = project.bedW;
    const double bedH = project.bedH;
    // Never enlarged: a small picture lands one pixel to the millimetre.
    const double k = std::min({kPhotoBedShare * bedH / ph, kPhotoBedShare * bedW / pw, 1.0});
    // On a 400 by 300 bed, a 4000 by 3000 picture gets k = min(0.07, 0.07, 1) = 0.07, so it
    // measures 280 by 210 and lands at (60, 45).
    DesignElement photo;
    photo.type = "image";
    // The sides are raised separately, so a very narrow picture loses its proportions: 2000 by 20
    // pixels on that bed would be 280 by 2.8 and becomes 280 by 10.
    photo.w = std::max(kPhotoMinSideMm, pw * k);
    photo.h = std::max(kPhotoMinSideMm, ph * k);
    photo.x = (bedW - photo.w) / 2;
    photo.y = (bedH - photo.h) / 2;
    photo.src = file.string();
    photo.name = std::string(name);
    photo.fontSize = 16;
    photo.fontFamily = "sans";
    photo.mode = "engrave";
    project.elements = {std::move(photo)};
    updateProject(std::move(project));
    flashKey("flashPhotoAdded");
    return true;
}

// ---- Backups

bool AppStore::importBackup(std::string_view data) {
    BackupContents contents = readBackup(data);
    Batch batch(*this);
    switch (contents.kind) {
        case BackupContents::Kind::ReplaceState:
            replaceStateFromBackup(std::move(contents.state));
            break;
        case BackupContents::Kind::MergeProjects:
            mergeProjects(std::move(contents.projects));
            break;
        case BackupContents::Kind::Unusable:
            // Leaves before anything has changed in the store.
            return false;
    }
    // Applies to both kinds of backup. Both have already called persist by now, so it is called
    // again to include this console line.
    if (contents.clearedPicturePaths > 0) {
        appendConsole("! backup: " + std::to_string(contents.clearedPicturePaths) +
                      " picture paths were not usable files and were cleared");
        persist(false);
    }
    return true;
}

// Installs a backup as the new state after resetting what belongs to a session: the device state,
// the current job and its checkpoint. The lists are cut before install, so the store does not
// receive more than its limits.
void AppStore::replaceStateFromBackup(AppState state) {
    state.onboardingDone = true;
    state.device = DeviceState();
    state.job.reset();
    state.jobCheckpoint.reset();
    // Must come before the cut, which removes from the end; this is what keeps the newest
    // projects.
    sortProjectsByUpdated(state.projects);
    const std::size_t dropped = cutTo(state.projects, kMaxProjects);
    cutTo(state.messages, kMaxMessages);
    cutTo(state.jobHistory, kMaxHistory);
    cutTo(state.consoleLog, kConsoleLinesKeptAtLoad);
    // Gives a backup without categories the built-in one.
    if (state.categories.empty()) {
        state.categories.push_back(ProjectCategory::builtInDefault());
    }
    Batch batch(*this);
    install(std::move(state));
    normalizeCategories();
    if (dropped > 0) {
        appendConsole("! backup: " + std::to_string(dropped) + " projects beyond the newest " +
                      std::to_string(kMaxProjects) + " were not imported");
    }
    persist(true);
}

// Adds projects in front of the library, renaming ids that clash, and then trims the library as a
// whole. A backup can therefore push out older projects that were already there.
void AppStore::mergeProjects(std::vector<Project> projects) {
    Batch batch(*this);
    std::unordered_set<std::string> ids;
    for (const SharedProject& p : projects_) {
        ids.insert(p->id);
    }
    const std::size_t taken = std::min(projects.size(), kMaxProjects);
    for (std::size_t i = 0; i < taken; ++i) {
        Project& project = projects[i];
        // Ids are added to the set as projects go in, so a repeat within the backup is caught as
        // well: with "a" in the library, two incoming "a" projects both get new ids.
        if (ids.contains(project.id)) {
            project.id = makeId("proj");
        }
        ids.insert(project.id);
        projects_.insert(projects_.begin(), std::make_shared<const Project>(std::move(project)));
    }
    std::size_t droppedFromLibrary = 0;
    // Sorted only when something must go; otherwise the insertion order stays.
    if (projects_.size() > kMaxProjects) {
        sortProjectsByUpdated(projects_);
        droppedFromLibrary = cutTo(projects_, kMaxProjects);
    }
    // Chosen after the trim, so the active id names a project that is still in the list.
    state_.activeProjectId =
        projects_.empty() ? std::nullopt : std::optional<std::string>(projects_.front()->id);
    notify(StoreChange::State | StoreChange::Projects);
    // The projects taken were moved from, but the vector keeps its length, so the difference is
    // still the number left out.
    if (projects.size() > taken) {
        appendConsole("! backup: " + std::to_string(projects.size() - taken) +
                      " projects beyond the first " + std::to_string(kMaxProjects) +
                      " were not imported");
    }
    if (droppedFromLibrary > 0) {
        appendConsole("! library: the " + std::to_string(droppedFromLibrary) +
                      " oldest projects were dropped to keep " + std::to_string(kMaxProjects));
    }
    normalizeCategories();
    persist(false);
}

// ---- G-code

bool AppStore::importGcode(std::string_view text, std::string_view fileName) {
    std::vector<std::string> lines = importedGcodeLines(text);
    if (lines.empty()) {
        flashKey("importFailed");
        return false;
    }
    // Counted here because the lines are moved into the project below, while the label and the
    // message still need the number.
    const std::size_t count = lines.size();
    Batch batch(*this);
    Project project = *createProject(importTitle(fileName, "NC"));
    project.importedGcode = std::move(lines);
    project.elements = {gcodeLabel(count)};
    updateProject(std::move(project));
    flashCount("flashNcImported", count);
    return true;
}

}  // namespace pelkor
