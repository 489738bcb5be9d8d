// avatar_pick.h - A picked photo made into the avatar file on a worker, or refused with a reason
// shown.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

// Reading, decoding, fitting, encoding and writing run on a worker, so a large photo never
// blocks the window. Main thread only.
class AvatarPick {
  public:
    AvatarPick(Executor& main, std::filesystem::path dataDir);
    ~AvatarPick();
    AvatarPick(const AvatarPick&) = delete;
    AvatarPick& operator=(const AvatarPick&) = delete;

    // Stores the picture of `file` as a new avatar file; a newer pick replaces one still at
    // work. A file that is no regular file of sane size or no picture that decodes is refused.
    void pick(std::filesystem::path file);
    bool working() const { return working_; }
    // The avatar file of the last pick that succeeded.
    const std::optional<std::string>& stored() const { return stored_; }
    // The last pick could not be used (its file stays untouched and no avatar file was made).
    bool refused() const { return refused_; }
    Signal<>& changed() { return changed_; }

    // "*.png *.jpg …": the picture formats that decode, for the file picker.
    static std::string filePatterns();

  private:
    static Task<void> store(WorkerGroup::Ref workers, std::weak_ptr<AvatarPick*> self,
                            std::filesystem::path file, std::filesystem::path dataDir);

    Executor& main_;
    std::filesystem::path dataDir_;
    std::optional<std::string> stored_;
    bool refused_ = false;
    bool working_ = false;
    TaskHandle<void> task_;
    std::shared_ptr<AvatarPick*> self_;
    Signal<> changed_;
    WorkerGroup workers_;  // the picks at work, waited for when the picker goes
};

}  // namespace pelkor
