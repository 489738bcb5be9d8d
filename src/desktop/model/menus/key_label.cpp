// key_label.cpp - Shortcuts written the Mac way in their Linux form.
#include "desktop/model/menus/key_label.h"

#include <cctype>
#include <utility>

namespace pelkor {

namespace {

// Named keys; anything else is the key's own character, letters in upper case.
constexpr std::pair<std::string_view, std::string_view> kNamedKeys[] = {
    {"⌫", "Backspace"}, {"⌦", "Del"},    {"↩", "Return"}, {"⎋", "Esc"},
    {"←", "Left"},      {"→", "Right"},  {"↑", "Up"},     {"↓", "Down"},
    {"⇞", "PgUp"},      {"⇟", "PgDown"}, {"↖", "Home"},   {"↘", "End"},
};

}  // namespace

std::string linuxKeyText(std::string_view macKey) {
    bool meta = false;
    bool alt = false;
    bool shift = false;
    bool ctrl = false;
    for (;;) {
        if (macKey.starts_with("⌃")) {
            meta = true;
        } else if (macKey.starts_with("⌥")) {
            alt = true;
        } else if (macKey.starts_with("⇧")) {
            shift = true;
        } else if (macKey.starts_with("⌘")) {
            ctrl = true;
        } else {
            break;
        }
        macKey.remove_prefix(3);  // each modifier sign is three bytes of UTF-8
    }
    if (macKey.empty()) {
        return {};
    }
    std::string key(macKey);
    for (const auto& [sign, name] : kNamedKeys) {
        if (macKey == sign) {
            key = name;
        }
    }
    if (key.size() == 1) {
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    }
    std::string out;
    for (const auto& [on, name] : {std::pair{meta, "Meta+"}, std::pair{ctrl, "Ctrl+"},
                                   std::pair{alt, "Alt+"}, std::pair{shift, "Shift+"}}) {
        if (on) {
            out += name;
        }
    }
    return out + key;
}

}  // namespace pelkor
