// kept_back.h - A project brought back from a file the program kept aside, as that file holds it.
#pragma once

#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// Saved with the library that holds the project, so that the file is known to hold it still
// until the file is written again without it, even when the project's id was taken and it came
// back under a new one. Decoded tolerantly.
struct KeptBack {
    std::string file;      // the kept file's name in the data folder
    std::string id;        // the project's id in that file
    double updatedAt = 0;  // its update time in that file

    bool operator==(const KeptBack&) const = default;
};

bool writeJson(JsonWriter& out, const KeptBack& value, const JsonPath& path);
bool readJson(const JsonValue& in, KeptBack& value, const JsonPath& path);

}  // namespace pelkor
