// isolated_profile.h - The private profile a self-test launch runs in, so that a scripted run
// never touches the user's settings, projects, clipboard or documents.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace pelkor {

// A fresh folder (mode 0700) under the temporary folder; the XDG data, config, cache, state and
// documents folders and the temporary folder point into it from construction on, before
// anything opens them. The
// folder and all in it go with the object. Throws Error when the folder cannot be made.
class IsolatedProfile {
  public:
    IsolatedProfile();
    ~IsolatedProfile();
    IsolatedProfile(const IsolatedProfile&) = delete;
    IsolatedProfile& operator=(const IsolatedProfile&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

// What main needs of a self-test launch: where reports and screenshots go, and the profile.
struct SelfTestLaunch {
    std::filesystem::path outputDir;
    std::unique_ptr<IsolatedProfile> profile;
};

// For a launch that runs no self-test: none. For one that does: the output folder named by
// "-PELKOROutputDir" (made when missing) and a fresh profile; without the folder, or when
// either cannot be made, the reason on standard error and `failed` set (exit status 2).
std::optional<SelfTestLaunch> prepareSelfTestLaunch(std::span<const std::string> arguments,
                                                    bool& failed);

}  // namespace pelkor
