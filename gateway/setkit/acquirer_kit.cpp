#include "setkit/acquirer_kit.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string_view>

#include "setkit/desk_kit.h"
#include "setkit/kit_internal.h"
#include "svc/base64.h"

namespace setkit {

struct AcquirerKit {
    std::uint8_t master_key[internal::kKeySize] = {};
    bool has_identity = false;
    GatewayIdentity identity;
    ~AcquirerKit() {
        OPENSSL_cleanse(master_key, sizeof master_key);
        for (auto* key : {&identity.signature_key, &identity.exchange_key})
            if (!key->empty()) OPENSSL_cleanse(key->data(), key->size());
    }
};

using namespace internal;

namespace {

#define L " **BlobValue**"
#define T2 "creationdate integer, lastupdatedate integer, "

const AcquirerTable kTables[] = {
    {"AcqBacthAdmin",
     "CREATE TABLE AcqBacthAdmin (" T2
     "rrpid varchar(28), bitmask char(8), batchid integer, mertermidasn1 varchar(188), "
     "brandidtype smallint, brandid varchar(108), meracqerbin varchar(6), Acqerentityidtype "
     "smallint, Acqerentityid varchar(128), mercommname varchar(255), bchadmreqdate "
     "varchar(40), msg_state char(8))"},
    {"AcqCapTrans",
     "CREATE TABLE AcqCapTrans (" T2 "caprrpid varchar(28), caprrtagsasn1" L
     ", merchantcomm varchar(255), acquirerentityidtype smallint, acquirerentityid "
     "varchar(128), brandidtype smallint, brandid varchar(108), meracquirerbin varchar(6), "
     "bitmask char(8), mthumbsasn1" L ", msgstate char(8))"},
    {"AcqAuthTrans",
     "CREATE TABLE AcqAuthTrans (" T2
     "authreqrrpid varchar(28), transids varchar(200), authreqdate varchar(40), "
     "merchantcommname varchar(255), merchacqkeysetid char(8), cardacqkeysetid char(8), "
     "capturenow char(1), subsequentauthind char(1), bitmask char(8), mthumbsans1" L
     ", installrecurind varchar(64), mertermidsasn1 varchar(188), authtokendigest varchar(28), "
     "captokendigest varchar(28), authreqitemdigest varchar(28), authrespayldigest "
     "varchar(28), msgstate char(8), capamtcur integer, capamtamt float, capamtexp integer, "
     "caprrpid varchar(28), caprevrrpid varchar(28), capcode integer)"},
    {"AcqPayTrans",
     "CREATE TABLE AcqPayTrans (" T2
     "xid varchar(28), brandidtype smallint, brandid varchar(108), meracquirerbin varchar(6), "
     "merchantidtype smallint, merchantid varchar(80), acqerentityidtype smallint, "
     "acqerentityid varchar(128), recurringcount integer, totalauthamtcur integer, "
     "totalauthamtamt float, totalauthamtexp integer, bitmask char(8), pioilinkasn1" L
     ", pantokenasn1 varchar(70), acqbckydataobj varchar(28), acqbckydatabackey varchar(32), "
     "msg_state char(8))"},
    {"Cert",
     "CREATE TABLE Cert (" T2 "certificateasn1" L
     ", thumbprint varchar(28), subjectname varchar(255), issuername varchar(255), "
     "serialnumber varchar(60), publickeytype integer, publickey" L
     ", certtype char(4), keyusage integer, privateNotBefore integer, privateNotAfter "
     "integer, publiceNotBefore integer, publiceNotAfter integer, caissuername varchar(255), "
     "caserialnumber varchar(60))"},
    {"CertInqTrans",
     "CREATE TABLE CertInqTrans (" T2
     "lid_ee varchar(28), inqrrpid varchar(28), chall_ee3 varchar(28), msg_state char(8))"},
};

#undef L
#undef T2

std::atomic<int (*)(const SA_DbRecord*, SQLRETURN, SQLHSTMT)> g_report{nullptr};
std::atomic<int (*)(const SA_DbRecord*, SQLRETURN, SQLHSTMT, bool&)> g_check_no_data{nullptr};

// The database module's two ways of meeting a return code that is not success.
int Report(const SA_DbRecord* record, SQLRETURN code, SQLHSTMT statement) {
    if (auto report = g_report.load()) return report(record, code, statement);
    return code == SQL_NO_DATA ? SE_RecordNotFound : SE_DatabaseError;
}

int CheckNoData(const SA_DbRecord* record, SQLRETURN code, SQLHSTMT statement, bool& no_data) {
    if (auto check = g_check_no_data.load()) return check(record, code, statement, no_data);
    no_data = code == SQL_NO_DATA;
    return no_data ? kOk : Report(record, code, statement);
}

// A parameter of the book's statements: text, or a number bound as one.
struct Value {
    Value(std::string value) : text(std::move(value)) {}
    Value(const char* value) : text(value) {}
    Value(std::int64_t value) : number(static_cast<SQLINTEGER>(value)), is_number(true) {}
    std::string text;
    SQLINTEGER number = 0;
    bool is_number = false;
};
using Row = std::vector<std::string>;

// Runs a statement with its parameters; the rows it returns, each column as text, in `rows`.
// 0, or what the service's report gives for the failure.
int Query(const SA_DbRecord* record, const std::string& sql, std::vector<Value> values,
          std::vector<Row>* rows = nullptr) {
    Statement statement(record->Connection());
    if (statement.handle == SQL_NULL_HSTMT) return Report(record, SQL_INVALID_HANDLE, nullptr);
    std::vector<SQLLEN> lengths(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        Value& v = values[i];
        lengths[i] = v.is_number ? 0 : static_cast<SQLLEN>(v.text.size());
        const SQLRETURN bound =
            v.is_number ? SQLBindParameter(statement.handle, static_cast<SQLUSMALLINT>(i + 1),
                                           SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                           &v.number, 0, &lengths[i])
                        : SQLBindParameter(statement.handle, static_cast<SQLUSMALLINT>(i + 1),
                                           SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                           std::max<SQLULEN>(v.text.size(), 1), 0, Chars(v.text),
                                           lengths[i], &lengths[i]);
        if (!SQL_SUCCEEDED(bound)) return Report(record, bound, statement.handle);
    }
    SQLRETURN r = SQLExecDirect(statement.handle, Chars(sql), SQL_NTS);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) return Report(record, r, statement.handle);
    if (!rows) return kOk;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.handle, &columns);
    for (;;) {
        r = SQLFetch(statement.handle);
        bool no_data = false;
        if (!SQL_SUCCEEDED(r)) {
            const int checked = CheckNoData(record, r, statement.handle, no_data);
            return no_data ? kOk : checked;
        }
        Row row;
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            std::vector<std::uint8_t> bytes;
            if (!ReadColumn(statement.handle, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, bytes))
                return Report(record, SQL_ERROR, statement.handle);
            row.emplace_back(bytes.begin(), bytes.end());
        }
        rows->push_back(std::move(row));
    }
}

BookResult Book(int status) { return status == kOk ? BookResult::kDone : BookResult::kFailed; }

std::string Base64(std::span<const std::uint8_t> bytes) {
    CVKLItem in(bytes.data(), static_cast<unsigned>(bytes.size())), out;
    if (bytes.empty() || CVKLBase64::Encode(&out, &in) != eVKL_OK) return {};
    return std::string(reinterpret_cast<const char*>(out.GetBuffer()), out.GetLength());
}

bool FromBase64(const std::string& text, std::vector<std::uint8_t>& bytes) {
    CVKLItem in(reinterpret_cast<const std::uint8_t*>(text.data()),
                static_cast<unsigned>(text.size())),
        out;
    if (CVKLBase64::Decode(&out, &in) != eVKL_OK) return false;
    bytes.assign(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    return true;
}

bool ParseId(const std::string& text, SetId& id) {
    std::vector<std::uint8_t> bytes;
    if (!FromBase64(text, bytes) || bytes.size() > sizeof id.data) return false;
    id.length = static_cast<std::uint16_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), id.data);
    return true;
}

// The gateway's keys after the master key in the sealed Config data: each as four bytes of
// length, most significant first, and its bytes.
void AppendKey(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& key) {
    const auto n = static_cast<std::uint32_t>(key.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(n >> shift));
    out.insert(out.end(), key.begin(), key.end());
}

bool TakeKey(std::span<const std::uint8_t>& in, std::vector<std::uint8_t>& key) {
    if (in.size() < 4) return false;
    const std::uint32_t n = (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
                            (std::uint32_t{in[2]} << 8) | in[3];
    if (in.size() - 4 < n) return false;
    key.assign(in.begin() + 4, in.begin() + 4 + n);
    in = in.subspan(4 + n);
    return true;
}

// The certificates of the gateway's identity in the Cert table, by `certtype`: "S<n>" its
// signature chain in order, "X" its key-exchange certificate, "T<n>" the CAs it trusts, "M<n>"
// the merchants' key-exchange certificates.
int StoreCertificate(SQLHDBC connection, const std::vector<std::uint8_t>& der,
                     const std::string& type, std::string* error) {
    desk::CertRow row;
    if (!desk::DescribeCertificate(der, row)) {
        if (error) *error = "certificate " + type + " does not decode";
        return SE_LoadCertificate;
    }
    const std::int64_t now = std::time(nullptr);
    SA_DbRecord record;
    record.SetConnection(connection);
    const int r = Query(&record,
                        "INSERT INTO Cert (creationdate, lastupdatedate, certificateasn1, "
                        "thumbprint, subjectname, issuername, serialnumber, certtype, keyusage) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {now, now, Base64(der), row.thumbprint, row.subject.substr(0, 255),
                         row.issuer.substr(0, 255), row.serial.substr(0, 60), type,
                         static_cast<std::int64_t>(row.key_usage)});
    if (r != kOk && error) *error = "Cert: " + Reasons(SQL_NULL_HSTMT, connection);
    return r == kOk ? kOk : SE_DatabaseError;
}

int ReadIdentity(const SA_DbRecord* record, AcquirerKit& kit) {
    std::vector<Row> rows;
    if (const int r = Query(record, "select certtype, certificateasn1 from Cert", {}, &rows))
        return r;
    std::vector<std::pair<int, std::vector<std::uint8_t>>> chain, trust, merchants;
    for (const Row& row : rows) {
        std::string type = row[0];
        type.erase(type.find_last_not_of(' ') + 1);
        std::vector<std::uint8_t> der;
        if (type.empty() || !FromBase64(row[1], der)) return SE_LoadCertificate;
        const int index = std::atoi(type.c_str() + 1);
        switch (type[0]) {
            case 'S':
                chain.emplace_back(index, std::move(der));
                break;
            case 'X':
                kit.identity.exchange_certificate = std::move(der);
                break;
            case 'T':
                trust.emplace_back(index, std::move(der));
                break;
            case 'M':
                merchants.emplace_back(index, std::move(der));
                break;
            default:
                break;
        }
    }
    auto put = [](auto& numbered, std::vector<std::vector<std::uint8_t>>& out) {
        std::sort(numbered.begin(), numbered.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [index, der] : numbered) out.push_back(std::move(der));
    };
    put(chain, kit.identity.certificates);
    put(trust, kit.identity.trust);
    put(merchants, kit.identity.merchants);
    return kOk;
}

}  // namespace

void SA_SetDatabaseCallbacks(const SA_DatabaseCallbacks& callbacks) {
    g_report = callbacks.report;
    g_check_no_data = callbacks.check_no_data;
}

int SA_Startup(const SA_AppContext* context, const SA_Pin* pin, SA_Handle* handle) {
    if (!handle) return SE_Interface;
    *handle = nullptr;
    if (!context || !context->database || context->database->Connection() == SQL_NULL_HDBC ||
        !pin || !pin->text || pin->length == 0)
        return SE_Interface;
    const SA_DbRecord* record = context->database;
    Statement statement(record->Connection());
    if (statement.handle == SQL_NULL_HSTMT) return Report(record, SQL_INVALID_HANDLE, nullptr);
    std::string select = "select * from Config";
    SQLRETURN r = SQLExecDirect(statement.handle, Chars(select), SQL_NTS);
    if (!SQL_SUCCEEDED(r)) return Report(record, r, statement.handle);
    r = SQLFetch(statement.handle);
    bool no_data = false;
    if (!SQL_SUCCEEDED(r)) {
        const int checked = CheckNoData(record, r, statement.handle, no_data);
        return no_data ? SE_Install : checked;
    }
    // Creation date, last update date, master key salt, encrypted data.
    std::vector<std::uint8_t> salt_column, sealed;
    if (!ReadColumn(statement.handle, 3, SQL_C_CHAR, salt_column) ||
        !ReadColumn(statement.handle, 4, SQL_C_BINARY, sealed))
        return Report(record, SQL_ERROR, statement.handle);
    // Two rows would leave open which key material counts.
    if (SQLFetch(statement.handle) != SQL_NO_DATA) return SE_Config;

    const std::string salt_text(salt_column.begin(), salt_column.end());
    auto kit = std::unique_ptr<AcquirerKit>(new (std::nothrow) AcquirerKit);
    if (!kit) return SE_Memory;
    if (sealed.size() < kNonceSize + kKeySize + kTagSize) return SE_Config;
    // The master key, then the gateway's keys when they were installed.
    std::vector<std::uint8_t> plain(sealed.size() - kNonceSize - kTagSize);
    if (const int opened =
            OpenConfigRow({reinterpret_cast<const std::uint8_t*>(pin->text), pin->length},
                          salt_text, sealed, plain.data(), plain.size()))
        return opened;
    std::copy_n(plain.begin(), kKeySize, kit->master_key);
    std::span<const std::uint8_t> rest(plain.data() + kKeySize, plain.size() - kKeySize);
    int status = kOk;
    if (!rest.empty()) {
        kit->has_identity = true;
        if (!TakeKey(rest, kit->identity.signature_key) ||
            !TakeKey(rest, kit->identity.exchange_key))
            status = SE_Config;
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    if (status == kOk && kit->has_identity) status = ReadIdentity(record, *kit);
    if (status != kOk) return status;
    *handle = kit.release();
    return kOk;
}

int SA_Shutdown(const SA_AppContext*, SA_Handle* handle) {
    if (!handle || !*handle) return SE_Interface;
    delete *handle;
    *handle = nullptr;
    return kOk;
}

std::span<const AcquirerTable> AcquirerTables() { return kTables; }

std::string AcquirerCreateStatement(const AcquirerTable& table, const std::string& long_text_type) {
    static constexpr std::string_view kPlaceholder = "**BlobValue**";
    std::string type = long_text_type.substr(0, kPlaceholder.size());
    type.resize(kPlaceholder.size(), ' ');
    std::string text = table.create;
    for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at + kPlaceholder.size()))
        text.replace(at, kPlaceholder.size(), type);
    return text;
}

std::string LongTextType(SQLHDBC connection) { return TypeName(connection, SQL_LONGVARCHAR); }

const GatewayIdentity* SA_Identity(SA_Handle handle) {
    return handle && handle->has_identity ? &handle->identity : nullptr;
}

int InstallAcquirer(SQLHDBC connection, std::span<const std::uint8_t> pin,
                    const InstallOptions& options, std::string* error,
                    const GatewayIdentity* identity) {
    if (connection == SQL_NULL_HDBC || pin.empty() || options.iterations == 0) return SE_Interface;
    const std::string long_text = LongTextType(connection);
    for (const AcquirerTable& table : kTables)
        if (!Run(connection, std::string("DROP TABLE IF EXISTS ") + table.name, error) ||
            !Run(connection, AcquirerCreateStatement(table, long_text), error))
            return SE_DatabaseError;
    // The Config row is the merchant layout's: its sealed data is binary.
    for (const TableDefinition& table : Tables()) {
        if (std::string_view(table.name) != "Config") continue;
        if (!Run(connection, "DROP TABLE IF EXISTS Config", error) ||
            !Run(connection, CreateStatement(table, LongBinaryType(connection)), error))
            return SE_DatabaseError;
    }
    if (!identity) return WriteConfigRow(connection, pin, options.iterations, error);

    auto store = [&](const std::vector<std::vector<std::uint8_t>>& list, char type) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (const int r =
                    StoreCertificate(connection, list[i], type + std::to_string(i), error))
                return r;
        return kOk;
    };
    int r = store(identity->certificates, 'S');
    if (r == kOk && !identity->exchange_certificate.empty())
        r = StoreCertificate(connection, identity->exchange_certificate, "X", error);
    if (r == kOk) r = store(identity->trust, 'T');
    if (r == kOk) r = store(identity->merchants, 'M');
    if (r != kOk) return r;
    std::vector<std::uint8_t> keys;
    AppendKey(keys, identity->signature_key);
    AppendKey(keys, identity->exchange_key);
    r = WriteConfigRow(connection, pin, options.iterations, error, keys);
    OPENSSL_cleanse(keys.data(), keys.size());
    return r;
}

BookResult AcquirerBook::RememberAuthorization(const IssuedAuthorization& a) {
    const std::int64_t now = std::time(nullptr);
    const std::string ids = IdText(a.lid_c) + " " + IdText(a.lid_m) + " " + IdText(a.xid) + "\n" +
                            a.approval_code + "\n" + a.language;
    return Book(Query(context_.database,
                      "INSERT INTO AcqAuthTrans (creationdate, lastupdatedate, authreqrrpid, "
                      "transids, msgstate, capamtcur, capamtamt, capamtexp) "
                      "VALUES (?, ?, ?, ?, 'AuthRes', ?, ?, ?)",
                      {now, now, IdText(a.auth_rrpid), ids, std::int64_t{a.currency},
                       std::int64_t{a.amount}, std::int64_t{a.exponent}}));
}

BookResult AcquirerBook::FindAuthorization(const SetId& auth_rrpid, IssuedAuthorization& a) {
    std::vector<Row> rows;
    if (Query(context_.database,
              "SELECT transids, capamtcur, capamtamt, capamtexp FROM AcqAuthTrans "
              "WHERE authreqrrpid = ?",
              {IdText(auth_rrpid)}, &rows) != kOk)
        return BookResult::kFailed;
    if (rows.empty()) return BookResult::kNo;
    const Row& row = rows.front();
    const std::string& ids = row[0];
    const std::size_t first = ids.find(' '), second = ids.find(' ', first + 1),
                      line = ids.find('\n'), next = ids.find('\n', line + 1);
    if (next == std::string::npos || second > line) return BookResult::kFailed;
    a = {};
    if (!ParseId(ids.substr(0, first), a.lid_c) ||
        !ParseId(ids.substr(first + 1, second - first - 1), a.lid_m) ||
        !ParseId(ids.substr(second + 1, line - second - 1), a.xid))
        return BookResult::kFailed;
    a.auth_rrpid = auth_rrpid;
    a.approval_code = ids.substr(line + 1, next - line - 1);
    a.language = ids.substr(next + 1);
    a.currency = static_cast<std::uint16_t>(std::strtoul(row[1].c_str(), nullptr, 10));
    a.amount = static_cast<std::uint32_t>(std::strtod(row[2].c_str(), nullptr));
    a.exponent = static_cast<std::int16_t>(std::strtol(row[3].c_str(), nullptr, 10));
    return BookResult::kDone;
}

BookResult AcquirerBook::OpenBatch(const BatchKey& batch, std::int32_t number) {
    std::int32_t open = 0;
    const BookResult found = FindBatch(batch, open);
    if (found != BookResult::kNo) return found == BookResult::kDone ? BookResult::kNo : found;
    const std::int64_t now = std::time(nullptr);
    return Book(
        Query(context_.database,
              "INSERT INTO AcqBacthAdmin (creationdate, lastupdatedate, batchid, "
              "mertermidasn1, Acqerentityid, msg_state) VALUES (?, ?, ?, ?, ?, 'open')",
              {now, now, std::int64_t{batch.batch_id}, batch.merchant_id, std::to_string(number)}));
}

BookResult AcquirerBook::FindBatch(const BatchKey& batch, std::int32_t& number) {
    std::vector<Row> rows;
    if (Query(context_.database,
              "SELECT Acqerentityid FROM AcqBacthAdmin WHERE batchid = ? AND mertermidasn1 = ? "
              "AND msg_state = 'open'",
              {std::int64_t{batch.batch_id}, batch.merchant_id}, &rows) != kOk)
        return BookResult::kFailed;
    if (rows.empty()) return BookResult::kNo;
    number = static_cast<std::int32_t>(std::strtol(rows.front()[0].c_str(), nullptr, 10));
    return BookResult::kDone;
}

BookResult AcquirerBook::CloseBatch(const BatchKey& batch) {
    std::int32_t number = 0;
    const BookResult found = FindBatch(batch, number);
    if (found != BookResult::kDone) return found;
    return Book(Query(context_.database,
                      "UPDATE AcqBacthAdmin SET msg_state = 'closed', lastupdatedate = ? "
                      "WHERE batchid = ? AND mertermidasn1 = ? AND msg_state = 'open'",
                      {static_cast<std::int64_t>(std::time(nullptr)), std::int64_t{batch.batch_id},
                       batch.merchant_id}));
}

BookResult AcquirerBook::NextBatchNumber(std::int32_t& number) {
    std::vector<Row> rows;
    if (Query(context_.database, "SELECT Acqerentityid FROM AcqBacthAdmin", {}, &rows) != kOk)
        return BookResult::kFailed;
    std::int32_t highest = last_number_;
    for (const Row& row : rows)
        highest =
            std::max(highest, static_cast<std::int32_t>(std::strtol(row[0].c_str(), nullptr, 10)));
    number = last_number_ = highest + 1;
    return BookResult::kDone;
}

int SA_RecordCapture(const SA_AppContext& context, const SetId& cap_rrpid) {
    if (!context.database) return SE_Interface;
    const std::int64_t now = std::time(nullptr);
    return Query(context.database,
                 "INSERT INTO AcqCapTrans (creationdate, lastupdatedate, caprrpid, msgstate) "
                 "VALUES (?, ?, ?, 'CapRes')",
                 {now, now, IdText(cap_rrpid)});
}

}  // namespace setkit
