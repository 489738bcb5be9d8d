// mac_i18n.cpp - Resolves desktop text pairs and workspace keys for the interface language.
#include "i18n/mac_i18n.h"

#include <memory>
#include <mutex>

#include "i18n/desktop_tables.h"
#include "i18n/i18n.h"

namespace pelkor {
namespace {

using Source = std::function<std::string()>;

std::mutex& sourceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const Source>& sourceSlot() {
    static std::shared_ptr<const Source> slot;
    return slot;
}

// The pair of a key in two tables: English, else the key; Chinese, else that English.
std::string keyedText(const TextTable& english, const TextTable& chinese, std::string_view key) {
    const std::string* en = english.find(key);
    const std::string* zh = chinese.find(key);
    std::string enText = en ? *en : std::string(key);
    std::string zhText = zh ? *zh : enText;
    return MacI18n::text(zhText, enText, macLanguageSetting());
}

}  // namespace

std::string MacI18n::text(std::string_view zh, std::string_view en, std::string_view setting) {
    std::string code = resolveLanguage(setting);
    if (code == "zh") {
        return std::string(zh);
    }
    if (code == "en") {
        return std::string(en);
    }
    if (code == "zh-Hant") {
        const desktop_tables::Phrases& phrases = desktop_tables::phrases();
        auto traditional = translateText(phrases.map, phrases.templates, zh);
        return traditional ? *traditional : std::string(zh);
    }
    const desktop_tables::Language* lang = desktop_tables::language(code);
    if (lang == nullptr) {
        return std::string(en);
    }
    // A few Chinese texts share an English word with another meaning ("Cut"), so they are
    // translated from the Chinese first.
    if (const std::string* extra = findText(lang->extras, zh)) {
        return *extra;
    }
    auto translated = translateText(lang->translations, desktop_tables::englishTemplates(), en);
    return translated ? *translated : std::string(en);
}

void setMacLanguageSource(std::function<std::string()> source) {
    auto shared = source ? std::make_shared<const Source>(std::move(source)) : nullptr;
    std::lock_guard lock(sourceMutex());
    sourceSlot() = std::move(shared);
}

std::string macLanguageSetting() {
    std::shared_ptr<const Source> source;
    {
        std::lock_guard lock(sourceMutex());
        source = sourceSlot();
    }
    // Called outside the lock: the source may itself read guarded state.
    return source ? (*source)() : std::string("system");
}

std::string macText(std::string_view zh, std::string_view en) {
    return MacI18n::text(zh, en, macLanguageSetting());
}

std::string macTextWithStoreLanguage(std::string_view zh, std::string_view en) {
    return macText(zh, en);
}

std::string leftToRight(std::string_view text) {
    return "\u2066" + std::string(text) + "\u2069";
}

std::string macWorkspaceText(std::string_view key) {
    return keyedText(desktop_tables::workspaceEnglish(), desktop_tables::workspaceChinese(), key);
}

std::string macMovePanelText(std::string_view key) {
    if (desktop_tables::movePanelEnglish().find(key) == nullptr) {
        return macWorkspaceText(key);
    }
    return keyedText(desktop_tables::movePanelEnglish(), desktop_tables::movePanelChinese(), key);
}

std::string macSimPanelText(std::string_view key) {
    return keyedText(desktop_tables::simPanelEnglish(), desktop_tables::simPanelChinese(), key);
}

}  // namespace pelkor
