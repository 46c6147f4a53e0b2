#pragma once
// Selects, fetches and inserts one logged table's rows through the utility's connection. The
// connection and the row outlive the query; its statement stays until the next Select or Insert.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/odbc_connection.h"
#include "txdb/rows.h"

namespace fwd {

class CRowQuery {
  public:
    CRowQuery(CODBCConnection& connection, CTableRow& row) : connection_(connection), row_(row) {}

    // "select * from T " with "where " and the condition when there is one; transactions come
    // oldest first. 1, or 0 after showing the data source's errors. A caller that reads only the
    // first rows says how many (0: all).
    int Select(std::string_view condition, std::size_t max_rows = 0);
    // 1 when a row was read into the values, 0 when none came.
    int FetchNext();
    // 1, or 0: a value not in its form (nothing runs) or the data source's refusal (shown).
    int Insert();

  private:
    void RenewStatement();

    CODBCConnection& connection_;
    CTableRow& row_;
    std::unique_ptr<CODBCStatement> statement_;
    std::vector<odbc::Parameter> parameters_;
};

}  // namespace fwd
