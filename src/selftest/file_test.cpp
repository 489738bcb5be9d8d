// file_test.cpp - The project file self-test: set-up, the round trip of a project with every
// kind of element, then the document and compatibility phases, tear-down and report.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>

#include "app/files/project_file.h"
#include "app/store/app_store.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "gcode/check/check_lines.h"
#include "geometry/shapes/bezier_edit.h"
#include "model/text/json_record.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ids.h"
#include "selftest/file_test_run.h"
#include "selftest/model/file_test_fixtures.h"
#include "selftest/model/self_test_utilities.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace fs = std::filesystem;

namespace pelkor {

void FileTestRun::check(bool passed, const std::string& text) {
    appendCheckLine(passed, text, lines);
}

// Notes the active project for deletion in tearDown. Only after a successful open, since otherwise
// the active project can be one that the test did not create.
void FileTestRun::keepActiveIf(bool opened) {
    if (const Project* p = opened ? ws.project() : nullptr) {
        created.push_back(p->id);
    }
}

// Waits by polling every 2 ms while the file object is busy, and returns without a wait if it is
// idle. The reference must stay valid until the task ends.
Task<void> settled(MacFile& file) {
    while (file.busy()) {
        co_await sleepFor(Millis(2));
    }
}

Task<bool> openAndSettle(FileTestRun& run, const fs::path& path) {
    // Shared with the callback, so the flag stays valid even if the callback runs late. It remains
    // false if no result arrives.
    auto opened = std::make_shared<bool>(false);
    run.file.openFile(path, true, [opened](bool result) { *opened = result; });
    co_await settled(run.file);
    co_return *opened;
}

// Makes paths comparable when links or dots differ. The weak form also accepts a path whose last
// parts do not exist; on an error the path is only tidied as text.
std::string canonicalFilePath(const fs::path& path) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal().string() : canonical.string();
}

// An unreadable file, or one beyond the size limit, gives nullopt, which callers can tell from an
// empty file.
std::optional<std::string> fileBytes(const std::string& path) {
    try {
        return readFileLimited(path, kMaxProjectFileBytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Reads and decodes without opening anything in the app. Unreadable bytes, a failed decode and a
// file without projects all give nullopt.
std::optional<Project> firstProjectOfFile(const fs::path& path, const fs::path& imports) {
    const std::optional<std::string> bytes = fileBytes(path.string());
    std::optional<PKProjectFile::Decoded> decoded =
        bytes ? PKProjectFile::decode(*bytes, imports) : std::nullopt;
    if (!decoded || decoded->projects.empty()) {
        return std::nullopt;
    }
    return std::move(decoded->projects.front());
}

void writeTextFile(const fs::path& path, std::string_view text) {
    try {
        writeFileAtomically(path, text);
    } catch (const Error&) {
    }
}

namespace {

void writeBytes(const fs::path& path, const std::string& bytes) {
    // Binary mode matters for the PNG data, where a newline translation would change the bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// 8 × 6 points, the left half black, the rest clear.
std::string pictureBytes() {
    QImage image(8, 6, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the right half must be cleared explicitly.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.fillRect(0, 0, 4, 6, Qt::black);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}

// Changes a copy of the new project; the store sees these values only when setUp passes the copy
// to updateProject.
Project fileTestProject(AppStore& store, const std::vector<DesignElement>& elements) {
    Project p = *store.createProject("File test");
    p.elements = elements;
    // checkOpenedContent expects exactly this 410 × 400 bed after the round trip, so both places
    // must change together.
    p.bedW = 410;
    p.bedH = 400;
    p.sourceGeneratorId = "kid-wave-puzzle";
    LayerParams layer;
    layer.index = 3;
    layer.mode = "fill";
    layer.speed = 2500;
    layer.power = 35;
    layer.minPower = 5;
    layer.passes = 2;
    layer.interval = 0.08;
    layer.output = true;
    layer.show = true;
    layer.air = true;
    p.layers = std::vector<LayerParams>{layer};
    return p;
}

// Leaves behind a stored project, its encoded bytes and a file with them. The picture has to be on
// disk before the project is encoded, as the writer reads it from there.
void setUp(FileTestRun& run) {
    run.file.setTestMode(true);
    run.store.edit([](AppState& s) { s.settings.language = "en"; });
    std::error_code ec;
    // The new uuid keeps runs apart and lets tearDown remove the whole folder.
    run.folder = fs::temp_directory_path(ec) / ("pkfiletest-" + makeUuid());
    fs::create_directories(run.folder, ec);
    // The writer embeds only pictures of the imports folder.
    const fs::path imports = run.store.importsFolder();
    fs::create_directories(imports, ec);
    run.pictureBytes = pictureBytes();
    run.picture = imports / "pic.png";
    writeBytes(run.picture, run.pictureBytes);
    run.fixtures = fileTestElements(run.picture.string());

    Project project = fileTestProject(run.store, run.fixtures);
    // Noted at once, so tearDown deletes the project even if a later step of the set-up fails.
    run.created.push_back(project.id);
    run.store.updateProject(project);
    run.ws.openProject(project.id);
    // The baseline is the project as the store returns it, not the local copy, so a change made on
    // storing does not count as a round trip error.
    if (const Project* stored = run.store.project(project.id)) {
        run.stored = *stored;
    }
    if (run.stored) {
        try {
            run.roundTripBytes = PKProjectFile::encode(*run.stored, imports);
        } catch (const Error&) {
        }
    }
    // The file name matters: roundTripPhase expects the opened project to be called "Round trip".
    run.roundTrip = run.folder / "Round trip.pelkor";
    writeBytes(run.roundTrip, run.roundTripBytes);
}

void checkFileShape(FileTestRun& run) {
    const std::optional<JsonValue> json = parseJsonText(run.roundTripBytes);
    // The checks below test this first, so nothing is looked up in a value that is missing or not
    // an object.
    const bool object = json && json->is_object();
    run.check(object && json->contains("format") && json->at("format") == "pelkor-project" &&
                  json->contains("version") && json->at("version").is_number_integer() &&
                  json->at("version") == 1,
              "header: format pelkor-project, version 1");
    // Two image elements use the same picture, yet only one entry may be written.
    run.check(
        object && json->contains("images") && json->at("images").is_object() &&
            json->at("images").size() == 1,
        "image embedded once as base64 (" + std::to_string(run.roundTripBytes.size()) + " bytes)");
    run.check(run.roundTripBytes.find(run.picture.string()) == std::string::npos,
              "no container path in the file");
}

void checkOpenedContent(FileTestRun& run, const Project* opened) {
    const Project& stored = *run.stored;
    const std::vector<DesignElement> none;
    // Falls back to an empty list when nothing was opened, so the checks below fail with a line
    // each instead of reading a null pointer.
    const std::vector<DesignElement>& elements = opened != nullptr ? opened->elements : none;
    // The image source is left out, because opening stores the picture under a path of its own.
    run.check(opened != nullptr && elementsWithoutImageSource(elements) ==
                                       elementsWithoutImageSource(stored.elements),
              "all " + std::to_string(stored.elements.size()) + " elements equal after round trip");
    run.check(opened != nullptr && opened->layers == stored.layers && opened->bedW == 410 &&
                  opened->bedH == 400 && opened->sourceGeneratorId == stored.sourceGeneratorId,
              "layers, bed size, generator id kept");
    const std::vector<DesignElement> images = imageElements(elements);
    // Both elements must share one restored file that has the original bytes and is not the
    // picture the test wrote, which still exists at this point.
    run.check(images.size() == 2 && allImageFilesEqual(images, fileBytes, run.pictureBytes) &&
                  images[0].src == images[1].src && images[0].src != run.picture.string(),
              "image bytes restored into the library (shared file)");
    const std::optional<DesignElement> t = firstTextElement(elements);
    run.check(t && t->vt && t->vt->current == 7 && t->textScaleX == 1.25, "vt + textScaleX kept");
    // Compared with the fixture at kFileTestCurveIndex, so that fixture must stay the first one
    // with Bezier nodes.
    const std::optional<DesignElement> b = firstElementWithBezier(elements);
    run.check(b && b->bez == run.fixtures[kFileTestCurveIndex].bez &&
                  b->tabs == std::vector<double>{0.25, 0.75} && b->tabWidth == 1.5 &&
                  VectorOps::bezMatchesPoints(*b),
              "Bezier nodes (with handles) and tabs survive the round trip");
    run.check(t && t->hSpace == 0.75 && t->vSpace == 1.5 && t->alignX == "left" &&
                  t->alignY == "top" && t->distort == true && t->weld == true,
              "text HSpace / VSpace / Align X / Align Y / Distort / Welded kept");
}

void checkPlainShape(FileTestRun& run) {
    const DesignElement& plain = run.fixtures[kFileTestPlainPathIndex];
    // A failed encode gives empty text, which contains none of the keys but does not parse either,
    // so the check still fails on the comparison.
    const std::string text = encodeJsonText(plain).value_or("");
    const std::optional<JsonValue> json = parseJsonText(text);
    const std::optional<DesignElement> decoded =
        json ? decodeJson<DesignElement>(*json) : std::nullopt;
    // The quotes belong to the search, so only whole names match and not a longer key that
    // contains one.
    static constexpr std::array kKeys = {"\"bez\"", "\"ix\"", "\"tabs\""};
    const bool noKeys = std::none_of(kKeys.begin(), kKeys.end(), [&](const char* key) {
        return text.find(key) != std::string::npos;
    });
    // The comparison with the plain element comes first; it is false for an empty result, so
    // decoded->bez is read only when there is a value.
    run.check(noKeys && decoded == plain && !decoded->bez,
              "plain shapes write no Bezier / tab keys and old-style JSON loads unchanged");
}

Task<void> roundTripPhase(FileTestRun& run) {
    checkFileShape(run);
    // Counted before opening, to show that exactly one project was added and none replaced.
    const std::size_t before = run.store.projects().size();
    const bool opened = co_await openAndSettle(run, run.roundTrip);
    run.check(opened, "open .pelkor");
    // A borrowed pointer, used only up to the end of this function, where no further wait could
    // let the store change under it.
    const Project* project = opened ? run.ws.project() : nullptr;
    if (project != nullptr) {
        run.openedId = project->id;
        run.created.push_back(project->id);
    }
    // The file carries the id of a project still in the library, so the opened one has to get a
    // different id.
    run.check(project != nullptr && run.store.projects().size() == before + 1 &&
                  project->id != run.stored->id,
              "opened as a new library project (id clash avoided)");
    run.check(project != nullptr && project->name == "Round trip",
              "name from file: " + (project != nullptr ? project->name : std::string()));
    checkOpenedContent(run, project);
    checkPlainShape(run);
}

// Undoes the set-up in order: settings and recent files, then the projects, then the files on
// disk. Test mode stays on until that is done.
void tearDown(FileTestRun& run, const std::optional<std::string>& startProject,
              const std::string& startLanguage, const std::vector<MacFile::Recent>& startRecent) {
    run.file.setAsk(std::nullopt);
    run.store.edit([&](AppState& s) { s.settings.language = startLanguage; });
    run.file.clearRecent();
    // Added from last to first, so the entry that headed the list is added last and comes out on
    // top again.
    for (auto entry = startRecent.rbegin(); entry != startRecent.rend(); ++entry) {
        run.file.addRecent(entry->path);
    }
    // The set removes repeated ids, so a project noted more than once is deleted once.
    for (const std::string& id : std::set<std::string>(run.created.begin(), run.created.end())) {
        run.store.deleteProject(id);
    }
    // Reopened after the deletions, since the project active until then may have been one of
    // those.
    if (startProject) {
        run.ws.openProject(*startProject);
    }
    std::error_code ec;
    // The error_code forms do not throw, so a file that is already gone does not stop the rest of
    // the clean-up.
    fs::remove_all(run.folder, ec);
    fs::remove(run.picture, ec);
    run.file.setTestMode(false);
    run.file.refreshDirty();
}

// Owns the run: the phases borrow it while this frame waits for them.
Task<void> fileTestSteps(std::shared_ptr<FileTestRun> run) {
    const Project* start = run->store.activeProject();
    // The id is copied as text because the pointer may not survive the changes the test makes to
    // the store.
    const std::optional<std::string> startProject =
        start != nullptr ? std::optional<std::string>(start->id) : std::nullopt;
    const std::string startLanguage = run->store.state().settings.language;
    const std::vector<MacFile::Recent> startRecent = run->file.recent();
    // Lets work already under way finish before test mode and the language are switched.
    co_await settled(run->file);
    setUp(*run);
    // The phases dereference run->stored, so without it they are skipped; the clean-up and the
    // report still take place.
    if (!run->stored) {
        run->check(false, "the test project was stored");
    } else {
        co_await roundTripPhase(*run);
        co_await fileDocumentPhase(*run);
        co_await fileCompatibilityPhase(*run);
    }
    // The clean-up deletes projects and files, which must not happen while one of them is still
    // being read or written.
    co_await settled(run->file);
    tearDown(*run, startProject, startLanguage, startRecent);
    co_await settled(run->file);
    run->context.writeReport(run->lines, "file", "file-selftest.txt");
}

}  // namespace

void fileSelfTest(const SelfTestContext& context) {
    MacWS& ws = context.app().workspace();
    if (ws.store() == nullptr) {
        return;
    }
    auto run = std::make_shared<FileTestRun>(context, *ws.store(), ws, context.app().file());
    // Only starts the task. The steps continue after this call returns, so the context must live
    // until the report is written.
    spawn(context.executor(), fileTestSteps(run));
}

}  // namespace pelkor
