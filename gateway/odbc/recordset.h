#pragma once
// Recordsets: one member per column, bound by kind in the derived class's constructor, then the
// members that fill the filter's "?" markers, in order. Open selects the rows of the table (or
// the tables of a join) that the filter passes, in the sort's order, as a snapshot held in
// memory; the members show the current row. AddNew and Edit followed by Update write the members
// that changed; an edited row is found again by its values as they were read, so no key need be
// declared. Values from outside are only ever parameters, never statement text.
//
// Driver failures throw CDBException. A recordset must not outlive its database.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "odbc/database.h"

namespace gwodbc {

// A date and time of the database's calendar; all zero is "no value".
struct CDBTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool IsNull() const { return year == 0 && month == 0 && day == 0; }
    friend bool operator==(const CDBTime&, const CDBTime&) = default;
};

using CByteArray = std::vector<std::uint8_t>;
// BOOL is the driver manager's own (int).

// What AddNew leaves in a number member: a value that marks it unset (Update never writes it).
inline constexpr int kIntPseudoNull = 0x7EE4;
inline constexpr std::int32_t kLongPseudoNull = 0x4a4d4120;
inline constexpr short kShortPseudoNull = 0x7EE4;
inline constexpr BOOL kBoolPseudoNull = 2;

namespace detail {
// A column's kind and one value of it, as a recordset keeps its rows.
enum class Kind { kText, kBinary, kLongBinary, kInt, kLong, kSmallInt, kBit, kDateTime };
struct Cell {
    bool null = true;
    std::string bytes;  // text and binary
    std::int64_t number = 0;
    CDBTime time;
    friend bool operator==(const Cell&, const Cell&) = default;
};
}  // namespace detail

class CRecordset {
  public:
    enum OpenType { snapshot, forwardOnly };
    enum : unsigned { none = 0, readOnly = 0x4, appendOnly = 0x8 };

    // `database` null: Open makes a connection of its own with GetDefaultConnect.
    explicit CRecordset(CDatabase* database);
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;
    virtual ~CRecordset();

    // The table, or the comma-separated tables of a join.
    virtual std::string GetDefaultSQL() const = 0;
    virtual std::string GetDefaultConnect() const { return "ODBC;DSN=k7"; }

    std::string m_strFilter;  // WHERE text, its values as "?" markers
    std::string m_strSort;    // ORDER BY text
    // Which parameter members fill the markers of filter and sort, in order; empty (the
    // default): the first ones bound, as many as there are markers.
    std::vector<const void*> m_params;

    // True when open; throws the driver's reasons. A forward-only set is a snapshot as well.
    bool Open(OpenType type = snapshot, unsigned options = none);
    void Close();
    bool IsOpen() const { return open_; }
    // Selects again with the current filter, sort and parameter values.
    bool Requery();

    bool IsBOF() const { return !open_ || rows_.empty() || current_ < 0; }
    bool IsEOF() const { return !open_ || rows_.empty() || current_ >= Count(); }
    void MoveFirst() { MoveTo(0); }
    void MoveNext() { MoveTo(current_ + 1); }
    void MovePrev() { MoveTo(current_ - 1); }
    void MoveLast() { MoveTo(Count() - 1); }
    long GetRecordCount() const { return static_cast<long>(rows_.size()); }

    bool CanUpdate() const { return CanAppend() && !(options_ & appendOnly); }
    bool CanAppend() const { return open_ && !(options_ & readOnly) && !read_only_; }
    // Members to the unset values (text and bytes empty, numbers their pseudo-null); Update adds
    // a row of those that were given a value.
    void AddNew();
    // Keeps the current row's values; Update writes the members that differ from them.
    void Edit();
    // True when the row was written (or nothing had changed); false when no row matched the
    // values the row was read with, or the data source refused without a diagnostic.
    bool Update();
    void CancelUpdate();
    // The member reads as NULL from now on (Update writes NULL).
    void SetFieldNull(const void* member, bool null = true);
    bool IsFieldNull(const void* member) const;

    CDatabase* m_pDatabase;

  protected:
    // Text and binary are read up to `max` bytes; long binary whole.
    void BindText(std::string column, std::string* member, std::size_t max = 255);
    void BindBinary(std::string column, CByteArray* member, std::size_t max = 255);
    void BindLongBinary(std::string column, CByteArray* member);
    void BindInt(std::string column, int* member);
    void BindLong(std::string column, std::int32_t* member);
    void BindSmallInt(std::string column, short* member);
    void BindBit(std::string column, BOOL* member);
    void BindDateTime(std::string column, CDBTime* member);
    void BindTextParam(std::string* member);
    void BindBinaryParam(CByteArray* member);
    void BindIntParam(int* member);
    // A join or a view: Edit and AddNew refuse.
    void SetReadOnly() { read_only_ = true; }

  private:
    using Kind = detail::Kind;
    using Cell = detail::Cell;
    enum class Force { kNone, kNull, kValue };  // SetFieldNull since AddNew or Edit
    struct Field {
        std::string column;
        Kind kind;
        void* member;
        std::size_t max;
        bool null = true;
        Force force = Force::kNone;
    };
    enum class Mode { kNone, kAdd, kEdit };

    int Count() const { return static_cast<int>(rows_.size()); }
    void MoveTo(int row);
    void Bind(std::string column, Kind kind, void* member, std::size_t max);
    Field* Find(const void* member);
    const Field* Find(const void* member) const;
    Cell MemberCell(const Field& field) const;
    void SetMember(Field& field, const Cell& cell);
    void ShowRow();
    Cell Pending(std::size_t field) const;
    bool Insert(const std::vector<Cell>& values);
    bool Change(const std::vector<Cell>& values);
    std::string TableName() const;

    std::vector<Field> fields_, params_;
    std::vector<std::vector<Cell>> rows_;
    int current_ = 0;
    bool open_ = false, read_only_ = false;
    unsigned options_ = none;
    Mode mode_ = Mode::kNone;
    std::vector<Cell> before_;  // members as AddNew or Edit left them
    std::unique_ptr<CDatabase> own_database_;
};

}  // namespace gwodbc
