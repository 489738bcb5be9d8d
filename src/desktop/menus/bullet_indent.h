// bullet_indent.h - A blank as wide as a bullet and an en space, for lining up menu entries.
#pragma once

#include <QString>

namespace pelkor {

// En spaces, then hair spaces, as wide as "•" and an en space in the system font of 13 points;
// worked out once and kept for the life of the process.
const QString& bulletIndent();

}  // namespace pelkor
