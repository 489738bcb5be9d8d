// gcode_doc.cpp - The plain-text G-code document the desktop saves to a ".gcode" file.
#include "desktop/model/files/gcode_doc.h"

#include "link/line_text.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

GcodeDoc GcodeDoc::fromBytes(std::string_view bytes) {
    return GcodeDoc{isValidUtf8(bytes) ? std::string(bytes) : std::string()};
}

GcodeDoc GcodeDoc::read(const std::filesystem::path& file) {
    try {
        return fromBytes(readFileLimited(file, kMaxReadBytes));
    } catch (const Error&) {
        return {};
    }
}

void GcodeDoc::write(const std::filesystem::path& file) const {
    writeFileAtomically(file, bytes());
}

}  // namespace pelkor
