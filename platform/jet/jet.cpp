#include "jet/jet.h"

#include <sqlite3.h>
#include <strings.h>

#include <cstdio>

namespace jet {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Table and index names are the program's own; they are still quoted as identifiers.
std::string Quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

std::unique_ptr<Database> Database::Open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        SetError(error, db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    // A quoted name that is no column must fail, not turn into a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    return std::unique_ptr<Database>(new Database(db));
}

std::unique_ptr<Database> Database::Create(const std::string& path, std::string* error) {
    if (FILE* existing = std::fopen(path.c_str(), "rb")) {
        std::fclose(existing);
        SetError(error, "the file exists");
        return nullptr;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        SetError(error, db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    // A quoted name that is no column must fail, not turn into a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    return std::unique_ptr<Database>(new Database(db));
}

bool Database::Build(const std::string& path, const std::string& sql, std::string* error) {
    const std::string work = path + ".new";
    std::remove(work.c_str());
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(work.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    char* message = nullptr;
    // A work file is renamed only once complete, so it needs no journal on the way.
    if (ok)
        sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF", nullptr, nullptr,
                     nullptr);
    if (ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        SetError(error, message ? message : "the SQL text failed");
        ok = false;
    } else if (!ok) {
        SetError(error, db ? sqlite3_errmsg(db) : "out of memory");
    }
    sqlite3_free(message);
    sqlite3_close(db);
    if (ok && std::rename(work.c_str(), path.c_str()) != 0) {
        SetError(error, "cannot rename " + work);
        ok = false;
    }
    if (!ok) std::remove(work.c_str());
    return ok;
}

Database::~Database() { sqlite3_close(db_); }

bool Database::HasTable(const std::string& table) const {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1",
                           -1, &s, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    return found;
}

TableRecordset::TableRecordset(Database& db, std::string table)
    : db_(db), table_(std::move(table)) {}

TableRecordset::~TableRecordset() { Close(); }

void TableRecordset::Close() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    open_ = false;
    eof_ = true;
}

bool TableRecordset::Open(std::string* error) {
    Close();
    if (!db_.HasTable(table_)) {
        SetError(error, "no table " + table_);
        return false;
    }
    open_ = true;
    return true;
}

bool TableRecordset::SetCurrentIndex(const std::string& index, std::string* error) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_.handle(),
                           "SELECT ii.name FROM sqlite_master m, pragma_index_info(m.name) ii "
                           "WHERE m.type = 'index' AND m.name = ?1 AND m.tbl_name = ?2 "
                           "ORDER BY ii.seqno",
                           -1, &s, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db_.handle()));
        return false;
    }
    sqlite3_bind_text(s, 1, index.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, table_.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> columns;
    while (sqlite3_step(s) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    if (columns.empty()) {
        SetError(error, "no index " + index + " on " + table_);
        return false;
    }
    indexColumns_ = std::move(columns);
    return true;
}

bool TableRecordset::Seek(const std::vector<std::int64_t>& key, std::string* error) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    eof_ = true;
    if (!open_ || key.empty() || key.size() > indexColumns_.size()) {
        SetError(error, "no open recordset or a key longer than its index");
        return false;
    }
    // From the key on in index order: the rows whose leading columns are not below the key.
    std::string lhs, rhs, order;
    for (std::size_t i = 0; i < indexColumns_.size(); ++i) {
        const std::string c = Quoted(indexColumns_[i]);
        if (i < key.size()) {
            lhs += (i ? ", " : "") + c;
            rhs += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        order += c + ", ";
    }
    const std::string sql = "SELECT * FROM " + Quoted(table_) + " WHERE (" + lhs + ") >= (" + rhs +
                            ") ORDER BY " + order + "rowid";
    if (sqlite3_prepare_v2(db_.handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db_.handle()));
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i)
        sqlite3_bind_int64(stmt_, static_cast<int>(i + 1), key[i]);
    if (!Step(error) || eof_) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (GetInt(indexColumns_[i]) != key[i]) return false;
    return true;
}

bool TableRecordset::MoveNext(std::string* error) {
    if (!stmt_ || eof_) return true;
    return Step(error);
}

bool TableRecordset::Step(std::string* error) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        eof_ = false;
        return true;
    }
    eof_ = true;
    if (rc == SQLITE_DONE) return true;
    SetError(error, sqlite3_errmsg(db_.handle()));
    return false;
}

int TableRecordset::ColumnOf(const std::string& column) const {
    if (!stmt_ || eof_) return -1;
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i)
        if (strcasecmp(sqlite3_column_name(stmt_, i), column.c_str()) == 0) return i;
    return -1;
}

std::int64_t TableRecordset::GetInt(const std::string& column) const {
    const int i = ColumnOf(column);
    return i < 0 ? 0 : sqlite3_column_int64(stmt_, i);
}

std::string TableRecordset::GetText(const std::string& column) const {
    const int i = ColumnOf(column);
    if (i < 0) return {};
    const unsigned char* text = sqlite3_column_text(stmt_, i);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
                : std::string();
}

TableWriter::~TableWriter() {
    if (insert_) sqlite3_finalize(insert_);
    if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool TableWriter::Create(const std::string& table, const std::vector<Column>& columns,
                         std::string* error) {
    if (columns.empty() || insert_) {
        SetError(error, "no columns");
        return false;
    }
    std::string create = "CREATE TABLE " + Quoted(table) + " (";
    std::string insert = "INSERT INTO " + Quoted(table) + " VALUES (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const char* type = columns[i].type == ColumnType::kInteger ? " INTEGER"
                           : columns[i].type == ColumnType::kReal  ? " REAL"
                                                                   : " TEXT";
        create += (i ? ", " : "") + Quoted(columns[i].name) + type;
        insert += i ? ", ?" : "?";
    }
    create += ")", insert += ")";
    char* message = nullptr;
    if (sqlite3_exec(db_.handle(), create.c_str(), nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_exec(db_.handle(), "BEGIN", nullptr, nullptr, &message) != SQLITE_OK) {
        SetError(error, message ? message : "the table cannot be created");
        sqlite3_free(message);
        return false;
    }
    open_ = true;
    if (sqlite3_prepare_v2(db_.handle(), insert.c_str(), -1, &insert_, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db_.handle()));
        return false;
    }
    columns_ = columns.size();
    return true;
}

bool TableWriter::AddRow(const std::vector<std::string>& values, std::string* error) {
    if (!insert_) return false;
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    for (std::size_t i = 0; i < columns_ && i < values.size(); ++i)
        sqlite3_bind_text(insert_, static_cast<int>(i + 1), values[i].data(),
                          static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert_) != SQLITE_DONE) {
        SetError(error, sqlite3_errmsg(db_.handle()));
        return false;
    }
    return true;
}

bool TableWriter::Commit(std::string* error) {
    if (!open_) return false;
    open_ = false;
    if (insert_) sqlite3_finalize(insert_), insert_ = nullptr;
    if (sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db_.handle()));
        return false;
    }
    return true;
}

}  // namespace jet

namespace jet {

Dynaset::Dynaset(Database& db, std::string table, std::vector<std::string> columns)
    : db_(db), table_(std::move(table)), columns_(std::move(columns)) {}

Dynaset::~Dynaset() { Close(); }

void Dynaset::SetFilter(std::string column, std::string value) {
    filterColumn_ = std::move(column);
    filterValue_ = std::move(value);
}

void Dynaset::DropReader() {
    sqlite3_finalize(reader_);
    reader_ = nullptr;
    readerAt_ = -1;
}

void Dynaset::Close() {
    DropReader();
    sqlite3_finalize(byRowid_);
    byRowid_ = nullptr;
    keys_.clear();
    deleted_.clear();
    current_ = -1;
    loaded_ = -1;
    open_ = false;
}

std::string Dynaset::SelectList() const {
    std::string list = "rowid";
    for (const std::string& c : columns_) list += ", " + Quoted(c);
    return list;
}

// The filter (bound as ?1) and, for a reader, the place it starts from (?2 the sort value, ?3 the
// row id), then the order.
std::string Dynaset::Where(bool from) const {
    std::string where;
    if (!filterColumn_.empty()) where = Quoted(filterColumn_) + " = ?1";
    if (from) {
        if (!where.empty()) where += " AND ";
        where += sort_.empty() ? "rowid >= ?3" : "(" + Quoted(sort_) + ", rowid) >= (?2, ?3)";
    }
    return (where.empty() ? "" : " WHERE " + where) + " ORDER BY " +
           (sort_.empty() ? std::string() : Quoted(sort_) + ", ") + "rowid";
}

bool Dynaset::Open(std::string* error) {
    Close();
    if (!db_.HasTable(table_)) {
        SetError(error, "no table " + table_);
        return false;
    }
    const std::string probe = "SELECT " + SelectList() + " FROM " + Quoted(table_) + " LIMIT 0";
    if (sqlite3_prepare_v2(db_.handle(), probe.c_str(), -1, &byRowid_, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db_.handle()));
        return false;
    }
    sqlite3_finalize(byRowid_);
    byRowid_ = nullptr;
    const std::string one =
        "SELECT " + SelectList() + " FROM " + Quoted(table_) + " WHERE rowid = ?1";
    if (sqlite3_prepare_v2(db_.handle(), one.c_str(), -1, &byRowid_, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db_.handle()));
        return false;
    }
    open_ = true;
    if (Requery(error)) return true;
    Close();
    return false;
}

bool Dynaset::Requery(std::string* error) {
    if (!open_) {
        SetError(error, "the dynaset is not open");
        return false;
    }
    DropReader();
    keys_.clear();
    deleted_.clear();
    loaded_ = -1;
    current_ = 0;
    const std::string sql = "SELECT rowid, " + (sort_.empty() ? std::string("NULL") : Quoted(sort_)) +
                            " FROM " + Quoted(table_) + Where(false);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_.handle(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db_.handle()));
        return false;
    }
    if (!filterColumn_.empty())
        sqlite3_bind_text(s, 1, filterValue_.data(), static_cast<int>(filterValue_.size()),
                          SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(s, 1);
        keys_.push_back({sqlite3_column_int64(s, 0),
                         text ? std::string(reinterpret_cast<const char*>(text),
                                            static_cast<std::size_t>(sqlite3_column_bytes(s, 1)))
                              : std::string(),
                         text == nullptr && !sort_.empty()});
    }
    sqlite3_finalize(s);
    deleted_.assign(keys_.size(), false);
    if (rc != SQLITE_DONE) {
        keys_.clear();
        deleted_.clear();
        SetError(error, sqlite3_errmsg(db_.handle()));
        return false;
    }
    return true;
}

void Dynaset::Move(long n) {
    const long size = static_cast<long>(keys_.size());
    current_ = current_ + n < -1 ? -1 : current_ + n > size ? size : current_ + n;
}

bool Dynaset::StartReader(std::size_t from, std::string* error) {
    DropReader();
    const std::string sql = "SELECT " + SelectList() + " FROM " + Quoted(table_) + Where(true);
    if (sqlite3_prepare_v2(db_.handle(), sql.c_str(), -1, &reader_, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db_.handle()));
        reader_ = nullptr;
        return false;
    }
    if (!filterColumn_.empty())
        sqlite3_bind_text(reader_, 1, filterValue_.data(), static_cast<int>(filterValue_.size()),
                          SQLITE_TRANSIENT);
    const Key& key = keys_[from];
    sqlite3_bind_text(reader_, 2, key.sort.data(), static_cast<int>(key.sort.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(reader_, 3, key.rowid);
    readerAt_ = static_cast<long>(from) - 1;
    return true;
}

namespace {

void ReadValues(sqlite3_stmt* s, std::vector<std::string>& values) {
    values.resize(static_cast<std::size_t>(sqlite3_column_count(s) - 1));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int c = static_cast<int>(i + 1);
        const unsigned char* text = sqlite3_column_text(s, c);
        values[i].assign(text ? reinterpret_cast<const char*>(text) : "",
                         text ? static_cast<std::size_t>(sqlite3_column_bytes(s, c)) : 0);
    }
}

}  // namespace

bool Dynaset::Fetch(std::string* error) {
    if (loaded_ == current_ && loaded_ >= 0) return true;
    loaded_ = -1;
    if (!open_ || IsBOF() || IsEOF() || deleted_[static_cast<std::size_t>(current_)]) {
        SetError(error, "no current row");
        return false;
    }
    const Key& key = keys_[static_cast<std::size_t>(current_)];
    // Rows read in order step the reader; any other move starts it again at the row.
    if (!(reader_ && readerAt_ + 1 == current_) && !key.sortNull)
        StartReader(static_cast<std::size_t>(current_), nullptr);
    if (reader_ && readerAt_ + 1 == current_) {
        if (sqlite3_step(reader_) == SQLITE_ROW && sqlite3_column_int64(reader_, 0) == key.rowid) {
            ReadValues(reader_, values_);
            readerAt_ = current_;
            loaded_ = current_;
            return true;
        }
        DropReader();
    }
    // The row's key changed since the requery (or is null): read it by its id.
    sqlite3_reset(byRowid_);
    sqlite3_bind_int64(byRowid_, 1, key.rowid);
    const int rc = sqlite3_step(byRowid_);
    if (rc != SQLITE_ROW) {
        SetError(error, rc == SQLITE_DONE ? "the row was deleted" : sqlite3_errmsg(db_.handle()));
        sqlite3_reset(byRowid_);
        return false;
    }
    ReadValues(byRowid_, values_);
    sqlite3_reset(byRowid_);
    loaded_ = current_;
    return true;
}

bool Dynaset::GetText(std::size_t column, std::string& value, std::string* error) {
    value.clear();
    if (!Fetch(error)) return false;
    if (column < values_.size()) value = values_[column];
    return true;
}

namespace {

bool RunBound(sqlite3* db, const std::string& sql, const std::vector<std::string>& values,
              std::size_t columns, const std::int64_t* rowid, std::string* error) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db));
        return false;
    }
    for (std::size_t i = 0; i < columns; ++i) {
        const std::string& v = i < values.size() ? values[i] : std::string();
        sqlite3_bind_text(s, static_cast<int>(i + 1), v.data(), static_cast<int>(v.size()),
                          SQLITE_TRANSIENT);
    }
    if (rowid) sqlite3_bind_int64(s, static_cast<int>(columns + 1), *rowid);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    if (!ok) SetError(error, sqlite3_errmsg(db));
    sqlite3_finalize(s);
    return ok;
}

}  // namespace

bool Dynaset::AddNew(const std::vector<std::string>& values, std::string* error) {
    if (!open_) {
        SetError(error, "the dynaset is not open");
        return false;
    }
    DropReader();
    std::string names, marks;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        names += (i ? ", " : "") + Quoted(columns_[i]);
        marks += i ? ", ?" : "?";
    }
    return RunBound(db_.handle(),
                    "INSERT INTO " + Quoted(table_) + " (" + names + ") VALUES (" + marks + ")",
                    values, columns_.size(), nullptr, error);
}

bool Dynaset::Edit(const std::vector<std::string>& values, std::string* error) {
    if (!open_ || IsBOF() || IsEOF() || deleted_[static_cast<std::size_t>(current_)]) {
        SetError(error, "no current row");
        return false;
    }
    DropReader();
    loaded_ = -1;
    std::string set;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        set += (i ? ", " : "") + Quoted(columns_[i]) + " = ?";
    const std::int64_t rowid = keys_[static_cast<std::size_t>(current_)].rowid;
    return RunBound(db_.handle(), "UPDATE " + Quoted(table_) + " SET " + set + " WHERE rowid = ?",
                    values, columns_.size(), &rowid, error);
}

bool Dynaset::Delete(std::string* error) {
    if (!open_ || IsBOF() || IsEOF() || deleted_[static_cast<std::size_t>(current_)]) {
        SetError(error, "no current row");
        return false;
    }
    DropReader();
    loaded_ = -1;
    const std::int64_t rowid = keys_[static_cast<std::size_t>(current_)].rowid;
    if (!RunBound(db_.handle(), "DELETE FROM " + Quoted(table_) + " WHERE rowid = ?", {}, 0,
                  &rowid, error))
        return false;
    deleted_[static_cast<std::size_t>(current_)] = true;
    return true;
}

}  // namespace jet
