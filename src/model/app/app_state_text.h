// app_state_text.h - The stored state read from its JSON text a project at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/app/app_state.h"

namespace pelkor {

// The same state, or the same failure, as decodeJsonText<AppState>, but the document of a
// project exists only while that project is decoded: a whole document of a state of many
// megabytes would take many times its size. What is not a project is read as a document.
std::optional<AppState> decodeAppStateText(std::string_view text, std::string* error = nullptr);

}  // namespace pelkor
