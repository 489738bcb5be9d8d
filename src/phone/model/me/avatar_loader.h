// avatar_loader.h - The profile picture, read only from the avatars folder and decoded once
// per file on a worker.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/files/picture.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

// Whether `path` names a usable picture file directly inside "avatars" under `dataDir`.
bool isAvatarInDataFolder(const std::filesystem::path& dataDir, std::string_view path);

// Keeps the decoded picture of the last requested path. A path outside the avatars folder, a
// missing or unreadable file gives no picture (the initial shows). Main thread only.
class AvatarLoader {
  public:
    AvatarLoader(Executor& main, std::filesystem::path dataDir);
    ~AvatarLoader();
    AvatarLoader(const AvatarLoader&) = delete;
    AvatarLoader& operator=(const AvatarLoader&) = delete;

    // Shows the avatar of `path`: nothing happens for the file already shown or being read;
    // another file is decoded on a worker and `changed` follows.
    void request(const std::optional<std::string>& path);
    // The decoded picture, or null.
    const std::shared_ptr<const Picture>& picture() const { return picture_; }
    // How many files were decoded so far.
    int decodes() const { return decodes_; }
    Signal<>& changed() { return changed_; }

  private:
    static Task<void> decode(WorkerGroup::Ref workers, std::weak_ptr<AvatarLoader*> self,
                             std::string key, std::filesystem::path file);

    Executor& main_;
    std::filesystem::path dataDir_;
    std::string key_;  // path and modification time of the file asked for last
    std::shared_ptr<const Picture> picture_;
    int decodes_ = 0;
    TaskHandle<void> task_;
    std::shared_ptr<AvatarLoader*> self_;
    Signal<> changed_;
    WorkerGroup workers_;  // the reads, waited for when the loader goes
};

}  // namespace pelkor
