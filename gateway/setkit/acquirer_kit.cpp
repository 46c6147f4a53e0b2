#include "setkit/acquirer_kit.h"

#include <sqlext.h>

#include <atomic>
#include <memory>
#include <new>
#include <string_view>

#include "setkit/kit_internal.h"

namespace setkit {

struct AcquirerKit {
    std::uint8_t master_key[internal::kKeySize] = {};
    ~AcquirerKit() { OPENSSL_cleanse(master_key, sizeof master_key); }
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
    unsigned iterations = 0;
    std::vector<std::uint8_t> salt;
    if (!ParseSalt(salt_text, iterations, salt)) return SE_Config;
    Secret key;
    if (!DeriveKey({reinterpret_cast<const std::uint8_t*>(pin->text), pin->length}, salt,
                   iterations, key))
        return SE_Memory;
    auto kit = std::unique_ptr<AcquirerKit>(new (std::nothrow) AcquirerKit);
    if (!kit) return SE_Memory;
    if (!Open(key, salt_text, sealed, kit->master_key, kKeySize)) return SE_Startup;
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

int InstallAcquirer(SQLHDBC connection, std::span<const std::uint8_t> pin,
                    const InstallOptions& options, std::string* error) {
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
    return WriteConfigRow(connection, pin, options.iterations, error);
}

}  // namespace setkit
