// resume_notice.cpp - What the desktop says at start of an interrupted job waiting to be resumed.
#include "desktop/model/shell/resume_notice.h"

#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Builds the notice for an interrupted job from the store's job runner and language setting.
// canResume decides whether there is a notice at all; only then is resumeInfo read and put into
// both language versions.
std::optional<ResumeNotice> resumeNotice(AppStore& store) {
    JobRunner& jobs = store.jobs();
    if (!jobs.canResume()) {
        return std::nullopt;
    }
    const std::string& language = store.state().settings.language;
    const std::string info = jobs.resumeInfo();
    return ResumeNotice{
        .message = MacI18n::text("有未完成的作业可以继续：" + info,
                                 "An unfinished job can be resumed: " + info, language),
        .detail = resumePlaceText(language),
        .show = MacI18n::text("查看未完成的作业", "Show Unfinished Job", language),
        .close = MacI18n::text("好", "OK", language),
    };
}

// Needs only the language setting, so it works without a store or a resumable job. The menu path
// is literal text: renaming one of those entries means changing both strings.
std::string resumePlaceText(std::string_view setting) {
    return MacI18n::text("它会在 窗口 › 手机版界面 › 设备 中等待，可在那里继续或放弃。",
                         "It waits under Window › Mobile UI › Device, where you can resume or "
                         "discard it.",
                         setting);
}

}  // namespace pelkor
