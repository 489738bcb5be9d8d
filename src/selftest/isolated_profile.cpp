// isolated_profile.cpp - The private profile a self-test launch runs in.
#include "selftest/isolated_profile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/error.h"
#include "selftest/model/self_test_plan.h"

namespace pelkor {

namespace {

// Gives a self-test launch a throwaway set of user folders and an output folder for its results.
// The profile makes one temporary folder, points the environment variables at subfolders of it,
// and deletes the whole tree when it is destroyed. The variables hold for the entire process, so
// the launch has to be prepared before other code looks the folders up, and kept alive as long as
// they are in use.
void pointAt(const char* variable, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ::setenv(variable, folder.c_str(), 1);
}

}  // namespace

IsolatedProfile::IsolatedProfile() {
    // The system's temporary folder is looked up before TMPDIR is redirected below. mkdtemp
    // replaces the X's in place, so the string must be writable and afterwards holds the real
    // name.
    std::string pattern = (std::filesystem::temp_directory_path() / "pelkor-selftest-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {  // mkdtemp makes it 0700
        throw Error(errc::kStorageFailed, "Cannot make a self-test profile folder: " +
                                              std::generic_category().message(errno));
    }
    folder_ = pattern;
    pointAt("XDG_DATA_HOME", folder_ / "data");
    pointAt("XDG_CONFIG_HOME", folder_ / "config");
    pointAt("XDG_CACHE_HOME", folder_ / "cache");
    pointAt("XDG_STATE_HOME", folder_ / "state");
    pointAt("XDG_DOCUMENTS_DIR", folder_ / "Documents");
    // The process's own temporary files go in it too, and so does the toolkit's stand-in for a
    // missing runtime folder (a runtime folder that is set holds the display's socket: kept).
    pointAt("TMPDIR", folder_ / "tmp");
}

IsolatedProfile::~IsolatedProfile() {
    // Taking the error code keeps a failed removal from throwing out of the destructor, which
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// An empty result has two meanings: with failed false this is an ordinary launch, with failed true
// the self-test could not be prepared and the reason is on stderr.
std::optional<SelfTestLaunch> prepareSelfTestLaunch(std::span<const std::string> arguments,
                                                    bool& failed) {
    failed = false;
    if (!isSelfTestLaunch(arguments)) {
        return std::nullopt;
    }
    const std::optional<std::string> output = argumentAfter(arguments, kOutputDirArgument);
    if (!output || output->empty()) {
        std::fputs(
            "pelkor-studio: a self-test needs -PELKOROutputDir <folder> for its reports "
            "and screenshots\n",
            stderr);
        failed = true;
        return std::nullopt;
    }
    try {
        SelfTestLaunch launch;
        // Made absolute so that a later change of the working folder does not move the output.
        launch.outputDir = std::filesystem::absolute(*output);
        std::filesystem::create_directories(launch.outputDir);
        // Made last, so trouble with the output folder is found before any profile exists or the
        // environment changes.
        launch.profile = std::make_unique<IsolatedProfile>();
        return launch;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pelkor-studio: cannot prepare the self-test: %s\n", error.what());
        failed = true;
        return std::nullopt;
    }
}

}  // namespace pelkor
