// job_file_name.h - Names of the program copies kept in the job-file folder.
#pragma once

#include <string>
#include <string_view>

namespace pelkor {

// The last non-empty "/" piece of `name`, letters and digits of any script, ".", "_" and "-"
// kept and everything else made "_", trimmed of ".", "_" and blanks at both ends, at most 64
// characters; `fallback` when nothing is left. Never a path: no separator, never "." or "..".
std::string safeJobFileName(std::string_view name, std::string_view fallback);

// The file name a program copy is written under: the last piece of `name` without its
// extension, cleaned ("job" when nothing is left), followed by ".gcode".
std::string jobFileName(std::string_view name);

// "resume_" followed by the last eight characters of the project id (all of a shorter one)
// and ".gcode": the copy a streamed job resumes from.
std::string resumeFileName(std::string_view projectId);

// Whether the file is a resume copy, which goes with its checkpoint.
bool isResumeFileName(std::string_view name);

}  // namespace pelkor
