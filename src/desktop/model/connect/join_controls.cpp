// join_controls.cpp - Join instructions, the custom hotspot and the join buttons.
#include "desktop/model/connect/join_controls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "i18n/mac_i18n.h"
#include "model/text/text_lines.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Tells the user how to join the machine's hotspot or a home network by hand, and keeps the custom
// hotspot's settings. The name lives in the key-value store, the password in a file of its own.
// Each join() claims the control with begin(), builds an instruction and passes it on as the
// reason of a failed outcome, which is how the text reaches the message. finish() either shows
// such a text at once or, for a joined outcome, reports success after a delay.
constexpr std::string_view kSsidKey = "hotspotSsidOverride";
constexpr std::string_view kDefaultPasswordKey = "hotspotDefaultPassword";
constexpr std::string_view kFactoryPassword = "40617395";
constexpr std::uintmax_t kMaxPasswordFile = 4096;

}  // namespace

// No text means success, and finish() relies on that to tell the two cases apart. Only the failed
// case carries the outcome's own reason.
std::optional<std::string> joinOutcomeText(const AppStore& store, const JoinOutcome& outcome) {
    switch (outcome.result) {
        case JoinResult::joined:
            return std::nullopt;
        case JoinResult::declined:
            return store.localText("hsDenied");
        case JoinResult::invalid:
            return store.localText("hsInvalid");
        case JoinResult::failed:
            break;
    }
    return store.localText("hsFailed", {{"{err}", outcome.reason}});
}

// An empty password counts as none, so the text never shows empty brackets for an open network.
std::string joinInstruction(std::string_view language, std::string_view network,
                            const std::optional<std::string>& password) {
    const std::string net(network);
    if (!password || password->empty()) {
        return MacI18n::text(
            "在这台电脑上加入 " + net + " Wi‑Fi 网络，然后点按继续。",
            "On this computer, join the " + net + " Wi‑Fi network, then click Continue.", language);
    }
    return MacI18n::text(
        "在这台电脑上加入 " + net + " Wi‑Fi 网络（密码 " + *password + "），然后点按继续。",
        "On this computer, join the " + net + " Wi‑Fi network (password " + *password +
            "), then click Continue.",
        language);
}

HotspotSettings::HotspotSettings(KeyValueStore& kv, std::filesystem::path configDir)
    : kv_(kv), dir_(std::move(configDir)) {}

// An unset name reads as empty, which join() takes to mean the default hotspot.
std::string HotspotSettings::ssidOverride() const {
    return kv_.getString(kSsidKey).value_or("");
}

void HotspotSettings::setSsidOverride(std::string_view ssid) {
    kv_.setString(kSsidKey, ssid);
}

// Does not throw for a missing or unreadable file: both give an empty password, so callers cannot
// tell them apart from no password.
std::string HotspotSettings::passOverride() const {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(passFile(), ec)) {
        return {};
    }
    try {
        return readFileLimited(passFile(), kMaxPasswordFile);
    } catch (const Error&) {
        return {};
    }
}

// An empty password deletes the file, so passOverride() reads empty again. Errors while deleting
// are ignored, but a file that cannot be opened for writing throws.
void HotspotSettings::setPassOverride(std::string_view password) {
    std::error_code ec;
    if (password.empty()) {
        std::filesystem::remove(passFile(), ec);
        return;
    }
    std::filesystem::create_directories(dir_, ec);
    // Made 0600 before anything is written, so the password is never readable by others; the
    // atomic write keeps that mode.
    const int fd = ::open(passFile().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // A directory that could not be created also ends up here, since its error was ignored above.
    // The mode passed to open() applies only to a newly created file; the fchmod() below brings an
    // existing one to 0600 as well.
    if (fd < 0) {
        throw Error(errc::kStorageFailed, "Could not write the hotspot password file");
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    writeFileAtomically(passFile(), password);
}

std::string HotspotSettings::defaultPassword() const {
    const std::optional<std::string> stored = kv_.getString(kDefaultPasswordKey);
    // A stored empty string counts as unset, so the built-in password is used.
    return stored && !stored->empty() ? *stored : std::string(kFactoryPassword);
}

JoinControl::JoinControl(AppStore& store)
    : store_(store), alive_(std::make_shared<JoinControl*>(this)) {}

JoinControl::~JoinControl() = default;

// Returns false while a join is running, and the caller must then stop. After true, the caller
// must reach finish(), because only that clears joining_.
bool JoinControl::begin() {
    if (joining_) {
        return false;
    }
    joining_ = true;
    msg_.reset();
    return true;
}

// onJoined runs only for a joined outcome, and only if the control still exists when the delay
// ends.
void JoinControl::finish(const JoinOutcome& outcome, std::function<void()> onJoined) {
    if (std::optional<std::string> text = joinOutcomeText(store_, outcome)) {
        joining_ = false;
        msg_ = std::move(text);
        if (onChange_) {
            onChange_();
        }
        return;
    }
    // joining_ stays set for these two seconds, so begin() refuses another join meanwhile. The
    // weak pointer makes the delayed task do nothing once the control is gone.
    std::weak_ptr<JoinControl*> weak = alive_;
    store_.executor().after(std::chrono::milliseconds(2000), [weak, onJoined] {
        if (const std::shared_ptr<JoinControl*> control = weak.lock()) {
            (*control)->joining_ = false;
            if ((*control)->onChange_) {
                (*control)->onChange_();
            }
            if (onJoined) {
                onJoined();
            }
        }
    });
}

HotspotJoinPanel::HotspotJoinPanel(AppStore& store, HotspotSettings& settings,
                                   std::function<void()> onJoined)
    : JoinControl(store), settings_(settings), onJoined_(std::move(onJoined)) {}

void HotspotJoinPanel::join() {
    if (!begin()) {
        return;
    }
    const std::string custom(trimSpacesAndTabs(settings_.ssidOverride()));
    // Name and password are chosen by the same test, so a custom network never gets the default
    // password or the reverse. A name of only spaces and tabs is trimmed to empty and counts as no
    // custom network.
    const std::string network = custom.empty() ? std::string(kDefaultHotspot) : custom;
    const std::string password =
        custom.empty() ? settings_.defaultPassword() : settings_.passOverride();
    const std::optional<std::string> shown =
        showPassword ? std::optional<std::string>(password) : std::nullopt;
    finishJoin(
        {JoinResult::failed, joinInstruction(store_.state().settings.language, network, shown)});
}

StaJoinButton::StaJoinButton(AppStore& store, std::string ssid, std::string password)
    : JoinControl(store), ssid_(std::move(ssid)), password_(std::move(password)) {}

std::string StaJoinButton::title() const {
    return store_.localText("hsJoinHome", {{"{ssid}", ssid_}});
}

void StaJoinButton::join() {
    // The name is tested first: were begin() called before it, an empty name would return with
    // joining_ still set.
    if (ssid_.empty() || !begin()) {
        return;
    }
    const std::optional<std::string> shown =
        showPassword ? std::optional<std::string>(password_) : std::nullopt;
    finishJoin(
        {JoinResult::failed, joinInstruction(store_.state().settings.language, ssid_, shown)});
}

void StaJoinButton::finishJoin(const JoinOutcome& outcome) {
    AppStore& store = store_;
    // The callback captures the store rather than this button, so it depends on the store alone
    // once it runs.
    finish(outcome, [&store] { store.device().confirmStaJoin(); });
}

}  // namespace pelkor
