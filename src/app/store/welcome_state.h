// welcome_state.h - The application state a first start shows: two projects and a welcome.
#pragma once

#include "model/app/app_state.h"

namespace pelkor {

class DesignLibrary;

// A default state with the projects "Welcome PELKOR" (active, an engraved "PELKOR") and "Under
// the waves puzzle" (the "kid-wave-puzzle" template), the default category and an unread
// welcome message. Fresh ids and times on every call; touches no store and no file.
AppState makeWelcomeState(const DesignLibrary& designs);

}  // namespace pelkor
