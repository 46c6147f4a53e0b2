#include "setkit/acquirer_kit.h"

#include <gtest/gtest.h>
#include <sqlext.h>
#include <stdlib.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forward_db/data_source.h"
#include "odbc/database.h"
#include "win32/process.h"

namespace {

namespace fs = std::filesystem;
constexpr char kPin[] = "acq-4711";

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every column of a table as "name type", in order, as the database file keeps them (the type
// in lower case: the driver writes some in capitals).
std::vector<std::string> Columns(SQLHDBC connection, const std::string& table) {
    std::vector<std::string> columns;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    std::string sql = "PRAGMA table_info(" + table + ")";
    if (SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)))
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            char name[256] = {}, type[256] = {};
            SQLLEN got = 0;
            SQLGetData(statement, 2, SQL_C_CHAR, name, sizeof name, &got);
            SQLGetData(statement, 3, SQL_C_CHAR, type, sizeof type, &got);
            for (char* c = type; *c; ++c) *c = static_cast<char>(std::tolower(*c));
            columns.push_back(std::string(name) + " " + type);
        }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return columns;
}

// The rows a query returns, each its columns as text joined by "|".
std::vector<std::string> Rows(SQLHDBC connection, std::string sql) {
    std::vector<std::string> rows;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    SQLSMALLINT columns = 0;
    if (SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)) &&
        SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)))
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            std::string row;
            for (SQLSMALLINT c = 1; c <= columns; ++c) {
                char text[256] = {};
                SQLLEN got = 0;
                SQLGetData(statement, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, text, sizeof text,
                           &got);
                row += (c > 1 ? "|" : "") + std::string(text);
            }
            rows.push_back(row);
        }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return rows;
}

struct Calls {
    int reports = 0, checks = 0;
    SQLRETURN last_code = 0;
    const setkit::SA_DbRecord* record = nullptr;
};
Calls g_calls;

int CountingReport(const setkit::SA_DbRecord* record, SQLRETURN code, SQLHSTMT) {
    ++g_calls.reports;
    g_calls.last_code = code;
    g_calls.record = record;
    return code == SQL_NO_DATA ? 2500 : 2501;
}
int CountingCheck(const setkit::SA_DbRecord* record, SQLRETURN code, SQLHSTMT statement,
                  bool& no_data) {
    ++g_calls.checks;
    no_data = code == SQL_NO_DATA;
    return no_data ? 0 : CountingReport(record, code, statement);
}

class AcquirerKit : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "h88c-acqkit-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        forward_db::DataSourceOptions options;
        options.name = "AcqServ";
        ASSERT_TRUE(
            forward_db::WriteDataSource(folder_.string(), (folder_ / "acq.db").string(), options));
        ASSERT_TRUE(db_.OpenEx("DSN=AcqServ"));
        record_.SetConnection(db_.m_hdbc);
        context_.database = &record_;
        g_calls = {};
        setkit::SA_SetDatabaseCallbacks({&CountingReport, &CountingCheck});
    }
    void TearDown() override {
        setkit::SA_SetDatabaseCallbacks({});
        db_.Close();
        fs::remove_all(folder_);
    }
    void Install() {
        std::string error;
        ASSERT_EQ(0, setkit::InstallAcquirer(db_.m_hdbc, Bytes(kPin), {1000}, &error)) << error;
    }
    int Start(const std::string& pin, setkit::SA_Handle& kit) {
        const setkit::SA_Pin given{pin.data(), pin.size()};
        return setkit::SA_Startup(&context_, &given, &kit);
    }

    fs::path folder_;
    gwodbc::CDatabase db_;
    setkit::SA_DbRecord record_;
    setkit::SA_AppContext context_;
};

TEST(AcquirerTables, PlaceholderTakesTheLongTextTypeInItsThirteenCharacters) {
    const setkit::AcquirerTable table{"T", "CREATE TABLE T (a **BlobValue**, b **BlobValue**)"};
    struct Case {
        const char* type;
        const char* statement;
    } cases[] = {
        {"text", "CREATE TABLE T (a text         , b text         )"},
        {"longvarcharacter", "CREATE TABLE T (a longvarcharac, b longvarcharac)"},
        {"", "CREATE TABLE T (a              , b              )"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.statement, setkit::AcquirerCreateStatement(table, c.type)) << c.type;
}

TEST_F(AcquirerKit, InstallMakesTheAcquirerTablesWithTheDriversLongTextType) {
    Install();
    std::string long_text = setkit::LongTextType(db_.m_hdbc);
    ASSERT_FALSE(long_text.empty());
    for (char& c : long_text) c = static_cast<char>(std::tolower(c));
    // The misspelt batch table is the name the acquirer's peers use.
    EXPECT_EQ((std::vector<std::string>{
                  "creationdate integer", "lastupdatedate integer", "rrpid varchar(28)",
                  "bitmask char(8)", "batchid integer", "mertermidasn1 varchar(188)",
                  "brandidtype smallint", "brandid varchar(108)", "meracqerbin varchar(6)",
                  "Acqerentityidtype smallint", "Acqerentityid varchar(128)",
                  "mercommname varchar(255)", "bchadmreqdate varchar(40)", "msg_state char(8)"}),
              Columns(db_.m_hdbc, "AcqBacthAdmin"));
    const auto capture = Columns(db_.m_hdbc, "AcqCapTrans");
    ASSERT_EQ(13u, capture.size());
    EXPECT_EQ("caprrtagsasn1 " + long_text, capture[3]);
    EXPECT_EQ("mthumbsasn1 " + long_text, capture[11]);
    EXPECT_EQ("msgstate char(8)", capture[12]);
    for (const auto& [table, count] :
         std::vector<std::pair<std::string, std::size_t>>{{"AcqAuthTrans", 25},
                                                          {"AcqPayTrans", 20},
                                                          {"Cert", 17},
                                                          {"CertInqTrans", 6},
                                                          {"Config", 4}})
        EXPECT_EQ(count, Columns(db_.m_hdbc, table).size()) << table;

    // A second installation starts from empty tables and one Config row.
    db_.ExecuteSQL("INSERT INTO AcqCapTrans (caprrpid) VALUES ('x')");
    Install();
    setkit::SA_Handle kit = nullptr;
    EXPECT_EQ(0, Start(kPin, kit));
    EXPECT_EQ(0, setkit::SA_Shutdown(&context_, &kit));
    EXPECT_EQ(nullptr, kit);
    EXPECT_EQ(setkit::SE_Interface, setkit::SA_Shutdown(&context_, &kit));
}

TEST_F(AcquirerKit, StartupChecksThePinAgainstTheConfigRow) {
    Install();
    setkit::SA_Handle kit = nullptr;
    EXPECT_EQ(setkit::SE_Startup, Start("acq-4712", kit));
    EXPECT_EQ(nullptr, kit);
    EXPECT_EQ(setkit::SE_Interface, Start("", kit));
    EXPECT_EQ(0, g_calls.reports);

    // No row: the database module asks the service whether that was "no data".
    db_.ExecuteSQL("DELETE FROM Config");
    EXPECT_EQ(setkit::SE_Install, Start(kPin, kit));
    EXPECT_EQ(1, g_calls.checks);
    EXPECT_EQ(0, g_calls.reports);
}

TEST_F(AcquirerKit, DatabaseFailuresGoToTheServicesReport) {
    // No tables at all: the select fails and the service's report decides the status.
    setkit::SA_Handle kit = nullptr;
    EXPECT_EQ(2501, Start(kPin, kit));
    EXPECT_EQ(1, g_calls.reports);
    EXPECT_EQ(SQL_ERROR, g_calls.last_code);
    EXPECT_EQ(&record_, g_calls.record);
    EXPECT_EQ(nullptr, kit);
}

TEST_F(AcquirerKit, ProgramStartsWithThePinOnItsInputAndAnswersInTheFolder) {
    Install();
    const fs::path msgs = folder_ / "msgs";
    fs::create_directories(msgs);
    std::ofstream(msgs / "mer.acq", std::ios::binary) << "request";
    const std::string folder = msgs.string() + "/";
    const std::vector<std::string> args{ACQUIRER_PROGRAM, "-", "AcqServ", folder, "acq", "mer"};

    EXPECT_EQ(1, win32::run_with_input(ACQUIRER_PROGRAM, args, "wrong\n"));
    EXPECT_FALSE(fs::exists(msgs / "acq.mer"));
    EXPECT_EQ(1, win32::run_with_input(ACQUIRER_PROGRAM, args, ""));

    // Without the gateway's keys there is nothing to answer with: an empty answer.
    EXPECT_EQ(0, win32::run_with_input(ACQUIRER_PROGRAM, args, std::string(kPin) + "\n"));
    ASSERT_TRUE(fs::exists(msgs / "acq.mer"));
    EXPECT_EQ(0u, fs::file_size(msgs / "acq.mer"));
    EXPECT_EQ(fs::perms::none, fs::status(msgs / "acq.mer").permissions() &
                                   (fs::perms::group_all | fs::perms::others_all));

    fs::remove(msgs / "mer.acq");
    EXPECT_EQ(3, win32::run_with_input(ACQUIRER_PROGRAM, args, std::string(kPin) + "\n"));
    EXPECT_EQ(2, win32::run_with_input(ACQUIRER_PROGRAM, {ACQUIRER_PROGRAM, "-"}, ""));
    // The PIN as a word would show in the process list: refused.
    EXPECT_EQ(2,
              win32::run_with_input(ACQUIRER_PROGRAM,
                                    {ACQUIRER_PROGRAM, kPin, "AcqServ", folder, "acq", "mer"}, ""));
}

TEST_F(AcquirerKit, TheGatewaysKeysAndCertificatesComeBackAtStartup) {
    db_.Close();
    const std::string pki = SETPKI_DIR "/";
    std::vector<std::string> args{SETKIT_INSTALL, "DSN=AcqServ", "--acquirer", "--iterations",
                                  "1000"};
    for (const auto& [flag, file] :
         std::vector<std::pair<std::string, std::string>>{{"--gateway-key", "gateway.key"},
                                                          {"--gateway-cert", "gateway.der"},
                                                          {"--ca-cert", "pca.der"},
                                                          {"--ca-cert", "gca.der"},
                                                          {"--exchange-key", "gateway.key"},
                                                          {"--exchange-cert", "gateway.der"},
                                                          {"--trust-cert", "root.der"},
                                                          {"--merchant-cert", "merchant42x.der"}}) {
        args.push_back(flag);
        args.push_back(pki + file);
    }
    EXPECT_EQ(0, win32::run_with_input(SETKIT_INSTALL, args, std::string(kPin) + "\n"));
    ASSERT_TRUE(db_.OpenEx("DSN=AcqServ"));
    record_.SetConnection(db_.m_hdbc);
    EXPECT_EQ(14u, Columns(db_.m_hdbc, "AcqBacthAdmin").size());
    setkit::SA_Handle kit = nullptr;
    ASSERT_EQ(0, Start(kPin, kit));
    const setkit::GatewayIdentity* identity = setkit::SA_Identity(kit);
    ASSERT_NE(nullptr, identity);
    auto file = [&](const char* name) {
        std::ifstream in(pki + name, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ((std::vector<std::vector<std::uint8_t>>{file("gateway.der"), file("pca.der"),
                                                      file("gca.der")}),
              identity->certificates);
    EXPECT_EQ(file("gateway.der"), identity->exchange_certificate);
    EXPECT_EQ(1u, identity->trust.size());
    ASSERT_EQ(1u, identity->merchants.size());
    EXPECT_EQ(file("merchant42x.der"), identity->merchants[0]);
    EXPECT_FALSE(identity->signature_key.empty());
    EXPECT_EQ(identity->signature_key, identity->exchange_key);
    setkit::SA_Shutdown(&context_, &kit);

    // The keys are sealed under the PIN: a wrong one opens nothing.
    EXPECT_EQ(setkit::SE_Startup, Start("other", kit));
    // The merchant's key belongs to no acquirer.
    db_.Close();
    args.push_back("--merchant-key");
    args.push_back(pki + "merchant42.key");
    EXPECT_EQ(2, win32::run_with_input(SETKIT_INSTALL, args, std::string(kPin) + "\n"));
}

TEST_F(AcquirerKit, TheBookKeepsAuthorizationsAndBatchesInTheAcquirersTables) {
    Install();
    setkit::AcquirerBook book(context_);
    setkit::IssuedAuthorization issued;
    issued.lid_c.length = issued.lid_m.length = issued.xid.length = issued.auth_rrpid.length = 20;
    for (int i = 0; i < 20; ++i) {
        issued.lid_c.data[i] = static_cast<std::uint8_t>(i);
        issued.lid_m.data[i] = static_cast<std::uint8_t>(0x40 + i);
        issued.xid.data[i] = static_cast<std::uint8_t>(0x80 + i);
        issued.auth_rrpid.data[i] = static_cast<std::uint8_t>(0xC0 + i);
    }
    issued.language = "en ";
    issued.currency = 840;
    issued.amount = 1999;
    issued.exponent = 2;
    issued.approval_code = "123456";
    ASSERT_EQ(setkit::BookResult::kDone, book.RememberAuthorization(issued));
    setkit::IssuedAuthorization found;
    ASSERT_EQ(setkit::BookResult::kDone, book.FindAuthorization(issued.auth_rrpid, found));
    EXPECT_EQ(0, std::memcmp(issued.xid.data, found.xid.data, 20));
    EXPECT_EQ(0, std::memcmp(issued.lid_c.data, found.lid_c.data, 20));
    EXPECT_EQ(0, std::memcmp(issued.lid_m.data, found.lid_m.data, 20));
    EXPECT_EQ(20, found.xid.length);
    EXPECT_EQ("en ", found.language);
    EXPECT_EQ("123456", found.approval_code);
    EXPECT_EQ(1999u, found.amount);
    EXPECT_EQ(840u, found.currency);
    EXPECT_EQ(2, found.exponent);
    setkit::SetId other = issued.auth_rrpid;
    other.data[0] ^= 1;
    EXPECT_EQ(setkit::BookResult::kNo, book.FindAuthorization(other, found));

    const setkit::BatchKey batch{"MER-0042", 7};
    std::int32_t number = 0;
    ASSERT_EQ(setkit::BookResult::kDone, book.NextBatchNumber(number));
    EXPECT_EQ(1, number);
    EXPECT_EQ(setkit::BookResult::kDone, book.OpenBatch(batch, number));
    EXPECT_EQ(setkit::BookResult::kNo, book.OpenBatch(batch, 5));
    // Another merchant's batch of the same number is its own.
    std::int32_t open = 0;
    EXPECT_EQ(setkit::BookResult::kNo, book.FindBatch({"MER-0043", 7}, open));
    EXPECT_EQ(setkit::BookResult::kDone, book.FindBatch(batch, open));
    EXPECT_EQ(1, open);
    EXPECT_EQ(setkit::BookResult::kDone, book.CloseBatch(batch));
    EXPECT_EQ(setkit::BookResult::kNo, book.CloseBatch(batch));
    // A new run of the program goes on from the numbers the table holds.
    setkit::AcquirerBook next_run(context_);
    ASSERT_EQ(setkit::BookResult::kDone, next_run.NextBatchNumber(number));
    EXPECT_EQ(2, number);

    // A store that fails is a failure, not "not found".
    db_.ExecuteSQL("DROP TABLE AcqBacthAdmin");
    EXPECT_EQ(setkit::BookResult::kFailed, book.FindBatch(batch, open));
    EXPECT_LT(0, g_calls.reports);
}

// The merchant's kit of the test PKI on a data source of its own, for the messages it sends.
std::vector<std::string> g_sent;
int KeepSent(setkit::ToolkitAppContext&, void*, const std::uint8_t* bytes, std::uint32_t length) {
    g_sent.emplace_back(reinterpret_cast<const char*>(bytes), length);
    return 0;
}

TEST_F(AcquirerKit, CapturesAndBatchesOfTheMerchantAreAnsweredAndKept) {
    const std::string pki = SETPKI_DIR "/";
    db_.Close();
    std::vector<std::string> args{SETKIT_INSTALL, "DSN=AcqServ", "--acquirer", "--iterations",
                                  "1000"};
    for (const auto& [flag, file] :
         std::vector<std::pair<std::string, std::string>>{{"--gateway-key", "gateway.key"},
                                                          {"--gateway-cert", "gateway.der"},
                                                          {"--ca-cert", "pca.der"},
                                                          {"--exchange-key", "gateway.key"},
                                                          {"--exchange-cert", "gateway.der"},
                                                          {"--trust-cert", "root.der"},
                                                          {"--trust-cert", "bca.der"},
                                                          {"--trust-cert", "gca.der"},
                                                          {"--trust-cert", "mca.der"},
                                                          {"--merchant-cert", "merchant42x.der"}}) {
        args.push_back(flag);
        args.push_back(pki + file);
    }
    ASSERT_EQ(0, win32::run_with_input(SETKIT_INSTALL, args, std::string(kPin) + "\n"));

    // The merchant asks to capture an authorization of its own.
    {
        std::ofstream ini(std::getenv("ODBCINI"), std::ios::app);
        ini << "\n[Merchant]\nDriver=SQLite3\nDatabase=" << (folder_ / "merchant.db").string()
            << "\n";
    }
    gwodbc::CDatabase merchant_db;
    ASSERT_TRUE(merchant_db.OpenEx("DSN=Merchant"));
    setkit::Callouts callouts;
    callouts.send_message = &KeepSent;
    setkit::ToolkitAppContext merchant;
    merchant.hdbc = merchant_db.m_hdbc;
    merchant.callouts = &callouts;
    ASSERT_EQ(0, setkit::Install(merchant, Bytes("m-pin"), {1000}));
    setkit::Toolkit* merchant_kit = nullptr;
    ASSERT_EQ(0, setkit::Startup(merchant, Bytes("m-pin"), merchant_kit));
    auto file = [&](const std::string& name) {
        std::ifstream in(pki + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto key = [&](const char* name) {
        const std::string der = (folder_ / (std::string(name) + ".der")).string();
        EXPECT_EQ(0, std::system(
                         ("openssl pkey -in " + pki + name + " -outform DER -out " + der).c_str()));
        std::ifstream in(der, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string signature_key = key("merchant42.key"), exchange_key = key("merchant42x.key"),
                      signature = file("merchant42.der"), exchange = file("merchant42x.der"),
                      gateway = file("gateway.der");
    std::vector<std::string> chain;
    for (const char* name : {"mca.der", "gca.der", "bca.der", "root.der"})
        chain.push_back(file(name));
    setkit::MerchantCertificates certificates;
    certificates.key = Bytes(signature_key);
    certificates.signature = Bytes(signature);
    certificates.gateway = Bytes(gateway);
    certificates.key_exchange_key = Bytes(exchange_key);
    certificates.key_exchange = Bytes(exchange);
    for (const auto& der : chain) certificates.chain.push_back(Bytes(der));
    ASSERT_EQ(0, setkit::LoadMerchantCertificates(merchant, merchant_kit, certificates));

    setkit::IssuedAuthorization issued;
    issued.lid_c.length = issued.lid_m.length = issued.xid.length = issued.auth_rrpid.length = 20;
    std::memset(issued.lid_c.data, 0x11, 20);
    std::memset(issued.lid_m.data, 0x12, 20);
    std::memset(issued.xid.data, 0x13, 20);
    std::memset(issued.auth_rrpid.data, 0x14, 20);
    issued.language = "en";
    issued.currency = 840;
    issued.amount = 1500;
    issued.exponent = 2;
    issued.approval_code = "123456";
    ASSERT_EQ(0, setkit::StoreAuthRecord(
                     merchant, {issued.xid, issued.auth_rrpid, issued.lid_m, issued.amount}));
    setkit::CaptureRequestData capture;
    capture.lid_c = issued.lid_c;
    capture.lid_m = issued.lid_m;
    capture.xid = issued.xid;
    capture.auth_rrpid = issued.auth_rrpid;
    capture.language = {1, 2, "en"};
    capture.merchant_id = {1, 8, "MER-0042"};
    capture.terminal_id = {1, 8, "00000001"};
    capture.currency = 840;
    capture.amount = 1500;
    capture.exponent = 2;
    g_sent.clear();
    ASSERT_EQ(0, setkit::CaptureRequest(merchant, merchant_kit, capture));
    setkit::BatchAdminRequestData batch;
    batch.batch_id = 7;
    batch.merchant_id = capture.merchant_id;
    batch.terminal_id = capture.terminal_id;
    batch.brand_id = {1, 4, "VISA"};
    batch.acquirer_bin = {1, 6, "000042"};
    for (const std::int32_t operation : {setkit::kBatchOpen, setkit::kBatchClose}) {
        batch.operation = operation;
        ASSERT_EQ(0, setkit::BatchAdminRequest(merchant, merchant_kit, batch));
    }
    setkit::Shutdown(merchant, merchant_kit);
    merchant_db.Close();
    const std::vector<std::string> sent = g_sent;
    ASSERT_EQ(3u, sent.size());

    // The gateway issued that authorization; the program captures it.
    ASSERT_TRUE(db_.OpenEx("DSN=AcqServ"));
    record_.SetConnection(db_.m_hdbc);
    setkit::AcquirerBook book(context_);
    ASSERT_EQ(setkit::BookResult::kDone, book.RememberAuthorization(issued));
    // What the program answers to a message: the answer's kind and wrapper header.
    const fs::path msgs = folder_ / "msgs";
    fs::create_directories(msgs);
    auto through = [&](const std::string& message, setkit::WrapperHeader& header) {
        std::ofstream(msgs / "mer.acq", std::ios::binary) << message;
        EXPECT_EQ(0, win32::run_with_input(
                         ACQUIRER_PROGRAM,
                         {ACQUIRER_PROGRAM, "-", "AcqServ", msgs.string() + "/", "acq", "mer"},
                         std::string(kPin) + "\n"));
        std::ifstream in(msgs / "acq.mer", std::ios::binary);
        const std::string answer((std::istreambuf_iterator<char>(in)), {});
        setkit::Pool* pool = nullptr;
        EXPECT_EQ(0, setkit::CreatePool(pool));
        int kind = 0;
        setkit::DecodeWrapper(pool, Bytes(answer), kind, header);
        setkit::DestroyPool(pool);
        return kind;
    };
    setkit::WrapperHeader header;
    EXPECT_EQ(setkit::kCapRes, through(sent[0], header));
    // The capture answered is a row of its own, under the CapRes's RRPID.
    EXPECT_EQ(std::vector<std::string>{setkit::IdText(header.rrpid) + "|CapRes"},
              Rows(db_.m_hdbc, "SELECT caprrpid, msgstate FROM AcqCapTrans"));

    // The merchant's batch opens and closes in AcqBacthAdmin.
    for (const auto& [message, state] :
         std::vector<std::pair<std::string, std::string>>{{sent[1], "open"}, {sent[2], "closed"}}) {
        EXPECT_EQ(setkit::kBatchAdminRes, through(message, header)) << state;
        EXPECT_EQ(std::vector<std::string>{"7|MER-0042|" + state},
                  Rows(db_.m_hdbc, "SELECT batchid, mertermidasn1, msg_state FROM AcqBacthAdmin"));
    }
}

}  // namespace
