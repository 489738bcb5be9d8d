// mac_file_texts.cpp - The texts the document controller's open flows tell the user.
#include "desktop/model/files/mac_file_texts.h"

#include "i18n/mac_i18n.h"

namespace pelkor {

// Builds the messages about opening files as plain strings, each written in Chinese and in English
// side by side, with macText returning the one to show. No function here reads a file or keeps
// state: callers pass in the counts, paths and reasons. A path or reason goes on a line of its
// own, apart from the sentence around it. The advice on freeing space is written once, in
// makeRoomText, and keptFileRestText appends it after the path.
std::string readFailureTitle() {
    return macText("无法打开文件", "Couldn't open the file");
}

std::string notFoundText() {
    return macText("找不到文件，它可能已被移动或删除。",
                   "The file can't be found. It may have been moved or deleted.");
}

std::string notProjectText() {
    return macText("该文件不是有效的 PELKOR 项目。", "The file is not a valid PELKOR project.");
}

// Both counts are shown even when zero. The label comes before its number, so no plural has to be
// chosen: 2 back and 1 kept reads "Projects brought back from the kept file: 2. Still kept: 1."
std::string keptFileBackText(std::size_t back, std::size_t stillKept) {
    const std::string n = std::to_string(back);
    const std::string m = std::to_string(stillKept);
    return macText("从保留的文件找回的项目：" + n + " 个。仍保留：" + m + " 个。",
                   "Projects brought back from the kept file: " + n + ". Still kept: " + m + ".");
}

// The path has to come before the advice, because makeRoomText ends by telling the user to open
// "that file".
std::string keptFileRestText(const std::string& keptIn) {
    return macText("其余的项目仍原样保留在：", "The rest are still kept unchanged in:") + "\n" +
           keptIn + "\n" + makeRoomText(macLanguageSetting());
}

std::string wholeKeptText(const std::string& file, bool importsAsBackup) {
    std::string text =
        macText("它保存的其他内容（设置、分类、机器、材料预设、消息、作业历史）仍保留在：",
                "Everything else it holds (settings, categories, machines, material "
                "preset, messages, job history) stays in:") +
        "\n" + file;
    if (importsAsBackup) {
        // Such an import empties the library of what came back: it must not read as a way
        // to get them.
        text +=
            "\n" + macText(
                       "若作为备份完整导入（窗口 › 手机版界面 › 首页 › 导入），它会以其中的项目和"
                       "设置取代您项目库的项目和设置；您的项目库会先保存在一个新文件中。",
                       "Imported whole as a backup (Window › Mobile UI › Home › Import), it "
                       "replaces your library's projects and settings with those it holds; "
                       "your library is first kept in a new file.");
    }
    return text;
}

// `reason` is appended as it is, so the caller must pass it already in the user's language.
std::string keptFileNotRewrittenText(const std::string& reason) {
    return macText(
               "它仍保存着找回的项目：无法在去掉它们后重新写入该文件。再次打开它不会把它们再找回一"
               "次。",
               "It still holds the projects that came back too: it could not be written again "
               "without them. Opening it again does not bring them back twice.") +
           "\n" + reason;
}

std::string keptSettingsBackText() {
    return macText("保留它时未能保存的设置（宏、机器、偏好设置）已恢复。",
                   "The settings that could not be saved when it was kept (macros, machines, "
                   "preferences) are back.");
}

// Takes the language as an argument and goes through MacI18n::text, so it can be worded for a
// setting other than the current one; keptFileRestText passes the current one.
std::string makeRoomText(std::string_view setting) {
    // The desktop's own library has no Delete: the phone-style Home has it, in a project's menu.
    return MacI18n::text(
        "请在 窗口 › 手机版界面 › 首页 中删除项目（在项目的菜单中）为项目库腾出空间，"
        "然后用“文件 › 打开”打开该文件。",
        "Make room in the library by deleting projects under Window › Mobile UI "
        "› Home (a project's menu), then open that file with File › Open.",
        setting);
}

std::string leftOutPicturesText(std::size_t tooLarge, std::size_t unreadable, std::size_t outside) {
    const std::size_t all = tooLarge + unreadable + outside;
    // An empty string means there is nothing to tell, so callers can test the result instead of
    // adding up the counts.
    if (all == 0) {
        return {};
    }
    const std::string n = std::to_string(all);
    const std::string large = std::to_string(tooLarge);
    const std::string unread = std::to_string(unreadable);
    const std::string elsewhere = std::to_string(outside);
    // Causes with a zero count are still listed: 2, 0 and 1 give "3 pictures were left out (too
    // large: 2, unreadable: 0, outside the app's picture folder: 1)". The English wording alone
    // needs a singular form.
    return macText(
        "有 " + n + " 张图片未打开（过大：" + large + "，无法读取：" + unread +
            "，位于应用图片文件夹之外：" + elsewhere + "）。",
        (all == 1 ? std::string("1 picture was left out") : n + " pictures were left out") +
            " (too large: " + large + ", unreadable: " + unread +
            ", outside the app's picture folder: " + elsewhere + ").");
}

}  // namespace pelkor
