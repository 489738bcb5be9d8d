// key_value_store.cpp - Settings and application state as typed values in one SQLite file.
#include "platform/key_value_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "platform/checked_cast.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/store_holder.h"
#include "platform/store_read_copy.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// What the write-ahead log keeps of its size once written back into the file.
constexpr std::uint64_t kLogBytesKept = std::uint64_t{32} << 20;

// The kind tag kept next to each value; stored in the file, so never renumber.
enum class Kind : int { Bytes = 0, Bool = 1, Double = 2, Int = 3, String = 4 };

// A file that is not a database or fails its integrity check: the one failure for which a
// store file is moved aside.
class DamagedStore : public Error {
  public:
    explicit DamagedStore(std::string description)
        : Error(errc::kStorageFailed, std::move(description)) {}
};

[[noreturn]] void throwFor(int rc, std::string description) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        throw DamagedStore(std::move(description));
    }
    throw Error(errc::kStorageFailed, std::move(description));
}

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    std::string reason = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    throwFor(db != nullptr ? sqlite3_errcode(db) : SQLITE_NOMEM,
             "Key-value store: " + what + ": " + reason);
}

// The file as a URI, so that it can carry open parameters.
std::string fileUri(const fs::path& file) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(file).string()) {
        if (c == '?' || c == '#' || c == '%' || c < 0x20) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// A prepared statement that finalizes itself.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            fail(db, "prepare");
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bindText(int index, std::string_view text) {
        check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
    }
    void bindBlob(int index, const void* data, std::size_t size) {
        // A zero-length blob must still be a blob, not NULL.
        check(size == 0 ? sqlite3_bind_zeroblob(stmt_, index, 0)
                        : sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT));
    }
    void bindInt(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }
    void bindDouble(int index, double value) { check(sqlite3_bind_double(stmt_, index, value)); }

    // True while a row is available.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            fail(db_, "step");
        }
        return false;
    }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    void check(int rc) {
        if (rc != SQLITE_OK) {
            fail(db_, "bind");
        }
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

KvValue readValue(sqlite3_stmt* stmt, int kindColumn, int valueColumn) {
    auto kind = static_cast<Kind>(sqlite3_column_int(stmt, kindColumn));
    switch (kind) {
        case Kind::Bool:
            return sqlite3_column_int64(stmt, valueColumn) != 0;
        case Kind::Double:
            // SQLite keeps a NaN as NULL.
            if (sqlite3_column_type(stmt, valueColumn) == SQLITE_NULL) {
                return std::numeric_limits<double>::quiet_NaN();
            }
            return sqlite3_column_double(stmt, valueColumn);
        case Kind::Int:
            return static_cast<std::int64_t>(sqlite3_column_int64(stmt, valueColumn));
        case Kind::String: {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, valueColumn));
            int size = sqlite3_column_bytes(stmt, valueColumn);
            return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
        }
        case Kind::Bytes: {
            auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, valueColumn));
            int size = sqlite3_column_bytes(stmt, valueColumn);
            return data != nullptr ? KvBytes(data, data + size) : KvBytes();
        }
    }
    throw Error(errc::kStorageFailed, "Key-value store: unknown value kind in the file");
}

KvKind kvKindOfTag(int tag) {
    switch (static_cast<Kind>(tag)) {
        case Kind::Bytes:
            return KvKind::Bytes;
        case Kind::Bool:
            return KvKind::Bool;
        case Kind::Double:
            return KvKind::Double;
        case Kind::Int:
            return KvKind::Int;
        case Kind::String:
            return KvKind::String;
    }
    return KvKind::Unknown;
}

KvKind kvKindOf(const KvValue& value) {
    return kvKindOfTag(static_cast<int>(value.index()));
}

// The size of a value's bytes or text; a number is small.
std::uint64_t heldBytesOf(const KvValue& value) {
    if (const auto* bytes = std::get_if<KvBytes>(&value)) {
        return bytes->size();
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return text->size();
    }
    return sizeof(double);
}

// Hands `bytes` to `piece` a part at a time; nothing for an empty value.
void giveInPieces(std::string_view bytes, const std::function<void(std::string_view)>& piece) {
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPieceBytes) {
        piece(bytes.substr(offset, kPieceBytes));
    }
}

// Throws DamagedStore unless SQLite finds the file sound.
void checkIntegrity(sqlite3* db, const fs::path& file) {
    Statement check(db, "PRAGMA quick_check");
    if (!check.step() ||
        std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)), "ok") !=
            0) {
        throw DamagedStore("Key-value store: " + file.string() + " is damaged");
    }
}

}  // namespace

KeyValueStore::KeyValueStore(const fs::path& file, Access access) : file_(file), claim_(file) {
    if (access == Access::ReadOnly) {
        readOnly_ = true;
        openReadOnly();
    } else {
        if (file.has_parent_path()) {
            std::error_code ec;
            fs::create_directories(file.parent_path(), ec);
        }
        // SQLite opens a file it may not write read only without a word: a store in an
        // already written folder then reads fine and refuses every write.
        readOnly_ = openWritable();
    }
    try {
        loadEntries();
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

bool KeyValueStore::openWritable() {
    int rc = sqlite3_open_v2(file_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             kFileSystem);
    if (rc != SQLITE_OK) {
        std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throwFor(rc, "Key-value store: cannot open " + file_.string() + ": " + reason);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        // WAL keeps readers off the writer's way; FULL makes a finished write survive power loss.
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=FULL");
        // A whole library's save grows the log to a few times the library; once written back,
        // the log is cut down to this rather than keeping that size on the disk for good.
        execute(("PRAGMA journal_size_limit=" + std::to_string(kLogBytesKept)).c_str());
        execute(
            "CREATE TABLE IF NOT EXISTS kv ("
            "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
        // A file that opens but is damaged shows it here rather than on a later read.
        checkIntegrity(db_, file_);
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
    return sqlite3_db_readonly(db_, "main") == 1;
}

void KeyValueStore::openReadOnly(bool checkWhole) {
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        throw Error(errc::kStorageFailed, "Key-value store: " + file_.string() + " is missing");
    }
    std::string uri;
    try {
        // Read from a copy of this process's own: a log left without its index (a writer
        // killed) needs an index made beside it, which a folder that cannot be written does
        // not take, and what another program writes later never reaches what is read.
        if (readCopy_.empty()) {
            readCopy_ = copyStoreForReading(file_, kFileSystem);
        }
        uri = fileUri(readCopy_ / file_.filename()) + "?mode=ro";
    } catch (const Error&) {
        // No room for a copy: a file no log is pending for, which nobody holds, is read
        // where it lies; nothing can change it while the disk is full.
        fs::path wal = file_;
        wal += "-wal";
        const bool logPending = fs::exists(wal, ec) && fs::file_size(wal, ec) > 0;
        if (logPending || storeHolder(file_)) {
            throw;
        }
        uri = fileUri(file_) + "?mode=ro&immutable=1";
    }
    int rc = sqlite3_open_v2(uri.c_str(), &db_,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                             kFileSystem);
    try {
        if (rc != SQLITE_OK) {
            fail(db_, "cannot open " + file_.string() + " for reading");
        }
        sqlite3_busy_timeout(db_, 5000);
        if (checkWhole) {
            checkIntegrity(db_, file_);
        }
        Statement table(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kv'");
        if (!table.step()) {
            throw Error(errc::kStorageFailed,
                        "Key-value store: " + file_.string() + " holds no settings");
        }
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        removeStoreCopy(std::exchange(readCopy_, {}));
        throw;
    }
}

KeyValueStore::~KeyValueStore() {
    // A last try of what was held while read only, should the file take writes by now.
    bool holds = false;
    {
        std::lock_guard memory(memoryMutex_);
        holds = !held_.empty();
    }
    if (holds) {
        try {
            tryWriting();
        } catch (...) {
            // It stays refused: the caller kept what it needed aside.
        }
    }
    std::lock_guard file(fileMutex_);
    try {
        writeQueued();
    } catch (...) {
        // Nobody is left to tell: the file refused it as it refused the write itself.
    }
    sqlite3_close(db_);
    removeStoreCopy(readCopy_);
}

void KeyValueStore::loadEntries() {
    // Every key's kind and size, and the small values themselves; a large value stays in the
    // file, not even read.
    Statement rows(db_, "SELECT rowid, key, kind, typeof(value) FROM kv");
    while (rows.step()) {
        const sqlite3_int64 rowid = sqlite3_column_int64(rows.get(), 0);
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
        std::string key(keyText != nullptr ? keyText : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 1)));
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 3));
        Entry entry;
        entry.kind = kvKindOfTag(sqlite3_column_int(rows.get(), 2));
        const bool storedAsBytes = type == "text" || type == "blob";
        std::uint64_t size = 0;
        if (storedAsBytes) {
            sqlite3_blob* blob = nullptr;
            if (sqlite3_blob_open(db_, "main", "kv", "value", rowid, 0, &blob) != SQLITE_OK) {
                sqlite3_blob_close(blob);
                fail(db_, "measure");
            }
            size = static_cast<std::uint64_t>(sqlite3_blob_bytes(blob));
            sqlite3_blob_close(blob);
            entry.storedBytes = size;
        }
        if (entry.kind != KvKind::Unknown && size <= kHeldValueBytes) {
            Statement one(db_, "SELECT kind, value FROM kv WHERE rowid = ?1");
            one.bindInt(1, rowid);
            if (one.step()) {
                entry.value = readValue(one.get(), 0, 1);
            }
            // Bytes held as text, say, are stored in a form of their own: asked for, they are
            // read from the file.
            const bool storedAsItself = (entry.kind == KvKind::Bytes && type == "blob") ||
                                        (entry.kind == KvKind::String && type == "text");
            if (!storedAsItself) {
                entry.storedBytes.reset();
            }
        }
        entries_.insert_or_assign(std::move(key), std::move(entry));
    }
}

namespace {

// Moves a damaged store file and its companions aside and makes a fresh store in its place.
std::unique_ptr<KeyValueStore> setAsideAndCreate(const fs::path& file, fs::path* setAside) {
    std::error_code ec;
    fs::path aside = file;
    aside += ".unreadable-" + std::to_string(clampedRound<std::int64_t>(nowMs()));
    fs::rename(file, aside, ec);
    if (ec) {
        throw Error(errc::kStorageFailed, "Key-value store: cannot move the unreadable " +
                                              file.string() + " aside: " + ec.message());
    }
    // The write-ahead log and shared-memory files belong to the file moved aside.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path companion = file;
        companion += suffix;
        if (fs::exists(companion, ec)) {
            fs::path companionAside = aside;
            companionAside += suffix;
            fs::rename(companion, companionAside, ec);
        }
    }
    if (setAside != nullptr) {
        *setAside = aside;
    }
    return std::make_unique<KeyValueStore>(file);
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::openOrSetAside(const fs::path& file,
                                                             fs::path* setAside) {
    std::error_code ec;
    try {
        return std::make_unique<KeyValueStore>(file);
    } catch (const DamagedStore&) {
        if (!fs::exists(file, ec)) {
            throw;
        }
        return setAsideAndCreate(file, setAside);
    } catch (const Error& writeError) {
        if (!fs::exists(file, ec)) {
            throw;
        }
        // It cannot be written; whether it is sound decides what happens to it.
        std::optional<std::string> holder = storeHolder(file);
        try {
            auto readOnly = std::make_unique<KeyValueStore>(file, Access::ReadOnly);
            readOnly->mayTurnWritable_ = true;
            readOnly->heldBy_ = std::move(holder);
            return readOnly;
        } catch (const DamagedStore&) {
            return setAsideAndCreate(file, setAside);
        } catch (const Error& readError) {
            throw Error(errc::kStorageFailed, writeError.description() + "; " +
                                                  readError.description() +
                                                  ". The file was left as it is.");
        }
    }
}

fs::path KeyValueStore::defaultFile() {
    return appDataDir() / "store.sqlite3";
}

// The file held by one thread. Letting go, it writes what other threads queued meanwhile, and
// takes the file again for writes queued while it let go, unless another thread has it.
class KeyValueStore::FileAccess {
  public:
    explicit FileAccess(const KeyValueStore& store) : store_(store), file_(store.fileMutex_) {}
    FileAccess(const KeyValueStore& store, std::unique_lock<std::mutex> held)
        : store_(store), file_(std::move(held)) {}
    ~FileAccess() {
        while (true) {
            const bool written = writeQueuedQuietly();
            file_.unlock();
            if (!written) {
                return;
            }
            {
                std::lock_guard memory(store_.memoryMutex_);
                if (store_.queued_.empty()) {
                    return;
                }
            }
            if (!file_.try_lock()) {
                return;  // the thread that has it writes them
            }
        }
    }
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;

    // Before a write of this thread's own: what was queued first goes first, and a failure is
    // this write's too, thrown to its caller.
    void writeQueued() {
        try {
            store_.writeQueued();
        } catch (...) {
            failed_ = true;  // heard by the caller; not tried again as the file is let go
            throw;
        }
    }
    // Before a read, and as the file is let go: the file then holds what memory shows. A
    // failure stays queued for the next write and goes to the failure listener.
    bool writeQueuedQuietly() noexcept {
        if (failed_) {
            return false;
        }
        try {
            store_.writeQueued();
            return true;
        } catch (const Error& error) {
            failed_ = true;
            store_.report(error.description());
        } catch (...) {
            failed_ = true;
            store_.report("Key-value store: the write failed");
        }
        return false;
    }

  private:
    const KeyValueStore& store_;
    std::unique_lock<std::mutex> file_;
    bool failed_ = false;
};

void KeyValueStore::execute(const char* sql) const {
    throwIfClosed();
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string reason = message != nullptr ? message : "unknown";
        sqlite3_free(message);
        throwFor(rc, std::string("Key-value store: ") + reason);
    }
}

std::optional<KeyValueStore::Entry> KeyValueStore::entryOf(std::string_view key) const {
    std::lock_guard memory(memoryMutex_);
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<KvValue> KeyValueStore::get(std::string_view key) const {
    {
        std::lock_guard memory(memoryMutex_);
        auto found = entries_.find(key);
        if (found == entries_.end()) {
            return std::nullopt;
        }
        if (found->second.value) {
            return found->second.value;
        }
    }
    FileAccess access(*this);
    access.writeQueuedQuietly();
    Statement select(db_, "SELECT kind, value FROM kv WHERE key = ?1");
    select.bindText(1, key);
    if (!select.step()) {
        return std::nullopt;
    }
    return readValue(select.get(), 0, 1);
}

bool KeyValueStore::has(std::string_view key) const {
    std::lock_guard memory(memoryMutex_);
    return entries_.contains(key);
}

std::optional<std::pair<std::int64_t, int>> KeyValueStore::rowOf(std::string_view key) const {
    throwIfClosed();
    Statement select(db_, "SELECT rowid, kind FROM kv WHERE key = ?1");
    select.bindText(1, key);
    if (!select.step()) {
        return std::nullopt;
    }
    return std::pair{static_cast<std::int64_t>(sqlite3_column_int64(select.get(), 0)),
                     sqlite3_column_int(select.get(), 1)};
}

std::optional<std::uint64_t> KeyValueStore::valueSize(std::string_view key) const {
    {
        std::lock_guard memory(memoryMutex_);
        auto found = entries_.find(key);
        if (found == entries_.end()) {
            return std::nullopt;
        }
        if (found->second.storedBytes) {
            return found->second.storedBytes;
        }
    }
    FileAccess access(*this);
    access.writeQueuedQuietly();
    auto row = rowOf(key);
    if (!row) {
        return std::nullopt;
    }
    // A blob handle knows the length from the record header; the value stays on disk. It opens
    // on any row whose value is held as bytes or text, whatever its kind says.
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db_, "main", "kv", "value", row->first, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        // A number, or an empty value stored as nothing at all: small, read through SQL.
        Statement select(db_, "SELECT length(CAST(value AS BLOB)) FROM kv WHERE rowid = ?1");
        select.bindInt(1, row->first);
        return select.step() ? static_cast<std::uint64_t>(sqlite3_column_int64(select.get(), 0))
                             : 0;
    }
    const int size = sqlite3_blob_bytes(blob);
    sqlite3_blob_close(blob);
    return static_cast<std::uint64_t>(size);
}

std::optional<KvKind> KeyValueStore::kindOf(std::string_view key) const {
    std::lock_guard memory(memoryMutex_);
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second.kind;
}

bool KeyValueStore::readValueInPieces(std::string_view key,
                                      const std::function<void(std::string_view)>& piece) const {
    const std::optional<Entry> entry = entryOf(key);
    if (!entry) {
        return false;
    }
    if (entry->value && entry->storedBytes) {
        if (const auto* bytes = std::get_if<KvBytes>(&*entry->value)) {
            giveInPieces(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                piece);
        } else {
            giveInPieces(std::get<std::string>(*entry->value), piece);
        }
        return true;
    }
    FileAccess access(*this);
    access.writeQueuedQuietly();
    auto row = rowOf(key);
    if (!row) {
        return false;
    }
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db_, "main", "kv", "value", row->first, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        // A number, or nothing at all: its text form is what the row holds.
        Statement select(db_, "SELECT CAST(value AS BLOB) FROM kv WHERE rowid = ?1");
        select.bindInt(1, row->first);
        if (select.step()) {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(select.get(), 0));
            const int size = sqlite3_column_bytes(select.get(), 0);
            if (data != nullptr && size > 0) {
                piece(std::string_view(data, static_cast<std::size_t>(size)));
            }
        }
        return true;
    }
    struct Closer {
        sqlite3_blob* blob;
        ~Closer() { sqlite3_blob_close(blob); }
    } closer{blob};
    const int size = sqlite3_blob_bytes(blob);
    std::string buffer;
    for (int offset = 0; offset < size;) {
        const int length = std::min(size - offset, static_cast<int>(kPieceBytes));
        buffer.resize(static_cast<std::size_t>(length));
        if (sqlite3_blob_read(blob, buffer.data(), length, offset) != SQLITE_OK) {
            fail(db_, "read");
        }
        piece(buffer);
        offset += length;
    }
    return true;
}

std::optional<std::string> KeyValueStore::getString(std::string_view key) const {
    auto value = get(key);
    if (auto* text = value ? std::get_if<std::string>(&*value) : nullptr) {
        return std::move(*text);
    }
    return std::nullopt;
}

std::optional<double> KeyValueStore::getDouble(std::string_view key) const {
    auto value = get(key);
    if (!value) {
        return std::nullopt;
    }
    if (auto* d = std::get_if<double>(&*value)) {
        return *d;
    }
    if (auto* i = std::get_if<std::int64_t>(&*value)) {
        return static_cast<double>(*i);
    }
    if (auto* b = std::get_if<bool>(&*value)) {
        return *b ? 1.0 : 0.0;
    }
    return std::nullopt;
}

std::optional<std::int64_t> KeyValueStore::getInt(std::string_view key) const {
    auto value = get(key);
    if (!value) {
        return std::nullopt;
    }
    if (auto* i = std::get_if<std::int64_t>(&*value)) {
        return *i;
    }
    if (auto* d = std::get_if<double>(&*value)) {
        return exactInteger<std::int64_t>(*d);
    }
    if (auto* b = std::get_if<bool>(&*value)) {
        return *b ? 1 : 0;
    }
    return std::nullopt;
}

std::optional<bool> KeyValueStore::getBool(std::string_view key) const {
    auto value = get(key);
    if (!value) {
        return std::nullopt;
    }
    if (auto* b = std::get_if<bool>(&*value)) {
        return *b;
    }
    if (auto* i = std::get_if<std::int64_t>(&*value)) {
        return *i != 0;
    }
    if (auto* d = std::get_if<double>(&*value)) {
        return *d != 0.0;
    }
    return std::nullopt;
}

std::optional<KvBytes> KeyValueStore::getBytes(std::string_view key) const {
    auto value = get(key);
    if (auto* bytes = value ? std::get_if<KvBytes>(&*value) : nullptr) {
        return std::move(*bytes);
    }
    return std::nullopt;
}

std::string KeyValueStore::readOnlyReason() const {
    return "Key-value store: " + file_.string() + " is read only; nothing was written";
}

void KeyValueStore::throwIfClosed() const {
    if (db_ == nullptr) {
        throw Error(errc::kStorageFailed, "Key-value store: " + file_.string() + " is not open");
    }
}

void KeyValueStore::throwIfReadOnly() const {
    if (readOnly_) {
        throw Error(errc::kStorageFailed, readOnlyReason());
    }
}

bool KeyValueStore::tryWriting() {
    if (!mayTurnWritable()) {
        return !readOnly_;
    }
    std::unique_lock file(fileMutex_);
    // Never two connections to the file at once: one may hold it locked for as long as it is
    // open. Memory holds every small value, and reads of the large ones wait for the file.
    sqlite3_close(db_);
    db_ = nullptr;
    bool writable = false;
    try {
        writable = !openWritable();
    } catch (const Error&) {
        // Still no room, or still refused: read only as before.
    }
    if (!writable) {
        sqlite3_close(db_);
        db_ = nullptr;
        try {
            // Checked as the store opened, and written by nobody since: reading the whole
            // file again at every try would only cost.
            openReadOnly(false);
        } catch (const Error& error) {
            // Without a connection, what memory holds still answers; a large value read
            // fails as the file does, and the next try opens it again.
            report(error.description());
        }
        return false;
    }
    removeStoreCopy(std::exchange(readCopy_, {}));
    {
        std::lock_guard memory(memoryMutex_);
        queued_.insert(queued_.end(), std::make_move_iterator(held_.begin()),
                       std::make_move_iterator(held_.end()));
        held_.clear();
        readOnly_ = false;
    }
    // Letting go of the file writes what was held; a write it still refuses stays queued and
    // is told, as any write's.
    const FileAccess access(*this, std::move(file));
    return true;
}

void KeyValueStore::setFailureListener(FailureListener listener) {
    std::lock_guard hold(listenerMutex_);
    listener_ = std::move(listener);
}

void KeyValueStore::report(const std::string& reason) const {
    // Called under its lock, so that a listener replaced is never called afterwards.
    std::lock_guard hold(listenerMutex_);
    if (listener_) {
        listener_(reason);
    }
}

std::vector<std::string> KeyValueStore::unwrittenKeys() const {
    std::vector<std::string> keys;
    auto add = [&keys](const std::string& key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    };
    std::lock_guard memory(memoryMutex_);
    for (const std::vector<Write>* writes :
         {&held_, static_cast<const std::vector<Write>*>(&queued_)}) {
        for (const Write& write : *writes) {
            if (write.kind == Write::Kind::Clear) {
                for (const auto& [key, entry] : entries_) {
                    add(key);
                }
                continue;
            }
            add(write.key);
            if (write.kind == Write::Kind::Rename) {
                add(write.to);
            }
        }
    }
    return keys;
}

void KeyValueStore::dropOverwritten(std::vector<Write>& writes, std::string_view key) {
    for (auto it = writes.end(); it != writes.begin();) {
        --it;
        if (it->kind == Write::Kind::Clear ||
            (it->kind == Write::Kind::Rename && (it->key == key || it->to == key))) {
            return;
        }
        if (it->key == key) {
            it = writes.erase(it);
        }
    }
}

void KeyValueStore::queue(Write write) {
    {
        std::lock_guard memory(memoryMutex_);
        if (write.kind == Write::Kind::Set && holdsAlready(write.key, write.value)) {
            return;  // the file holds this very value: nothing to write, nothing refused
        }
        switch (write.kind) {
            case Write::Kind::Set: {
                Entry& entry = entries_[write.key];
                entry.kind = kvKindOf(write.value);
                entry.value = write.value;
                entry.storedBytes.reset();
                if (entry.kind == KvKind::Bytes || entry.kind == KvKind::String) {
                    entry.storedBytes = heldBytesOf(write.value);
                }
                break;
            }
            case Write::Kind::Remove:
                if (auto found = entries_.find(write.key); found != entries_.end()) {
                    entries_.erase(found);
                }
                break;
            case Write::Kind::Rename: {
                auto found = entries_.find(write.key);
                if (found == entries_.end()) {
                    return;  // nothing to move, nothing to write
                }
                Entry moved = std::move(found->second);
                entries_.erase(found);
                entries_.insert_or_assign(write.to, std::move(moved));
                break;
            }
            case Write::Kind::Clear:
                entries_.clear();
                break;
        }
        // Read only, it is held apart: nothing tries the file with it until the store turns
        // writable.
        std::vector<Write>& writes = readOnly_ ? held_ : queued_;
        if (write.kind == Write::Kind::Set || write.kind == Write::Kind::Remove) {
            dropOverwritten(writes, write.key);
        }
        writes.push_back(std::move(write));
    }
    if (readOnly_) {
        report(readOnlyReason());
        return;
    }
    std::unique_lock file(fileMutex_, std::try_to_lock);
    if (!file.owns_lock()) {
        return;  // the thread that has the file writes it as it lets go
    }
    // Letting go of the file writes the queue, this write with it.
    const FileAccess access(*this, std::move(file));
}

void KeyValueStore::writeQueued() const {
    std::vector<Write> writes;
    {
        std::lock_guard memory(memoryMutex_);
        writes.swap(queued_);
    }
    if (writes.empty()) {
        return;
    }
    try {
        execute("BEGIN IMMEDIATE");
        try {
            for (const Write& write : writes) {
                apply(write);
            }
            execute("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (...) {
        std::lock_guard memory(memoryMutex_);
        queued_.insert(queued_.begin(), std::make_move_iterator(writes.begin()),
                       std::make_move_iterator(writes.end()));
        throw;
    }
}

void KeyValueStore::writeRow(std::string_view key, const KvValue& value) const {
    Statement upsert(db_,
                     "INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    upsert.bindText(1, key);
    upsert.bindInt(2, static_cast<int>(static_cast<Kind>(value.index())));
    std::visit(
        [&upsert](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, KvBytes>) {
                upsert.bindBlob(3, v.data(), v.size());
            } else if constexpr (std::is_same_v<V, bool>) {
                upsert.bindInt(3, v ? 1 : 0);
            } else if constexpr (std::is_same_v<V, double>) {
                upsert.bindDouble(3, v);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                upsert.bindInt(3, v);
            } else {
                upsert.bindText(3, v);
            }
        },
        value);
    upsert.step();
}

void KeyValueStore::writeRowInPieces(std::string_view key, std::uint64_t size,
                                     const std::function<void(const ByteSink&)>& give) const {
    if (size > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        throw Error(errc::kStorageFailed, "Key-value store: the value is too large");
    }
    execute("BEGIN IMMEDIATE");
    sqlite3_blob* blob = nullptr;
    try {
        // The zeros are never held in memory: the value is filled in place, a part at a time.
        Statement upsert(db_,
                         "INSERT INTO kv (key, kind, value) VALUES (?1, ?2, zeroblob(?3)) "
                         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
                         "value = excluded.value");
        upsert.bindText(1, key);
        upsert.bindInt(2, static_cast<int>(Kind::Bytes));
        upsert.bindInt(3, static_cast<std::int64_t>(size));
        upsert.step();
        const auto row = rowOf(key);
        if (!row ||
            sqlite3_blob_open(db_, "main", "kv", "value", row->first, 1, &blob) != SQLITE_OK) {
            fail(db_, "write");
        }
        std::uint64_t offset = 0;
        give([&](std::string_view piece) {
            if (piece.size() > size - offset) {
                throw Error(errc::kStorageFailed, "Key-value store: more bytes than announced");
            }
            if (sqlite3_blob_write(blob, piece.data(), static_cast<int>(piece.size()),
                                   static_cast<int>(offset)) != SQLITE_OK) {
                fail(db_, "write");
            }
            offset += piece.size();
        });
        if (offset != size) {
            throw Error(errc::kStorageFailed, "Key-value store: fewer bytes than announced");
        }
        const int closed = sqlite3_blob_close(std::exchange(blob, nullptr));
        if (closed != SQLITE_OK) {
            fail(db_, "write");
        }
        execute("COMMIT");
    } catch (...) {
        sqlite3_blob_close(blob);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void KeyValueStore::apply(const Write& write) const {
    switch (write.kind) {
        case Write::Kind::Set:
            writeRow(write.key, write.value);
            return;
        case Write::Kind::Remove: {
            Statement erase(db_, "DELETE FROM kv WHERE key = ?1");
            erase.bindText(1, write.key);
            erase.step();
            return;
        }
        case Write::Kind::Rename: {
            Statement erase(db_, "DELETE FROM kv WHERE key = ?1");
            erase.bindText(1, write.to);
            erase.step();
            Statement move(db_, "UPDATE kv SET key = ?2 WHERE key = ?1");
            move.bindText(1, write.key);
            move.bindText(2, write.to);
            move.step();
            return;
        }
        case Write::Kind::Clear:
            execute("DELETE FROM kv");
            return;
    }
}

bool KeyValueStore::holdsAlready(std::string_view key, const KvValue& value) const {
    auto found = entries_.find(key);
    if (found == entries_.end() || !found->second.value || *found->second.value != value) {
        return false;
    }
    const auto touches = [key](const Write& write) {
        return write.kind == Write::Kind::Clear || write.key == key || write.to == key;
    };
    return std::none_of(queued_.begin(), queued_.end(), touches) &&
           std::none_of(held_.begin(), held_.end(), touches);
}

bool KeyValueStore::queuedTouches(std::string_view key) const {
    return std::any_of(queued_.begin(), queued_.end(), [key](const Write& write) {
        return write.kind == Write::Kind::Clear || write.key == key || write.to == key;
    });
}

void KeyValueStore::set(std::string_view key, const KvValue& value) {
    if (heldBytesOf(value) <= kHeldValueBytes) {
        queue(Write{Write::Kind::Set, std::string(key), {}, value});
        return;
    }
    throwIfReadOnly();
    // A large value is written at once, after what was queued before it, and never held.
    FileAccess access(*this);
    access.writeQueued();
    writeRow(key, value);
    std::lock_guard memory(memoryMutex_);
    // A write of this key queued meanwhile came after this one: memory already shows it.
    if (!queuedTouches(key)) {
        entries_.insert_or_assign(std::string(key),
                                  Entry{kvKindOf(value), std::nullopt, heldBytesOf(value)});
    }
}

void KeyValueStore::setString(std::string_view key, std::string_view value) {
    set(key, KvValue(std::in_place_type<std::string>, value));
}
void KeyValueStore::setDouble(std::string_view key, double value) {
    set(key, KvValue(std::in_place_type<double>, value));
}
void KeyValueStore::setInt(std::string_view key, std::int64_t value) {
    set(key, KvValue(std::in_place_type<std::int64_t>, value));
}
void KeyValueStore::setBool(std::string_view key, bool value) {
    set(key, KvValue(std::in_place_type<bool>, value));
}
void KeyValueStore::setBytes(std::string_view key, const KvBytes& value) {
    set(key, KvValue(std::in_place_type<KvBytes>, value));
}

void KeyValueStore::setBytesInPieces(std::string_view key, std::uint64_t size,
                                     const std::function<void(const ByteSink&)>& give) {
    if (size <= kHeldValueBytes) {
        KvBytes bytes;
        bytes.reserve(size);
        give([&bytes](std::string_view piece) {
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        });
        if (bytes.size() != size) {
            throw Error(errc::kStorageFailed, "Key-value store: not the bytes announced");
        }
        set(key, KvValue(std::move(bytes)));
        return;
    }
    throwIfReadOnly();
    FileAccess access(*this);
    access.writeQueued();
    writeRowInPieces(key, size, give);
    std::lock_guard memory(memoryMutex_);
    if (!queuedTouches(key)) {
        entries_.insert_or_assign(std::string(key), Entry{KvKind::Bytes, std::nullopt, size});
    }
}

void KeyValueStore::remove(std::string_view key) {
    queue(Write{Write::Kind::Remove, std::string(key), {}, {}});
}

void KeyValueStore::renameKey(std::string_view from, std::string_view to) {
    queue(Write{Write::Kind::Rename, std::string(from), std::string(to), {}});
}

void KeyValueStore::clearAll() {
    queue(Write{Write::Kind::Clear, {}, {}, {}});
}

void KeyValueStore::reclaimSpace() {
    FileAccess access(*this);
    access.writeQueued();
    execute("VACUUM");
    // In WAL mode the file shrinks when the log is written back, and the log keeps its size
    // until it is truncated.
    execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

void KeyValueStore::flush() {
    if (readOnly_) {
        std::lock_guard memory(memoryMutex_);
        if (!held_.empty()) {
            throw Error(errc::kStorageFailed, readOnlyReason());
        }
        return;
    }
    FileAccess access(*this);
    access.writeQueued();
}

}  // namespace pelkor
