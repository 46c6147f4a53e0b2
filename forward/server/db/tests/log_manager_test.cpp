#include "db/log_manager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "forward_db/data_source.h"
#include "record/transaction_types.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;
using fwd::LoggedTransaction;
namespace yv = fwd::yv;

struct Event {
    std::uint32_t id;
    int type;
    std::vector<std::string> strings;
};

struct Application : fwd::LogApplication {
    std::string folder, tessaro_id = "001", data_source = "TessaroDB";
    std::int32_t trace = 0;
    std::vector<Event> events;
    void LogEvent(std::uint32_t id, int type, const std::vector<std::string>& strings,
                  std::string_view) override {
        events.push_back({id, type, strings});
    }
    std::string GetTessaroID() override { return tessaro_id; }
    std::int32_t GetTraceValue() override { return trace; }
    std::string GetDatasourceName() override { return data_source; }
    std::string GetDatabaseUsername() override { return "tessaro"; }
    std::string GetDatabasePassword() override { return "wendaro"; }
    std::string FilesFolder() override { return folder + "/"; }
    int Count(std::uint32_t id) const {
        int n = 0;
        for (const auto& e : events) n += e.id == id;
        return n;
    }
};

// A purchase as the demonstration posport's ending "34" leaves it.
LoggedTransaction Purchase(const std::string& sequence) {
    LoggedTransaction t;
    t.code = 20;
    t[yv::kMerchantNumber] = "999999999911";
    t[yv::kStoreNumber] = "0011";
    t[yv::kAccountNumber] = "4111111111111134";
    t[yv::kExpirationDate] = "1228";
    t[yv::kPurchaseAmount] = "1234";
    t[yv::kTessaroSequenceNumber] = sequence;
    t[yv::kCardHolderName] = "O'Neil";
    t[yv::kSourceIpAddress] = "127.0.0.1";
    return t;
}

void Complete(LoggedTransaction& t) {
    t.state = 0;
    t[yv::kPresentationResponseCode] = "05";
    t[yv::kAuthorizationResponseCode] = "05";
    t[yv::kAuthorizationResponseMsg] = "DECLINE";
    t[yv::kApprovalCode] = "      ";
    t.date = "051231";
    t.time = "235959";
}

struct LogManager : ::testing::Test {
    fs::path dir;
    std::string file;
    Application app;
    std::unique_ptr<fwd::LOG_MANAGER> log;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-log-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        app.folder = dir.string();
        // The card data kept for the replay is sealed under a machine key of the test's own.
        ::setenv("ZOV_PROTECT_KEY_FILE", (dir / "machine.key").c_str(), 1);
        file = (dir / "tessaro.db").string();
        ASSERT_TRUE(forward_db::WriteDataSource(dir.string(), file));
        std::string error;
        ASSERT_TRUE(forward_db::CreateTables(file, &error)) << error;
        win32::clock::use_manual({2026, 12, 29, 10, 0, 0, 2});
        log = std::make_unique<fwd::LOG_MANAGER>(app);
    }
    void TearDown() override {
        log.reset();
        win32::clock::use_real();
        fs::remove_all(dir);
    }
    // The query's rows, columns "|"-separated, NULL as "NULL".
    std::string Query(const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
        std::string out;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* o, int n, char** values, char**) {
                auto& text = *static_cast<std::string*>(o);
                for (int i = 0; i < n; ++i)
                    text += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
                text += "\n";
                return 0;
            },
            &out, nullptr);
        sqlite3_close(db);
        return out;
    }
    std::string TessaroLog() {
        std::ifstream in(dir / "tessaro.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LogManager, APurchaseIsInsertedAsNewAndUpdatedWhenAnswered) {
    ASSERT_EQ(0, log->LogonDatabase());
    EXPECT_TRUE(log->IsConnected());
    LoggedTransaction t = Purchase("001000000010");
    ASSERT_EQ(0, log->LogTransaction(t));
    EXPECT_EQ(
        "20|NULL|001|0|NULL||NULL|2026-12-29 10:00:00|4111111111111134|1228|12.34|0.0|"
        "0.0|NULL|NULL|NULL|1|NULL|127.0.0.1\n",
        Query("select TRANSACTION_CODE, PRESENTATION_RESPONSE_CODE, SERVER_ID, POSPORT_ID, "
              "AUTHORIZATION_RESPONSE_CODE, APPROVAL_CODE, CARD_HOLDER_NAME, "
              "TRANSACTION_DATE_TIME, ACCOUNT_NUMBER, EXPIRATION_DATE, PURCHASE_AMOUNT, "
              "TOTAL_PURCHASE_AMOUNT, OPTIONAL_AMOUNT, BATCH_ID, DRAFT_ID, "
              "RETURNED_ACI, RETURN_STATUS, VALID_TRANSACTION, SOURCE_IP_ADDRESS "
              "from YV_TRANSACTION"));

    Complete(t);
    t.posport_id = 7;  // not rewritten: the row keeps the device that took it
    t[yv::kReturnedAci] = "YZ";
    ASSERT_EQ(0, log->LogTransaction(t));
    EXPECT_EQ("20|05|0|05|      |DECLINE|O'Neil|2005-12-31 23:59:59|12.34|||||Y|0|T|127.0.0.1\n",
              Query("select TRANSACTION_CODE, PRESENTATION_RESPONSE_CODE, POSPORT_ID, "
                    "AUTHORIZATION_RESPONSE_CODE, APPROVAL_CODE, AUTHORIZATION_RESPONSE_MSG, "
                    "CARD_HOLDER_NAME, TRANSACTION_DATE_TIME, PURCHASE_AMOUNT, BATCH_ID, "
                    "GROUP_ID, DRAFT_ID, CARD_TYPE, RETURNED_ACI, RETURN_STATUS, "
                    "VALID_TRANSACTION, SOURCE_IP_ADDRESS from YV_TRANSACTION"));
    EXPECT_TRUE(app.events.empty());
    EXPECT_FALSE(fs::exists(dir / "tessaro.log"));
}

TEST_F(LogManager, TheStateAndCodeChooseWhatIsWritten) {
    ASSERT_EQ(0, log->LogonDatabase());
    for (const char* seq : {"001000000001", "001000000002"})
        ASSERT_EQ(0, log->LogTransaction(Purchase(seq)));
    const std::string rows =
        "select TESSARO_SEQUENCE_NUMBER, RETURN_STATUS, VALID_TRANSACTION, "
        "APPROVAL_CODE, AUTHORIZATION_RESPONSE_MSG, TRANSACTION_DATE_TIME "
        "from YV_TRANSACTION order by 1";
    const std::string before = Query(rows);

    // Nothing applies: the other codes, completed predials, unknown states, manual
    // authorizations without a parent.
    struct Case {
        int state, code;
    };
    for (const Case c :
         {Case{1, 86}, Case{1, 10001}, Case{0, 86}, Case{0, 10000}, Case{3, 20}, Case{5, 20}}) {
        LoggedTransaction t = Purchase("001000000001");
        t.state = c.state;
        t.code = c.code;
        EXPECT_EQ(-2, log->LogTransaction(t)) << c.state << " " << c.code;
    }
    LoggedTransaction manual = Purchase("001000000009");
    manual.code = 10000;
    manual[yv::kApprovalCode] = "123456";
    EXPECT_EQ(0, log->LogTransaction(manual));
    EXPECT_EQ(before, Query(rows));
    EXPECT_EQ("2\n", Query("select count(*) from YV_TRANSACTION"));

    // A voice approval completes the parent.
    manual[yv::kParentSequenceNumber] = "001000000001";
    EXPECT_EQ(0, log->LogTransaction(manual));
    // A posport failure marks the row with its state and the record's time, the placeholder
    // date standing for now.
    win32::clock::advance_ms(60000);
    LoggedTransaction failed = Purchase("001000000002");
    failed.state = 8;
    failed.date = "991231";
    failed.time = "000000";
    EXPECT_EQ(0, log->LogTransaction(failed));
    EXPECT_EQ(
        "001000000001|1|NULL|123456|  MANUAL AUTH|2026-12-29 10:00:00\n"
        "001000000002|8|NULL||NULL|2026-12-29 10:01:00\n",
        Query(rows));

    // A reversal that the processor took ("00", "85") invalidates its parent; one it refused
    // does not.
    struct Reversal {
        const char* response;
        const char* parent;
        const char* valid;
    };
    for (const Reversal r :
         {Reversal{"05", "001000000001", "NULL"}, Reversal{"85", "", "NULL"},
          Reversal{"85", "001000000001", "F"}, Reversal{"00", "001000000002", "F"}}) {
        LoggedTransaction reversal = Purchase("001000000100");
        reversal.code = 23;
        reversal[yv::kParentSequenceNumber] = r.parent;
        ASSERT_EQ(0, log->LogTransaction(reversal));
        Complete(reversal);
        reversal[yv::kAuthorizationResponseCode] = r.response;
        EXPECT_EQ(0, log->LogTransaction(reversal));
        if (!*r.parent) continue;
        EXPECT_EQ(std::string(r.valid) + "\n",
                  Query(std::string("select VALID_TRANSACTION from YV_TRANSACTION where "
                                    "TESSARO_SEQUENCE_NUMBER = '") +
                        r.parent + "'"))
            << r.response;
    }
    EXPECT_TRUE(app.events.empty());
}

TEST_F(LogManager, AnEventIsReportedAndGetsAMessageRowUnlessItIsUntracedInformation) {
    ASSERT_EQ(0, log->LogonDatabase());
    log->LogMessage(fwd::kEventSqlExecute, "[LOG_MANAGER:InsertNewTransaction]", 1);
    // Information while "TraceValue" is 0: the event log only.
    log->LogMessage(fwd::kEventNoClientConnection, "[PSource:Trace]", 4);
    log->LogMessage(fwd::kEventNoClientConnection, "PSource::MakeConnection", 2, {"x"});
    app.trace = 1;
    app.tessaro_id = "A1";  // not a number: the numeric column takes NULL
    log->LogMessage(fwd::kEventInvalidMerchant, "[POSPORT_MANAGER:Find]", 4,
                    {"999999999999", "0011", "127.0.0.1"});
    log->LogMessage(fwd::kEventNoClientConnection, "[Other]", 3);
    EXPECT_EQ(
        "1.0|2026-12-29 10:00:00|E5010|Database SQL Execute error.  Please see "
        "tessaro.log|[LOG_MANAGER:InsertNewTransaction]\n"
        "1.0|2026-12-29 10:00:00|W1005|Unable to establish connection with "
        "client|PSource::MakeConnection\n"
        "NULL|2026-12-29 10:00:00|T1003|A transaction was received with an invalid "
        "merchant/store number.\nMerchant Number: 999999999999\nStore Number:0011\nSource "
        "IP Address: 127.0.0.1|[POSPORT_MANAGER:Find]\n"
        "NULL|2026-12-29 10:00:00|A1005|Unable to establish connection with client|[Other]\n",
        Query("select * from MESSAGE"));
    ASSERT_EQ(5u, app.events.size());
    EXPECT_EQ(4, app.events[1].type);
    EXPECT_EQ(std::vector<std::string>{"x"}, app.events[2].strings);
}

// The values go from the record by their columns; the carrying device gives the posport id.
TEST_F(LogManager, ARecordIsLoggedByItsFieldsColumns) {
    struct Sequence : fwd::SequenceSource {
        std::string Next() override { return "001000000042"; }
    } sequence;
    struct Device : fwd::CarrierDevice {
        int GetPosportId() const override { return 3; }
        bool GetStoreIndex(long, std::string&) const override { return false; }
        int NextDraftId() override { return 1; }
    } device;
    fwd::RecordContext context{&sequence, nullptr};
    fwd::CActivePurchase record(context);
    record.SetDevice(&device);
    record.SetMerchantNumber("999999999911");
    record.SetAccountNumber("4111111111111111");
    record.SetPurchaseAmount("500");
    record.SetUserDefined1("AB");
    record.SourceIPAddress = "127.0.0.1";
    ASSERT_EQ(0, log->LogonDatabase());
    ASSERT_EQ(0, log->LogTransaction(record));
    record.SetState(fwd::kStateCompleted);
    record.SetTransactionDate("051231");
    record.SetTransactionTime("235959");
    record.SetApprovalCode("PHONEY");
    record.SetReturnedACI("Y");
    ASSERT_EQ(0, log->LogTransaction(record));
    EXPECT_EQ(
        "20|3|999999999911|4111111111111111|5.0|AB|001000000042|PHONEY|Y|0|2005-12-31 "
        "23:59:59|127.0.0.1\n",
        Query("select TRANSACTION_CODE, POSPORT_ID, MERCHANT_NUMBER, ACCOUNT_NUMBER, "
              "PURCHASE_AMOUNT, USER_DEFINED_1, TESSARO_SEQUENCE_NUMBER, APPROVAL_CODE, "
              "RETURNED_ACI, RETURN_STATUS, TRANSACTION_DATE_TIME, SOURCE_IP_ADDRESS from "
              "YV_TRANSACTION"));
}

TEST_F(LogManager, ARefusedStatementIsInTessaroLogWithoutCardDataAndReported) {
    ASSERT_EQ(0, log->LogonDatabase());
    Query("drop table YV_TRANSACTION");
    LoggedTransaction t = Purchase("001000000010");
    // Kept for the replay, as a lost database would be: the caller hears -3.
    EXPECT_EQ(fwd::kSqlNotConnected, log->LogTransaction(t));
    const std::string text = TessaroLog();
    EXPECT_NE(std::string::npos, text.find("\n\n12/29/26 10:00:00: Error during SQL Operation:\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("insert into YV_TRANSACTION values ( '20', NULL, '001'"))
        << text;
    EXPECT_NE(std::string::npos, text.find("'1134', '(hidden)'")) << text;
    EXPECT_EQ(std::string::npos, text.find("4111111111111134")) << text;
    EXPECT_EQ(std::string::npos, text.find("1228")) << text;
    struct stat st {};
    ASSERT_EQ(0, ::stat((dir / "tessaro.log").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    ASSERT_EQ(2u, app.events.size());
    EXPECT_EQ(fwd::kEventSqlExecute, app.events[0].id);
    EXPECT_EQ(fwd::kEventDatabaseLost, app.events[1].id);
    EXPECT_EQ("E5010|[LOG_MANAGER:InsertNewTransaction]\n",
              Query("select CODE, LOCATION from MESSAGE"));
    EXPECT_FALSE(log->IsConnected());
    EXPECT_TRUE(fs::exists(dir / "yv_dberr.log"));
}

TEST_F(LogManager, LogonFailuresAreReportedByReason) {
    app.data_source = "NoSuchSource";
    EXPECT_EQ(1, log->LogonDatabase());
    EXPECT_FALSE(log->IsConnected());
    // A database file that cannot be opened is any other failure, with the driver's words.
    std::ofstream(dir / "odbc.ini", std::ios::app)
        << "[Unreachable]\nDriver=SQLite3\nDatabase=" << (dir / "none" / "x.db").string() << "\n";
    app.data_source = "Unreachable";
    EXPECT_EQ(3, log->LogonDatabase());
    ASSERT_EQ(2u, app.events.size());
    EXPECT_EQ(fwd::kEventLoginFailed, app.events[0].id);
    EXPECT_EQ(1, app.events[0].type);
    EXPECT_EQ(std::vector<std::string>{"Tessaro is configured with an invalid datasource. Please "
                                       "configure and restart Tessaro."},
              app.events[0].strings);
    ASSERT_EQ(1u, app.events[1].strings.size());
    EXPECT_EQ(0u, app.events[1].strings[0].find("Error During Logon: "))
        << app.events[1].strings[0];
    for (const auto& e : app.events) EXPECT_EQ(std::string::npos, e.strings[0].find("wendaro"));
    app.data_source = "TessaroDB";
    EXPECT_EQ(0, log->LogonDatabase());
    EXPECT_TRUE(log->IsConnected());
}

// Another connection holds SQLite's write lock while the driver would wait far longer than the
// 60 s the connection allows.
TEST_F(LogManager, AHungStatementLosesTheConnectionOnceAndKeepsTheStatementInTessaroLog) {
    ASSERT_EQ(0, log->LogonDatabase());
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &holder));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr));

    EXPECT_EQ(fwd::kSqlNotConnected, log->LogTransaction(Purchase("001000000010")));
    EXPECT_FALSE(log->IsConnected());
    const std::int64_t lost_at = win32::clock::elapsed_ms();
    LoggedTransaction t = Purchase("001000000010");
    Complete(t);
    EXPECT_EQ(fwd::kSqlNotConnected, log->LogTransaction(t));
    log->LogMessage(fwd::kEventSqlExecute, "[Elsewhere]", 1);
    EXPECT_EQ(lost_at, win32::clock::elapsed_ms());

    // Lost once; no execute error is reported for a lost connection.
    EXPECT_EQ(1, app.Count(fwd::kEventDatabaseLost));
    EXPECT_EQ(1, app.Count(fwd::kEventSqlExecute));
    const std::string text = TessaroLog();
    EXPECT_NE(std::string::npos, text.find("     , Not Connected to Database\ninsert into "
                                           "YV_TRANSACTION values ( '20', NULL, '001'"))
        << text;
    EXPECT_NE(std::string::npos, text.find("update YV_TRANSACTION set")) << text;
    EXPECT_NE(std::string::npos, text.find("insert into MESSAGE values ( 001, {ts '2026-12-29"))
        << text;
    // Every statement is kept for the replay, owner-only: the insert, the loss's message row,
    // the update and the later message.
    ASSERT_TRUE(fs::exists(dir / "yv_dberr.log"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(dir / "yv_dberr.log").permissions());

    {
        // The card number and the expiry date are kept sealed, not in clear.
        std::ifstream in(dir / "yv_dberr.log");
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(std::string::npos, kept.str().find("111111111113")) << kept.str();
        EXPECT_EQ(std::string::npos, kept.str().find("\tTH1228")) << kept.str();
        EXPECT_NE(std::string::npos, kept.str().find("\tTL")) << kept.str();
    }

    sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    fs::copy_file(dir / "yv_dberr.log", dir / "kept.log");
    // The next logon starts anew and replays them in order; what is logged meanwhile follows.
    ASSERT_EQ(0, log->LogonDatabase());
    EXPECT_TRUE(log->Replaying());
    EXPECT_EQ(fwd::kSqlSuccess, log->LogTransaction(Purchase("001000000011")));
    EXPECT_EQ("", Query("select * from YV_TRANSACTION"));
    for (int step = 0; step < 5 && log->Replaying(); ++step) log->ReplayStep();
    EXPECT_FALSE(log->Replaying());
    EXPECT_EQ("001000000010|05|0\n001000000011|NULL|1\n",
              Query("select TESSARO_SEQUENCE_NUMBER, AUTHORIZATION_RESPONSE_CODE, RETURN_STATUS "
                    "from YV_TRANSACTION order by rowid"));
    EXPECT_EQ("E5015|LOG_MANAGER::HandleDatabaseDisconnect\nE5010|[Elsewhere]\n",
              Query("select CODE, LOCATION from MESSAGE order by rowid"));
    EXPECT_FALSE(fs::exists(dir / "yv_dberr.log"));
    EXPECT_FALSE(fs::exists(dir / "yvrecover.dat"));

    // Killed before the count was written, the lines are replayed again: no row twice.
    const std::string rows = Query("select * from YV_TRANSACTION") + Query("select * from MESSAGE");
    fs::rename(dir / "kept.log", dir / "yv_dberr.log");
    ASSERT_EQ(0, log->LogonDatabase());
    for (int step = 0; step < 5 && log->Replaying(); ++step) log->ReplayStep();
    EXPECT_FALSE(log->Replaying());
    EXPECT_EQ(rows, Query("select * from YV_TRANSACTION") + Query("select * from MESSAGE"));
    EXPECT_EQ("4111111111111134|1228\n",
              Query("select distinct ACCOUNT_NUMBER, EXPIRATION_DATE from YV_TRANSACTION"));
}

TEST_F(LogManager, AKeptSettlementReplayedAgainIsStoredOnceAndASealThatDoesNotOpenIsRefused) {
    using V = fwd::SqlValue;
    const fwd::LoggedStatement settlement{
        "insert into SETTLEMENT values ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL) ",
        {V::Text("001"), V::Text("0"), V::Text("1001"), V::Text("00"),
         V::Timestamp("2026-12-29 00:00:00"), V::Text(""), V::Text("021"), V::Text("GB"),
         V::Text("ACCEPTED 00021"), V::Null()}};
    fwd::FailedStatementFile file(dir.string() + "/");
    ASSERT_TRUE(file.Append(settlement));
    fs::copy_file(dir / "yv_dberr.log", dir / "kept.log");
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(0, log->LogonDatabase());
        for (int step = 0; step < 3 && log->Replaying(); ++step) log->ReplayStep();
        EXPECT_FALSE(log->Replaying());
        // As if killed before the count was written: the same line again.
        if (run == 0) fs::copy_file(dir / "kept.log", dir / "yv_dberr.log");
    }
    EXPECT_EQ("001|0|1001|00\n",
              Query("select SERVER_ID, POSPORT_ID, BATCH_ID, RESPONSE_CODE from SETTLEMENT"));

    // Sealed under another machine's key, the card number cannot be opened: the line is
    // reported, not replayed as a wrong number.
    ASSERT_TRUE(file.Append({"insert into KEPT values ( ? )", {V::Account("4111111111111134")}}));
    ::setenv("ZOV_PROTECT_KEY_FILE", (dir / "other.key").c_str(), 1);
    Query("create table KEPT (V varchar(20))");
    ASSERT_EQ(0, log->LogonDatabase());
    EXPECT_EQ(1, app.Count(fwd::kEventRestoreStatements));
    for (int step = 0; step < 3 && log->Replaying(); ++step) log->ReplayStep();
    EXPECT_EQ("", Query("select V from KEPT"));
}

TEST_F(LogManager, AReplayRefusedPartWayResumesAtTheRefusedLine) {
    fwd::FailedStatementFile file(dir.string() + "/");
    const auto insert = [](const std::string& value) {
        return fwd::LoggedStatement{"insert into KEPT values ( ? )",
                                    {fwd::SqlValue::Text(value)}};
    };
    Query("create table KEPT (V varchar(20))");
    ASSERT_TRUE(file.Append(insert("one\ttab\nline\\")));
    ASSERT_TRUE(file.Append({"insert into MISSING values ( ? )", {fwd::SqlValue::Text("two")}}));
    ASSERT_TRUE(file.Append(insert("three")));
    ASSERT_TRUE(file.Append(insert("four")));
    ASSERT_TRUE(file.Append(insert("five")));
    {
        std::ofstream torn(dir / "yv_dberr.log", std::ios::app);
        torn << "insert into KEPT values ( ? )\tTWsix";  // no line end: a crash tore it
    }

    ASSERT_EQ(0, log->LogonDatabase());
    for (int step = 0; step < 5 && log->Replaying(); ++step) log->ReplayStep();
    EXPECT_FALSE(log->Replaying());
    EXPECT_EQ(1, app.Count(fwd::kEventReloadStatements));
    EXPECT_EQ(1, app.Count(fwd::kEventRestoreStatements));  // the torn line
    std::ifstream progress(dir / "yvrecover.dat");
    std::string count;
    std::getline(progress, count);
    EXPECT_EQ("1", count);

    Query("create table MISSING (V varchar(20))");
    ASSERT_EQ(0, log->LogonDatabase());
    for (int step = 0; step < 5 && log->Replaying(); ++step) log->ReplayStep();
    EXPECT_FALSE(log->Replaying());
    EXPECT_EQ("one\ttab\nline\\\nthree\nfour\nfive\n", Query("select V from KEPT"));
    EXPECT_EQ("two\n", Query("select V from MISSING"));
    EXPECT_FALSE(fs::exists(dir / "yv_dberr.log"));
    EXPECT_FALSE(fs::exists(dir / "yvrecover.dat"));
}

}  // namespace

namespace {

TEST_F(LogManager, ALookupReadsTheOneRowOfItsNumberBack) {
    ASSERT_EQ(0, log->LogonDatabase());
    LoggedTransaction parent = Purchase("001000000007");
    parent[yv::kOptionalAmount] = "250";
    ASSERT_EQ(0, log->LogTransaction(parent));
    Complete(parent);
    parent.batch_id = 1001;
    parent.draft_id = 17;
    ASSERT_EQ(0, log->LogTransaction(parent));
    Query("update YV_TRANSACTION set PURCHASE_AMOUNT = 12.5");

    fwd::RecordContext context;
    fwd::CTransactionRecord record(context);
    record.SetPresentationResponseCode("00");
    EXPECT_TRUE(log->LookupTransaction(record, "001000000007"));
    EXPECT_EQ("05", record.GetPresentationResponseCode());
    EXPECT_EQ("DECLINE", record.GetAuthorizationResponseMessage());
    EXPECT_EQ("4111111111111134", record.GetAccountNumber());
    EXPECT_EQ("1250", record.GetPurchaseAmount());
    EXPECT_EQ("250", record.GetOptionalAmount());
    EXPECT_EQ("O'Neil", record.GetCardHolderName());
    EXPECT_EQ("051231", record.GetTransactionDate());
    EXPECT_EQ("235959", record.GetTransactionTime());
    EXPECT_EQ(1001, record.GetBatchID());
    EXPECT_EQ(17, record.GetDraftID());
    EXPECT_EQ("127.0.0.1", record.SourceIPAddress);

    const struct {
        const char* sequence;
        const char* code;
    } missing[] = {{"001000000008", "XA"}, {"001000000007", "XB"}};
    ASSERT_EQ(0, log->LogTransaction(Purchase("001000000007")));  // a second row of the number
    for (const auto& m : missing) {
        fwd::CTransactionRecord other(context);
        EXPECT_FALSE(log->LookupTransaction(other, m.sequence));
        EXPECT_EQ(m.code, other.GetPresentationResponseCode());
    }
    EXPECT_TRUE(app.events.empty());
}

}  // namespace

namespace {

TEST_F(LogManager, ASettledBatchGetsItsRowAndARejectedItemIsMarkedByItsIds) {
    ASSERT_EQ(0, log->LogonDatabase());
    fwd::SettlementValues batch;
    batch.posport_id = 0;
    batch.batch_id = 1001;
    batch.response_code = "00";
    batch.open_date = "261229";
    batch.open_time = "000000";
    batch.cdc_batch_id = "021";
    batch.cdc_response_code = "GB";
    batch.cdc_response_message = "ACCEPTED 00021";
    batch.settle_date = "261229";
    batch.settle_time = "101500";
    ASSERT_EQ(0, log->LogSettlement(batch));
    EXPECT_EQ("001|0|1001|00|2026-12-29 00:00:00||021|GB|ACCEPTED 00021|2026-12-29 10:15:00|NULL\n",
              Query("select * from SETTLEMENT"));

    for (const char* seq : {"001000000001", "001000000002"}) {
        LoggedTransaction t = Purchase(seq);
        log->LogTransaction(t);
        Complete(t);
        t.batch_id = 1001;
        t.group_id = 1002;
        t.draft_id = seq[11] == '1' ? 100 : 101;
        log->LogTransaction(t);
    }
    ASSERT_EQ(0, log->LogBadTransaction(1001, 1002, 101, "Q3", "BAD AMOUNT"));
    EXPECT_EQ("001000000001|T|NULL|NULL\n001000000002|B|Q3|BAD AMOUNT\n",
              Query("select TESSARO_SEQUENCE_NUMBER, VALID_TRANSACTION, BAD_DATA_FIELD_NUMBER, "
                    "BAD_DATA_FIELD from YV_TRANSACTION order by 1"));
}

TEST_F(LogManager, TheDatabaseStatusIsReadAndAFailedReadIsMinusOne) {
    ASSERT_EQ(0, log->LogonDatabase());
    Query("update DB_STATUS set TOTAL_TRANSACTIONS = 45000, OLDEST_TRANSACTION = 10");
    EXPECT_EQ(45000, log->GetDBVolumeParam());
    EXPECT_EQ(10, log->GetDBAgeParam());
    Query("delete from DB_STATUS");
    EXPECT_EQ(-1, log->GetDBAgeParam());
    Query("drop table DB_STATUS");
    EXPECT_EQ(-1, log->GetDBVolumeParam());
    EXPECT_EQ(2, app.Count(fwd::kEventDatabaseSize));
    EXPECT_EQ("E5011|[LOG_MANAGER:GetDBAgeParam:FetchNextRow]\n"
              "E5011|[LOG_MANAGER:GetDBVolumeParam:Execute]\n",
              Query("select CODE, LOCATION from MESSAGE order by rowid"));
}

TEST_F(LogManager, AStatementThatCannotBeKeptIsReportedByTheCause) {
    std::ofstream(dir / "plain") << "x";
    const struct {
        std::string folder;
        int error;
        std::string store, restore;
    } cases[] = {
        {(dir / "plain").string() + "/", ENOTDIR, "Failed SQL Stmt file directory path is invalid\n",
         "Log directory path is invalid\n"},
        {(dir / "gone").string() + "/", ENOENT,
         "Can't find Failed SQL Stmt file: " + (dir / "gone").string() + "/yv_dberr.log\n",
         "Unable to access error log file: " + (dir / "gone").string() + "/yv_dberr.log\n"},
    };
    for (const auto& c : cases) {
        fwd::FailedStatementFile file(c.folder);
        EXPECT_FALSE(file.Append({"delete from KEPT", {}}));
        EXPECT_EQ(c.error, file.Error()) << c.folder;
        EXPECT_EQ(c.store, fwd::StoreFailureReason(file.Error(), file.LogPath()));
        EXPECT_EQ(c.restore, fwd::RestoreFailureReason(file.Error(), file.LogPath()));
    }
    EXPECT_EQ("Disk Full\n", fwd::StoreFailureReason(ENOSPC, "x"));
}

}  // namespace
