// backup_question.cpp - The question before a backup replaces the whole library and settings.
#include "app/files/backup_question.h"

#include "app/store/app_store.h"
#include "i18n/i18n.h"

namespace pelkor {

std::optional<BackupQuestion> backupQuestion(const AppStore& store) {
    const std::optional<AppStore::BackupToReplace>& asked = store.backupToReplace();
    if (!asked) {
        return std::nullopt;
    }
    return BackupQuestion{
        store.localText("backupReplaceTitle"),
        store.localText(I18n::countKey("backupReplaceMessage", asked->libraryProjects),
                        {{"{name}", asked->name},
                         {"{m}", std::to_string(asked->backupProjects)},
                         {"{n}", std::to_string(asked->libraryProjects)}}),
        store.localText("backupReplaceButton"),
        store.localText("cancel"),
    };
}

}  // namespace pelkor
