// app_state.cpp - Fuzzes the load path of the stored application state: decode, clean, save.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/stored_state.h"
#include "fuzz_input.h"
#include "model/app/app_state.h"
#include "model/text/json_record.h"

using namespace pelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<AppState> state = decodeJsonText<AppState>(fuzz::asText(data, size), &error);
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
