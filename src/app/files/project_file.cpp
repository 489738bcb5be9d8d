// project_file.cpp - The ".pelkor" project file: writer, reader, embedded images, fingerprint.
#include "app/files/project_file.h"

#include <algorithm>
#include <ctime>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "app/files/picture.h"
#include "model/design/element_ids.h"
#include "model/text/json_record.h"
#include "platform/base64.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ids.h"
#include "platform/sha256.h"

#ifndef PELKOR_VERSION
// Lets the file compile when the build passes no version; appText then leaves that part blank.
#define PELKOR_VERSION ""
#endif

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// How an element's `src` points into the wrapper: "embedded:img1.png" means the entry "img1.png"
// of its "images" table. encode writes this form and restoreImages turns it back into a path.
constexpr std::string_view kEmbedded = "embedded:";
constexpr std::string_view kDataUrl = "data:";

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of `text`, so a text shorter than the prefix compares unequal
    // instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// The lower-cased extension of a path, or "jpg" when it has none.
std::string extensionOr(const fs::path& path) {
    // extension() keeps the dot: ".PNG" gives "png", while a name ending in a bare dot gives "."
    // and so counts as having none.
    std::string ext = path.extension().string();
    return ext.size() > 1 ? lowered(ext.substr(1)) : std::string("jpg");
}

// Whether `file` names something below `folder`, links and ".." resolved.
bool isInsideFolder(std::string_view file, const fs::path& folder) {
    // A relative path would depend on the working directory, so it is never inside.
    const fs::path path(file);
    if (!path.is_absolute()) {
        return false;
    }
    std::error_code ec;
    // Resolves links in the part that exists and keeps the rest, so a path whose file is gone can
    // still be judged.
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) {
        return false;
    }
    const fs::path root = fs::weakly_canonical(folder, ec);
    if (ec || root.empty()) {
        return false;
    }
    // Compares whole path components, not characters: "/data/imports2/a.png" is not inside
    // "/data/imports", as "imports2" differs from "imports". The folder itself is not inside
    // either, since nothing of the file's path is left over.
    auto [inRoot, inFile] =
        std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return inRoot == root.end() && inFile != resolved.end();
}

// Whether `file` is a regular file holding exactly `bytes` (a picture restored before).
bool holdsBytes(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    // symlink_status does not follow links, so a link under the expected name does not count as
    // the restored picture. Comparing sizes first spares reading a file that cannot match.
    if (!fs::is_regular_file(fs::symlink_status(file, ec)) ||
        fs::file_size(file, ec) != bytes.size() || ec) {
        return false;
    }
    try {
        return readFileLimited(file, bytes.size()) == bytes;
    } catch (const Error&) {
        return false;
    }
}

// The extension a picture's bytes call for, or none for anything else.
std::optional<std::string> pictureExtension(std::string_view bytes) {
    // Only the first bytes are looked at, which names the format but does not prove a picture: a
    // text starting with "BM" passes as "bmp". Both callers therefore decode the bytes as well.
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        return "png";
    }
    if (startsWith(bytes, "\xFF\xD8\xFF")) {
        return "jpg";
    }
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) {
        return "gif";
    }
    if (startsWith(bytes, "BM")) {
        return "bmp";
    }
    return std::nullopt;
}

// The file's bytes when it is a picture of the imports folder within the cap; else none, and
// nothing of any other file is read.
std::optional<std::string> embeddablePicture(const std::string& src, const fs::path& imports) {
    // Must stay ahead of the read: a project can name any path, and what is read here ends up in a
    // file the user may pass on.
    if (!isInsideFolder(src, imports)) {
        return std::nullopt;
    }
    try {
        std::string bytes = readFileLimited(src, kMaxPictureFileBytes);
        if (pictureExtension(bytes) && decodePicture(bytes)) {
            return bytes;
        }
    } catch (const Error&) {
    }
    return std::nullopt;
}

// UTC down to the second, as in "1970-01-01T00:00:00Z" for time 0. gmtime_r fills the local
// struct, so no static buffer is shared between threads.
std::string savedAtText() {
    const auto seconds = static_cast<std::time_t>(nowMs() / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string appText() {
    // No build number exists apart from the version: its part stays empty.
    return std::string("PELKOR Studio ") + PELKOR_VERSION + " () Linux";
}

// Goes through text and back because the record coder's output has to become a value that can sit
// inside the wrapper. Either step failing throws, so encode never returns a wrapper without its
// project.
JsonValue encodedOrThrow(const Project& project) {
    std::string error;
    std::optional<std::string> text = encodeJsonText(project, &error);
    if (!text) {
        throw Error(errc::kStorageFailed, "The project cannot be written: " + error);
    }
    std::optional<JsonValue> json = parseJsonText(*text, &error);
    if (!json) {
        throw Error(errc::kStorageFailed, "The project cannot be written: " + error);
    }
    return std::move(*json);
}

// The image table of a wrapper: an object whose values are all texts.
std::optional<PKProjectFile::ImageTable> imageTableOf(const JsonValue& images) {
    // All or nothing: one value that is not a text makes the whole table none. hasWrapperFields
    // relies on this to refuse such a file as a wrapper.
    if (!images.is_object()) {
        return std::nullopt;
    }
    PKProjectFile::ImageTable table;
    for (const auto& [key, value] : images.items()) {
        if (!value.is_string()) {
            return std::nullopt;
        }
        table.emplace(key, value.get<std::string>());
    }
    return table;
}

bool isIntegerAtLeast(const JsonValue& value, std::int64_t least) {
    // Unsigned values are compared as unsigned, since one above the int64 range would change when
    // read as signed. `least` must not be negative for that cast. A number written as 2.0 is no
    // integer and gives false.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() >= static_cast<std::uint64_t>(least);
    }
    return value.is_number_integer() && value.get<std::int64_t>() >= least;
}

// Whether an object's optional fields have the wrapper's types.
bool hasWrapperFields(const JsonValue& object) {
    // Absent and null both pass; only a value of the wrong type makes the object something other
    // than a wrapper.
    for (const char* key : {"format", "app", "savedAt"}) {
        auto found = object.find(key);
        if (found != object.end() && !found->is_null() && !found->is_string()) {
            return false;
        }
    }
    auto version = object.find("version");
    if (version != object.end() && !version->is_null() && !version->is_number_integer()) {
        return false;
    }
    auto images = object.find("images");
    return images == object.end() || images->is_null() || imageTableOf(*images).has_value();
}

// Every non-null key of `over` placed over `defaults`.
JsonValue merged(JsonValue defaults, const JsonValue& over) {
    // A null in `over` keeps the default, so {"power": null} over a default of 50 stays 50. Only
    // the top level is merged: a nested object replaces the default one whole. `over` must be an
    // object.
    for (const auto& [key, value] : over.items()) {
        if (!value.is_null()) {
            defaults[key] = value;
        }
    }
    return defaults;
}

// What a layer gets for fields its file leaves out: {"index": 2, "speed": 300} comes out with
// power 50 and one pass. Built once; merged works on a copy, so the shared value stays as it is.
const JsonValue& defaultLayer() {
    static const JsonValue layer = {
        {"index", 0},  {"mode", "line"},  {"speed", 1000},  {"power", 50},  {"minPower", 0},
        {"passes", 1}, {"interval", 0.1}, {"output", true}, {"show", true}, {"air", false}};
    return layer;
}

}  // namespace

// Works on a copy, because sources are rewritten to "embedded:" names while the caller's project
// must keep its real paths. Throws Error when the project cannot be encoded; a picture that cannot
// be embedded is no failure.
std::string PKProjectFile::encode(const Project& project, const fs::path& imports) {
    Project copy = project;
    ImageTable images;
    std::unordered_map<std::string, std::string> keyOfPath;
    for (DesignElement& element : copy.elements) {
        if (element.type != "image" || !element.src || element.src->empty() ||
            startsWith(*element.src, kEmbedded)) {
            continue;
        }
        // A picture used by several elements is read, decoded and stored once; later uses only
        // point to its key.
        if (auto known = keyOfPath.find(*element.src); known != keyOfPath.end()) {
            element.src = std::string(kEmbedded) + known->second;
            continue;
        }
        std::optional<std::string> bytes = embeddablePicture(*element.src, imports);
        if (!bytes) {
            continue;  // the path is written as it is
        }
        // The table grows by one with each picture, so the numbers never repeat: "Cat.PNG" first
        // and "dog.jpg" second become "img1.png" and "img2.jpg".
        const std::string key =
            "img" + std::to_string(images.size() + 1) + "." + extensionOr(*element.src);
        images.emplace(key, base64Encode(*bytes));
        // Has to come before `src` is overwritten, as the path is the key that later elements are
        // looked up by.
        keyOfPath.emplace(*element.src, key);
        element.src = std::string(kEmbedded) + key;
    }

    JsonValue wrapper = JsonValue::object();
    wrapper["format"] = "pelkor-project";
    wrapper["version"] = 1;
    wrapper["app"] = appText();
    wrapper["savedAt"] = savedAtText();
    // Encoded only after the loop, so the written elements carry their "embedded:" names.
    wrapper["project"] = encodedOrThrow(copy);
    if (!images.empty()) {
        JsonValue table = JsonValue::object();
        for (auto& [key, text] : images) {
            table[key] = std::move(text);
        }
        wrapper["images"] = std::move(table);
    }
    // The document keeps its keys sorted, so every object is written in ascending key order.
    return wrapper.dump(2, ' ', false, JsonValue::error_handler_t::replace) + "\n";
}

// The first number caps a single picture, the second all pictures of one file together. decode
// makes one budget and passes it to each restoreImages call, so a file with many projects gets no
// larger share.
PKProjectFile::RestoreBudget PKProjectFile::defaultBudget() {
    return {kMaxPictureFileBytes, kMaxProjectFileBytes};
}

Project PKProjectFile::restoreImages(Project project, const ImageTable* images,
                                     const fs::path& imports, RestoreBudget& budget) {
    std::error_code ec;
    fs::create_directories(imports, ec);  // a failure shows as failed writes below
    // What became of each source, failures included. A source used by five elements is charged to
    // the budget, or counted as left out, once.
    std::unordered_map<std::string, std::optional<std::string>> written;
    for (DesignElement& element : project.elements) {
        if (!element.src) {
            continue;
        }
        // A copy, since `element.src` is assigned below while this text is still needed as the key
        // of `written`.
        const std::string src = *element.src;
        std::optional<std::string> bytes;
        if (startsWith(src, kEmbedded)) {
            // With no table, or no such entry in it, `bytes` stays none and the picture is counted
            // as unreadable.
            if (images != nullptr) {
                if (auto entry = images->find(src.substr(kEmbedded.size()));
                    entry != images->end()) {
                    bytes = base64DecodeStrict(entry->second);
                }
            }
        } else if (startsWith(src, kDataUrl)) {
            const std::size_t comma = src.find(',');
            if (comma == std::string::npos) {
                continue;
            }
            // What stands before the comma is not consulted: the type comes from the decoded
            // bytes, not from what the URL claims.
            bytes = base64DecodeStrict(std::string_view(src).substr(comma + 1));
        } else {
            // A picture from anywhere else is not taken from a file someone handed over.
            if (element.type == "image" && !isInsideFolder(src, imports)) {
                // The element stays, only its picture is gone. A path already inside the imports
                // folder is kept as it is and costs no budget.
                element.src.reset();
                ++budget.outside;
            }
            continue;
        }
        if (auto done = written.find(src); done != written.end()) {
            element.src = done->second;
            continue;
        }
        std::optional<std::string> path;
        std::optional<std::string> ext = bytes ? pictureExtension(*bytes) : std::nullopt;
        // Both caps must hold. With 10 MiB left, a 12 MiB picture is refused though it is under
        // the cap for one; an 8 MiB one after it still fits.
        const bool fits = bytes && bytes->size() <= budget.perImage && bytes->size() <= budget.left;
        if (ext && fits && decodePicture(*bytes)) {
            // Named by content, so reopening the same file reuses the picture it restored
            // before instead of adding another copy.
            const fs::path file =
                fs::absolute(imports, ec) / ("img_" + sha256Hex(*bytes).substr(0, 20) + "." + *ext);
            try {
                // The whole content is compared, not just the name, so a damaged file under this
                // name is written anew.
                if (!holdsBytes(file, *bytes)) {
                    writeFileAtomically(file, *bytes);
                }
                // Charged once the file is in place, also when it was there before, so the same
                // project file gives the same result each time it is opened.
                budget.left -= bytes->size();
                path = file.string();
            } catch (const Error&) {
            }
        }
        if (!path) {
            // Too large means the bytes were there but over a cap. The rest counts as unreadable:
            // bad base64, a missing entry, an unknown format, a failed decode or a failed write.
            ++(bytes && !fits ? budget.tooLarge : budget.unreadable);
        }
        written.emplace(src, path);
        element.src = path;
    }
    return project;
}

// Reads what it can: the project's own fields are laid over a fresh project and decoded first,
// then elements and layers one at a time, so a broken item costs only itself. A field of the
// project itself that does not decode still makes the result none.
std::optional<Project> PKProjectFile::decodeProjectLenient(const JsonValue& candidate) {
    if (!candidate.is_object()) {
        return std::nullopt;
    }
    auto elements = candidate.find("elements");
    auto name = candidate.find("name");
    const bool hasElements = elements != candidate.end() && elements->is_array();
    // An "elements" array or a text "name" is the least that marks an object as a project; without
    // this, the defaults would turn any object into an empty one.
    if (!hasElements && !(name != candidate.end() && name->is_string())) {
        return std::nullopt;
    }
    auto layers = candidate.find("layers");
    const bool hasLayers = layers != candidate.end() && layers->is_array();

    JsonValue copy = candidate;
    // The lists are kept out of this decode, where one bad item would fail the whole project.
    // Erasing "layers" also leaves the fresh project's own layers in place when the file has none.
    copy["elements"] = JsonValue::array();
    copy.erase("layers");
    Project fresh;
    std::optional<JsonValue> defaults = encodeJson(fresh);
    if (!defaults) {
        return std::nullopt;
    }
    std::optional<Project> project = decodeJson<Project>(merged(std::move(*defaults), copy));
    if (!project) {
        return std::nullopt;
    }
    if (hasElements) {
        const std::optional<JsonValue> elementDefaults = encodeJson(DesignElement());
        for (const JsonValue& item : *elements) {
            if (!item.is_object() || !elementDefaults) {
                continue;
            }
            JsonValue base = *elementDefaults;
            // Only a fallback: an id in the file's item replaces it in the merge.
            base["id"] = makeId("el");
            if (auto element = decodeJson<DesignElement>(merged(std::move(base), item))) {
                project->elements.push_back(std::move(*element));
            }
        }
        // Needs the full list, since hand-made files may repeat an id across elements.
        renumberRepeatedIds(*project);
    }
    if (hasLayers) {
        std::vector<LayerParams> list;
        for (const JsonValue& item : *layers) {
            if (!item.is_object()) {
                continue;
            }
            if (auto layer = decodeJson<LayerParams>(merged(defaultLayer(), item))) {
                list.push_back(std::move(*layer));
            }
        }
        // A "layers" array in the file replaces the fresh project's layers even when none of its
        // items could be read.
        project->layers = std::move(list);
    }
    return project;
}

namespace {

// The pictures left out, as counted while they were restored.
PKProjectFile::Decoded& withLeftOut(PKProjectFile::Decoded& decoded,
                                    const PKProjectFile::RestoreBudget& budget) {
    // Copies the counts as they stand, so it must follow the last restoreImages call.
    decoded.picturesTooLarge = budget.tooLarge;
    decoded.picturesUnreadable = budget.unreadable;
    decoded.picturesOutside = budget.outside;
    return decoded;
}

}  // namespace

// Tries the strictest reading first: the wrapper, then a bare project, then the looser forms
// through decodeProjectLenient. `maxProjects` and `skip` apply to the looser forms only. None
// means the bytes are no JSON or hold no project that could be read.
std::optional<PKProjectFile::Decoded> PKProjectFile::decode(
    std::string_view bytes, const fs::path& imports, std::size_t maxProjects,
    const std::function<bool(const Project&)>& skip) {
    std::optional<JsonValue> json = parseJsonText(bytes);
    if (!json) {
        return std::nullopt;
    }
    RestoreBudget budget = defaultBudget();

    // The wrapper this program writes.
    if (json->is_object() && json->contains("project") && hasWrapperFields(*json)) {
        // If the project inside does not decode strictly, control falls through, and the same
        // "project" entry is tried again leniently below.
        if (std::optional<Project> project = decodeJson<Project>((*json)["project"])) {
            std::optional<ImageTable> images;
            if (auto found = json->find("images"); found != json->end()) {
                images = imageTableOf(*found);
            }
            auto version = json->find("version");
            Decoded decoded;
            // encode writes version 1, so 2 or more marks a later format. The file is opened all
            // the same; the flag only reports it.
            decoded.newer = version != json->end() && isIntegerAtLeast(*version, 2);
            decoded.projects.push_back(
                restoreImages(std::move(*project), images ? &*images : nullptr, imports, budget));
            return withLeftOut(decoded, budget);
        }
    }
    // A bare project.
    if (std::optional<Project> project = decodeJson<Project>(*json)) {
        Decoded decoded;
        decoded.projects.push_back(restoreImages(std::move(*project), nullptr, imports, budget));
        return withLeftOut(decoded, budget);
    }

    // Older and hand-made forms.
    std::vector<const JsonValue*> candidates;
    std::optional<ImageTable> images;
    std::optional<std::string> activeId;
    bool newer = false;
    if (json->is_object()) {
        auto projects = json->find("projects");
        // The first form that matches wins: "project", then a "projects" list, then an object that
        // has "elements" itself. The candidates point into `json`, which must stay unchanged while
        // they are in use.
        if (auto project = json->find("project"); project != json->end()) {
            candidates.push_back(&*project);
            if (auto found = json->find("images"); found != json->end()) {
                images = imageTableOf(*found);
            }
            auto version = json->find("version");
            newer = version != json->end() && isIntegerAtLeast(*version, 2);
        } else if (projects != json->end() && projects->is_array()) {
            for (const JsonValue& item : *projects) {
                candidates.push_back(&item);
            }
            auto active = json->find("activeProjectId");
            if (active != json->end() && active->is_string()) {
                activeId = active->get<std::string>();
            }
        } else if (json->contains("elements")) {
            candidates.push_back(&*json);
        }
    } else if (json->is_array()) {
        for (const JsonValue& item : *json) {
            candidates.push_back(&item);
        }
    }
    Decoded decoded;
    decoded.newer = newer;
    decoded.listed = candidates.size();
    for (const JsonValue* candidate : candidates) {
        // Stops one past the limit on purpose: with `maxProjects` 3, a fourth project is still
        // decoded, and that fourth is how `restored` below turns false. Skipped projects do not
        // count.
        if (decoded.projects.size() > maxProjects) {
            break;  // too many to open: the rest need not be read
        }
        if (std::optional<Project> project = decodeProjectLenient(*candidate)) {
            // Asked before pictures are restored, so a skipped project leaves no files in the
            // imports folder.
            if (skip && skip(*project)) {
                ++decoded.skipped;
                continue;
            }
            decoded.projects.push_back(std::move(*project));
        }
    }
    // A file whose projects were all skipped was still read, so it gives a result with an empty
    // list and not none.
    if (decoded.projects.empty() && decoded.skipped == 0) {
        return std::nullopt;
    }
    // Pictures are written only for projects that can be opened.
    decoded.restored = decoded.projects.size() <= maxProjects;
    if (decoded.restored) {
        for (Project& project : decoded.projects) {
            project =
                restoreImages(std::move(project), images ? &*images : nullptr, imports, budget);
        }
    }
    withLeftOut(decoded, budget);
    if (activeId) {
        auto active = std::find_if(decoded.projects.begin(), decoded.projects.end(),
                                   [&](const Project& p) { return p.id == *activeId; });
        // Brings the active project to the front and keeps the others in order: A, B, C with C
        // active becomes C, A, B. When the id is not found, both arguments are the end and nothing
        // moves.
        std::rotate(decoded.projects.begin(), active,
                    active == decoded.projects.end() ? active : std::next(active));
    }
    return decoded;
}

std::string PKProjectFile::fingerprint(const Project& project) {
    Project copy = project;
    // The update time and the selection are cleared so that saving again or selecting another
    // element does not count as a changed project.
    copy.updatedAt = 0;
    copy.selectedId.reset();
    // The record coder writes keys in one fixed order: the text is the same for equal projects
    // within one build, which is all that stored fingerprints are compared across.
    std::optional<std::string> text = encodeJsonText(copy);
    return sha256Hex(text ? *text : std::string());
}

}  // namespace pelkor
