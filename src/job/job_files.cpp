// job_files.cpp - The folder of program copies and the writer every copy goes through.
#include "job/job_files.h"

#include <system_error>

#include "job/job_file_name.h"
#include "platform/files.h"
#include "platform/worker_pool.h"

namespace pelkor {

// Writes and deletes program copies in one folder, with names cleaned by the job-file name
// helpers. Deletions can go to pooled threads through JobFileRemover, which counts those
// outstanding under its mutex; its write waits for that count to reach zero before it touches the
// folder. File errors are swallowed or turned into an empty result.
std::filesystem::path jobFileFolder(const std::filesystem::path& dataDir) {
    std::filesystem::path folder = dataDir / "gcode";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::optional<std::filesystem::path> writeJobFile(const std::filesystem::path& dataDir,
                                                  std::string_view name,
                                                  const std::vector<std::string>& lines) {
    try {
        std::size_t size = 0;
        for (const std::string& line : lines) {
            // The extra byte is the newline: "G0" and "M5" need 3 + 3 = 6 bytes, reserved in one
            // go.
            size += line.size() + 1;
        }
        std::string text;
        text.reserve(size == 0 ? 1 : size);
        for (const std::string& line : lines) {
            text.append(line);
            text.push_back('\n');
        }
        // An empty program still yields a file holding one newline, not a file of zero bytes.
        if (lines.empty()) {
            text.push_back('\n');
        }
        std::filesystem::path file = jobFileFolder(dataDir) / jobFileName(name);
        writeFileAtomically(file, text);
        return file;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void deleteJobFile(const std::filesystem::path& dataDir, std::string_view name) {
    const std::string cleaned = safeJobFileName(name, "");
    // Without this return the path below would name the folder itself.
    if (cleaned.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(dataDir / "gcode" / cleaned, ignored);
}

void JobFileRemover::remove(std::filesystem::path dataDir, std::string name) {
    {
        std::lock_guard lock(mutex_);
        // Counted before the work is queued, so a waitIdle that follows at once already sees this
        // removal.
        ++pending_;
    }
    runOnPooledThread(
        [self = shared_from_this(), dataDir = std::move(dataDir), name = std::move(name)] {
            deleteJobFile(dataDir, name);
            std::lock_guard lock(self->mutex_);
            if (--self->pending_ == 0) {
                self->idle_.notify_all();
            }
        });
}

void JobFileRemover::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == 0; });
}

std::optional<std::filesystem::path> JobFileRemover::write(const std::filesystem::path& dataDir,
                                                           std::string_view name,
                                                           const std::vector<std::string>& lines) {
    waitIdle();
    return writeJobFile(dataDir, name, lines);
}

}  // namespace pelkor
