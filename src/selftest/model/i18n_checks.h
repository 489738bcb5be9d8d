// i18n_checks.h - The checks of the desktop text tables: languages, coverage, the translations
// from Chinese, templates, fallbacks and format placeholders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// The parts of the text of the form "%" digits-or-points "d", "f" or "s", left to right
// without overlap: "Radius %.2f mm" gives "%.2f"; "Max Power %" gives none.
std::vector<std::string> formatPlaceholders(std::string_view text);

// 40 check lines with complete tables, plus one line for each translation that changes the
// placeholders of its English source.
std::vector<std::string> i18nCheckLines();

}  // namespace pelkor
