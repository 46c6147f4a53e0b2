#include "odbc/recordset.h"

#include <algorithm>

namespace gwodbc {
namespace {

using Kind = detail::Kind;
using Cell = detail::Cell;

SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

bool IsNumber(Kind kind) {
    return kind == Kind::kInt || kind == Kind::kLong || kind == Kind::kSmallInt ||
           kind == Kind::kBit;
}

// One parameter's value and the buffers the driver reads when the statement runs.
struct Bound {
    Kind kind;
    Cell cell;
    SQLLEN length = 0;
    SQLINTEGER number = 0;
    SQL_TIMESTAMP_STRUCT time{};
};

// Frees its statement however the scope is left.
struct Statement {
    SQLHSTMT handle;
    explicit Statement(const CDatabase& database) : handle(database.AllocStatement()) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle); }
};

void Check(SQLRETURN r, SQLHSTMT statement, const CDatabase& database, const char* what) {
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        ThrowDiagnostics(r, statement, database.m_hdbc, database.GetEnvironment(), what);
}

void BindAll(SQLHSTMT statement, std::vector<Bound>& values, const CDatabase& database) {
    static SQLCHAR empty = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        Bound& v = values[i];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLSMALLINT c_type = SQL_C_CHAR, sql_type = SQL_VARCHAR, digits = 0;
        SQLULEN size = std::max<std::size_t>(v.cell.bytes.size(), 1);
        SQLPOINTER data = v.cell.bytes.empty() ? &empty : Chars(v.cell.bytes);
        SQLLEN capacity = static_cast<SQLLEN>(v.cell.bytes.size());
        v.length = static_cast<SQLLEN>(v.cell.bytes.size());
        switch (v.kind) {
            case Kind::kText:
                break;
            case Kind::kBinary:
                c_type = SQL_C_BINARY;
                sql_type = SQL_VARBINARY;
                break;
            case Kind::kLongBinary:
                c_type = SQL_C_BINARY;
                sql_type = SQL_LONGVARBINARY;
                break;
            case Kind::kInt:
            case Kind::kLong:
            case Kind::kSmallInt:
            case Kind::kBit:
                v.number = static_cast<SQLINTEGER>(v.cell.number);
                c_type = SQL_C_SLONG;
                sql_type = v.kind == Kind::kSmallInt ? SQL_SMALLINT : SQL_INTEGER;
                size = 0;
                data = &v.number;
                capacity = 0;
                v.length = 0;
                break;
            case Kind::kDateTime:
                v.time.year = static_cast<SQLSMALLINT>(v.cell.time.year);
                v.time.month = static_cast<SQLUSMALLINT>(v.cell.time.month);
                v.time.day = static_cast<SQLUSMALLINT>(v.cell.time.day);
                v.time.hour = static_cast<SQLUSMALLINT>(v.cell.time.hour);
                v.time.minute = static_cast<SQLUSMALLINT>(v.cell.time.minute);
                v.time.second = static_cast<SQLUSMALLINT>(v.cell.time.second);
                c_type = SQL_C_TYPE_TIMESTAMP;
                sql_type = SQL_TYPE_TIMESTAMP;
                size = 19;
                data = &v.time;
                capacity = sizeof v.time;
                v.length = sizeof v.time;
                break;
        }
        if (v.cell.null) v.length = SQL_NULL_DATA;
        Check(SQLBindParameter(statement, number, SQL_PARAM_INPUT, c_type, sql_type, size, digits,
                               data, capacity, &v.length),
              statement, database, "A value cannot be bound.");
    }
}

// Reads one column whole, a buffer at a time; the caller cuts it to its binding's size.
Cell ReadCell(SQLHSTMT statement, SQLUSMALLINT column, Kind kind, std::size_t max,
              const CDatabase& database) {
    Cell cell;
    SQLLEN indicator = 0;
    if (IsNumber(kind)) {
        SQLINTEGER value = 0;
        Check(SQLGetData(statement, column, SQL_C_SLONG, &value, 0, &indicator), statement,
              database, "A column cannot be read.");
        cell.null = indicator == SQL_NULL_DATA;
        cell.number = cell.null ? 0 : value;
        return cell;
    }
    if (kind == Kind::kDateTime) {
        SQL_TIMESTAMP_STRUCT t{};
        Check(SQLGetData(statement, column, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator),
              statement, database, "A column cannot be read.");
        cell.null = indicator == SQL_NULL_DATA;
        if (!cell.null) cell.time = {t.year, t.month, t.day, t.hour, t.minute, t.second};
        return cell;
    }
    const bool text = kind == Kind::kText;
    const SQLSMALLINT c_type = text ? SQL_C_CHAR : SQL_C_BINARY;
    char buffer[4096];
    const std::size_t room = text ? sizeof buffer - 1 : sizeof buffer;
    for (;;) {
        const SQLRETURN r =
            SQLGetData(statement, column, c_type, buffer, sizeof buffer, &indicator);
        if (r == SQL_NO_DATA) break;
        Check(r, statement, database, "A column cannot be read.");
        if (indicator == SQL_NULL_DATA) return cell;
        cell.null = false;
        const std::size_t got =
            indicator == SQL_NO_TOTAL
                ? room
                : std::min<std::size_t>(static_cast<std::size_t>(indicator), room);
        cell.bytes.append(buffer, got);
        if (r == SQL_SUCCESS) break;
    }
    if (kind != Kind::kLongBinary && cell.bytes.size() > max) cell.bytes.resize(max);
    return cell;
}

}  // namespace

CRecordset::CRecordset(CDatabase* database) : m_pDatabase(database) {}

CRecordset::~CRecordset() = default;

void CRecordset::Bind(std::string column, Kind kind, void* member, std::size_t max) {
    fields_.push_back({std::move(column), kind, member, max});
}
void CRecordset::BindText(std::string column, std::string* member, std::size_t max) {
    Bind(std::move(column), Kind::kText, member, max);
}
void CRecordset::BindBinary(std::string column, CByteArray* member, std::size_t max) {
    Bind(std::move(column), Kind::kBinary, member, max);
}
void CRecordset::BindLongBinary(std::string column, CByteArray* member) {
    Bind(std::move(column), Kind::kLongBinary, member, 0);
}
void CRecordset::BindInt(std::string column, int* member) {
    Bind(std::move(column), Kind::kInt, member, 0);
}
void CRecordset::BindLong(std::string column, std::int32_t* member) {
    Bind(std::move(column), Kind::kLong, member, 0);
}
void CRecordset::BindSmallInt(std::string column, short* member) {
    Bind(std::move(column), Kind::kSmallInt, member, 0);
}
void CRecordset::BindBit(std::string column, BOOL* member) {
    Bind(std::move(column), Kind::kBit, member, 0);
}
void CRecordset::BindDateTime(std::string column, CDBTime* member) {
    Bind(std::move(column), Kind::kDateTime, member, 0);
}
void CRecordset::BindTextParam(std::string* member) {
    params_.push_back({{}, Kind::kText, member, 0});
}
void CRecordset::BindBinaryParam(CByteArray* member) {
    params_.push_back({{}, Kind::kBinary, member, 0});
}
void CRecordset::BindIntParam(int* member) { params_.push_back({{}, Kind::kInt, member, 0}); }

Cell CRecordset::MemberCell(const Field& field) const {
    Cell cell;
    cell.null = field.null;
    if (cell.null) return cell;
    switch (field.kind) {
        case Kind::kText:
            cell.bytes = *static_cast<const std::string*>(field.member);
            break;
        case Kind::kBinary:
        case Kind::kLongBinary: {
            const auto& bytes = *static_cast<const CByteArray*>(field.member);
            cell.bytes.assign(bytes.begin(), bytes.end());
            break;
        }
        case Kind::kInt:
        case Kind::kBit:
            cell.number = *static_cast<const int*>(field.member);
            break;
        case Kind::kLong:
            cell.number = *static_cast<const std::int32_t*>(field.member);
            break;
        case Kind::kSmallInt:
            cell.number = *static_cast<const short*>(field.member);
            break;
        case Kind::kDateTime:
            cell.time = *static_cast<const CDBTime*>(field.member);
            break;
    }
    return cell;
}

void CRecordset::SetMember(Field& field, const Cell& cell) {
    field.null = cell.null;
    switch (field.kind) {
        case Kind::kText:
            *static_cast<std::string*>(field.member) = cell.bytes;
            break;
        case Kind::kBinary:
        case Kind::kLongBinary:
            static_cast<CByteArray*>(field.member)->assign(cell.bytes.begin(), cell.bytes.end());
            break;
        case Kind::kInt:
        case Kind::kBit:
            *static_cast<int*>(field.member) = static_cast<int>(cell.number);
            break;
        case Kind::kLong:
            *static_cast<std::int32_t*>(field.member) = static_cast<std::int32_t>(cell.number);
            break;
        case Kind::kSmallInt:
            *static_cast<short*>(field.member) = static_cast<short>(cell.number);
            break;
        case Kind::kDateTime:
            *static_cast<CDBTime*>(field.member) = cell.time;
            break;
    }
}

CRecordset::Field* CRecordset::Find(const void* member) {
    for (Field& f : fields_)
        if (f.member == member) return &f;
    return nullptr;
}
const CRecordset::Field* CRecordset::Find(const void* member) const {
    for (const Field& f : fields_)
        if (f.member == member) return &f;
    return nullptr;
}

void CRecordset::SetFieldNull(const void* member, bool null) {
    Field* f = Find(member);
    if (!f) return;
    f->null = null;
    if (mode_ != Mode::kNone) f->force = null ? Force::kNull : Force::kValue;
}

bool CRecordset::IsFieldNull(const void* member) const {
    const Field* f = Find(member);
    return f && f->null;
}

std::string CRecordset::TableName() const { return GetDefaultSQL(); }

bool CRecordset::Open(OpenType, unsigned options) {
    Close();
    options_ = options;
    if (!m_pDatabase) {
        own_database_ = std::make_unique<CDatabase>();
        own_database_->OpenEx(GetDefaultConnect());
        m_pDatabase = own_database_.get();
    }
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < fields_.size(); ++i) sql += (i ? ", " : "") + fields_[i].column;
    sql += " FROM " + GetDefaultSQL();
    if (!m_strFilter.empty()) sql += " WHERE " + m_strFilter;
    if (!m_strSort.empty()) sql += " ORDER BY " + m_strSort;

    std::vector<Bound> values;
    values.reserve(params_.size());
    // Without a list, as many parameters as the texts have markers, from the first.
    std::size_t markers = 0;
    for (const std::string* text : {&m_strFilter, &m_strSort}) {
        bool quoted = false;
        for (char c : *text) {
            if (c == '\'') quoted = !quoted;
            if (c == '?' && !quoted) ++markers;
        }
    }
    for (const Field& p : params_) {
        if (!m_params.empty() || values.size() == markers) continue;
        Field given = p;
        given.null = false;
        values.push_back({p.kind, MemberCell(given)});
    }
    for (const void* member : m_params) {
        const auto p = std::find_if(params_.begin(), params_.end(),
                                    [&](const Field& f) { return f.member == member; });
        if (p == params_.end()) throw CDBException(SQL_ERROR, "No such parameter.\n");
        Field given = *p;
        given.null = false;
        values.push_back({p->kind, MemberCell(given)});
    }
    Statement statement(*m_pDatabase);
    BindAll(statement.handle, values, *m_pDatabase);
    Check(SQLExecDirect(statement.handle, Chars(sql), SQL_NTS), statement.handle, *m_pDatabase,
          "The selection failed.");
    rows_.clear();
    for (;;) {
        const SQLRETURN r = SQLFetch(statement.handle);
        if (r == SQL_NO_DATA) break;
        Check(r, statement.handle, *m_pDatabase, "A row cannot be fetched.");
        std::vector<Cell> row;
        row.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i)
            row.push_back(ReadCell(statement.handle, static_cast<SQLUSMALLINT>(i + 1),
                                   fields_[i].kind, fields_[i].max, *m_pDatabase));
        rows_.push_back(std::move(row));
    }
    open_ = true;
    current_ = 0;
    ShowRow();
    return true;
}

bool CRecordset::Requery() {
    const unsigned options = options_;
    return Open(snapshot, options);
}

void CRecordset::Close() {
    open_ = false;
    rows_.clear();
    current_ = 0;
    mode_ = Mode::kNone;
    before_.clear();
}

void CRecordset::ShowRow() {
    if (current_ < 0 || current_ >= Count()) {
        for (Field& f : fields_) SetMember(f, Cell{});
        return;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) SetMember(fields_[i], rows_[current_][i]);
}

void CRecordset::MoveTo(int row) {
    if (!open_) return;
    mode_ = Mode::kNone;
    current_ = std::clamp(row, -1, Count());
    ShowRow();
}

void CRecordset::AddNew() {
    if (!CanAppend()) throw CDBException(SQL_ERROR, "The recordset cannot add rows.\n");
    mode_ = Mode::kAdd;
    for (Field& f : fields_) {
        f.force = Force::kNone;
        Cell unset;
        if (f.kind == Kind::kInt) unset.number = kIntPseudoNull;
        if (f.kind == Kind::kLong) unset.number = kLongPseudoNull;
        if (f.kind == Kind::kSmallInt) unset.number = kShortPseudoNull;
        if (f.kind == Kind::kBit) unset.number = kBoolPseudoNull;
        SetMember(f, unset);
        f.null = true;
    }
    before_.clear();
    for (const Field& f : fields_) {
        Field probe = f;
        probe.null = false;
        Cell cell = MemberCell(probe);
        cell.null = true;
        before_.push_back(cell);
    }
}

void CRecordset::Edit() {
    if (!CanUpdate()) throw CDBException(SQL_ERROR, "The recordset cannot be updated.\n");
    if (IsBOF() || IsEOF()) throw CDBException(SQL_ERROR, "There is no current row.\n");
    mode_ = Mode::kEdit;
    for (Field& f : fields_) f.force = Force::kNone;
    before_ = rows_[current_];
}

void CRecordset::CancelUpdate() {
    mode_ = Mode::kNone;
    for (Field& f : fields_) f.force = Force::kNone;
    ShowRow();
}

Cell CRecordset::Pending(std::size_t i) const {
    const Field& f = fields_[i];
    if (f.force == Force::kNull) return Cell{};
    Field probe = f;
    probe.null = false;
    Cell cell = MemberCell(probe);
    // A NULL member still holding what AddNew or the read left in it stays NULL.
    const Cell& was = before_[i];
    if (f.force == Force::kNone && was.null && cell.bytes == was.bytes &&
        cell.number == was.number && cell.time == was.time)
        return Cell{};
    return cell;
}

bool CRecordset::Update() {
    if (mode_ == Mode::kNone) throw CDBException(SQL_ERROR, "Update without AddNew or Edit.\n");
    std::vector<Cell> values;
    for (std::size_t i = 0; i < fields_.size(); ++i) values.push_back(Pending(i));
    const Mode mode = mode_;
    mode_ = Mode::kNone;
    for (Field& f : fields_) f.force = Force::kNone;
    // In edit mode, a NULL read stays comparable with what was read.
    for (Cell& b : before_)
        if (b.null) b = Cell{};
    const bool done = mode == Mode::kAdd ? Insert(values) : Change(values);
    if (done && mode == Mode::kEdit) rows_[current_] = values;
    ShowRow();
    return done;
}

bool CRecordset::Insert(const std::vector<Cell>& values) {
    std::string names, markers;
    std::vector<Bound> bound;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (values[i].null) continue;
        names += (names.empty() ? "" : ", ") + fields_[i].column;
        markers += markers.empty() ? "?" : ", ?";
        bound.push_back({fields_[i].kind, values[i]});
    }
    if (bound.empty()) return false;
    const std::string sql =
        "INSERT INTO " + TableName() + " (" + names + ") VALUES (" + markers + ")";
    Statement statement(*m_pDatabase);
    BindAll(statement.handle, bound, *m_pDatabase);
    Check(SQLExecDirect(statement.handle, Chars(sql), SQL_NTS), statement.handle, *m_pDatabase,
          "The row cannot be added.");
    return true;
}

bool CRecordset::Change(const std::vector<Cell>& values) {
    std::string set, where;
    std::vector<Bound> bound;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (values[i] == before_[i]) continue;
        set += (set.empty() ? "" : ", ") + fields_[i].column + " = ?";
        bound.push_back({fields_[i].kind, values[i]});
    }
    if (bound.empty()) return true;
    // The row as it was read, by every value that compares exactly (long data and times do not
    // everywhere).
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Kind kind = fields_[i].kind;
        if (kind == Kind::kLongBinary || kind == Kind::kDateTime) continue;
        where += where.empty() ? "" : " AND ";
        if (before_[i].null) {
            where += fields_[i].column + " IS NULL";
        } else {
            where += fields_[i].column + " = ?";
            bound.push_back({kind, before_[i]});
        }
    }
    std::string sql = "UPDATE " + TableName() + " SET " + set;
    if (!where.empty()) sql += " WHERE " + where;
    Statement statement(*m_pDatabase);
    BindAll(statement.handle, bound, *m_pDatabase);
    Check(SQLExecDirect(statement.handle, Chars(sql), SQL_NTS), statement.handle, *m_pDatabase,
          "The row cannot be changed.");
    SQLLEN rows = 0;
    SQLRowCount(statement.handle, &rows);
    return rows > 0;
}

}  // namespace gwodbc
