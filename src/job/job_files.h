// job_files.h - The folder of program copies and the writer every copy goes through.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// "gcode" under the data folder, made with its parents when missing; a failure to make it is
// not reported (the write that follows fails instead).
std::filesystem::path jobFileFolder(const std::filesystem::path& dataDir);

// Writes the lines, each followed by "\n", as UTF-8 under jobFileName(name), atomically: a
// reader sees the old file or the whole new one. The file's location, or none when the write
// failed (an older file of that name is then untouched). Never throws.
std::optional<std::filesystem::path> writeJobFile(const std::filesystem::path& dataDir,
                                                  std::string_view name,
                                                  const std::vector<std::string>& lines);

// Removes the file named by safeJobFileName(name, "") from the folder; nothing for a name
// that cleans to nothing. Never reports an error, a missing file included.
void deleteJobFile(const std::filesystem::path& dataDir, std::string_view name);

// Removes program copies on worker threads, so that no caller waits for the file system (a
// copy of a large job takes milliseconds to unlink, more on a busy disk). A copy written after
// a removal was asked waits for it first: a late removal never takes a newer copy of the same
// name. Shared with the workers; any thread.
class JobFileRemover : public std::enable_shared_from_this<JobFileRemover> {
  public:
    // Returns at once; deleteJobFile(dataDir, name) follows on a worker.
    void remove(std::filesystem::path dataDir, std::string name);
    // Waits until every removal asked so far is done.
    void waitIdle();
    // writeJobFile, once every removal asked so far is done.
    std::optional<std::filesystem::path> write(const std::filesystem::path& dataDir,
                                               std::string_view name,
                                               const std::vector<std::string>& lines);

  private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t pending_ = 0;
};

}  // namespace pelkor
