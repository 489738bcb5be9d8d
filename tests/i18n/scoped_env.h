// scoped_env.h - Sets the locale variables for one test and restores them afterwards.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelkor::test {

// Changes environment variables of the process and puts the old values back when it is destroyed.
// Each change first records the variable's current state, and the destructor replays those
// records. The environment is shared by the whole process, so no other thread should read or
// change it meanwhile.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* name, const std::string& value) {
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        unsetenv(name);
    }
    // Only LANG decides: LC_ALL and LC_MESSAGES are cleared.
    void setLang(const std::string& value) {
        unset("LC_ALL");
        unset("LC_MESSAGES");
        set("LANG", value);
    }
    ~ScopedEnv() {
        // Newest first: a variable changed twice has two records, and the oldest, holding the
        // original value, must be written last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

  private:
    void remember(const char* name) {
        const char* old = getenv(name);
        // Copies the value at once, because a later setenv or unsetenv may invalidate the pointer
        // from getenv; nullopt records a variable that was not set.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace pelkor::test
