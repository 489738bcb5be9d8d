// state_snapshot.cpp - A copy of the application state taken for saving, cheap to take.
#include "app/store/state_snapshot.h"

#include "model/text/json_writer.h"

namespace pelkor {

std::optional<std::string> encodeSnapshot(const StateSnapshot& snapshot, std::string* error,
                                          std::vector<std::uint64_t>* projectBytes) {
    JsonPath::Root root;
    JsonWriter out;
    if (!writeJson(out, snapshot.state, snapshot.projects, JsonPath(root), projectBytes)) {
        if (error != nullptr) {
            *error = root.error();
        }
        return std::nullopt;
    }
    return out.take();
}

}  // namespace pelkor
