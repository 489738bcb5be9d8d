// checkpoint_lines.cpp - The program an interrupted job resumes, read back from its saved copy.
#include "job/checkpoint_lines.h"

#include "gcode/check/sanitize_imported.h"
#include "job/job_file_name.h"
#include "job/job_files.h"
#include "model/text/text_lines.h"
#include "platform/files.h"

namespace pelkor {

namespace {

template <class Range>
std::vector<std::string> trimmedNonBlank(const Range& pieces) {
    std::vector<std::string> out;
    for (const auto& piece : pieces) {
        const std::string_view line = trimSpacesAndTabs(piece);
        if (!line.empty()) {
            out.emplace_back(line);
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> loadCheckpointLines(const std::filesystem::path& dataDir,
                                             const JobCheckpoint& checkpoint,
                                             const Project* project) {
    if (!checkpoint.gcodeFileName.empty()) {
        try {
            const std::string text = readFileLimited(
                jobFileFolder(dataDir) / safeJobFileName(checkpoint.gcodeFileName, "resume.gcode"),
                kMaxResumeFileBytes);
            std::vector<std::string> lines = trimmedNonBlank(splitAtLineBreaks(text));
            if (!lines.empty()) {
                return lines;
            }
        } catch (const std::exception&) {
            // Missing or unreadable: the imported program may still be there.
        }
    }
    if (project == nullptr || !project->importedGcode) {
        return {};
    }
    // The checkpoint counts the lines that were streamed: the sanitized import, not the raw one.
    return trimmedNonBlank(Gcode::sanitizeImported(*project->importedGcode));
}

}  // namespace pelkor
