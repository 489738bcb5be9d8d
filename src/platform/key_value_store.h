// key_value_store.h - Settings and application state as typed values in one SQLite file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace pelkor {

using KvBytes = std::vector<std::uint8_t>;
// The stored type is kept: a number never reads back as a text, nor a text as a number.
using KvValue = std::variant<KvBytes, bool, double, std::int64_t, std::string>;

// Every member is safe from several threads; each write is one atomic transaction.
// Failures of the file throw Error with the code errc::kStorageFailed.
class KeyValueStore {
  public:
    // Opens or creates the store file. A file that is not a readable store is an Error.
    explicit KeyValueStore(const std::filesystem::path& file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens the store; an unreadable file is first moved aside to "<name>.unreadable-<ms>"
    // (never deleted) and a fresh store is made. `setAside` receives the moved file's path.
    static std::unique_ptr<KeyValueStore> openOrSetAside(const std::filesystem::path& file,
                                                         std::filesystem::path* setAside = nullptr);
    // "store.sqlite3" in appDataDir().
    static std::filesystem::path defaultFile();

    std::optional<KvValue> get(std::string_view key) const;
    bool has(std::string_view key) const;

    // Typed reads answer nothing when the key is missing or holds another kind of value.
    // Numbers convert among themselves: a Bool reads as 0 or 1, a whole Double in range reads
    // as an Int, any number reads as a Bool (non-zero is true).
    std::optional<std::string> getString(std::string_view key) const;
    std::optional<double> getDouble(std::string_view key) const;
    std::optional<std::int64_t> getInt(std::string_view key) const;
    std::optional<bool> getBool(std::string_view key) const;
    std::optional<KvBytes> getBytes(std::string_view key) const;

    void set(std::string_view key, const KvValue& value);
    void setString(std::string_view key, std::string_view value);
    void setDouble(std::string_view key, double value);
    void setInt(std::string_view key, std::int64_t value);
    void setBool(std::string_view key, bool value);
    void setBytes(std::string_view key, const KvBytes& value);

    void remove(std::string_view key);
    void clearAll();

    const std::filesystem::path& file() const { return file_; }

  private:
    void execute(const char* sql);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace pelkor
