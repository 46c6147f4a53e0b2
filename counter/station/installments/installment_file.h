#pragma once
// Installment plans: the record line of fifteen quoted fields, the installments list that shows
// one plan a row, the installment file's name, its reading and writing, and the due rule.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "win32/clock.h"

namespace station {

inline constexpr int kInstallmentFields = 15, kLastInstallmentField = 14;
// Record fields by number.
namespace plan {
inline constexpr int kClerk = 0, kComment = 1, kAccount = 2, kExpiry = 3, kAmount = 4, kZip = 5,
                     kAddress = 6, kPaymentCount = 7, kStartDate = 8, kFrequency = 9,
                     kPaymentsMade = 10, kLastPayment = 11, kName = 12, kTax = 13, kTracks = 14;
}
inline constexpr unsigned kInstallmentFileError = 13021, kInstallmentFieldMissing = 13022;
// Files this short hold no plan; a window of this size is read for each line.
inline constexpr std::size_t kShortestInstallmentLine = 21, kInstallmentReadWindow = 500;

// Field n (from 0) of a record line; empty when the line has fewer fields.
std::string GetInstallmentField(std::string_view record, int n);
// A record line of fields 0 to last in which field n is value and every other one the old one.
std::string ReplaceInstallmentField(std::string_view record, int n, const std::string& value,
                                    int last = kLastInstallmentField);
// A record line of the fields as given. The format has no escape: a double quote, CR or LF in a
// field becomes "~".
std::string InstallmentRecord(const std::vector<std::string>& fields);
// Field n read as a decimal integer from its leading digits (0 when there are none).
long LeadingNumber(std::string_view text);

// The installments list: one row per plan, in file order. Column k holds field k except that
// column 5 holds the address (field 6) and column 6 the ZIP code (field 5).
class CInstallmentList {
  public:
    using Row = std::array<std::string, kInstallmentFields>;
    std::vector<Row> rows;
    int focused = -1;  // the row with the focus mark; -1 none

    int Count() const { return static_cast<int>(rows.size()); }
    void Clear() {
        rows.clear();
        focused = -1;
    }
    // A record line in field order becomes a row (inserted at index, appended past the end).
    void InsertRecord(int index, std::string_view record);
    void AppendRecord(std::string_view record) { InsertRecord(Count(), record); }
    void DeleteRow(int index);
    // The row's record line in field order (the file's), or in column order (as the list shows).
    std::string RecordOf(int index) const;
    std::string RecordInColumnOrder(int index) const;
    // Moves the focus mark one row; nothing at either end or when no row has it.
    bool MoveFocus(int delta);
};

// The installment file's path from the frame's program directory and modes; false (nothing to
// read or write) when multi-merchant mode names a merchant id that is not four letters or
// digits, since the id becomes part of the path.
bool InstallmentFileName(const std::string& programDir, bool trainingMode, bool multiMerchant,
                         const std::string& merchantId, std::string& path);

// Rows from the file's bytes: each line up to its CR or LF, in windows of 500 bytes; a line of
// fewer than 21 bytes ends the reading.
void ReadInstallmentRows(std::string_view bytes, CInstallmentList& list);
// The file's bytes: one line a row, in field order, each ended by CR LF.
std::string InstallmentFileBytes(const CInstallmentList& list);

// Payments behind: periods less the payments made when fewer were made, else 0.
int PaymentsBehind(std::string_view record, long periods);
// The due rule by frequency code. Dates of the record are month/day/year.
bool IsInstallmentDue(std::string_view record, const win32::clock::LocalDateTime& now);

}  // namespace station
