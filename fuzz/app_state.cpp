// app_state.cpp - Fuzzes the load path of the stored application state: decode (a project at a
// time, as the whole document reads), clean, save.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/store/stored_state.h"
#include "fuzz_input.h"
#include "model/app/app_state.h"
#include "model/app/app_state_text.h"
#include "model/text/json_record.h"
#include "platform/clock.h"

using namespace pelkor;

namespace {

// Elements that repeat an id get a fresh random one in each reading: the two readings agree
// when they differ in nothing else.
bool sameApartFromFreshIds(const AppState& a, AppState b) {
    if (a.projects.size() != b.projects.size()) {
        return false;
    }
    for (std::size_t p = 0; p < a.projects.size(); ++p) {
        const auto& from = a.projects[p].elements;
        auto& to = b.projects[p].elements;
        for (std::size_t e = 0; e < std::min(from.size(), to.size()); ++e) {
            if (from[e].id != to[e].id) {
                to[e].id = from[e].id;
            }
        }
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Defaults drawn from the clock must not tell the two readings apart.
    static const ManualClock clock(1'700'000'000'000);
    setProcessClock(&clock);
    std::string error;
    std::optional<AppState> state = decodeAppStateText(fuzz::asText(data, size), &error);
    // The start reads a project at a time; the whole document must read the same.
    std::string wholeError;
    std::optional<AppState> whole = decodeJsonText<AppState>(fuzz::asText(data, size), &wholeError);
    if (state.has_value() != whole.has_value() || error != wholeError ||
        (state && !sameApartFromFreshIds(*state, *whole))) {
        fuzz::fail("reading a project at a time differs from reading the whole document");
    }
    if (!state) {
        if (error.empty()) {
            fuzz::fail("a state that does not load gives no reason");
        }
        return 0;
    }
    cleanLoadedState(*state);
    (void)state->activeProject();
    // What loads must save, and load again as it was.
    std::optional<std::string> saved = encodeJsonText(*state, &error);
    if (!saved) {
        fuzz::fail("a loaded state cannot be saved");
    }
    std::optional<AppState> again = decodeJsonText<AppState>(*saved, &error);
    if (!again) {
        fuzz::fail("a saved state does not load");
    }
    if (!(*again == *state)) {
        fuzz::fail("a state changes when saved and loaded");
    }
    return 0;
}
