// start_findings.cpp - What start-up found wrong with the stored data, as the user is told it.
#include "desktop/model/start_findings.h"

#include <cstdio>

#include "app/app_store.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Reports start-up problems with stored data to standard error, the console log and the user.
// reportStartFindings takes the settings file and the read-only flag from StartFindings, but asks
// the store itself whether saved state was kept aside. keptAsideText words that last case, and the
// paragraphs come back in the order in which the checks run.
std::string keptAsideText(const AppStore& store, const StateKeptAside& kept) {
    const std::string& language = store.state().settings.language;
    std::string first;
    if (kept.tooLargeBytes > 0) {
        // Rounds up to whole units of 1,048,576 bytes: 3,500,000 bytes is about 3.3 units and is
        // shown as 4.
        const std::string megabytes = std::to_string((kept.tooLargeBytes + (1u << 20) - 1) >> 20);
        first = MacI18n::text(
            "已保存的项目和设置过大（" + megabytes + " MB），无法打开。",
            "The saved projects and settings are too large to open (" + megabytes + " MB).",
            language);
    } else {
        first = MacI18n::text("无法读取已保存的项目和设置。",
                              "The saved projects and settings could not be read.", language);
    }
    return first + "\n" +
           MacI18n::text("它们已原样保留为：", "They were kept unchanged as:", language) + "\n" +
           kept.keptIn + "\n" +
           MacI18n::text("PELKOR Studio 已按首次启动的状态打开。",
                         "PELKOR Studio has opened as on its first start.", language);
}

}  // namespace

// The three checks are independent, so the result holds from zero to three paragraphs. The log
// lines are in English whatever the setting; only the paragraphs are translated.
std::vector<std::string> reportStartFindings(AppStore& store, const StartFindings& found) {
    const std::string& language = store.state().settings.language;
    std::vector<std::string> paragraphs;
    if (!found.settingsSetAside.empty()) {
        const std::string kept = found.settingsSetAside.string();
        std::fprintf(stderr, "pelkor-studio: the settings file could not be read; kept as %s\n",
                     kept.c_str());
        store.appendConsole("! settings file unreadable; kept as " + kept);
        store.persist(false);
        paragraphs.push_back(
            MacI18n::text(
                "无法读取设置文件。它已原样保留为：",
                "The settings file could not be read. It was kept unchanged as:", language) +
            "\n" + kept + "\n" +
            MacI18n::text("PELKOR Studio 已使用新的设置启动。",
                          "PELKOR Studio has started with fresh settings.", language));
    }
    // Asked of the store, not of `found`, so it can apply even when no settings file was set
    // aside.
    if (const auto& kept = store.stateKeptAside()) {
        std::fprintf(stderr, "pelkor-studio: the saved state could not be used; kept in %s\n",
                     kept->keptIn.c_str());
        paragraphs.push_back(keptAsideText(store, *kept));
    }
    // Comes last, so the user reads what was kept, and where, before learning that new changes
    // will not be saved.
    if (found.readOnly) {
        std::fprintf(stderr, "pelkor-studio: %s cannot be written; changes will not be saved\n",
                     store.dataDir().c_str());
        store.appendConsole("! the data folder cannot be written; changes will not be saved");
        paragraphs.push_back(MacI18n::text(
            "无法写入应用的数据文件夹：本次所做的更改无法保存。",
            "The app's data folder cannot be written: changes made now cannot be saved.",
            language));
    }
    // Empty when no check applied, which tells the caller that there is nothing to show.
    return paragraphs;
}

}  // namespace pelkor
