// mapped_file.h - A whole file read through a read-only memory map.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace pelkor {

// The bytes of a regular file, mapped read only: a file of hundreds of megabytes costs pages
// of the file cache that the system may drop, not memory of the process. Any thread.
class MappedFile {
  public:
    // Throws Error (errc::kStorageFailed) when the path is missing, not a regular file, cannot
    // be mapped, or is one of the open key-value store's files (which it never opens).
    explicit MappedFile(const std::filesystem::path& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return {static_cast<const char*>(data_), size_}; }

  private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace pelkor
