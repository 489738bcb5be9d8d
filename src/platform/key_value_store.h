// key_value_store.h - Settings and application state as typed values in one SQLite file.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/store_file_guard.h"

struct sqlite3;

namespace pelkor {

using KvBytes = std::vector<std::uint8_t>;
// The stored type is kept: a number never reads back as a text, nor a text as a number.
using KvValue = std::variant<KvBytes, bool, double, std::int64_t, std::string>;
// The kind a row is stored under; Unknown for a kind this program does not know.
enum class KvKind { Bytes, Bool, Double, Int, String, Unknown };

// Every member is safe from several threads; each write is one atomic transaction.
//
// What every key holds is kept in memory as well, with the value itself when it is small (the
// settings): reading those, and asking for any key's kind or size, never touches the file. A
// write of a small value, a removal, a rename or clearing is seen by every read at once and
// reaches the file in call order: at once when the file is free, else written by the thread
// using the file (a worker writing the whole state, say) as it lets go, so that no caller
// waits for another's write. Such a write never fails its caller: one the file refuses (a full
// disk, a store opened read only) stays in memory for as long as the store is open, is tried
// again with the next write (read only: once the store turns writable, if ever) and is told to
// the failure listener. Reading a large value, writing one, flush() and reclaimSpace() wait for
// the file, and a failure of the file there throws Error with the code errc::kStorageFailed.
// While open, the file is this store's alone: a change made to it from outside is not seen. A
// store that can write keeps every other process out of the file until it closes (another store
// of this process still reads it), and nothing else in this process opens the store's files
// (store_file_guard.h).
class KeyValueStore {
  public:
    enum class Access { ReadWrite, ReadOnly };

    // The SQLite file system the store opens its file through. Where it can write, it locks the
    // file against other processes at the first read and keeps the lock until the file closes;
    // the write-ahead log's index then lives in this process's memory, not in a "-shm" file
    // that another program could reset under a save. Read only, it reads a private copy of the
    // file and its log, made as the store opens.
    static constexpr const char* kFileSystem = "unix-excl";

    // Opens or creates the store file; read only, an existing store is opened and every write
    // fails. A file that is not a readable store is an Error.
    explicit KeyValueStore(const std::filesystem::path& file, Access access = Access::ReadWrite);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens the store for writing. A sound store that cannot be written (a read-only folder, a
    // full disk) opens read only, and may turn writable later (tryWriting). Only a file that is not
    // a store or fails its integrity check is moved aside to "<name>.unreadable-<ms>" (never
    // deleted) and a fresh store is made; `setAside` receives the moved file's path. Any other
    // failure is an Error and leaves the file where it is.
    static std::unique_ptr<KeyValueStore> openOrSetAside(const std::filesystem::path& file,
                                                         std::filesystem::path* setAside = nullptr);
    // "store.sqlite3" in appDataDir().
    static std::filesystem::path defaultFile();

    std::optional<KvValue> get(std::string_view key) const;
    bool has(std::string_view key) const;

    // The kind of the row under `key`, without reading its value; none when it is missing.
    std::optional<KvKind> kindOf(std::string_view key) const;
    // The size in bytes of the value under `key` as it is stored, whatever its kind, without
    // reading it; none when the key is missing.
    std::optional<std::uint64_t> valueSize(std::string_view key) const;
    // Hands the stored bytes of the value under `key`, whatever its kind (a number as its
    // text), to `piece` a part at a time, so that a large value is never held whole. False
    // when there is no such value.
    bool readValueInPieces(std::string_view key,
                           const std::function<void(std::string_view)>& piece) const;

    // Typed reads answer nothing when the key is missing or holds another kind of value.
    // Numbers convert among themselves: a Bool reads as 0 or 1, a whole Double in range reads
    // as an Int, any number reads as a Bool (non-zero is true).
    std::optional<std::string> getString(std::string_view key) const;
    std::optional<double> getDouble(std::string_view key) const;
    std::optional<std::int64_t> getInt(std::string_view key) const;
    std::optional<bool> getBool(std::string_view key) const;
    std::optional<KvBytes> getBytes(std::string_view key) const;

    // A value of more than 1 MiB is written at once: it throws when it cannot be, and is not
    // kept.
    void set(std::string_view key, const KvValue& value);
    void setString(std::string_view key, std::string_view value);
    void setDouble(std::string_view key, double value);
    void setInt(std::string_view key, std::int64_t value);
    void setBool(std::string_view key, bool value);
    void setBytes(std::string_view key, const KvBytes& value);
    // Writes bytes of `size` that `give` hands over a part at a time, in order, to the sink it
    // is called with, so that a large value is never held whole here nor by SQLite: one
    // transaction, nothing stored unless every byte came (a throw from `give` stores nothing).
    using ByteSink = std::function<void(std::string_view)>;
    void setBytesInPieces(std::string_view key, std::uint64_t size,
                          const std::function<void(const ByteSink&)>& give);

    void remove(std::string_view key);
    // Moves the value under `from` to `to`, replacing what `to` held; nothing when `from` is
    // missing.
    void renameKey(std::string_view from, std::string_view to);
    void clearAll();
    // Gives the room of values removed or replaced back to the file system, so that the file
    // shrinks to what its values take. Takes as long as copying the values that stay; other
    // writes are queued meanwhile, large ones wait.
    void reclaimSpace();
    // Waits until every write made so far is in the file; throws when they cannot be written.
    void flush();

    // Hears of each write the file refused whose caller is not told (see above), with the
    // reason, on the thread that met it; nothing is heard after it is replaced. It must not
    // call this store.
    using FailureListener = std::function<void(const std::string& reason)>;
    void setFailureListener(FailureListener listener);

    // The keys whose latest write the file does not hold yet (refused, held while read only, or
    // waiting for the file), each once; a clearing counts every key memory holds.
    std::vector<std::string> unwrittenKeys() const;

    const std::filesystem::path& file() const { return file_; }
    bool readOnly() const { return readOnly_.load(); }
    // Whether the store is read only only because openOrSetAside could not open the file for
    // writing then (a full disk, say): tryWriting() may open it for writing later.
    bool mayTurnWritable() const { return readOnly_.load() && mayTurnWritable_; }
    // The other program that held the file when openOrSetAside could not open it for writing
    // (storeHolder: its name and process, "" when unknown); none when no other program did.
    const std::optional<std::string>& heldBy() const { return heldBy_; }
    // Opens such a store for writing when the file now lets it; the writes it held in memory
    // meanwhile then go to the file, in order (one the file still refuses stays queued, as any
    // write's). The read-only connection is closed first, and opened again when the file still
    // cannot be written. Checks the whole file: not for the main thread. Whether the store can
    // be written now.
    bool tryWriting();

  private:
    // Values up to this size are held in memory.
    static constexpr std::uint64_t kHeldValueBytes = std::uint64_t{1} << 20;

    // What the file holds under one key, as the writes made so far leave it.
    struct Entry {
        KvKind kind = KvKind::Unknown;
        std::optional<KvValue> value;  // a small value of a known kind
        // The size of the value as stored, when its stored bytes are known without the file.
        std::optional<std::uint64_t> storedBytes;
    };
    // A write still to reach the file.
    struct Write {
        enum class Kind { Set, Remove, Rename, Clear };
        Kind kind = Kind::Set;
        std::string key;
        std::string to;  // a rename's new key
        KvValue value;   // a set's value
    };
    class FileAccess;

    void execute(const char* sql) const;
    // Opens db_ for writing, the file made a store if new and checked whole; whether SQLite
    // opened it read only all the same. On failure db_ is closed.
    bool openWritable();
    // Opens db_ for reading only, from a private copy of the file and its log, the copy checked
    // whole unless told not to; on failure db_ is closed.
    void openReadOnly(bool checkWhole = true);
    void loadEntries();
    std::optional<std::pair<std::int64_t, int>> rowOf(std::string_view key) const;
    std::optional<Entry> entryOf(std::string_view key) const;
    std::string readOnlyReason() const;
    void throwIfClosed() const;  // with the file held
    void throwIfReadOnly() const;
    void report(const std::string& reason) const;
    // Keeps `write` queued and writes the queue when the file is free.
    void queue(Write write);
    // With memory held: drops the sets and removals of `key` in `writes` that a new one makes
    // pointless (nothing moved the key since), so that a store whose file refuses every write
    // holds each key once.
    static void dropOverwritten(std::vector<Write>& writes, std::string_view key);
    // With the file held: writes the queued writes in one transaction; they stay queued when
    // it fails.
    void writeQueued() const;
    void writeRow(std::string_view key, const KvValue& value) const;
    void writeRowInPieces(std::string_view key, std::uint64_t size,
                          const std::function<void(const ByteSink&)>& give) const;
    void apply(const Write& write) const;
    bool queuedTouches(std::string_view key) const;
    // With memory held: whether the file already holds `value` under `key`, no write of the key
    // waiting.
    bool holdsAlready(std::string_view key, const KvValue& value) const;

    std::filesystem::path file_;
    StoreFileClaim claim_;  // before the file opens, until it has closed
    std::atomic<bool> readOnly_{false};
    bool mayTurnWritable_ = false;
    std::optional<std::string> heldBy_;
    // Read only: the folder of the private copy the connection reads (store_read_copy.h).
    std::filesystem::path readCopy_;
    mutable std::mutex memoryMutex_;  // entries_, queued_ and held_
    std::map<std::string, Entry, std::less<>> entries_;
    mutable std::vector<Write> queued_;
    // Read only: the writes memory holds and the file does not, for when it turns writable.
    std::vector<Write> held_;
    mutable std::mutex listenerMutex_;
    FailureListener listener_;
    mutable std::mutex fileMutex_;  // db_
    sqlite3* db_ = nullptr;
};

}  // namespace pelkor
