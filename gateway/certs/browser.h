#pragma once
// The browser's tables: which columns of the kit's tables each shows and how, reading at most
// 1,000 rows on the current connection, rendering cells and the header-click sort order.
#include <sql.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "certs/renderers.h"
#include "printer/page_device.h"

namespace certs {

inline constexpr int kCertificateTable = 200, kTransferTable = 300, kKeySetTable = 400,
                     kBrandTable = 500, kConfigurationTable = 600;
inline constexpr std::size_t kMaxRows = 1000;

enum class Renderer {
    kTimestamp, kNumber, kTypeNames, kKeyUsageNames, kStatus, kRequestType, kStatusCode, kBytes,
    kTyped, kTrueFalse, kEmpty
};

struct ColumnSpec {
    const char* title;
    const char* column;       // the value's column (for typed values, the text's)
    const char* type_column;  // typed values only
    Renderer renderer;
};

// The columns of a table id (200 to 600); empty for any other id.
const std::vector<ColumnSpec>& TableColumns(int table_id);
// The selector text of a table id.
std::string TableName(int table_id);

// One value read from a row: a number, or bytes with their directory-string type.
struct Value {
    bool null = true;
    long number = 0;
    int type = 0;
    std::vector<std::uint8_t> bytes;
};
using Row = std::vector<Value>;  // one Value per ColumnSpec, in order

struct DisplayFlags {
    bool hexadecimal = false;
    bool hide_unprintable = false;
    LocaleFormat locale;
};

std::string RenderCell(const ColumnSpec& column, const Value& value, const DisplayFlags& flags);
// The value viewer's text of a cell.
std::string ViewerText(const ColumnSpec& column, const Value& value);

// Reads the table's rows (at most 1,000) on `connection`. A failing statement is handed to
// `sql_error` with its statement handle and the rows are left empty; false then.
bool ReadTable(SQLHDBC connection, int table_id, std::vector<Row>& rows,
               const std::function<void(SQLRETURN, SQLHSTMT)>& sql_error);

// The column under `x` (from the list's left edge, the horizontal scroll added) among columns of
// these widths; -1 right of the last.
int ColumnAt(int x, const std::vector<int>& widths);
// Whether Hide Unprintable Columns hides a column with this cell: "..." or a byte that is not
// printable.
bool UnprintableText(const std::string& text);
// The columns of the rendered rows that Hide Unprintable Columns hides.
std::vector<bool> UnprintableColumns(const std::vector<std::vector<std::string>>& cells,
                                     std::size_t columns);

// The list's context menu for a table with `selected` rows selected: command ids as the menus
// give them; none for the Configuration table.
struct MenuEntry {
    int command;
    std::string text;
    bool check = false;
};
std::vector<MenuEntry> ListMenuEntries(int table_id, int selected);

// Print: line 1 the data source, line 2 the table's name, then from line 4 each row's columns
// one a line ("Title:" at the left margin, the cell beyond the widest title, "..." for a cell
// that is not all printable) with an empty line after every row; a line that would fall below
// the printable area starts a new page at its line 1. False when the device refused the job.
bool PrintTable(printer::PageDevice& device, const std::string& data_source, int table_id,
                const std::vector<std::vector<std::string>>& cells);

// Header clicks: the same table and column clicked again reverses the order once; any other
// click sorts ascending.
struct SortState {
    int table_id = 0;
    int column = -1;
    bool reverse = false;
    void Click(int table, int clicked_column);
};
// Orders rows by the values of the column, as the header click asks.
void SortRows(std::vector<Row>& rows, const ColumnSpec& column, int index, bool reverse);

}  // namespace certs
