// The SQLite settings store: values and defaults, batches, what survives a killed process, and
// what happens to a store that is damaged, locked by another copy or forbidden by permissions.
#include "platform/store/SqliteStore.h"
#include "platform/store/MemorySettingsStore.h"
#include "platform/store/StoreTestSupport.h"
#include <csignal>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {
using store_test::ReadBytes;
using store_test::TempFolder;
using store_test::WriteBytes;

// Another connection to the same file, as a second copy of the game would hold it.
class OtherConnection {
public:
    // A constructor cannot use the ASSERT macros, so a failed open is recorded and the test goes
    // on.
    explicit OtherConnection(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK); }
    ~OtherConnection() {
        // Autocommit is off only inside an open transaction. Rolling back drops the row added by
        // HoldWriteLock and frees the lock, so nothing this connection wrote while holding it
        // reaches the store.
        if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        sqlite3_close(db);
    }
    int Exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
    // Holds the write lock until destroyed.
    void HoldWriteLock() {
        // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
        // write. The insert needs the settings table, so a store must have been opened at this
        // path before.
        ASSERT_EQ(Exec("BEGIN IMMEDIATE"), SQLITE_OK);
        ASSERT_EQ(Exec("INSERT INTO settings (key, value) VALUES ('other', 1)"), SQLITE_OK);
    }
    std::string JournalMode() {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
        std::string mode =
            sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        // The text belongs to the statement and dies with it, so it is copied into the string
        // before this call.
        sqlite3_finalize(s);
        return mode;
    }

private:
    sqlite3* db = nullptr;
};

// Collects what a store reports instead of printing it.
struct Failures {
    std::vector<std::string> seen;
    SettingsStore::ErrorHandler Handler() {
        // The handler keeps a pointer to this object, so the object must stay in place and outlive
        // every store that was given the handler.
        return [this](const std::string& what) { seen.push_back(what); };
    }
};

class SqliteStoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Built from folder, which therefore has to be declared first.
    std::string path = folder.File("settings.db");
    Failures failures;

    std::unique_ptr<SqliteStore> Open() { return SqliteStore::Open(path, failures.Handler()); }
};

// --- values ---------------------------------------------------------------------------------

struct StoreKind {
    const char* name;
    // Makes an empty store. The path is for kinds that keep a file; the memory kind ignores it.
    std::function<std::unique_ptr<SettingsStore>(const std::string& path)> make;
};

// GoogleTest finds this overload by the type of its argument and uses it to show the parameter in
// messages; without it the raw bytes of the struct would be printed.
void PrintTo(const StoreKind& kind, std::ostream* os) {
    *os << kind.name;
}

class EveryStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    TempFolder folder;
    // Declared after folder, so the store is made once the folder exists and destroyed before it.
    std::unique_ptr<SettingsStore> store = GetParam().make(folder.File("settings.db"));
};

TEST_P(EveryStoreTest, ValuesReadBackAndAbsentOrOtherKindGiveTheDefault) {
    SettingsStore& s = *store;
    EXPECT_EQ(s.GetInt("coin", 5), 5);
    EXPECT_EQ(s.GetString("player_name", "Player"), "Player");
    EXPECT_FALSE(s.HasKey("coin"));

    // Keys and texts that would break pasted SQL are kept as they are.
    const std::string hostile = "x'); DROP TABLE settings; --";
    EXPECT_TRUE(s.SetInt("coin", -12345));
    // The same text serves as key and as value, so both ways into the database are tried.
    EXPECT_TRUE(s.SetString(hostile, hostile));
    // Empty is a value and also a valid key: it must read back as stored and not fall to the
    // default, as an absent key does.
    EXPECT_TRUE(s.SetString("empty", ""));
    EXPECT_TRUE(s.SetString("", "empty key"));
    EXPECT_TRUE(s.SetString("name", "Zoë \xF0\x9F\x8E\xA9"));
    EXPECT_EQ(s.GetInt("coin"), -12345);
    EXPECT_EQ(s.GetString(hostile), hostile);
    EXPECT_EQ(s.GetString("empty", "default"), "");
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_EQ(s.GetString(""), "empty key");
    EXPECT_EQ(s.GetString("name"), "Zoë \xF0\x9F\x8E\xA9");

    // A key holds one kind of value: the other kind reads as absent.
    EXPECT_EQ(s.GetString("coin", "none"), "none");
    EXPECT_EQ(s.GetInt("name", 7), 7);
    // A write replaces the kind along with the value, so the text stored under this key is gone
    // afterwards.
    EXPECT_TRUE(s.SetInt("name", 3));
    EXPECT_EQ(s.GetInt("name"), 3);

    EXPECT_TRUE(s.DeleteKey("coin"));
    // Deleting a key that is not there counts as success, since the key is absent afterwards
    // either way.
    EXPECT_TRUE(s.DeleteKey("never there"));
    EXPECT_FALSE(s.HasKey("coin"));
    EXPECT_EQ(s.GetInt("coin", 9), 9);
}

TEST_P(EveryStoreTest, ABatchSavesAllOfItsWritesOrNone) {
    SettingsStore& s = *store;
    s.SetInt("coin", 5000);
    {
        SettingsStore::Transaction purchase(s);
        s.SetInt("coin", 3000);
        s.SetString("items", "3-0");
        EXPECT_TRUE(purchase.Commit());
    }
    EXPECT_EQ(s.GetInt("coin"), 3000);
    EXPECT_EQ(s.GetString("items"), "3-0");

    {
        // Leaving the scope without Commit undoes the batch, so coin stays 3000 and does not
        // become 1000.
        SettingsStore::Transaction abandoned(s);
        s.SetInt("coin", 1000);
        s.SetString("items", "3-0,7-1");
        s.DeleteKey("level");
    }
    EXPECT_EQ(s.GetInt("coin"), 3000);
    EXPECT_EQ(s.GetString("items"), "3-0");

    // An inner batch that gives up takes the outer one with it.
    {
        SettingsStore::Transaction outer(s);
        s.SetInt("coin", 10);
        {
            // The inner batch ends without Commit and cannot be undone alone. It dooms the outer
            // one, whose own Commit then returns false, and coin goes back from 10 to 3000.
            SettingsStore::Transaction inner(s);
            s.SetInt("level", 4);
        }
        EXPECT_FALSE(s.SetInt("win_count", 1)) << "a doomed batch refuses further writes";
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(s.GetInt("coin"), 3000);
    EXPECT_FALSE(s.HasKey("level"));
    EXPECT_FALSE(s.HasKey("win_count"));

    // Writes after a batch are single writes again.
    EXPECT_TRUE(s.SetInt("level", 2));
    EXPECT_EQ(s.GetInt("level"), 2);
}

// Runs each EveryStoreTest once per kind, which holds both stores to the same behaviour. The last
// argument makes the test name suffix from the kind's name, so that name may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, EveryStoreTest,
                         ::testing::Values(StoreKind{"Sqlite",
                                                     [](const std::string& p) -> std::unique_ptr<SettingsStore> {
                                                         return SqliteStore::Open(p);
                                                     }},
                                           StoreKind{"Memory",
                                                     [](const std::string&) -> std::unique_ptr<SettingsStore> {
                                                         return std::make_unique<MemorySettingsStore>();
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, ValuesLastAcrossReopeningInAWriteAheadLoggedFile) {
    {
        auto store = Open();
        EXPECT_TRUE(store->IsPersistent());
        store->SetInt("coin", 700);
        store->SetString("items", "3-0,7-1");
    }
    // The temporary connection closes at the end of this statement, before the store is opened
    // again. Write-ahead logging is recorded in the file itself, so a connection that never asked
    // for it still sees it.
    EXPECT_EQ(OtherConnection(path).JournalMode(), "wal");
    auto store = Open();
    EXPECT_EQ(store->GetInt("coin"), 700);
    EXPECT_EQ(store->GetString("items"), "3-0,7-1");
    EXPECT_TRUE(failures.seen.empty());
}

TEST_F(SqliteStoreTest, TheStoresFolderIsCreated) {
    // Open reads the fixture's path when it is called, so changing it here is enough. Neither of
    // the two folder levels exists yet.
    path = folder.File("data/pickpocket/settings.db");
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->SetInt("level", 3));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(SqliteStoreTest, AWriteThatReturnedSurvivesAKilledProcess) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child opens its own store after the fork, because an SQLite connection must not be
    // carried from one process into another.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqliteStore::Open(path);
        bool ok = store->SetInt("coin", 4321);
        {
            SettingsStore::Transaction purchase(*store);
            store->SetInt("level", 9);
            store->SetString("items", "3-0,7-1");
            // Commit comes first in the expression so that it runs even when the earlier write has
            // failed.
            ok = purchase.Commit() && ok;
        }
        const char answer = ok ? '1' : '0';
        (void)!::write(ready[1], &answer, 1);
        // Staying here keeps the destructor from running, so the store gets no chance to close
        // cleanly or to fold its log into the main file.
        for (;;)
            ::pause(); // the parent kills us here, with the store still open
    }
    char answer = 0;
    // Blocks until the child has reported, so the kill comes only after its writes have returned.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Checked only after the child has been reaped and the pipe closed, so that a failure here
    // leaves neither behind.
    ASSERT_EQ(answer, '1');
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // No clean close happened: the writes are only in the log.
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));

    // This open has to recover the writes from the log that the killed process left.
    auto store = Open();
    EXPECT_EQ(store->GetInt("coin"), 4321);
    EXPECT_EQ(store->GetInt("level"), 9);
    EXPECT_EQ(store->GetString("items"), "3-0,7-1");
}

// --- failures -------------------------------------------------------------------------------

TEST_F(SqliteStoreTest, AWriteThatCannotBeSavedIsReportedAndReturnsFalse) {
    auto store = Open();
    store->SetInt("coin", 100);
    {
        // The scope decides how long the lock is held: its end rolls the other connection back,
        // and the store can write again.
        OtherConnection other(path);
        other.HoldWriteLock();
        EXPECT_FALSE(store->SetInt("coin", 200));
        EXPECT_EQ(failures.seen.size(), 1u);
        {
            SettingsStore::Transaction purchase(*store);
            EXPECT_FALSE(store->SetInt("coin", 300));
            EXPECT_FALSE(store->SetString("items", "3-0"));
            // Neither write inside the batch was saved, so Commit has to report failure too;
            // otherwise a purchase would look paid for.
            EXPECT_FALSE(purchase.Commit());
        }
        // Reads go on while another connection writes.
        EXPECT_EQ(store->GetInt("coin"), 100);
    }
    EXPECT_EQ(store->GetInt("coin"), 100);
    EXPECT_FALSE(store->HasKey("items"));
    EXPECT_TRUE(store->SetInt("coin", 400)) << "the store writes again once the lock is gone";
    EXPECT_EQ(store->GetInt("coin"), 400);
}

std::string NotADatabase() {
    std::string text;
    // The phrase is 52 bytes long, so the loop stops after 79 copies at 4108 bytes. The text does
    // not begin with the SQLite header, so it cannot be taken for a database.
    while (text.size() < 4096)
        text += "These are the player's notes, not a settings store. ";
    return text;
}

// A real store with one of its pages overwritten: SQLite opens it, the integrity check fails.
std::string DamagedDatabase(const std::string& scratch) {
    sqlite3* db = nullptr;
    sqlite3_open(scratch.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID", nullptr, nullptr,
                 nullptr);
    // 200 rows with 100 bytes of text each make at least 20000 bytes, more than the four pages
    // (16384 bytes) that are required below.
    for (int i = 0; i < 200; ++i) {
        const std::string sql =
            "INSERT INTO settings VALUES ('key" + std::to_string(i) + "', '" + std::string(100, 'a' + i % 26) + "')";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // Closing comes before reading, so the bytes are taken from a finished file.
    sqlite3_close(db);
    std::string bytes = ReadBytes(scratch);
    std::filesystem::remove(scratch);
    const size_t page = 4096;
    EXPECT_GT(bytes.size(), 4 * page);
    // Overwrites bytes 8192 to 12287, the third page. The first page, with the file header and the
    // schema, stays whole, which is why the file still opens. The pattern depends only on the
    // position, so each run damages the file in the same way.
    for (size_t i = 2 * page; i < 3 * page; ++i)
        bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
    return bytes;
}

TEST_F(SqliteStoreTest, ADamagedStoreIsMovedAsideWithItsCompanionsAndAFreshOneStarts) {
    struct Case {
        const char* name;
        std::string bytes;
        bool withCompanions;
    };
    const std::vector<Case> cases = {
        {"not a database", NotADatabase(), true},
        {"a damaged page", DamagedDatabase(folder.File("scratch.db")), false},
        // SQLite alone would take a file this short for an empty store and write over it.
        {"a few bytes of something else", "notes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : folder.Files())
            std::filesystem::remove(folder.path / name);
        WriteBytes(path, c.bytes);
        if (c.withCompanions) {
            // The companions have to move along under the new name: left here, they would carry
            // the names SQLite uses for the fresh store's own log and index.
            WriteBytes(path + "-wal", "log of the damaged store");
            WriteBytes(path + "-shm", "index of the damaged store");
        }

        ::testing::internal::CaptureStderr();
        auto store = Open();
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_TRUE(store->IsPersistent());
        EXPECT_TRUE(failures.seen.empty()) << "a fresh store is not a failure";
        // One newline means one line: the player is told once, and the same line must name the new
        // place of the file.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("moved aside"), std::string::npos) << err;
        const std::string moved = store->MovedAsidePath();
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the name begins with the prefix.
        ASSERT_EQ(moved.rfind(path + ".corrupt-", 0), 0u) << moved;
        EXPECT_NE(err.find(moved), std::string::npos) << err;
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw bytes.
        EXPECT_TRUE(ReadBytes(moved) == c.bytes) << "the damaged file is moved as it was";
        if (c.withCompanions) {
            EXPECT_EQ(ReadBytes(moved + "-wal"), "log of the damaged store");
            EXPECT_EQ(ReadBytes(moved + "-shm"), "index of the damaged store");
        }

        // The damaged page case held this key, so finding it would mean that old content had
        // leaked into the fresh store.
        EXPECT_FALSE(store->HasKey("key1"));
        EXPECT_TRUE(store->SetInt("coin", 10));
        // Closes the store first, so the value read next comes from the file.
        store.reset();
        EXPECT_EQ(Open()->GetInt("coin"), 10);
    }
}

TEST_F(SqliteStoreTest, ALockedStoreIsLeftAloneAndTheRunKeepsWhatItCouldRead) {
    // The temporary store is closed at the end of the statement, so 900 is saved before the other
    // connection takes the lock.
    Open()->SetInt("coin", 900);
    OtherConnection other(path);
    other.HoldWriteLock();
    // Taken while the other connection is open, so the list already includes the companion files
    // it needs.
    const auto filesBefore = folder.Files();

    ::testing::internal::CaptureStderr();
    auto store = Open();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(failures.seen.size(), 1u);
    EXPECT_NE(failures.seen[0].find(path), std::string::npos) << failures.seen[0];
    EXPECT_NE(failures.seen[0].find("without saving"), std::string::npos) << failures.seen[0];
    EXPECT_EQ(err.find("moved aside"), std::string::npos) << err;
    EXPECT_TRUE(store->MovedAsidePath().empty());
    EXPECT_EQ(folder.Files(), filesBefore);

    // The session plays on from the saved progress, in memory.
    EXPECT_EQ(store->GetInt("coin"), 900);
    EXPECT_TRUE(store->SetInt("coin", 950));
    EXPECT_EQ(store->GetInt("coin"), 950);
    EXPECT_EQ(failures.seen.size(), 1u) << "writes in memory are not failures";
    store.reset();
    // The lock is still held, so this store too can only read. It finds 900, which shows that 950
    // lived in memory alone.
    EXPECT_EQ(Open()->GetInt("coin"), 900);
}

// Runs `check` in a child process as an ordinary user (root ignores permissions) and returns
// its exit status; SKIPPED when even that user may do what `access` asks.
constexpr int SKIPPED = 77;
constexpr uid_t NOBODY = 65534;
int RunAsOrdinaryUser(const std::string& path, int access, const std::function<bool()>& check) {
    const pid_t child = ::fork();
    // Every way out of this branch is _exit, so the copied test runner neither goes on with
    // further tests nor runs its exit handlers in the child.
    if (child == 0) {
        // The group is changed first, because a process that has given up root may no longer
        // change its group.
        if (::geteuid() == 0 && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) ::_exit(SKIPPED);
        if (::access(path.c_str(), access) == 0) ::_exit(SKIPPED);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which can be mistaken neither for success nor for
    // SKIPPED.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SqliteStoreTest, AStoreThatPermissionsForbidIsLeftAlone) {
    struct Case {
        const char* name;
        std::filesystem::perms mode;
        int denied; // what the mode must deny for the case to mean anything
        // An unreadable store gives 0, the default of GetInt for an absent key; a read-only one
        // still gives the saved 640.
        int coinsRead;
    };
    using std::filesystem::perms;
    const std::vector<Case> cases = {
        {"no permission at all", perms::none, R_OK, 0},
        {"read-only", perms::owner_read | perms::group_read | perms::others_read, W_OK, 640},
    };
    // Anyone may rename files here: a store left in place was left on purpose.
    std::filesystem::permissions(folder.path, perms::all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : folder.Files())
            std::filesystem::remove(folder.path / name);
        Open()->SetInt("coin", 640);
        // Read before the mode changes, since afterwards this process may be forbidden to read the
        // file as well.
        const std::string bytes = ReadBytes(path);
        std::filesystem::permissions(path, c.mode);

        // The checks run in another process, where a failed EXPECT would not reach this one. They
        // are therefore folded into one bool that comes back as the exit status.
        const int status = RunAsOrdinaryUser(path, c.denied, [&] {
            Failures seen;
            auto store = SqliteStore::Open(path, seen.Handler());
            // Three signs together: nothing will be saved, that was said once, and the file was
            // not treated as damaged.
            const bool leftAlone = !store->IsPersistent() && seen.seen.size() == 1 && store->MovedAsidePath().empty();
            const bool readsAsExpected = store->GetInt("coin") == c.coinsRead;
            const bool playsOn = store->SetInt("coin", 1) && store->GetInt("coin") == 1;
            return leftAlone && readsAsExpected && playsOn;
        });
        if (status == SKIPPED) GTEST_SKIP() << "permissions do not bind any user this test can be";
        EXPECT_EQ(status, 0);
        // Gives read access back so that the bytes can be compared below.
        std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
        for (const auto& name : folder.Files())
            EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
        EXPECT_TRUE(ReadBytes(path) == bytes) << "the store is unchanged";
    }
}

} // namespace

namespace {

// A file made by another program, or another version: its tables are not the game's.
void MakeForeignStore(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The SQL may hold several statements; sqlite3_exec runs them in turn and stops at the first
    // that fails.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

TEST_F(SqliteStoreTest, AStoreOfAnotherShapeIsReadButNeverWritten) {
    struct Case {
        const char* name;
        const char* sql;
        // What the store can still read: 730 where settings has key and value columns, even
        // through a view, and 0 where the columns have other names.
        int coinsRead;
    };
    const std::vector<Case> cases = {
        {"no primary key", "CREATE TABLE settings (key TEXT, value); INSERT INTO settings VALUES ('coin', 730);", 730},
        {"more columns",
         "CREATE TABLE settings (key TEXT PRIMARY KEY, value, note TEXT);"
         "INSERT INTO settings VALUES ('coin', 730, 'x');",
         730},
        {"other columns",
         "CREATE TABLE settings (name TEXT PRIMARY KEY, amount);"
         "INSERT INTO settings VALUES ('coin', 730);",
         0},
        {"a view",
         "CREATE TABLE data (key TEXT, value); INSERT INTO data VALUES ('coin', 730);"
         "CREATE VIEW settings AS SELECT key, value FROM data;",
         730},
        {"a foreign analytics table",
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
         "INSERT INTO settings VALUES ('coin', 730); CREATE TABLE analytics (id INTEGER PRIMARY KEY, payload);",
         730},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : folder.Files())
            std::filesystem::remove(folder.path / name);
        // The fixture's list is shared by all the cases, so without this the second case would
        // count the first one's report too.
        failures.seen.clear();
        MakeForeignStore(path, c.sql);
        const std::string bytes = ReadBytes(path);

        auto store = Open();
        EXPECT_FALSE(store->IsPersistent());
        ASSERT_EQ(failures.seen.size(), 1u) << "said once";
        EXPECT_NE(failures.seen[0].find("without saving"), std::string::npos) << failures.seen[0];
        EXPECT_EQ(store->GetInt("coin"), c.coinsRead);
        EXPECT_TRUE(store->SetInt("coin", 5));
        AnalyticsEvent event;
        event.name = "level_started";
        event.level = "1";
        // Events follow the same rule as settings: they are accepted in memory and kept out of the
        // foreign file.
        EXPECT_TRUE(store->Append(event));
        EXPECT_EQ(failures.seen.size(), 1u) << "writes in memory are not failures";
        // Closing comes before the comparison, so a write made only on closing would be caught as
        // well.
        store.reset();
        EXPECT_TRUE(ReadBytes(path) == bytes) << "the file is as it was";
        // Bytes in a log would be writes waiting to enter the main file, so comparing the main
        // file alone would not be enough.
        EXPECT_TRUE(store_test::ReadBytes(path + "-wal").empty());
    }
}

TEST_F(SqliteStoreTest, ASecondCopyOfTheGameNeverSavesOverTheFirst) {
    // Stays open until the child has finished, so the second copy meets a store that is in use.
    auto first = Open();
    ASSERT_TRUE(first->IsPersistent());
    first->SetInt("coin", 100);
    {
        auto again = Open();
        EXPECT_TRUE(again->IsPersistent()) << "stores of one process share its lock";
    }

    // Another process is another copy of the game.
    const pid_t child = ::fork();
    if (child == 0) {
        Failures seen;
        auto second = SqliteStore::Open(path, seen.Handler());
        const bool refused =
            !second->IsPersistent() && seen.seen.size() == 1 && seen.seen[0].find("another copy") != std::string::npos;
        const bool readsTheProgress = second->GetInt("coin") == 100;
        // This write goes to the second copy's memory. Had it reached the file, it could have
        // replaced the first copy's progress.
        second->SetInt("coin", 7);
        ::_exit(refused && readsTheProgress ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first->SetInt("coin", 180);
    // Closes the first copy, so the last open reads 180 from the file and takes over a store
    // nobody holds.
    first.reset();
    EXPECT_EQ(Open()->GetInt("coin"), 180) << "the first copy's saves stand";
}

TEST_F(SqliteStoreTest, AReadOnlyStoreInAReadOnlyFolderIsStillRead) {
    Open()->SetInt("coin", 640);
    const std::string bytes = ReadBytes(path);
    using std::filesystem::perms;
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
    // With no write permission on the folder, SQLite cannot create the log and index files it
    // normally wants beside a write-ahead logged database, even just to read it.
    std::filesystem::permissions(folder.path, perms::owner_read | perms::owner_exec | perms::group_read |
                                                  perms::group_exec | perms::others_read | perms::others_exec);
    // Access is asked of the folder here, not the file: the case means something only if the child
    // cannot write to the folder.
    const int status = RunAsOrdinaryUser(folder.path.string(), W_OK, [&] {
        Failures seen;
        auto store = SqliteStore::Open(path, seen.Handler());
        return !store->IsPersistent() && seen.seen.size() == 1 && store->GetInt("coin") == 640;
    });
    // Permissions are restored before the skip and the checks, so the folder is writable again
    // whichever way the test ends.
    std::filesystem::permissions(folder.path, perms::owner_all);
    std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
    if (status == SKIPPED) GTEST_SKIP() << "permissions do not bind any user this test can be";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadBytes(path) == bytes) << "the store is unchanged";
}

} // namespace
