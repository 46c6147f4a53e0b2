#include "dbtool/row_query.h"

namespace fwd {

void CRowQuery::RenewStatement() {
    statement_.reset();
    statement_ = connection_.NewStatement();
}

int CRowQuery::Select(std::string_view condition, std::size_t max_rows) {
    row_.Clear();
    RenewStatement();
    if (!statement_) return 0;
    if (max_rows) statement_->SetMaxRows(max_rows);
    std::string sql = std::string("select * from ") + row_.TableName() + " ";
    if (!condition.empty()) sql.append("where ").append(condition);
    if (std::string_view(row_.TableName()) == "YV_TRANSACTION")
        sql += " order by TRANSACTION_DATE_TIME ";
    const int r = statement_->Execute(sql);
    if (r == 0 || r == 1) return 1;
    statement_->ShowError();
    return 0;
}

int CRowQuery::FetchNext() {
    if (!statement_) return 0;
    const int r = statement_->Fetch();
    if (r != 0 && r != 1) return 0;
    std::string text;
    for (std::size_t column = 1; column <= row_.ColumnCount(); ++column) {
        const int got = statement_->GetColumn(text, 1024, static_cast<int>(column));
        if (got == 0 || got == 1) row_.TakeColumnText(column, text);
    }
    return 1;
}

int CRowQuery::Insert() {
    RenewStatement();
    if (!statement_ || !row_.InsertParameters(parameters_)) return 0;
    const int r = statement_->Execute(row_.InsertStatement(), parameters_);
    if (r == 0 || r == 1) return 1;
    statement_->ShowError();
    return 0;
}

}  // namespace fwd
