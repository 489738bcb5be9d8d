// transport_label.h - The display label of a link kind, shared by the status bar, the job
// monitor, the job history and the simulation player.
#pragma once

#include <optional>
#include <string>

namespace pelkor {

// "—" when absent or empty; known kinds by their table label, compared without regard to case;
// any other kind as given with its first character upper-cased.
std::string transportLabel(const std::optional<std::string>& transport);

}  // namespace pelkor
