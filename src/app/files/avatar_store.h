// avatar_store.h - The profile picture as a small JPEG file, and which stored paths may be used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelkor {

inline constexpr double kAvatarMaxSide = 512;                            // pixels
inline constexpr std::uintmax_t kMaxAvatarFileBytes = 16 * 1024 * 1024;  // a sane picture

// Turns picture bytes (JPEG, PNG, BMP, GIF, ...) into a JPEG of quality 86 whose longer side is
// at most 512 pixels, upright as the picture's orientation tag asks, transparency over white,
// in the folder "avatars" under `dataDir` as "avatar_<ms>.jpg". The file's absolute path, or
// none when the bytes are not a picture of more than 1 × 1 pixels or the file cannot be
// written. Earlier avatar files stay.
std::optional<std::string> saveAvatar(std::span<const std::uint8_t> data,
                                      const std::filesystem::path& dataDir);

// A stored avatar path is used only when it passes isUsablePicturePath with
// kMaxAvatarFileBytes: absolute, without "..", not too long, a regular file of sane size.
bool isUsableAvatarFile(std::string_view path);

}  // namespace pelkor
