// The catalogue through SQLite: one table, its indexes, one transaction a
// batch, a row a target. SQLite is loaded when a catalogue is opened, not at
// the program's start (a fully static build is linked to it instead).
#include "driver/catalogue.h"

#include "pc/host_libraries.h"

#include <sqlite3.h>

namespace {

constexpr HostLibrary LIBSQLITE3 = {"libsqlite3.so.0", "libsqlite3-0"};

// The functions of SQLite that a catalogue is written by, each sqlite3_NAME
// (sqlite3.h): one list for their table, and for finding them in the library
// or taking those the program is linked to.
#define VORTANEX_SQLITE_FUNCTIONS(F)                                                               \
    F(open_v2)                                                                                     \
    F(close_v2)                                                                                    \
    F(busy_timeout)                                                                                \
    F(exec)                                                                                        \
    F(free)                                                                                        \
    F(errmsg)                                                                                      \
    F(prepare_v2)                                                                                  \
    F(finalize)                                                                                    \
    F(reset)                                                                                       \
    F(clear_bindings)                                                                              \
    F(bind_null)                                                                                   \
    F(bind_text)                                                                                   \
    F(bind_int)                                                                                    \
    F(bind_int64)                                                                                  \
    F(step)

// SQLite's functions, typed as its header declares them.
struct SqliteFunctions {
#define VORTANEX_DECLARE(name) decltype(&::sqlite3_##name) name = nullptr;
    VORTANEX_SQLITE_FUNCTIONS(VORTANEX_DECLARE)
#undef VORTANEX_DECLARE
};

constexpr int BUSY_WAIT_MS = 10000; // another batch writing the same catalogue

constexpr char SCHEMA[] = "CREATE TABLE IF NOT EXISTS art ("
                          "target TEXT PRIMARY KEY, name TEXT NOT NULL, pack TEXT, kind TEXT, "
                          "size INTEGER, width INTEGER, height INTEGER, sauce INTEGER, "
                          "title TEXT, author TEXT, \"group\" TEXT, date TEXT, font TEXT, "
                          "flags INTEGER, comments TEXT, sha256 TEXT, thumbnail TEXT);"
                          "CREATE INDEX IF NOT EXISTS art_author ON art (author);"
                          "CREATE INDEX IF NOT EXISTS art_group ON art (\"group\");"
                          "CREATE INDEX IF NOT EXISTS art_date ON art (date);";

constexpr char INSERT[] =
    "INSERT OR REPLACE INTO art (target, name, pack, kind, size, width, height, sauce, title, "
    "author, \"group\", date, font, flags, comments, sha256, thumbnail) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)";

} // namespace

struct Catalogue {
    void* library = nullptr; // SQLite, opened for the catalogue (null when linked in)
    SqliteFunctions sqlite;
    sqlite3* database = nullptr;
    sqlite3_stmt* insert = nullptr;
};

namespace {

// Gives the catalogue SQLite's functions: found in the library, opened for
// the catalogue, or those the program is linked to; false with the reason
// (the library and its Debian package) when the library cannot be had.
bool load_sqlite_functions(Catalogue& catalogue, std::string& reason) {
#if VORTANEX_LINKED_PACK_LIBRARIES
    if (!check_linked_library(LIBSQLITE3, reason)) return false;
#define VORTANEX_TAKE(name) catalogue.sqlite.name = &::sqlite3_##name;
    VORTANEX_SQLITE_FUNCTIONS(VORTANEX_TAKE)
#undef VORTANEX_TAKE
    return true;
#else
    catalogue.library = open_host_library(LIBSQLITE3, reason);
    if (catalogue.library == nullptr) return false;
#define VORTANEX_FIND(name)                                                                        \
    if (!find_host_function(catalogue.library, LIBSQLITE3, "sqlite3_" #name,                       \
                            catalogue.sqlite.name, reason))                                        \
        return false;
    VORTANEX_SQLITE_FUNCTIONS(VORTANEX_FIND)
#undef VORTANEX_FIND
    return true;
#endif
}

// Binds a text, or null for an empty one where `or_null` says so.
void bind_text(const SqliteFunctions& sqlite, sqlite3_stmt* statement, int at,
               const std::string& text, bool or_null) {
    if (or_null && text.empty())
        sqlite.bind_null(statement, at);
    else
        sqlite.bind_text(statement, at, text.data(), static_cast<int>(text.size()),
                         SQLITE_TRANSIENT);
}

// SQLite's reason: the message it left, else the database's last error.
std::string take_sqlite_error(const Catalogue& catalogue, char* error) {
    std::string reason = error != nullptr ? error : catalogue.sqlite.errmsg(catalogue.database);
    catalogue.sqlite.free(error);
    return reason;
}

} // namespace

void CatalogueCloser::operator()(Catalogue* catalogue) const {
    if (catalogue->insert != nullptr) catalogue->sqlite.finalize(catalogue->insert);
    if (catalogue->database != nullptr) catalogue->sqlite.close_v2(catalogue->database);
    close_host_library(catalogue->library);
    delete catalogue;
}

OpenCatalogue open_catalogue(const char* name, std::string& reason) {
    OpenCatalogue catalogue(new Catalogue);
    if (!load_sqlite_functions(*catalogue, reason)) return nullptr;
    const SqliteFunctions& sqlite = catalogue->sqlite;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    if (sqlite.open_v2(name, &catalogue->database, flags, nullptr) != SQLITE_OK) {
        reason =
            catalogue->database != nullptr ? sqlite.errmsg(catalogue->database) : "out of memory";
        return nullptr;
    }
    sqlite.busy_timeout(catalogue->database, BUSY_WAIT_MS);
    char* error = nullptr;
    bool made = sqlite.exec(catalogue->database, "BEGIN IMMEDIATE", nullptr, nullptr, &error) ==
                    SQLITE_OK &&
                sqlite.exec(catalogue->database, SCHEMA, nullptr, nullptr, &error) == SQLITE_OK &&
                sqlite.prepare_v2(catalogue->database, INSERT, -1, &catalogue->insert, nullptr) ==
                    SQLITE_OK;
    if (!made) {
        reason = take_sqlite_error(*catalogue, error);
        return nullptr;
    }
    return catalogue;
}

bool add_catalogue_row(Catalogue& catalogue, const SourceFacts& facts, const std::string& thumbnail,
                       std::string& reason) {
    const SqliteFunctions& sqlite = catalogue.sqlite;
    sqlite3_stmt* row = catalogue.insert;
    const SauceRecord& sauce = facts.sauce;
    bool present = sauce.present;
    sqlite.reset(row);
    sqlite.clear_bindings(row);
    bind_text(sqlite, row, 1, facts.target, false);
    bind_text(sqlite, row, 2, facts.name, false);
    bind_text(sqlite, row, 3, facts.pack, true);
    bind_text(sqlite, row, 4, facts.kind, false);
    sqlite.bind_int64(row, 5, facts.size);
    sqlite.bind_int64(row, 6, static_cast<sqlite3_int64>(facts.width));
    sqlite.bind_int64(row, 7, static_cast<sqlite3_int64>(facts.height));
    sqlite.bind_int(row, 8, present ? 1 : 0);
    if (present) {
        bind_text(sqlite, row, 9, sauce_text_as_utf8(sauce.title), false);
        bind_text(sqlite, row, 10, sauce_text_as_utf8(sauce.author), false);
        bind_text(sqlite, row, 11, sauce_text_as_utf8(sauce.group), false);
        bind_text(sqlite, row, 12, format_sauce_date(sauce), true);
        bind_text(sqlite, row, 13, sauce_text_as_utf8(sauce.font), false);
        sqlite.bind_int(row, 14, sauce.flags);
        bind_text(sqlite, row, 15, join_sauce_comments(sauce), false);
    }
    bind_text(sqlite, row, 16, facts.sha256, false);
    bind_text(sqlite, row, 17, thumbnail, true);
    if (sqlite.step(row) == SQLITE_DONE) return true;
    reason = sqlite.errmsg(catalogue.database);
    return false;
}

bool commit_catalogue(Catalogue& catalogue, std::string& reason) {
    char* error = nullptr;
    if (catalogue.sqlite.exec(catalogue.database, "COMMIT", nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    reason = take_sqlite_error(catalogue, error);
    return false;
}
