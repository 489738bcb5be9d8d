// files.h - Whole-file reads with a size limit and atomic whole-file writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace pelkor {

// Reads a regular file of at most `maxBytes`. Throws Error (errc::kStorageFailed) when the
// path is missing, not a regular file, larger than the limit, unreadable, or one of the open
// key-value store's files (which it never opens).
std::string readFileLimited(const std::filesystem::path& file, std::uintmax_t maxBytes);

// Replaces `file` with `content` so that a crash at any moment leaves either the old file
// whole or the new one: a temporary file in the same folder is written, synced and renamed
// over it. Throws Error on failure, and for one of the open key-value store's files; the old
// file is then untouched.
void writeFileAtomically(const std::filesystem::path& file, std::string_view content);

// Who may read a file written atomically: as the file it replaces allowed (everyone, 0644,
// for a new file), or its owner alone (0600), whatever the file it replaces allowed.
enum class FileReaders { AsBefore, OwnerOnly };

// The same for content handed over in pieces, so that a large content is never held whole:
// `produce` passes each piece, in order, to the writer it is given.
using FilePieceWriter = std::function<void(std::string_view)>;
void writeFileAtomically(const std::filesystem::path& file,
                         const std::function<void(const FilePieceWriter&)>& produce,
                         FileReaders readers = FileReaders::AsBefore);

// Whether `name` is a temporary file name of writeFileAtomically: the target's name,
// ".pelkor-tmp-" and six letters or digits.
bool isAtomicWriteTempName(std::string_view name);

// Removes the temporary files of atomic writes that a crash or a kill interrupted: regular
// files of this user's with such names, last written at least `minAge` ago and not held by a
// write under way (in any process), in `folder` and in its subfolders (one level, links not
// followed). Gives how many went; errors are skipped.
std::size_t removeStaleWriteTemps(const std::filesystem::path& folder, std::chrono::seconds minAge);

// The same in the folder of `file` alone (a user's folder: nothing below it), and only for
// targets whose names end in `targetExtension` (".pelkor"): the temporary files this program
// leaves beside its own kind of file, never another program's.
std::size_t removeStaleWriteTempsBeside(const std::filesystem::path& file,
                                        std::string_view targetExtension,
                                        std::chrono::seconds minAge);

}  // namespace pelkor
