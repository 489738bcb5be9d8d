// join_controls.h - Helping this computer onto a Wi-Fi network: the machine's hotspot and the
// home network of a station set-up. The program cannot join a network itself, so a join
// composes an instruction and shows it as a failed join.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

class AppStore;
class KeyValueStore;

enum class JoinResult { joined, declined, invalid, failed };
struct JoinOutcome {
    JoinResult result = JoinResult::failed;
    std::string reason;  // for failed
};

// The message of an outcome; none for joined.
std::optional<std::string> joinOutcomeText(const AppStore& store, const JoinOutcome& outcome);

// "On this computer, join the <network> Wi-Fi network (password <password>), then click
// Continue."; without a password (hidden, or an open network) the bracket is left out.
std::string joinInstruction(std::string_view language, std::string_view network,
                            const std::optional<std::string>& password);

// The custom hotspot of the machine. The name is a plain setting; the password lives in a
// file only the user may read, never in the key-value store or a log.
class HotspotSettings {
  public:
    HotspotSettings(KeyValueStore& kv, std::filesystem::path configDir);

    std::string ssidOverride() const;
    void setSsidOverride(std::string_view ssid);
    // Empty when none is kept or the file cannot be read.
    std::string passOverride() const;
    // Empty removes the file. Throws Error when it cannot be written.
    void setPassOverride(std::string_view password);
    // The machine's own hotspot password unless the setting names another.
    std::string defaultPassword() const;

    std::filesystem::path passFile() const { return dir_ / "hotspot-password"; }

  private:
    KeyValueStore& kv_;
    std::filesystem::path dir_;
};

// One join button with its message, shared by the hotspot panel and the station button.
class JoinControl {
  public:
    explicit JoinControl(AppStore& store);
    ~JoinControl();
    JoinControl(const JoinControl&) = delete;
    JoinControl& operator=(const JoinControl&) = delete;

    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    bool joining() const { return joining_; }
    const std::optional<std::string>& msg() const { return msg_; }
    // Whether the instruction may show the password.
    bool showPassword = false;

  protected:
    // Starts a join of `network`; false while one runs.
    bool begin();
    // Ends it: a message, or after 2 s `onJoined`.
    void finish(const JoinOutcome& outcome, std::function<void()> onJoined);
    AppStore& store_;

  private:
    std::function<void()> onChange_;
    std::shared_ptr<JoinControl*> alive_;
    bool joining_ = false;
    std::optional<std::string> msg_;
};

// Puts this computer on the machine's hotspot, then runs `onJoined`.
class HotspotJoinPanel : public JoinControl {
  public:
    HotspotJoinPanel(AppStore& store, HotspotSettings& settings, std::function<void()> onJoined);
    HotspotSettings& settings() { return settings_; }
    void join();
    void finishJoin(const JoinOutcome& outcome) { finish(outcome, onJoined_); }

    static constexpr std::string_view kDefaultHotspot = "PELKOR-\u2026";

  private:
    HotspotSettings& settings_;
    std::function<void()> onJoined_;
};

// Puts this computer on the home network a station set-up waits for, then releases the wait.
class StaJoinButton : public JoinControl {
  public:
    StaJoinButton(AppStore& store, std::string ssid, std::string password);
    bool enabled() const { return !joining() && !ssid_.empty(); }
    // The button's label.
    std::string title() const;
    void join();
    void finishJoin(const JoinOutcome& outcome);

  private:
    std::string ssid_;
    std::string password_;
};

}  // namespace pelkor
