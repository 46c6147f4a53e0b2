#pragma once
// One row of a logged table as values, in the forms the export files carry: integers as plain
// decimals, amounts as cents digits, timestamps and texts as the data source gave them.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "odbc/odbc.h"

namespace fwd {

inline constexpr char kExportSeparator = '\x1E';

// The text with every single quote doubled, in single quotes.
std::string QuoteText(std::string_view text);

// The field is rest's text before the first character of `separators`, and rest goes past that
// character; when none occurs the field is empty and rest stays.
void TakeField(std::string_view& rest, std::string_view separators, std::string& field);

enum class ColumnForm { kText, kLong, kInt, kAmount, kTimestamp, kNumber };

class CTableRow {
  public:
    virtual ~CTableRow() = default;

    const char* TableName() const { return table_; }
    // The column by which the table's rows are ordered in time.
    const char* TimeColumn() const { return time_column_; }
    std::size_t ColumnCount() const { return forms_.size(); }
    ColumnForm Form(std::size_t column) const { return forms_[column - 1]; }

    // Every text empty, every integer 0.
    void Clear();
    // 1-based, in table order.
    const std::string& Value(std::size_t column) const { return values_[column - 1]; }
    // An integer column keeps the decimal value of the text's leading digits.
    void SetValue(std::size_t column, std::string_view text);
    // A column as read from the data source: amounts become cents.
    void TakeColumnText(std::size_t column, std::string_view text);

    // The values joined by 0x1E. A CR, LF or 0x1E inside a value is written as a blank, so that
    // one text can never break the file's lines or columns.
    std::string FormatExportLine() const;
    // The line after its record type: exactly ColumnCount() - 1 separators, else 0 and the values
    // stay. A line end (LF or CR LF) after the last value is not part of it.
    int ParseExportLine(std::string_view line);

    // "insert into T values ( ?, ... ) " and its values; false, with nothing to run, when an
    // amount, number or timestamp is not in its form (an empty one goes in as NULL).
    std::string InsertStatement() const;
    bool InsertParameters(std::vector<odbc::Parameter>& parameters) const;

  protected:
    CTableRow(const char* table, const char* time_column, std::vector<ColumnForm> forms)
        : table_(table), time_column_(time_column), forms_(std::move(forms)),
          values_(forms_.size()) {
        Clear();
    }

  private:
    const char* table_;
    const char* time_column_;
    std::vector<ColumnForm> forms_;
    std::vector<std::string> values_;
};

class CTransactionRow : public CTableRow {
  public:
    CTransactionRow();
};

class CSettlementRow : public CTableRow {
  public:
    CSettlementRow();
};

class CMessageRow : public CTableRow {
  public:
    CMessageRow();
};

}  // namespace fwd
