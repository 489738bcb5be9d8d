// paths_test.cpp - The program's folders follow the XDG variables.
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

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

}  // namespace
}  // namespace pelkor
