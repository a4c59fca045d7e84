// The catalogue through SQLite: one table, its indexes, one transaction a
// batch, a row a target.
#include "driver/catalogue.h"

#include <sqlite3.h>

namespace {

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

// Binds a text, or null for an empty one where `or_null` says so.
void bind_text(sqlite3_stmt* statement, int at, const std::string& text, bool or_null) {
    if (or_null && text.empty())
        sqlite3_bind_null(statement, at);
    else
        sqlite3_bind_text(statement, at, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
}

} // namespace

struct Catalogue {
    sqlite3* database = nullptr;
    sqlite3_stmt* insert = nullptr;
};

void CatalogueCloser::operator()(Catalogue* catalogue) const {
    if (catalogue->insert != nullptr) sqlite3_finalize(catalogue->insert);
    if (catalogue->database != nullptr) sqlite3_close_v2(catalogue->database);
    delete catalogue;
}

OpenCatalogue open_catalogue(const char* name, std::string& reason) {
    OpenCatalogue catalogue(new Catalogue);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(name, &catalogue->database, flags, nullptr) != SQLITE_OK) {
        reason =
            catalogue->database != nullptr ? sqlite3_errmsg(catalogue->database) : "out of memory";
        return nullptr;
    }
    sqlite3_busy_timeout(catalogue->database, BUSY_WAIT_MS);
    char* error = nullptr;
    bool made = sqlite3_exec(catalogue->database, "BEGIN IMMEDIATE", nullptr, nullptr, &error) ==
                    SQLITE_OK &&
                sqlite3_exec(catalogue->database, SCHEMA, nullptr, nullptr, &error) == SQLITE_OK &&
                sqlite3_prepare_v2(catalogue->database, INSERT, -1, &catalogue->insert, nullptr) ==
                    SQLITE_OK;
    if (!made) {
        reason = error != nullptr ? error : sqlite3_errmsg(catalogue->database);
        sqlite3_free(error);
        return nullptr;
    }
    return catalogue;
}

bool add_catalogue_row(Catalogue& catalogue, const SourceFacts& facts, const std::string& thumbnail,
                       std::string& reason) {
    sqlite3_stmt* row = catalogue.insert;
    const SauceRecord& sauce = facts.sauce;
    bool present = sauce.present;
    sqlite3_reset(row);
    sqlite3_clear_bindings(row);
    bind_text(row, 1, facts.target, false);
    bind_text(row, 2, facts.name, false);
    bind_text(row, 3, facts.pack, true);
    bind_text(row, 4, facts.kind, false);
    sqlite3_bind_int64(row, 5, facts.size);
    sqlite3_bind_int64(row, 6, static_cast<sqlite3_int64>(facts.width));
    sqlite3_bind_int64(row, 7, static_cast<sqlite3_int64>(facts.height));
    sqlite3_bind_int(row, 8, present ? 1 : 0);
    if (present) {
        bind_text(row, 9, sauce_text_as_utf8(sauce.title), false);
        bind_text(row, 10, sauce_text_as_utf8(sauce.author), false);
        bind_text(row, 11, sauce_text_as_utf8(sauce.group), false);
        bind_text(row, 12, format_sauce_date(sauce), true);
        bind_text(row, 13, sauce_text_as_utf8(sauce.font), false);
        sqlite3_bind_int(row, 14, sauce.flags);
        bind_text(row, 15, join_sauce_comments(sauce), false);
    }
    bind_text(row, 16, facts.sha256, false);
    bind_text(row, 17, thumbnail, true);
    if (sqlite3_step(row) == SQLITE_DONE) return true;
    reason = sqlite3_errmsg(catalogue.database);
    return false;
}

bool commit_catalogue(Catalogue& catalogue, std::string& reason) {
    char* error = nullptr;
    if (sqlite3_exec(catalogue.database, "COMMIT", nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    reason = error != nullptr ? error : sqlite3_errmsg(catalogue.database);
    sqlite3_free(error);
    return false;
}
