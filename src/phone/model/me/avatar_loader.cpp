// avatar_loader.cpp - The profile picture, read only from the avatars folder.
#include "phone/model/me/avatar_loader.h"

#include <system_error>

#include "app/files/avatar_store.h"
#include "platform/awaitables.h"

namespace pelkor {

namespace {

// The file's identity for "already decoded": its path and when it was last written.
std::string fileKey(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form does not throw for a missing file. The time part of the key is then left
    // empty, so the key changes once the time can be read.
    const auto written = std::filesystem::last_write_time(file, ec);
    return file.string() + "|" + (ec ? "" : std::to_string(written.time_since_epoch().count()));
}

}  // namespace

bool isAvatarInDataFolder(const std::filesystem::path& dataDir, std::string_view path) {
    if (!isUsableAvatarFile(path)) {
        return false;
    }
    std::error_code ec;
    // Links and ".." are resolved on both sides before comparing, so "avatars/../x.png" is seen to
    // lie outside. The parent must equal the folder itself, which also rules out subfolders.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(dataDir / "avatars", ec);
    if (ec) {
        return false;
    }
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
    return !ec && file.parent_path() == folder;
}

AvatarLoader::AvatarLoader(Executor& main, std::filesystem::path dataDir)
    : main_(main), dataDir_(std::move(dataDir)), self_(std::make_shared<AvatarLoader*>(this)) {}

AvatarLoader::~AvatarLoader() {
    // Dropping self_ first makes every weak pointer held by a decode expire, so one that resumes
    // during the teardown leaves without touching the loader.
    self_.reset();
    task_.cancel();
    workers_.close();
}

void AvatarLoader::request(const std::optional<std::string>& path) {
    const bool usable = path && isAvatarInDataFolder(dataDir_, *path);
    // An unusable path has the empty key. A real key contains "|", so the two never match, and
    // asking for no picture twice does nothing the second time.
    const std::string key = usable ? fileKey(*path) : std::string();
    if (key == key_) {
        return;
    }
    // The key is set before the decode starts, because decode compares against it. It also stays
    // after a failed read, so the same file is tried again only once its write time changes.
    key_ = key;
    task_.cancel();
    const bool had = picture_ != nullptr;
    picture_.reset();
    if (usable) {
        task_ = spawn(main_, decode(workers_, self_, key, *path));
    }
    // Tells listeners that the old picture is gone; decode emits again if a new one arrives.
    if (had) {
        changed_.emit();
    }
}

// Static, with everything passed by value, because the loader may be destroyed while the read is
// awaited.
Task<void> AvatarLoader::decode(WorkerGroup::Ref workers, std::weak_ptr<AvatarLoader*> self,
                                std::string key, std::filesystem::path file) {
    auto read = onWorker(std::move(workers), [file](const CancelToken& stop) {
        return loadPictureFile(file, kMaxAvatarFileBytes, stop);
    });
    std::optional<Picture> picture = co_await read;
    auto alive = self.lock();
    // A result for a file that is no longer the one asked for is dropped, and it is not counted in
    // decodes_.
    if (!alive || (*alive)->key_ != key) {
        co_return;
    }
    AvatarLoader& loader = **alive;
    ++loader.decodes_;
    if (picture && picture->width > 0 && picture->height > 0) {
        loader.picture_ = std::make_shared<const Picture>(std::move(*picture));
        loader.changed_.emit();
    }
}

}  // namespace pelkor
