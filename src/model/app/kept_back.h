// kept_back.h - A project brought back from a file the program kept aside, as that file holds it.
#pragma once

#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// Saved with the library that took the project: a kept file, or a copy of it under any name,
// that still holds the project as it was (its id and update time there) does not bring it back
// twice while the library holds what it became. Decoded tolerantly.
struct KeptBack {
    std::string file;      // the name of the kept file it came from
    std::string id;        // the project's id in that file
    double updatedAt = 0;  // its update time in that file
    // The id of the library's project it became (`id` when it kept its own). Always written;
    // empty only in a record of an older version, which wrote it only for a new id and at first
    // not at all: such a record cannot say which project it became.
    std::string libraryId;

    bool saysWhatItBecame() const { return !libraryId.empty(); }

    bool operator==(const KeptBack&) const = default;
};

bool writeJson(JsonWriter& out, const KeptBack& value, const JsonPath& path);
bool readJson(const JsonValue& in, KeptBack& value, const JsonPath& path);

}  // namespace pelkor
