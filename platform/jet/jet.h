#pragma once
// Jet databases on SQLite: a database file, and table-type recordsets that walk a table in the
// order of one of its named indexes and seek a key in it. Values reach SQL only as bound
// parameters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace jet {

class Database {
  public:
    // Opens an existing database file for reading and writing; null (and error) when it cannot.
    static std::unique_ptr<Database> Open(const std::string& path, std::string* error = nullptr);
    // Creates a new, empty database file (an existing file of that name is refused).
    static std::unique_ptr<Database> Create(const std::string& path, std::string* error = nullptr);
    // Builds a new database file from SQL text (written beside it, then renamed over it).
    static bool Build(const std::string& path, const std::string& sql, std::string* error);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool HasTable(const std::string& table) const;
    sqlite3* handle() const { return db_; }

  private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

// A table opened in the order of a named index (rows of equal keys in insertion order).
class TableRecordset {
  public:
    TableRecordset(Database& db, std::string table);
    TableRecordset(const TableRecordset&) = delete;
    TableRecordset& operator=(const TableRecordset&) = delete;
    ~TableRecordset();

    // Opens on the table; false (and error) when the table does not exist.
    bool Open(std::string* error = nullptr);
    // Makes the named index current; false when the table has no such index.
    bool SetCurrentIndex(const std::string& index, std::string* error = nullptr);
    // Seek "=": positions on the first row, in index order, whose leading index columns equal
    // the key; the rows after it follow to the table's end. False (at the end) when none does.
    bool Seek(const std::vector<std::int64_t>& key, std::string* error = nullptr);
    bool IsEOF() const { return eof_; }
    bool MoveNext(std::string* error = nullptr);

    // Values of the current row by column name (0 or empty when the column is missing or null).
    std::int64_t GetInt(const std::string& column) const;
    std::string GetText(const std::string& column) const;
    bool GetBool(const std::string& column) const { return GetInt(column) != 0; }
    bool IsOpen() const { return open_; }
    void Close();

  private:
    int ColumnOf(const std::string& column) const;
    bool Step(std::string* error);

    Database& db_;
    std::string table_;
    std::vector<std::string> indexColumns_;
    sqlite3_stmt* stmt_ = nullptr;
    bool open_ = false;
    bool eof_ = true;
};

// A new table filled row by row through one prepared insert, all rows in one transaction. Names
// are quoted as identifiers; values are bound (an INTEGER or REAL column converts a numeric text).
class TableWriter {
  public:
    enum class ColumnType { kInteger, kReal, kText };
    struct Column {
        std::string name;
        ColumnType type;
    };
    explicit TableWriter(Database& db) : db_(db) {}
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;
    ~TableWriter();
    // Creates the table and begins the transaction.
    bool Create(const std::string& table, const std::vector<Column>& columns,
                std::string* error = nullptr);
    // One row; values past the columns are dropped, missing ones null.
    bool AddRow(const std::vector<std::string>& values, std::string* error = nullptr);
    // Ends the transaction; without it the rows are rolled back.
    bool Commit(std::string* error = nullptr);

  private:
    Database& db_;
    sqlite3_stmt* insert_ = nullptr;
    std::size_t columns_ = 0;
    bool open_ = false;
};

// A dynaset: the rows of a table that pass an optional filter (one column equal to a bound
// value), in the order of one sort column (rows of equal keys in insertion order). The row set is
// fixed at open and requery; the current row's values are read when asked for, so moving costs
// nothing and reading rows in order steps one cursor. Added rows join at the next requery.
class Dynaset {
  public:
    Dynaset(Database& db, std::string table, std::vector<std::string> columns);
    Dynaset(const Dynaset&) = delete;
    Dynaset& operator=(const Dynaset&) = delete;
    ~Dynaset();

    // Both take effect at the next open or requery.
    void SetSort(std::string column) { sort_ = std::move(column); }
    void SetFilter(std::string column, std::string value);
    void ClearFilter() { filterColumn_.clear(), filterValue_.clear(); }

    // Opens on the first row; false (and error) when the table or a column is missing.
    bool Open(std::string* error = nullptr);
    bool Requery(std::string* error = nullptr);
    bool IsOpen() const { return open_; }
    void Close();
    // Before the first row and after the last.
    bool IsBOF() const { return current_ < 0; }
    bool IsEOF() const { return current_ >= static_cast<long>(keys_.size()); }

    void MoveFirst() { current_ = 0; }
    void MoveNext() { Move(1); }
    // Moves by n rows from the current one, stopping just before the first or after the last.
    void Move(long n);

    // Column i of the current row (empty for a null, or with no current row); false on an
    // engine error.
    bool GetText(std::size_t column, std::string& value, std::string* error = nullptr);
    // A new row of the given values (missing ones empty, extra ones dropped).
    bool AddNew(const std::vector<std::string>& values, std::string* error = nullptr);
    // Replaces the current row's values; false with no current row.
    bool Edit(const std::vector<std::string>& values, std::string* error = nullptr);
    // Deletes the current row; the row set keeps its place until the next requery.
    bool Delete(std::string* error = nullptr);

  private:
    struct Key {
        std::int64_t rowid;
        std::string sort;
        bool sortNull;
    };
    bool Fetch(std::string* error);
    bool StartReader(std::size_t from, std::string* error);
    void DropReader();
    std::string SelectList() const;
    std::string Where(bool from) const;

    Database& db_;
    std::string table_;
    std::vector<std::string> columns_;
    std::string sort_, filterColumn_, filterValue_;
    std::vector<Key> keys_;
    std::vector<bool> deleted_;
    long current_ = -1;
    bool open_ = false;
    // The reader steps in row-set order; readerAt_ is the row it stands on.
    sqlite3_stmt* reader_ = nullptr;
    long readerAt_ = -1;
    sqlite3_stmt* byRowid_ = nullptr;
    long loaded_ = -1;
    std::vector<std::string> values_;
};

}  // namespace jet
