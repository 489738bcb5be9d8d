// checkpoint_lines.h - The program an interrupted job resumes, read back from its saved copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/app/job_checkpoint.h"
#include "model/design/project.h"

namespace pelkor {

// The largest program copy read back; a bigger file is treated as unreadable.
inline constexpr std::uintmax_t kMaxResumeFileBytes = std::uintmax_t{1} << 30;

// The program of `checkpoint`: the non-blank lines of its copy in the job-file folder under
// `dataDir`, trimmed of spaces and tabs; when it names no copy, or the copy is gone or holds no
// line, the imported program of `project` (the checkpoint's project, or none) as a job streams
// it: sanitized, then trimmed and non-blank alike. Empty when neither holds a line. Reads a
// file: run it on a worker. Never throws.
std::vector<std::string> loadCheckpointLines(const std::filesystem::path& dataDir,
                                             const JobCheckpoint& checkpoint,
                                             const Project* project);

}  // namespace pelkor
