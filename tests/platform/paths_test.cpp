// paths_test.cpp - The program's folders follow the XDG variables.
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace pelkor {
namespace {

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
  public:
    void set(const char* name, const std::string& value) {
        const char* old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        const char* old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        unsetenv(name);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Paths, FoldersComeFromXdgVariablesAndAreCreated) {
    test::TempDir dir;
    ScopedEnv env;
    env.set("HOME", (dir.path() / "home").string());
    env.set("XDG_DATA_HOME", (dir.path() / "data").string());
    env.set("XDG_CONFIG_HOME", (dir.path() / "config").string());
    env.set("XDG_CACHE_HOME", "relative/is/ignored");
    env.unset("XDG_DOCUMENTS_DIR");

    EXPECT_EQ(appDataDir(), dir.path() / "data" / "pelkor");
    EXPECT_EQ(configDir(), dir.path() / "config" / "pelkor");
    EXPECT_EQ(cacheDir(), dir.path() / "home" / ".cache" / "pelkor");
    EXPECT_EQ(documentsDir(), dir.path() / "home" / "Documents");
    EXPECT_TRUE(std::filesystem::is_directory(appDataDir()));
    EXPECT_TRUE(std::filesystem::is_directory(documentsDir()));
}

TEST(Paths, DocumentsFolderFromUserDirsFile) {
    test::TempDir dir;
    ScopedEnv env;
    env.set("HOME", (dir.path() / "home").string());
    env.set("XDG_CONFIG_HOME", (dir.path() / "config").string());
    env.unset("XDG_DOCUMENTS_DIR");
    std::filesystem::create_directories(dir.path() / "config");
    std::ofstream(dir.path() / "config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(documentsDir(), dir.path() / "home" / "Dokumente");
}

TEST(Paths, PrivateTempFolderIsOursAlone) {
    std::filesystem::path temp = privateTempDir();
    struct stat info {};
    ASSERT_EQ(stat(temp.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
    EXPECT_EQ(privateTempDir(), temp);
}

std::uint32_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A keep folder in a shared temporary folder is used only when it is this user's alone: one an
// earlier version made readable by all is closed first; one others may write, or a link, is not
// used and left as it is.
TEST(Paths, AKeepFolderIsUsedOnlyAsThisUsersAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> lay;
        bool used;
        std::uint32_t mode;  // of the folder afterwards; 0 for a link
    };
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "elsewhere");
    const auto withMode = [](std::uint32_t mode) {
        return [mode](const std::filesystem::path& folder) {
            std::filesystem::create_directory(folder);
            ::chmod(folder.c_str(), mode);
        };
    };
    const Case cases[] = {
        {"missing: made for this user alone", [](const std::filesystem::path&) {}, true, 0700},
        {"readable by all, as an earlier version made it: closed", withMode(0755), true, 0700},
        {"already closed", withMode(0700), true, 0700},
        {"others may write: not used", withMode(0777), false, 0777},
        {"a link to another folder: not used",
         [&dir](const std::filesystem::path& folder) {
             std::filesystem::create_directory_symlink(dir.path() / "elsewhere", folder);
         },
         false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = dir.path() / ("pelkor-" + std::to_string(n++));
        c.lay(folder);
        EXPECT_EQ(makeOwnFolder(folder), c.used);
        EXPECT_EQ(isOwnFolder(folder), c.used);
        if (c.mode != 0) {
            EXPECT_EQ(modeOf(folder), c.mode);
        }
    }
    EXPECT_EQ(modeOf(dir.path() / "elsewhere") & 0777, 0755u) << "a link's target is untouched";

    // Found at start without making anything: closed all the same.
    const std::filesystem::path found = dir.path() / "found";
    withMode(0755)(found);
    EXPECT_TRUE(closeOwnFolder(found));
    EXPECT_EQ(modeOf(found), 0700u);
    EXPECT_FALSE(closeOwnFolder(dir.path() / "missing"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// The file system type /proc/mounts gives for the mount that holds `path` (the longest mount
// point above it): a second route to what statfs tells.
std::string mountedTypeOf(const std::filesystem::path& path) {
    std::ifstream mounts("/proc/mounts");
    std::string device;
    std::string point;
    std::string type;
    std::string rest;
    std::string best;
    std::size_t bestLength = 0;
    while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
        const std::string p = path.string();
        const bool holds =
            p == point || point == "/" ||
            (p.starts_with(point) && p.size() > point.size() && p[point.size()] == '/');
        if (holds && point.size() >= bestLength) {
            best = type;
            bestLength = point.size();
        }
    }
    return best;
}

// /tmp is emptied at a restart whatever holds it; another folder is when it lies on a file
// system held in memory, judged by the nearest folder that exists. /dev/shm is one wherever it
// lies: a mount of its own, or the devtmpfs of /dev, which is a tmpfs too.
TEST(Paths, FoldersUnderTmpOrInMemoryAreEmptiedAtRestart) {
    EXPECT_TRUE(emptiedAtRestart("/tmp"));
    EXPECT_TRUE(emptiedAtRestart("/tmp/pelkor-1000"));
    EXPECT_TRUE(emptiedAtRestart("/tmp/a/../pelkor-1000"));
    for (const char* folder :
         {"/var/tmp/pelkor-1000", "/tmpfiles/pelkor-1000", "/dev/shm/pelkor", "/run/pelkor-1000"}) {
        SCOPED_TRACE(folder);
        std::filesystem::path existing = folder;
        while (!std::filesystem::exists(existing)) {
            existing = existing.parent_path();
        }
        const std::string type = mountedTypeOf(std::filesystem::canonical(existing));
        EXPECT_EQ(emptiedAtRestart(folder),
                  type == "tmpfs" || type == "ramfs" || type == "devtmpfs")
            << type;
    }
}

}  // namespace
}  // namespace pelkor
