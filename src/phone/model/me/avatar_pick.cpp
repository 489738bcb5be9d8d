// avatar_pick.cpp - A picked photo made into the avatar file on a worker, or refused with a
// reason shown.
#include "phone/model/me/avatar_pick.h"

#include <cstdint>
#include <span>

#include "app/files/avatar_store.h"
#include "app/files/picture.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

// A pick runs from pick to store, which does the work on a worker and returns to the main thread
// to set the flags and emit changed_. self_ holds a pointer to this object, and store gets only a
// weak reference to it, so a finished job can tell whether the picker still exists.
AvatarPick::AvatarPick(Executor& main, std::filesystem::path dataDir)
    : main_(main), dataDir_(std::move(dataDir)), self_(std::make_shared<AvatarPick*>(this)) {}

AvatarPick::~AvatarPick() {
    // Reset before cancelling and closing, so a store that resumes meanwhile finds no picker.
    self_.reset();
    task_.cancel();
    workers_.close();
}

std::string AvatarPick::filePatterns() {
    std::string patterns;
    for (std::string_view extension : kDecodablePictureExtensions) {
        // The first pattern has no leading space; the later ones are separated by one.
        patterns += patterns.empty() ? "*." : " *.";
        patterns += extension;
    }
    return patterns;
}

void AvatarPick::pick(std::filesystem::path file) {
    // The earlier job is cancelled here because store checks only that the picker is alive, not
    // whether its pick is still the newest. stored_ is left alone, so the last good avatar remains
    // known while the new one is made.
    task_.cancel();
    refused_ = false;
    working_ = true;
    task_ = spawn(main_, store(workers_, self_, std::move(file), dataDir_));
    changed_.emit();
}

Task<void> AvatarPick::store(WorkerGroup::Ref workers, std::weak_ptr<AvatarPick*> self,
                             std::filesystem::path file, std::filesystem::path dataDir) {
    auto make = onWorker(std::move(workers), [file = std::move(file),
                                              dataDir = std::move(dataDir)] {
        std::string bytes;
        try {
            bytes = readFileLimited(file, kMaxAvatarFileBytes);
        } catch (const Error&) {
            // A file that cannot be read, or is over the limit, ends like one that saveAvatar
            // turns down: an empty optional, which becomes refused_ below.
            return std::optional<std::string>();
        }
        return saveAvatar(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), dataDir);
    });
    std::optional<std::string> stored = co_await make;
    auto alive = self.lock();
    if (!alive) {
        co_return;
    }
    AvatarPick& pick = **alive;
    pick.working_ = false;
    // A refusal leaves stored_ at the previous success, so callers need refused() to learn how the
    // last pick ended.
    if (stored) {
        pick.stored_ = std::move(stored);
    } else {
        pick.refused_ = true;
    }
    pick.changed_.emit();
}

}  // namespace pelkor
