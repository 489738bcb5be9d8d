// kept_state_notice.cpp - What the desktop says at start of a state an earlier end could not
// save: kept in a file (where, and a way to open it), or lost. Told once.
#include "desktop/model/shell/kept_state_notice.h"

#include <algorithm>
#include <set>
#include <span>
#include <string_view>
#include <system_error>

#include "app/store/app_store.h"
#include "app/store/unsaved_state.h"
#include "i18n/mac_i18n.h"
#include "model/text/json_path.h"
#include "model/text/json_record.h"
#include "platform/key_value_store.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// Builds the start notice from the kept and lost files that findKeptStates reports, leaving out
// those already listed in the key-value store under this key. keptStateNotice only reads that
// list; noteKeptStatesTold adds the notice's files to it, so until that call the same files are
// told again. Both compare files by identity(), which has to give the same text for a file on each
// run. The helpers between them put together the paragraphs on where the files lie and which
// folders a restart empties.
constexpr std::string_view kToldKey = "mac.keptStatesTold";

// A missing entry or one that is not an array counts as nothing told, so damaged settings lead to
// a repeated notice rather than a silent loss. Items that are not strings are skipped.
std::set<std::string> toldFiles(const KeyValueStore& settings) {
    std::set<std::string> told;
    const std::optional<std::string> text = settings.getString(kToldKey);
    const std::optional<JsonValue> json = text ? parseJsonText(*text) : std::nullopt;
    if (json && json->is_array()) {
        for (const JsonValue& item : *json) {
            if (item.is_string()) {
                told.insert(item.get<std::string>());
            }
        }
    }
    return told;
}

std::string identity(const fs::path& file) {
    std::error_code ec;
    // weakly_canonical resolves links and dots in the part of the path that exists and accepts a
    // missing rest, so one file reached by two spellings gets one identity. If it fails, the path
    // as given serves.
    const fs::path canonical = fs::weakly_canonical(fs::absolute(file, ec), ec);
    return ec ? file.string() : canonical.string();
}

// So many kept files are named one by one, the newest first; the older ones are counted, so
// that however many an end left, the notice stays within the screen.
constexpr std::size_t kNewestNamed = 3;

// The folders of the files, each once, in the files' order.
std::vector<fs::path> foldersOf(std::span<const fs::path> files) {
    std::vector<fs::path> folders;
    for (const fs::path& file : files) {
        // Searched in the list itself rather than gathered in a set, which would sort the folders
        // and lose the newest-first order.
        if (std::find(folders.begin(), folders.end(), file.parent_path()) == folders.end()) {
            folders.push_back(file.parent_path());
        }
    }
    return folders;
}

std::string pathLines(std::span<const fs::path> paths) {
    std::string lines;
    for (const fs::path& path : paths) {
        // Each path brings its own line break in front, so the result can be put straight after a
        // heading.
        lines += "\n" + leftToRight(path.string());
    }
    return lines;
}

// Where the newest kept files are, then how many older ones there are and in which folders.
std::string keptFilesText(const std::vector<fs::path>& kept, const std::string& language) {
    // With five files, three are named and two counted, and the folders of those two follow; with
    // three or fewer the text ends after the names. The files must come newest first, as the split
    // goes by position alone.
    const std::size_t named = std::min(kept.size(), kNewestNamed);
    const std::span<const fs::path> all(kept);
    std::string text =
        MacI18n::text("保留在：", "Kept in:", language) + pathLines(all.first(named));
    const std::size_t older = kept.size() - named;
    if (older == 0) {
        return text;
    }
    const std::string n = std::to_string(older);
    text += "\n" + (older == 1 ? MacI18n::text("另有 1 个较早的保留文件，位于：",
                                               "One older kept file is in:", language)
                               : MacI18n::text("另有 " + n + " 个较早的保留文件，位于：",
                                               n + " older kept files are in:", language));
    return text + pathLines(foldersOf(all.subspan(named)));
}

// The folders of kept files that the computer empties when it restarts, said so; empty when
// there are none.
std::string restartText(const std::vector<fs::path>& kept, const std::vector<fs::path>& emptied,
                        const std::string& language) {
    // Starts from the folders of all kept files, the counted ones too, and leaves those that
    // goesAtRestart confirms. An empty text tells the caller to add no paragraph.
    std::vector<fs::path> going = foldersOf(kept);
    std::erase_if(going,
                  [&emptied](const fs::path& folder) { return !goesAtRestart(folder, emptied); });
    if (going.empty()) {
        return {};
    }
    return MacI18n::text("电脑重新启动时会清空这个文件夹，保留在其中的文件也会随之消失：",
                         "When the computer restarts, it empties this folder, and the files kept "
                         "in it go:",
                         language) +
           pathLines(going);
}

}  // namespace

std::optional<KeptStateNotice> keptStateNotice(const AppStore& store) {
    const std::set<std::string> told = toldFiles(store.keyValueStore());
    KeptStates found = findKeptStates(store.keepFolders());
    auto known = [&told](const fs::path& file) { return told.contains(identity(file)); };
    // Kept and lost files are filtered alike, so a notice appears only if at least one of them is
    // new to the user.
    std::erase_if(found.kept, known);
    std::erase_if(found.lost, known);
    if (found.kept.empty() && found.lost.empty()) {
        return std::nullopt;
    }
    const std::string& language = store.state().settings.language;
    KeptStateNotice notice;
    std::vector<std::string> parts;
    // A kept state supplies the headline, the open button and the first paragraphs, since there is
    // something the user can do about it.
    if (!found.kept.empty()) {
        notice.message =
            MacI18n::text("PELKOR Studio 上次结束时无法保存您的更改，它们已保留在文件中。",
                          "When PELKOR Studio last ended, your changes could not "
                          "be saved. They were kept in a file.",
                          language);
        parts.push_back(keptFilesText(found.kept, language));
        if (std::string restart = restartText(found.kept, store.emptiedAtRestart(), language);
            !restart.empty()) {
            parts.push_back(std::move(restart));
        }
        parts.push_back(MacI18n::text(
            "打开它可取回项目库中没有的项目及一同保留的设置；以后也可以用“文件 › "
            "打开”打开它。文件会"
            "留在原处。",
            "Opening it brings back the projects the library does not have and the settings kept "
            "with them; File › Open opens it later too. The file stays where it is.",
            language));
        // The front of the list is the newest file; it is also the first one named in the text.
        notice.open = found.kept.front();
        notice.openButton = MacI18n::text("打开保留的项目", "Open Kept Projects", language);
        notice.close = MacI18n::text("关闭", "Close", language);
    }
    if (!found.lost.empty()) {
        const std::string lost = MacI18n::text(
            "PELKOR Studio 结束时，您最近的更改既无法保存，也无法保留到文件中，已经丢失。",
            "When PELKOR Studio ended, your latest changes could be neither saved "
            "nor kept in a file: they were lost.",
            language);
        // Without a kept state the loss is the headline, with a plain OK and no file to open. When
        // there are both, the loss becomes the last paragraph below the kept files, and the
        // headline and buttons stay.
        if (notice.message.empty()) {
            notice.message = lost;
            notice.close = MacI18n::text("好", "OK", language);
        } else {
            parts.push_back(lost);
        }
    }
    for (const std::string& part : parts) {
        // The blank line goes only between paragraphs, so a single one has no empty lines around
        // it.
        notice.detail += (notice.detail.empty() ? "" : "\n\n") + part;
    }
    // Files that were only counted in the text are included as well, as are the lost ones;
    // otherwise they would bring the notice back at the next start.
    notice.files = found.kept;
    notice.files.insert(notice.files.end(), found.lost.begin(), found.lost.end());
    return notice;
}

void noteKeptStatesTold(AppStore& store, const std::vector<fs::path>& files) {
    KeyValueStore& settings = store.keyValueStore();
    std::set<std::string> told = toldFiles(settings);
    std::erase_if(told, [](const std::string& file) {
        std::error_code ec;
        // Forgotten only when the check itself succeeds and finds no file. If it fails, say
        // because the folder cannot be read, the entry stays, so a file that turns up again is not
        // told twice.
        return !fs::exists(file, ec) && !ec;
    });
    // Added after the clearing out, so the files just told are recorded without being checked for
    // existence.
    for (const fs::path& file : files) {
        told.insert(identity(file));
    }
    JsonValue list = JsonValue::array();
    for (const std::string& file : told) {
        list.push_back(file);
    }
    // A path may hold bytes that are not valid UTF-8, on which dump throws by default; the replace
    // handler writes a substitute character instead. The indent of −1 keeps the list on one line.
    settings.setString(kToldKey, list.dump(-1, ' ', false, JsonValue::error_handler_t::replace));
}

}  // namespace pelkor
