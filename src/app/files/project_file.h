// project_file.h - The ".pelkor" project file: writer, reader, embedded images, fingerprint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/design/project.h"
#include "model/text/json_path.h"

namespace pelkor {

// The largest project file that is opened.
inline constexpr std::uintmax_t kMaxProjectFileBytes = 64ULL * 1024 * 1024;

// The bytes of one complete project file, as the file dialogs write it.
struct PKProjectDoc {
    std::string data;
};

// Stateless; every member may run on a worker thread. `imports` is the data folder's "imports":
// the only folder whose pictures are embedded, and where embedded pictures are restored.
class PKProjectFile {
  public:
    static constexpr std::string_view kExtension = "pelkor";
    static constexpr std::string_view kMimeType = "application/x-pelkor-project";

    // What one file held: its projects (a backup's active one first) and whether a newer
    // version of the program wrote it.
    struct Decoded {
        std::vector<Project> projects;
        bool newer = false;
        // Pictures left out, by why: over the caps, not readable as a picture (or not
        // written), a path outside "imports".
        std::size_t picturesTooLarge = 0;
        std::size_t picturesUnreadable = 0;
        std::size_t picturesOutside = 0;
        bool restored = true;     // false: more projects than asked for; no picture was restored
        std::size_t listed = 1;   // the projects the file lists, readable or not
        std::size_t skipped = 0;  // projects of a list that `skip` left out
    };
    using ImageTable = std::map<std::string, std::string>;  // image key to base64 text

    // Pretty JSON with sorted keys. Throws Error when the project cannot be encoded (a number
    // that is not finite); nothing is written then.
    static std::string encode(const Project& project, const std::filesystem::path& imports);
    // The projects of a wrapper, a bare project or a loose form; none when no project could be
    // read ("not a valid project"). More than `maxProjects` are given without restoring their
    // pictures: they will not be opened. Projects of a list for which `skip` gives true are left
    // out before they are counted (none read is not "not a valid project" then).
    static std::optional<Decoded> decode(std::string_view bytes,
                                         const std::filesystem::path& imports,
                                         std::size_t maxProjects = SIZE_MAX,
                                         const std::function<bool(const Project&)>& skip = {});
    // SHA-256 (64 lower-case hex digits) of the project without its selection and update time.
    static std::string fingerprint(const Project& project);

    // Steps of the reader.
    static std::optional<Project> decodeProjectLenient(const JsonValue& candidate);
    // Caps of the picture bytes restored: per picture, and what is left for the whole file
    // (each restored picture takes its share off `left`).
    struct RestoreBudget {
        std::uintmax_t perImage;
        std::uintmax_t left;
        // What was left out, counted per picture.
        std::size_t tooLarge = 0;
        std::size_t unreadable = 0;
        std::size_t outside = 0;
    };
    static RestoreBudget defaultBudget();
    // Embedded and data-URL pictures become files in `imports`; an image element's other
    // source is kept only when it lies inside `imports`.
    static Project restoreImages(Project project, const ImageTable* images,
                                 const std::filesystem::path& imports, RestoreBudget& budget);
};

}  // namespace pelkor
