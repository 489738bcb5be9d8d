// start_findings.cpp - What start-up found wrong with the stored data, as the user is told it.
#include "desktop/model/shell/start_findings.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "app/store/app_store.h"
#include "app/store/stored_state.h"
#include "desktop/model/files/mac_file_texts.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Turns the problems found at start-up into log lines and translated paragraphs for the user.
// reportStartFindings combines two sources: the StartFindings passed in, and what the store itself
// recorded as kept or set aside. keptAsideText words the store's kept state, naming its size when
// that was the cause. diskIsFull is a separate probe of free space, and keptFileToOpen later picks
// which of the store's kept files can be opened again.
std::string keptAsideText(const AppStore& store, const StateKeptAside& kept) {
    const std::string& language = store.state().settings.language;
    std::string first;
    if (kept.tooLargeBytes > 0) {
        // Rounds up to whole units of 1,048,576 bytes, so a size just over a limit never reads as
        // the limit itself: 1,048,577 bytes gives 2.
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

// The findings about kept data are independent, so each can add its own paragraph, in the order
// tested here. The reasons for a read-only store exclude one another, so at most one paragraph
// comes from them. Standard error and the console get English text; only the paragraphs follow the
// language setting.
std::vector<std::string> reportStartFindings(AppStore& store, const StartFindings& found) {
    const std::string& language = store.state().settings.language;
    std::vector<std::string> paragraphs;
    if (!found.settingsSetAside.empty()) {
        // The one store file holds the projects as well as the settings.
        const std::string kept = found.settingsSetAside.string();
        std::fprintf(stderr,
                     "pelkor-studio: the stored projects and settings could not be read; the "
                     "library was kept as %s\n",
                     kept.c_str());
        store.appendConsole("! stored projects and settings unreadable; library kept as " + kept);
        store.persist(false);
        paragraphs.push_back(
            MacI18n::text("无法读取已保存的项目和设置。整个项目库已原样保留为：",
                          "The stored projects and settings could not be read. The whole library "
                          "was set aside unchanged as:",
                          language) +
            "\n" + kept + "\n" +
            MacI18n::text("PELKOR Studio 已按首次启动的状态打开。",
                          "PELKOR Studio has opened as on its first start.", language));
    }
    // Tested on its own, not as an alternative to the store file above: this record comes from the
    // store, not from `found`.
    if (const auto& kept = store.stateKeptAside()) {
        std::fprintf(stderr, "pelkor-studio: the saved state could not be used; kept in %s\n",
                     kept->keptIn.c_str());
        paragraphs.push_back(keptAsideText(store, *kept));
    }
    if (const auto& aside = store.projectsSetAside()) {
        std::fprintf(stderr, "pelkor-studio: %zu %s past the library's limit kept in %s\n",
                     aside->count, aside->count == 1 ? "project" : "projects", aside->file.c_str());
        const std::string n = std::to_string(aside->count);
        const std::string max = std::to_string(kMaxProjects);
        // English needs separate singular and plural sentences, whereas the Chinese text below
        // serves any count.
        const std::string english =
            aside->count == 1
                ? "1 project past the library's limit of " + max + " was set aside unchanged in:"
                : n + " projects past the library's limit of " + max +
                      " were set aside unchanged in:";
        paragraphs.push_back(
            MacI18n::text("超出项目库上限 " + max + " 的 " + n + " 个项目已原样保留在：", english,
                          language) +
            "\n" + aside->file + "\n" + makeRoomText(language));
    }
    // heldBy has three cases: no value means no holder was found, an empty string means a holder
    // whose name is unknown, and other text names it. The first two must not be merged, as only a
    // holder promises a later save. This test precedes diskFull, so a holder wins when both are
    // set.
    if (found.readOnly && found.heldBy) {
        const std::string holder = found.heldBy->empty() ? "another program" : *found.heldBy;
        std::fprintf(stderr,
                     "pelkor-studio: %s holds the store in %s; changes will be saved once it "
                     "lets go\n",
                     holder.c_str(), store.dataDir().c_str());
        store.noteRunInConsole("! " + holder +
                               " holds the store; changes will be saved once it lets go");
        paragraphs.push_back(
            found.heldBy->empty()
                ? MacI18n::text("另一个程序正在占用应用的数据：本次所做的更改将在它释放后保存。",
                                "Another program holds the app's data: changes made now are "
                                "saved once it lets go.",
                                language)
                : MacI18n::text("另一个程序（" + holder +
                                    "）正在占用应用的数据：本次所做的更改将在它释放后保存。",
                                "Another program holds the app's data (" + holder +
                                    "): changes made now are saved once it lets go.",
                                language));
    } else if (found.readOnly && found.diskFull) {
        // diskFull counts only together with readOnly; on its own it produces no message.
        std::fprintf(stderr,
                     "pelkor-studio: the disk holding %s is full; changes will not be "
                     "saved\n",
                     store.dataDir().c_str());
        store.noteRunInConsole(
            "! the disk holding the data folder is full; changes will not be saved");
        paragraphs.push_back(MacI18n::text(
            "存放应用数据的磁盘已满：本次所做的更改无法保存。",
            "The disk holding the app's data is full: changes made now cannot be saved.",
            language));
    } else if (found.readOnly) {
        // The general case, reached when neither a holder nor a full disk explains the read-only
        // store.
        std::fprintf(stderr, "pelkor-studio: %s cannot be written; changes will not be saved\n",
                     store.dataDir().c_str());
        store.noteRunInConsole("! the data folder cannot be written; changes will not be saved");
        paragraphs.push_back(MacI18n::text(
            "无法写入应用的数据文件夹：本次所做的更改无法保存。",
            "The app's data folder cannot be written: changes made now cannot be saved.",
            language));
    }
    return paragraphs;
}

// Compares the space available to an ordinary process with 1 MiB; exactly 1 MiB still counts as
// room. If the query fails the answer is false, so an unknown amount of space is not reported as a
// full disk.
bool diskIsFull(const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    // SQLite needs a few pages to open a store for writing.
    return !ec && space.available < (std::uintmax_t{1} << 20);
}

// Checks the disk afresh on each call, so a kept file that has since been moved or deleted is
// passed over and the next candidate is tried.
std::optional<std::filesystem::path> keptFileToOpen(const AppStore& store) {
    std::error_code ec;
    // The error_code overload returns false for a missing or unreachable file instead of throwing;
    // the code itself is not examined.
    auto regular = [&ec](const std::filesystem::path& file) {
        return std::filesystem::is_regular_file(file, ec);
    };
    if (const auto& aside = store.projectsSetAside(); aside && regular(aside->file)) {
        return aside->file;
    }
    // keptIn is shown to the user as plain text elsewhere, so it is offered here only if it names
    // a regular file.
    if (const auto& kept = store.stateKeptAside(); kept && regular(kept->keptIn)) {
        return kept->keptIn;
    }
    return std::nullopt;
}

}  // namespace pelkor
