// ids.cpp - Record identifiers: a prefix, "_" and ten upper-case hex digits of a fresh UUID.
#include "platform/ids.h"

#include <uuid/uuid.h>

namespace pelkor {

std::string makeUuid() {
    uuid_t raw;
    uuid_generate_random(raw);
    char text[37];
    uuid_unparse_upper(raw, text);
    return std::string(text, 36);
}

std::string makeId(std::string_view prefix) {
    std::string digits;
    for (char c : makeUuid()) {
        if (c != '-') {
            digits.push_back(c);
        }
        if (digits.size() == 10) {
            break;
        }
    }
    std::string id(prefix);
    id += '_';
    id += digits;
    return id;
}

}  // namespace pelkor
