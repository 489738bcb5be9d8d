// project_file.cpp - Fuzzes the reader of project files: what it opens must be savable, and
// every picture it keeps must lie in the imports folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/files/project_file.h"
#include "fuzz_input.h"
#include "model/text/json_record.h"
#include "platform/paths.h"

using namespace pelkor;

// Decodes arbitrary bytes as a project file. A refusal ends the run quietly; an accepted file must
// hold at least one project, each project must encode, and image paths must stay below the imports
// folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path imports = privateTempDir() / "imports";
    // The closing slash keeps a sibling such as "imports2" from matching the prefix.
    static const std::string root = std::filesystem::weakly_canonical(imports).string() + "/";
    std::optional<PKProjectFile::Decoded> decoded =
        PKProjectFile::decode(fuzz::asText(data, size), imports);
    if (!decoded) {
        return 0;
    }
    if (decoded->projects.empty()) {
        fuzz::fail("a file was opened without a project");
    }
    for (const Project& project : decoded->projects) {
        if (!encodeJsonText(project)) {
            fuzz::fail("an opened project cannot be saved");
        }
        for (const DesignElement& element : project.elements) {
            // Empty sources and "data:" sources name no file and are skipped. Other paths are
            // resolved first, so "imports/../x" fails the prefix test.
            if (element.type == "image" && element.src && !element.src->empty() &&
                element.src->rfind("data:", 0) != 0 &&
                std::filesystem::weakly_canonical(*element.src).string().rfind(root, 0) != 0) {
                fuzz::fail("an image kept a source outside the imports folder");
            }
        }
    }
    return 0;
}
