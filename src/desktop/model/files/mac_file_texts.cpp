// mac_file_texts.cpp - The texts the document controller's open flows tell the user.
#include "desktop/model/files/mac_file_texts.h"

#include "i18n/mac_i18n.h"

namespace pelkor {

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

std::string keptFileBackText(std::size_t back, std::size_t stillKept) {
    const std::string n = std::to_string(back);
    const std::string m = std::to_string(stillKept);
    return macText("从保留的文件找回的项目：" + n + " 个。仍保留：" + m + " 个。",
                   "Projects brought back from the kept file: " + n + ". Still kept: " + m + ".");
}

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
        text += "\n" + macText("它仍可作为备份完整导入：窗口 › 手机版界面 › 首页 › 导入。",
                               "It still imports whole as a backup: Window › Mobile UI › Home › "
                               "Import.");
    }
    return text;
}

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
    if (all == 0) {
        return {};
    }
    const std::string n = std::to_string(all);
    const std::string large = std::to_string(tooLarge);
    const std::string unread = std::to_string(unreadable);
    const std::string elsewhere = std::to_string(outside);
    return macText(
        "有 " + n + " 张图片未打开（过大：" + large + "，无法读取：" + unread +
            "，位于应用图片文件夹之外：" + elsewhere + "）。",
        (all == 1 ? std::string("1 picture was left out") : n + " pictures were left out") +
            " (too large: " + large + ", unreadable: " + unread +
            ", outside the app's picture folder: " + elsewhere + ").");
}

}  // namespace pelkor
