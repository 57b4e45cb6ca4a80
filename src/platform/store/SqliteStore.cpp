#include "platform/store/SqliteStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS analytics (seq INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
    " level TEXT NOT NULL, completed INTEGER, score INTEGER, time REAL NOT NULL);";
constexpr const char* SQL_GET = "SELECT value FROM settings WHERE key = ?1";
constexpr const char* SQL_SET =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* SQL_DELETE = "DELETE FROM settings WHERE key = ?1";
constexpr const char* SQL_APPEND =
    "INSERT INTO analytics (name, level, completed, score, time) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr const char* SQL_EVENTS = "SELECT seq, name, level, completed, score, time FROM analytics ORDER BY seq";

// The lock file of a store, beside it: see TakeLock.
constexpr const char* LOCK_SUFFIX = ".lock";

// The lock files this process holds, by file; each open store that saves is one user.
using LockKey = std::pair<dev_t, ino_t>;
struct HeldLock {
    int fd;
    int users;
    pid_t owner; // a forked child holds none of its parent's locks
};
std::map<LockKey, HeldLock>& HeldLocks() {
    static std::map<LockKey, HeldLock> locks;
    return locks;
}

// The files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* COMPANION_SUFFIXES[] = {"-wal", "-shm", "-journal"};

// Only these say that the file itself is bad; busy, locked and forbidden files are left alone.
bool IsCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ErrorOf(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// A text parameter: a view's data may be null for the empty text, which SQLite would bind as NULL.
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    return sqlite3_bind_text(s, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

// Leaves a cached statement ready for its next use, whichever way the call returns.
struct StatementUse {
    sqlite3_stmt* s;
    ~StatementUse() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int SwitchToWal(sqlite3* db, std::string& message) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        rc = (mode && sqlite3_stricmp(mode, "wal") == 0) ? SQLITE_OK : SQLITE_CANTOPEN;
        if (rc != SQLITE_OK) message = "the store cannot use its write-ahead log";
    } else {
        message = ErrorOf(db, rc);
    }
    sqlite3_finalize(s);
    return rc;
}

// A store that answers anything but a single "ok" is damaged, even if SQLite opened it.
int QuickCheck(sqlite3* db, std::string& message) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const bool ok = first && std::string_view(first) == "ok" && sqlite3_step(s) == SQLITE_DONE;
        rc = ok ? SQLITE_OK : SQLITE_CORRUPT;
        if (!ok) {
            message = std::string("integrity check failed: ") + (first ? first : "no answer");
            // The report spans lines; the game says it in one.
            std::replace(message.begin(), message.end(), '\n', ' ');
        }
    } else {
        message = ErrorOf(db, rc);
    }
    sqlite3_finalize(s);
    return rc;
}

// SQLite opens a store's log before it reads the file's header, and rewrites the log's index
// on the way; reading the header first leaves a file that is no database untouched with its
// companions. Files that cannot be read here are left to SQLite to refuse.
bool IsForeignFile(const std::string& path, std::string& message) {
    static constexpr char HEADER[] = "SQLite format 3";
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char start[sizeof HEADER] = {};
    in.read(start, sizeof start);
    if (in.gcount() == 0) return false; // an empty file is a new store
    if (in.gcount() == static_cast<std::streamsize>(sizeof start) && std::equal(start, start + sizeof start, HEADER))
        return false;
    message = "file is not a database";
    return true;
}

// The game's tables as the game made them; a table of either name shaped otherwise belongs to
// someone else, and a file holding one is read but never written.
struct TableShape {
    const char* name;
    const char* columns[6];
    const char* primaryKey;
};
constexpr TableShape TABLES[] = {
    {"settings", {"key", "value"}, "key"},
    {"analytics", {"seq", "name", "level", "completed", "score", "time"}, "seq"},
};

// Empty when every table of the game that the file holds has the game's shape.
std::string ForeignTable(sqlite3* db) {
    for (const TableShape& table : TABLES) {
        sqlite3_stmt* s = nullptr;
        const std::string kindSql = std::string("SELECT type FROM sqlite_master WHERE name = '") + table.name + "'";
        std::string kind;
        if (sqlite3_prepare_v2(db, kindSql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        if (kind.empty()) continue; // made when the store is set up
        if (kind != "table") return std::string("\"") + table.name + "\" is a " + kind + ", not the game's table";
        std::vector<std::string> columns;
        std::string key;
        const std::string infoSql = std::string("PRAGMA table_info(") + table.name + ")";
        if (sqlite3_prepare_v2(db, infoSql.c_str(), -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                columns.emplace_back(name ? name : "");
                if (sqlite3_column_int(s, 5) == 1) key = columns.back();
            }
        sqlite3_finalize(s);
        std::vector<std::string> expected;
        for (const char* c : table.columns)
            if (c) expected.emplace_back(c);
        if (columns != expected || key != table.primaryKey)
            return std::string("the table \"") + table.name + "\" is not the game's";
    }
    return {};
}

// Escapes a file name for an SQLite URI.
std::string UriOf(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

bool AnyExists(const std::string& base) {
    std::error_code ec;
    if (fs::exists(base, ec)) return true;
    for (const char* suffix : COMPANION_SUFFIXES)
        if (fs::exists(base + suffix, ec)) return true;
    return false;
}

// Renames a damaged store and its companions to "<path>.corrupt-<time stamp>"; the new name,
// or empty when the store could not be moved.
std::string MoveAside(const std::string& path) {
    const std::string stem = path + ".corrupt-" + TimeStamp();
    std::string target = stem;
    for (int n = 2; AnyExists(target); ++n)
        target = stem + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) return {};
    for (const char* suffix : COMPANION_SUFFIXES)
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
    return target;
}
} // namespace

struct SqliteStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* append = nullptr;
    std::string path;
    std::string movedAside;
    bool persistent = false;
    std::optional<LockKey> lock; // held while the store is open for saving

    ~Impl() {
        Close();
        ReleaseLock();
    }

    // Only one running copy of the game saves to a store: the first takes the lock file beside
    // it and holds it until the end of the run (the system drops it when a process dies). False
    // when another copy holds it; a lock file that cannot be made (a folder the game may not
    // write) leaves the decision to opening the store. Stores of one process share its lock.
    bool TakeLock() {
        const std::string lockPath = path + LOCK_SUFFIX;
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat file {};
        if (fd < 0 || ::fstat(fd, &file) != 0) {
            if (fd >= 0) ::close(fd);
            return true;
        }
        const LockKey key{file.st_dev, file.st_ino};
        std::map<LockKey, HeldLock>& held = HeldLocks();
        if (auto it = held.find(key); it != held.end() && it->second.owner != ::getpid()) held.erase(it);
        if (auto it = held.find(key); it != held.end()) {
            ::close(fd);
            ++it->second.users;
            lock = key;
            return true;
        }
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return !busy;
        }
        held[key] = {fd, 1, ::getpid()};
        lock = key;
        return true;
    }

    void ReleaseLock() {
        if (!lock) return;
        std::map<LockKey, HeldLock>& held = HeldLocks();
        if (auto it = held.find(*lock); it != held.end() && --it->second.users == 0) {
            ::close(it->second.fd);
            held.erase(it);
        }
        lock.reset();
    }

    void Close() {
        for (sqlite3_stmt* s : {get, set, remove, append})
            sqlite3_finalize(s);
        get = set = remove = append = nullptr;
        sqlite3_close(db);
        db = nullptr;
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "no database"; }

    int Prepare() {
        int rc = sqlite3_prepare_v2(db, SQL_GET, -1, &get, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, SQL_SET, -1, &set, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, SQL_DELETE, -1, &remove, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, SQL_APPEND, -1, &append, nullptr);
        return rc;
    }

    // Opens the file for saving: WAL journal, checked, with its tables. On failure the
    // connection is closed and `message` says why.
    int OpenFile(std::string& message) {
        if (IsForeignFile(path, message)) return SQLITE_NOTADB;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
            // SQLite falls back to reading alone when it may not write the file.
            if (sqlite3_db_readonly(db, "main") == 1) {
                rc = SQLITE_READONLY;
                message = "the file is read-only";
            }
        } else {
            message = ErrorOf(db, rc);
        }
        // Checked before anything is written, so a damaged file is moved aside as it was found.
        if (rc == SQLITE_OK) rc = QuickCheck(db, message);
        // A file with tables of other shapes is someone else's: read, never written.
        if (rc == SQLITE_OK) {
            message = ForeignTable(db);
            if (!message.empty()) rc = SQLITE_MISMATCH;
        }
        if (rc == SQLITE_OK) rc = SwitchToWal(db, message);
        if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous=NORMAL");
        // Taking the write lock once proves that this run can save (no second copy holds it).
        if (rc == SQLITE_OK) rc = Exec(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = Exec(db, SCHEMA);
        if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
        if (rc == SQLITE_OK) rc = Prepare();
        if (rc != SQLITE_OK) {
            if (message.empty()) message = ErrorOf(db, rc);
            if (db && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
            // Leave a damaged store's log as it is, for whoever looks at the moved files.
            if (db && IsCorruption(rc)) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            Close();
        }
        return rc;
    }

    // A store in memory holding what could be read of the file at `source` (nothing when
    // empty): every setting and event that can be read, whatever else the file holds. Returns
    // how the reading went; the store in memory is usable either way.
    int OpenCopyInMemory(const std::string& source, std::string& message) {
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
        Exec(db, SCHEMA);
        Prepare();
        return source.empty() ? SQLITE_OK : CopyFile(source, message);
    }

    int CopyFile(const std::string& source, std::string& message) {
        int rc = Attach(UriOf(source, "mode=ro"), message);
        // A store in a folder it may not write cannot keep its log's index there; as nothing
        // else writes such a file, it is read as it stands.
        if (rc != SQLITE_OK && ReadOnlyFolder(source)) rc = Attach(UriOf(source, "mode=ro&immutable=1"), message);
        if (rc != SQLITE_OK) return rc;
        message.clear();
        rc = CopyTable("settings",
                       "INSERT OR REPLACE INTO main.settings (key, value)"
                       " SELECT key, value FROM source.settings WHERE key IS NOT NULL",
                       message);
        const int events = CopyTable("analytics",
                                     "INSERT INTO main.analytics (seq, name, level, completed, score, time)"
                                     " SELECT seq, name, level, completed, score, time FROM source.analytics"
                                     " WHERE name IS NOT NULL AND level IS NOT NULL AND time IS NOT NULL",
                                     message);
        if (rc == SQLITE_OK) rc = events;
        Exec(db, "DETACH DATABASE source");
        return rc;
    }

    static bool ReadOnlyFolder(const std::string& file) {
        const fs::path folder = fs::path(file).parent_path();
        return ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
    }

    int Attach(const std::string& uri, std::string& message) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS source", -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            BindText(s, 1, uri);
            rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
        sqlite3_finalize(s);
        // The file is read only when it is used; a file SQLite cannot read shows here.
        if (rc == SQLITE_OK) rc = Exec(db, "SELECT count(*) FROM source.sqlite_master");
        if (rc != SQLITE_OK) {
            message = Error();
            Exec(db, "DETACH DATABASE source");
        }
        return rc;
    }

    // Copies one table of the attached file, when the file has it; a table that cannot be
    // read as the game's is left out, and `message` says so.
    int CopyTable(const char* table, const char* sql, std::string& message) {
        sqlite3_stmt* s = nullptr;
        const std::string existsSql = std::string("SELECT 1 FROM source.sqlite_master WHERE name = '") + table + "'";
        bool exists = false;
        int rc = sqlite3_prepare_v2(db, existsSql.c_str(), -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            const int step = sqlite3_step(s);
            exists = step == SQLITE_ROW;
            if (step != SQLITE_ROW && step != SQLITE_DONE) rc = step;
        }
        sqlite3_finalize(s);
        if (rc == SQLITE_OK && exists) rc = Exec(db, sql);
        if (rc != SQLITE_OK && message.empty()) message = std::string("cannot read its ") + table + ": " + Error();
        return rc;
    }
};

SqliteStore::SqliteStore() : impl(std::make_unique<Impl>()) {}
SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, ErrorHandler onError) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->SetErrorHandler(std::move(onError));
    Impl& impl = *store->impl;
    impl.path = path;
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec); // a failure shows when opening

    std::string message;
    int rc = SQLITE_BUSY;
    if (!impl.TakeLock())
        message = "the progress is in use by another copy of the game";
    else
        rc = impl.OpenFile(message);
    if (IsCorruption(rc)) {
        impl.movedAside = MoveAside(path);
        if (!impl.movedAside.empty()) {
            std::fprintf(stderr, "settings store %s is damaged (%s): moved aside to %s, starting a fresh one\n",
                         path.c_str(), message.c_str(), impl.movedAside.c_str());
            message.clear();
            rc = impl.OpenFile(message);
        } else {
            message += "; it could not be moved aside";
        }
    }
    impl.persistent = rc == SQLITE_OK;
    if (!impl.persistent) {
        std::string unread;
        std::error_code exists;
        const bool readable = !IsCorruption(rc) && fs::exists(path, exists);
        impl.OpenCopyInMemory(readable ? path : std::string(), unread);
        if (!unread.empty()) message += "; " + unread;
        store->ReportFailure("cannot save to " + path + " (" + message + "): the game runs on without saving");
        impl.ReleaseLock();
    }
    return store;
}

std::unique_ptr<SqliteStore> SqliteStore::OpenForReading(const std::string& path, std::string& error) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    Impl& impl = *store->impl;
    impl.path = path;
    std::error_code ec;
    // A store that was never written holds nothing yet.
    const bool exists = fs::exists(path, ec);
    std::string message;
    if (impl.OpenCopyInMemory(exists ? path : std::string(), message) != SQLITE_OK) {
        error = "cannot read the settings store " + path + ": " + message;
        return nullptr;
    }
    return store;
}

std::unique_ptr<SqliteStore> SqliteStore::OpenInMemory() {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    std::string ignored;
    store->impl->OpenCopyInMemory({}, ignored);
    return store;
}

bool SqliteStore::IsPersistent() const {
    return impl->persistent;
}
const std::string& SqliteStore::Path() const {
    return impl->path;
}
const std::string& SqliteStore::MovedAsidePath() const {
    return impl->movedAside;
}

int SqliteStore::GetInt(std::string_view key, int defaultValue) {
    StatementUse use{impl->get};
    BindText(use.s, 1, key);
    const int rc = sqlite3_step(use.s);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(use.s, 0) != SQLITE_INTEGER) return defaultValue;
        const sqlite3_int64 v = sqlite3_column_int64(use.s, 0);
        // A number too big for the game was not written by it: treat it as absent.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
        return static_cast<int>(v);
    }
    if (rc != SQLITE_DONE) ReportFailure("cannot read \"" + std::string(key) + "\": " + impl->Error());
    return defaultValue;
}

std::string SqliteStore::GetString(std::string_view key, std::string_view defaultValue) {
    StatementUse use{impl->get};
    BindText(use.s, 1, key);
    const int rc = sqlite3_step(use.s);
    if (rc == SQLITE_ROW && sqlite3_column_type(use.s, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.s, 0));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(use.s, 0)));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        ReportFailure("cannot read \"" + std::string(key) + "\": " + impl->Error());
    return std::string(defaultValue);
}

bool SqliteStore::HasKey(std::string_view key) {
    StatementUse use{impl->get};
    BindText(use.s, 1, key);
    const int rc = sqlite3_step(use.s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        ReportFailure("cannot read \"" + std::string(key) + "\": " + impl->Error());
    return rc == SQLITE_ROW;
}

bool SqliteStore::FinishWrite(int rc, std::string_view key) {
    if (rc == SQLITE_DONE) return true;
    ReportFailure("cannot save \"" + std::string(key) + "\": " + impl->Error());
    return false;
}

bool SqliteStore::SetInt(std::string_view key, int value) {
    if (BatchDoomed()) return false;
    StatementUse use{impl->set};
    BindText(use.s, 1, key);
    sqlite3_bind_int64(use.s, 2, value);
    return FinishWrite(sqlite3_step(use.s), key);
}

bool SqliteStore::SetString(std::string_view key, std::string_view value) {
    if (BatchDoomed()) return false;
    StatementUse use{impl->set};
    BindText(use.s, 1, key);
    BindText(use.s, 2, value);
    return FinishWrite(sqlite3_step(use.s), key);
}

bool SqliteStore::DeleteKey(std::string_view key) {
    if (BatchDoomed()) return false;
    StatementUse use{impl->remove};
    BindText(use.s, 1, key);
    return FinishWrite(sqlite3_step(use.s), key);
}

bool SqliteStore::BeginBatch() {
    // The write lock is taken now, waiting for it as long as any single write would.
    if (Exec(impl->db, "BEGIN IMMEDIATE") == SQLITE_OK) return true;
    ReportFailure("cannot start a batch of writes: " + impl->Error());
    return false;
}

bool SqliteStore::CommitBatch() {
    if (Exec(impl->db, "COMMIT") == SQLITE_OK) return true;
    ReportFailure("cannot save a batch of writes: " + impl->Error());
    RollbackBatch();
    return false;
}

void SqliteStore::RollbackBatch() {
    // SQLite may already have rolled back on its own after a failed write.
    if (!sqlite3_get_autocommit(impl->db)) Exec(impl->db, "ROLLBACK");
}

bool SqliteStore::Append(AnalyticsEvent& event) {
    if (BatchDoomed()) return false;
    StatementUse use{impl->append};
    BindText(use.s, 1, event.name);
    BindText(use.s, 2, event.level);
    if (event.completed) sqlite3_bind_int(use.s, 3, *event.completed ? 1 : 0);
    if (event.score) sqlite3_bind_int(use.s, 4, *event.score);
    sqlite3_bind_double(use.s, 5, event.time);
    if (sqlite3_step(use.s) != SQLITE_DONE) {
        ReportFailure("cannot save the analytics event \"" + event.name + "\": " + impl->Error());
        return false;
    }
    event.sequence = sqlite3_last_insert_rowid(impl->db);
    return true;
}

std::vector<AnalyticsEvent> SqliteStore::ReadEvents() {
    std::vector<AnalyticsEvent> events;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(impl->db, SQL_EVENTS, -1, &s, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        AnalyticsEvent& e = events.emplace_back();
        e.sequence = sqlite3_column_int64(s, 0);
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const auto* level = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        e.name = name ? name : "";
        e.level = level ? level : "";
        if (sqlite3_column_type(s, 3) != SQLITE_NULL) e.completed = sqlite3_column_int(s, 3) != 0;
        if (sqlite3_column_type(s, 4) != SQLITE_NULL) e.score = sqlite3_column_int(s, 4);
        e.time = sqlite3_column_double(s, 5);
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) ReportFailure("cannot read the analytics events: " + impl->Error());
    sqlite3_finalize(s);
    return events;
}
