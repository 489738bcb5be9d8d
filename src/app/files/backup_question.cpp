// backup_question.cpp - The question before a backup replaces the whole library and settings.
#include "app/files/backup_question.h"

#include <string_view>

#include "app/store/app_store.h"
#include "app/store/stored_state.h"
#include "i18n/i18n.h"

namespace pelkor {

std::optional<BackupQuestion> backupQuestion(const AppStore& store) {
    const std::optional<AppStore::BackupToReplace>& asked = store.backupToReplace();
    if (!asked) {
        return std::nullopt;
    }
    // Each count in its own number: the backup's picks the text, the library's its "One" form.
    // Of a backup past the library's limit only the newest come in, and the question says so.
    const std::string_view message = asked->backupProjects > kMaxProjects
                                         ? "backupReplaceMessageNewest"
                                     : asked->backupProjects == 1 ? "backupReplaceMessageSingle"
                                                                  : "backupReplaceMessage";
    return BackupQuestion{
        store.localText("backupReplaceTitle"),
        store.localText(I18n::countKey(message, asked->libraryProjects),
                        {{"{name}", asked->name},
                         {"{m}", std::to_string(asked->backupProjects)},
                         {"{k}", std::to_string(kMaxProjects)},
                         {"{n}", std::to_string(asked->libraryProjects)}}),
        store.localText("backupReplaceButton"),
        store.localText("cancel"),
    };
}

}  // namespace pelkor
