// desktop_tables.h - The desktop text tables, each built once on first need (internal).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "i18n/text_table.h"
#include "i18n/text_template.h"

namespace pelkor::desktop_tables {

// The English source lines; a line's index ties it to its translations.
const std::vector<std::string>& englishLines();

// The simplified-to-traditional phrase map and its templates, longest key first.
struct Phrases {
    TextMap map;
    std::vector<MacI18n::Template> templates;
};
const Phrases& phrases();

// A language of the translation files: English line → line, and extra Chinese key → line.
struct Language {
    TextMap translations;
    TextMap extras;
};
// nullptr when the program carries no translation file for the code.
const Language* language(std::string_view code);

// The templates of the English lines, longest key first.
const std::vector<MacI18n::Template>& englishTemplates();

// The workspace texts by short key.
const TextTable& workspaceEnglish();
const TextTable& workspaceChinese();
// The machine panels' texts (move, saved positions, macros, job panel, cut order) by key.
const TextTable& movePanelEnglish();
const TextTable& movePanelChinese();
// The simulation tab's texts by key.
const TextTable& simPanelEnglish();
const TextTable& simPanelChinese();

// The seven Chinese texts translated from the Chinese, whose lines follow the English ones.
inline constexpr std::string_view kExtraChineseKeys[] = {"剪切", "起始值",   "回到开头", "焊接完成",
                                                         "边框", "播放速度", "已打开"};

}  // namespace pelkor::desktop_tables
