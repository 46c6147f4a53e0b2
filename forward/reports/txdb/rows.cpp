#include "txdb/rows.h"

#include <cctype>
#include <cstdlib>

#include "txdb/amounts.h"
#include "txdb/tables.h"

namespace fwd {
namespace {

// The decimal value of the leading digits (after blanks and a sign), as strtol reads them.
long LeadingLong(std::string_view text) {
    const std::string t(text);
    return std::strtol(t.c_str(), nullptr, 10);
}

int LeadingInt(std::string_view text) {
    const long v = LeadingLong(text);
    return static_cast<int>(v);
}

bool IsDecimalNumber(std::string_view text) {
    std::size_t digits = 0, points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i == 0) continue;
        if (c == '.') {
            if (++points > 1) return false;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        ++digits;
    }
    return digits > 0;
}

}  // namespace

std::string QuoteText(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += c;
    }
    return out + "'";
}

void TakeField(std::string_view& rest, std::string_view separators, std::string& field) {
    const std::size_t at = rest.find_first_of(separators);
    if (at == std::string_view::npos) {
        field.clear();
        return;
    }
    field.assign(rest.substr(0, at));
    rest.remove_prefix(at + 1);
}

void CTableRow::Clear() {
    for (std::size_t i = 0; i < values_.size(); ++i)
        values_[i] = forms_[i] == ColumnForm::kLong || forms_[i] == ColumnForm::kInt ? "0" : "";
}

void CTableRow::SetValue(std::size_t column, std::string_view text) {
    switch (forms_[column - 1]) {
        case ColumnForm::kLong:
            values_[column - 1] = std::to_string(static_cast<int>(LeadingLong(text)));
            break;
        case ColumnForm::kInt:
            values_[column - 1] = std::to_string(LeadingInt(text));
            break;
        default:
            values_[column - 1] = text;
            break;
    }
}

void CTableRow::TakeColumnText(std::size_t column, std::string_view text) {
    if (forms_[column - 1] == ColumnForm::kAmount)
        values_[column - 1] = DecimalToCents(text);
    else
        SetValue(column, text);
}

std::string CTableRow::FormatExportLine() const {
    std::string line;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (i) line += kExportSeparator;
        for (char c : values_[i])
            line += c == '\r' || c == '\n' || c == kExportSeparator ? ' ' : c;
    }
    return line;
}

int CTableRow::ParseExportLine(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::size_t separators = 0;
    for (char c : line) separators += c == kExportSeparator;
    if (separators + 1 != values_.size()) return 0;
    std::string field;
    for (std::size_t column = 1; column < values_.size(); ++column) {
        TakeField(line, std::string_view(&kExportSeparator, 1), field);
        SetValue(column, field);
    }
    SetValue(values_.size(), line);
    return 1;
}

std::string CTableRow::InsertStatement() const {
    std::string sql = std::string("insert into ") + table_ + " values ( ";
    for (std::size_t i = 0; i < values_.size(); ++i) sql += i ? ", ?" : "?";
    return sql + ") ";
}

bool CTableRow::InsertParameters(std::vector<odbc::Parameter>& parameters) const {
    parameters.assign(values_.size(), {});
    for (std::size_t i = 0; i < values_.size(); ++i) {
        odbc::Parameter& p = parameters[i];
        const std::string& v = values_[i];
        switch (forms_[i]) {
            case ColumnForm::kText:
            case ColumnForm::kLong:
                p.text = v;
                break;
            case ColumnForm::kInt:
                // A batch, group or draft number 0 is no number: an empty text.
                p.text = v == "0" ? std::string() : v;
                break;
            case ColumnForm::kAmount:
                p.type = odbc::ParameterType::kNumber;
                p.text = CentsToDecimal(v);
                p.null = v.empty();
                if (!p.null && !IsDecimalNumber(p.text)) return false;
                break;
            case ColumnForm::kNumber:
                p.type = odbc::ParameterType::kNumber;
                p.text = v;
                p.null = v.empty();
                if (!p.null && !IsDecimalNumber(v)) return false;
                break;
            case ColumnForm::kTimestamp:
                p.type = odbc::ParameterType::kTimestamp;
                p.text = v;
                p.null = v.empty();
                if (!p.null && !IsTimestampText(v)) return false;
                break;
        }
    }
    return true;
}

namespace {

std::vector<ColumnForm> TransactionForms() {
    std::vector<ColumnForm> forms(50, ColumnForm::kText);
    forms[0] = forms[37] = ColumnForm::kLong;
    forms[17] = forms[18] = forms[20] = ColumnForm::kInt;
    forms[15] = forms[16] = forms[43] = ColumnForm::kAmount;
    forms[7] = ColumnForm::kTimestamp;
    return forms;
}

std::vector<ColumnForm> SettlementForms() {
    std::vector<ColumnForm> forms(11, ColumnForm::kText);
    forms[4] = forms[9] = ColumnForm::kTimestamp;
    return forms;
}

}  // namespace

CTransactionRow::CTransactionRow()
    : CTableRow(kTransactionTable, "TRANSACTION_DATE_TIME", TransactionForms()) {}

CSettlementRow::CSettlementRow()
    : CTableRow(kSettlementTable, "SETTLE_DATE_TIME", SettlementForms()) {}

CMessageRow::CMessageRow()
    : CTableRow(kMessageTable, "DATE_TIME",
                {ColumnForm::kNumber, ColumnForm::kTimestamp, ColumnForm::kText, ColumnForm::kText,
                 ColumnForm::kText}) {}

}  // namespace fwd
