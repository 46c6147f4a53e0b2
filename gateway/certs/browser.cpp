#include "certs/browser.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace certs {
namespace {

using R = Renderer;

const std::vector<ColumnSpec> kCertificate = {
    {"CreationDate", "creationdate", nullptr, R::kTimestamp},
    {"Last Updated", "lastupdatedate", nullptr, R::kTimestamp},
    {"Type", "certtype", nullptr, R::kTypeNames},
    {"Key Usage", "keyusage", nullptr, R::kKeyUsageNames},
    {"Status", "certstatus", nullptr, R::kStatus},
    {"CertASN1", "certificateasn1", nullptr, R::kBytes},
    {"Thumbprint", "thumbprint", nullptr, R::kBytes},
    {"Subject Name", "subjectname", nullptr, R::kBytes},
    {"Issuer Name", "issuername", nullptr, R::kBytes},
    {"PublicKey", "keypublickey", nullptr, R::kBytes},
    {"Serial No.", "serialnumber", nullptr, R::kBytes},
    {"Auth.Thumbprint", "auththumb", nullptr, R::kBytes},
};

const std::vector<ColumnSpec> kTransfer = {
    {"Creation Date", "creationdate", nullptr, R::kTimestamp},
    {"Lastupdate Date", "lastupdatedate", nullptr, R::kTimestamp},
    {"Brand ID", "brandid", "brandidtype", R::kTyped},
    {"Request Type", "requesttype", nullptr, R::kRequestType},
    {"New Keyset", "newkeyset", nullptr, R::kNumber},
    {"Old Keyset", "oldkeyset", nullptr, R::kNumber},
    {"Cinitreq Date", "cinitreqdate", nullptr, R::kTimestamp},
    {"Cinitres Date", "cinitresdate", nullptr, R::kTimestamp},
    {"Regformreq Date", "regformreqdate", nullptr, R::kTimestamp},
    {"Regformres Date", "regformresdate", nullptr, R::kTimestamp},
    {"Certificatereq Date", "certreqdate", nullptr, R::kTimestamp},
    {"Certificateres Date", "certresdate", nullptr, R::kTimestamp},
    {"Number Of Keys", "keycount", nullptr, R::kNumber},
    {"Certificate Status Code", "certstatuscode", nullptr, R::kStatusCode},
    {"Inq Req Date", "inqreqdate", nullptr, R::kTimestamp},
    {"Inq Res Date", "inqresdate", nullptr, R::kTimestamp},
    {"Lid_ee", "lidee", nullptr, R::kBytes},
    {"SW Ident", "swident", "swidenttype", R::kTyped},
    {"Cinitrrpid", "cinitrrpid", nullptr, R::kBytes},
    {"Chall Ee1", "challee1", nullptr, R::kBytes},
    {"Thumbs", "tmsdalg", nullptr, R::kBytes},
    {"Cak Thumb", "cakthumb", nullptr, R::kBytes},
    {"Language", "language", nullptr, R::kBytes},
    {"Regform Rrpid", "regformrrpid", nullptr, R::kBytes},
    {"Chall Ee2", "challee2", nullptr, R::kBytes},
    {"Lid Ca", "lidca", nullptr, R::kBytes},
    {"Chall Ca", "challca", nullptr, R::kBytes},
    {"Certificate Req Rrpid", "certreqrrpid", nullptr, R::kBytes},
    {"Chall Ee3", "challee3", nullptr, R::kBytes},
    {"Card Nonce", "cardnonce", nullptr, R::kBytes},
    {"Merchant Bin", "merchantbin", nullptr, R::kBytes},
    {"Merchant ID", "merchantid", "merchantidtype", R::kTyped},
    {"Acquirer Bin", "acquirerbin", nullptr, R::kBytes},
    {"Acquirer Business ID", "acquirerid", nullptr, R::kBytes},
    {"Acct Identification", nullptr, nullptr, R::kEmpty},
    {"Inq Req Rrpid", "inqreqrrpid", nullptr, R::kBytes},
};

const std::vector<ColumnSpec> kKeySet = {
    {"Creation Date", "creationdate", nullptr, R::kTimestamp},
    {"Last Updated", "lastupdatedate", nullptr, R::kTimestamp},
    {"Keyset ID", "keysetid", nullptr, R::kNumber},
    {"Brand ID", "brandid", "brandidtype", R::kTyped},
    {"Is Current", "iscurrent", nullptr, R::kTrueFalse},
    {"Entity ID", "entityid", nullptr, R::kBytes},
    {"Enveloping Issuer Name", "envissuername", nullptr, R::kBytes},
    {"Enveloping Serial Number", "envserialnumber", nullptr, R::kBytes},
    {"Encrypted Data", "encrypteddata", nullptr, R::kBytes},
};

const std::vector<ColumnSpec> kBrand = {
    {"Creation Date", "creationdate", nullptr, R::kTimestamp},
    {"Lastupdate Date", "lastupdatedate", nullptr, R::kTimestamp},
    {"Merchant ID", "merchantid", "merchantidtype", R::kTyped},
    {"Brand ID", "brandid", "brandidtype", R::kTyped},
    {"Merchant Bin", "merchantbin", nullptr, R::kBytes},
    {"Merch Keyset ID", "merchkeysetid", nullptr, R::kNumber},
    {"Acquirer Entity ID", "acquirerentityid", nullptr, R::kBytes},
    {"Acq Comm Name", "acqcommname", nullptr, R::kBytes},
    {"Gk Thumb", "gkthumbdalg", nullptr, R::kBytes},
    {"Acq Sign Thumb", "acqsigndalg", nullptr, R::kBytes},
    {"Cardholder Certificate Req", "cardholdercertreq", nullptr, R::kNumber},
};

const std::vector<ColumnSpec> kConfiguration = {
    {"Creation Date", "creationdate", nullptr, R::kTimestamp},
    {"Last Updated", "lastupdatedate", nullptr, R::kTimestamp},
    {"Master Key Salt 1", "masterkeysalt0", nullptr, R::kBytes},
    {"Master Key Salt 2", "masterkeysalt1", nullptr, R::kBytes},
    {"Encrypted Data", "encrypteddata", nullptr, R::kBytes},
};

bool Numeric(Renderer r) { return r != R::kBytes && r != R::kTyped && r != R::kEmpty; }

// One statement's rows by column name, at most `limit`; false on a failure, reported.
bool Select(SQLHDBC connection, const char* sql, std::size_t limit,
            std::vector<std::map<std::string, Value>>& rows,
            const std::function<void(SQLRETURN, SQLHSTMT)>& sql_error) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLRETURN r = SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    if (!SQL_SUCCEEDED(r)) {
        sql_error(r, SQL_NULL_HSTMT);
        return false;
    }
    r = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
    SQLSMALLINT count = 0;
    std::vector<std::string> names;
    if (SQL_SUCCEEDED(r)) r = SQLNumResultCols(statement, &count);
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(r) && i <= count; ++i) {
        SQLCHAR name[128] = {};
        SQLSMALLINT length = 0;
        r = SQLColAttribute(statement, static_cast<SQLUSMALLINT>(i), SQL_DESC_NAME, name,
                            sizeof name, &length, nullptr);
        std::string text(reinterpret_cast<char*>(name));
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        names.push_back(text);
    }
    while (SQL_SUCCEEDED(r) && rows.size() < limit) {
        r = SQLFetch(statement);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) break;
        std::map<std::string, Value> row;
        for (SQLSMALLINT i = 1; SQL_SUCCEEDED(r) && i <= count; ++i) {
            Value value;
            std::uint8_t buffer[1024];
            for (;;) {
                SQLLEN indicator = 0;
                r = SQLGetData(statement, static_cast<SQLUSMALLINT>(i), SQL_C_BINARY, buffer,
                               sizeof buffer, &indicator);
                if (r == SQL_NO_DATA) {
                    r = SQL_SUCCESS;
                    break;
                }
                if (!SQL_SUCCEEDED(r) || indicator == SQL_NULL_DATA) break;
                value.null = false;
                const std::size_t got =
                    indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > sizeof buffer
                        ? sizeof buffer
                        : static_cast<std::size_t>(indicator);
                value.bytes.insert(value.bytes.end(), buffer, buffer + got);
                if (r == SQL_SUCCESS) break;
            }
            if (!value.null) {
                const std::string text(value.bytes.begin(), value.bytes.end());
                value.number = std::strtol(text.c_str(), nullptr, 10);
            }
            row[names[static_cast<std::size_t>(i - 1)]] = std::move(value);
        }
        rows.push_back(std::move(row));
    }
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        sql_error(r, statement);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        rows.clear();
        return false;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return true;
}

}  // namespace

const std::vector<ColumnSpec>& TableColumns(int table_id) {
    static const std::vector<ColumnSpec> none;
    switch (table_id) {
        case kCertificateTable: return kCertificate;
        case kTransferTable: return kTransfer;
        case kKeySetTable: return kKeySet;
        case kBrandTable: return kBrand;
        case kConfigurationTable: return kConfiguration;
        default: return none;
    }
}

std::string TableName(int table_id) {
    switch (table_id) {
        case kCertificateTable: return "Certificate";
        case kTransferTable: return "Certificate Transfer";
        case kKeySetTable: return "KeySet";
        case kBrandTable: return "Merchant Brand";
        case kConfigurationTable: return "Configuration";
        default: return {};
    }
}

std::string RenderCell(const ColumnSpec& column, const Value& value, const DisplayFlags& flags) {
    switch (column.renderer) {
        case R::kTimestamp: return Timestamp(static_cast<std::uint32_t>(value.number), flags.locale);
        case R::kNumber: return NumberCell(value.number, flags.hexadecimal);
        case R::kTypeNames: return CertificateTypeNames(value.number);
        case R::kKeyUsageNames: return KeyUsageNames(value.number);
        case R::kStatus: return StatusName(value.number);
        case R::kRequestType: return RequestTypeName(value.number);
        case R::kStatusCode: return StatusCodeName(value.number);
        case R::kBytes: return BytesCell(value.bytes, flags.hide_unprintable);
        case R::kTyped: return TypedCell(value.type, value.bytes, flags.hide_unprintable);
        case R::kTrueFalse: return value.number != 0 ? "True" : "False";
        case R::kEmpty: return {};
    }
    return {};
}

std::string ViewerText(const ColumnSpec& column, const Value& value) {
    return Numeric(column.renderer) ? NumberDump(value.number) : Dump(value.bytes);
}

bool ReadTable(SQLHDBC connection, int table_id, std::vector<Row>& rows,
               const std::function<void(SQLRETURN, SQLHSTMT)>& sql_error) {
    rows.clear();
    std::vector<std::map<std::string, Value>> records;
    bool ok = true;
    switch (table_id) {
        case kCertificateTable: ok = Select(connection, "select * from Cert", kMaxRows, records, sql_error); break;
        case kKeySetTable: ok = Select(connection, "select * from KeySet", kMaxRows, records, sql_error); break;
        case kBrandTable: ok = Select(connection, "select * from MerchBrand", kMaxRows, records, sql_error); break;
        case kConfigurationTable: ok = Select(connection, "select * from Config", kMaxRows, records, sql_error); break;
        case kTransferTable: {
            std::vector<std::map<std::string, Value>> second;
            ok = Select(connection, "select * from CertTrans1", kMaxRows, records, sql_error) &&
                 Select(connection, "select * from CertTrans2", records.size(), second, sql_error);
            // The n-th row of the second half completes the n-th of the first.
            for (std::size_t i = 0; ok && i < records.size() && i < second.size(); ++i)
                for (auto& [name, value] : second[i])
                    if (!records[i].count(name)) records[i][name] = value;
            break;
        }
        default: return false;
    }
    if (!ok) return false;
    const std::vector<ColumnSpec>& columns = TableColumns(table_id);
    for (auto& record : records) {
        Row row;
        for (const ColumnSpec& c : columns) {
            Value v;
            if (c.column && record.count(c.column)) v = record[c.column];
            if (c.type_column && record.count(c.type_column)) v.type = static_cast<int>(record[c.type_column].number);
            row.push_back(std::move(v));
        }
        rows.push_back(std::move(row));
    }
    return true;
}

int ColumnAt(int x, const std::vector<int>& widths) {
    if (x < 0) return -1;
    int right = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        right += widths[i];
        if (x < right) return static_cast<int>(i);
    }
    return -1;
}

bool UnprintableText(const std::string& text) {
    if (text == "...") return true;
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return !std::isprint(static_cast<unsigned char>(c)); });
}

std::vector<bool> UnprintableColumns(const std::vector<std::vector<std::string>>& cells,
                                     std::size_t columns) {
    std::vector<bool> hidden(columns, false);
    for (const auto& row : cells)
        for (std::size_t c = 0; c < columns && c < row.size(); ++c)
            if (UnprintableText(row[c])) hidden[c] = true;
    return hidden;
}

std::vector<MenuEntry> ListMenuEntries(int table_id, int selected) {
    std::vector<MenuEntry> entries;
    if (table_id == kConfigurationTable || TableColumns(table_id).empty()) return entries;
    if (table_id == kCertificateTable) {
        entries.push_back({32798, "&Save Certificate"});
        entries.push_back({154, "Request New Certificate"});
    }
    if (table_id == kKeySetTable) entries.push_back({32804, "Add New Keyset"});
    entries.push_back({32797, selected == 1 ? "&Delete Record" : "&Delete Records"});
    entries.push_back({32802, "&Font"});
    entries.push_back({32807, "Hexadecimal display", true});
    entries.push_back({32806, "Hide Unprintable Columns", true});
    entries.push_back({32805, "Hide Unprintable Strings", true});
    return entries;
}

bool PrintTable(printer::PageDevice& device, const std::string& data_source, int table_id,
                const std::vector<std::vector<std::string>>& cells) {
    const std::vector<ColumnSpec>& columns = TableColumns(table_id);
    const printer::TextMetrics metrics = device.text_metrics();
    const int height = std::max(1, metrics.height + metrics.external_leading);
    int margin = 0;
    for (char c = 32; c < 127; ++c) margin = std::max(margin, device.text_width(std::string(1, c)));
    int widest = 0;
    for (const ColumnSpec& c : columns)
        widest = std::max(widest, device.text_width(std::string(c.title) + ":"));
    const int value_x = margin + widest + device.text_width(":  ");
    const printer::PageRect area = device.printable_area();
    if (!device.start_document(TableName(table_id)) || !device.start_page()) return false;
    int line = 1;
    auto put = [&](int x, const std::string& text) {
        const int top = area.top + (line - 1) * height;
        device.draw_text(text, {x, top, area.right, top + height}, printer::TextAlign::kLeft);
    };
    auto next = [&] {
        ++line;
        if (area.top + line * height > area.bottom) {
            device.end_page();
            device.start_page();
            line = 1;
        }
    };
    put(area.left, data_source);
    next();
    put(area.left, TableName(table_id));
    next();
    next();
    for (const auto& row : cells) {
        for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c) {
            put(area.left + margin, std::string(columns[c].title) + ":");
            put(area.left + value_x, UnprintableText(row[c]) ? "..." : row[c]);
            next();
        }
        next();
    }
    device.end_page();
    return device.end_document();
}

void SortState::Click(int table, int clicked_column) {
    reverse = table == table_id && clicked_column == column && !reverse;
    table_id = table;
    column = clicked_column;
}

void SortRows(std::vector<Row>& rows, const ColumnSpec& column, int index, bool reverse) {
    const auto i = static_cast<std::size_t>(index);
    auto text_less = [](const Value& a, const Value& b) {
        const std::size_t n = std::min(a.bytes.size(), b.bytes.size());
        return std::memcmp(a.bytes.data(), b.bytes.data(), n) < 0;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const Value& x = reverse ? b[i] : a[i];
        const Value& y = reverse ? a[i] : b[i];
        if (Numeric(column.renderer)) return x.number < y.number;
        // Typed values of other types than 19 are unordered.
        if (column.renderer == R::kTyped && (x.type != 19 || y.type != 19)) return false;
        return text_less(x, y);
    });
}

}  // namespace certs
