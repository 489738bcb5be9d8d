// mac_i18n.h - Desktop texts: a simplified-Chinese and English pair resolved for the language.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "i18n/text_template.h"

namespace pelkor {

namespace MacI18n {

// The text of a pair in the language of setting ("system" or a code): Chinese and English pass
// through; traditional Chinese comes from the phrase map (the Chinese text unchanged when it has
// no entry); other languages translate the English text line by line, with "{0}" templates for
// texts that carry numbers or names, and show the English text when nothing matches.
std::string text(std::string_view zh, std::string_view en, std::string_view setting);

}  // namespace MacI18n

// Where macText and macWorkspaceText take the language setting from: the workspace installs a
// function that reads the store's Settings.language; without one (or after it is cleared with
// nullptr) the setting is "system". Safe to call from any thread.
void setMacLanguageSource(std::function<std::string()> source);

// The language setting macText would use now.
std::string macLanguageSetting();

// MacI18n::text with the setting from the language source.
std::string macText(std::string_view zh, std::string_view en);
std::string macTextWithStoreLanguage(std::string_view zh, std::string_view en);

// A path or a file name set in a desktop text: isolated as left to right, so that its own
// order holds inside a right-to-left sentence. Give it a line of its own too: a path broken
// over lines cannot keep its order.
std::string leftToRight(std::string_view text);

// The workspace text of a short key, such as "open"; a key in neither table shows itself.
std::string macWorkspaceText(std::string_view key);

// The machine panels' text of a key, such as "setFinish"; a key not in their tables is a
// workspace key (macWorkspaceText).
std::string macMovePanelText(std::string_view key);

// The simulation tab's text of a key, such as "play"; an unknown key shows itself.
std::string macSimPanelText(std::string_view key);

}  // namespace pelkor
