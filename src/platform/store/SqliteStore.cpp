#include "platform/store/SqliteStore.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sqlite3.h>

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

    ~Impl() { Close(); }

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
    // empty). Returns how the copy went; the store in memory is usable either way.
    int OpenCopyInMemory(const std::string& source, std::string& message) {
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        int copied = SQLITE_OK;
        if (!source.empty()) copied = CopyFile(source, message);
        if (copied != SQLITE_OK || Exec(db, SCHEMA) != SQLITE_OK || Prepare() != SQLITE_OK) {
            // What was read is unusable: start from nothing.
            if (copied == SQLITE_OK) {
                copied = SQLITE_ERROR;
                message = Error();
            }
            Close();
            sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            Exec(db, SCHEMA);
            Prepare();
        }
        return copied;
    }

    int CopyFile(const std::string& source, std::string& message) {
        sqlite3* from = nullptr;
        int rc = sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK) {
            message = ErrorOf(from, rc);
            sqlite3_close(from);
            return rc;
        }
        sqlite3_busy_timeout(from, BUSY_TIMEOUT_MS);
        sqlite3_backup* backup = sqlite3_backup_init(db, "main", from, "main");
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            sqlite3_backup_finish(backup);
        } else {
            rc = sqlite3_errcode(db);
        }
        if (rc != SQLITE_OK) message = sqlite3_errstr(rc);
        sqlite3_close(from);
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
    int rc = impl.OpenFile(message);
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
        std::string ignored;
        impl.OpenCopyInMemory(IsCorruption(rc) ? std::string() : path, ignored);
        store->ReportFailure("cannot save to " + path + " (" + message + "): the game runs on without saving");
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
