// The jobs that need a login, and the operations under every job, run in the test's process with
// the login dialog answered by a script.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "common/file_helpers.h"
#include "dbtool/database_utility.h"
#include "dbtool/progress.h"
#include "dbtool/utility_dialog.h"
#include "dbtool_fixture.h"
#include "frame.h"

namespace {

using dbtool_test::UtilityTest;

const std::string kUpdateQuestion =
    "You are about to update your Tessaro database to version 2.5.\nAre you sure you want to do "
    "this?";

// One press of a button in the login dialog: OK with these entries, or Cancel.
struct Press {
    std::string user, password, data_source;
    bool cancel = false;
};

struct LoginScript {
    std::deque<Press> presses;
    std::vector<std::string> seen_users, seen_passwords, seen_selected;
    bool operator()(fwd::CDatabaseLoginDlg& dialog) {
        dialog.OnInitDialog();
        seen_users.push_back(dialog.user_name);
        seen_passwords.push_back(dialog.password);
        seen_selected.push_back(dialog.SelectedDataSource());
        while (!presses.empty()) {
            const Press p = presses.front();
            presses.pop_front();
            if (p.cancel) return false;
            dialog.user_name = p.user;
            dialog.password = p.password;
            const auto& list = dialog.data_sources;
            const auto at = std::find(list.begin(), list.end(), p.data_source);
            dialog.selection = at == list.end() ? -1 : static_cast<int>(at - list.begin());
            if (dialog.OnOk()) return true;
        }
        return false;
    }
};

fwd::LoginPrompt Prompt(LoginScript& script) {
    return [&script](fwd::CDatabaseLoginDlg& d) { return script(d); };
}

TEST_F(UtilityTest, CreateMakesTheTablesAndKeepsTheLoginForTheServer) {
    LoginScript script;
    script.presses = {{"tess", "secret", "TessaroDB"}};
    fwd::CDatabaseUtilityApp(Prompt(script)).Run("-create");
    const std::string question =
        "This will create tables and indecies in your database.\nAre you sure you want to do this?";
    EXPECT_EQ((std::vector<std::string>{question, "The Tessaro tables were created successfully."}),
              boxes_);
    EXPECT_EQ("50\n", Query("select count(*) from pragma_table_info('YV_TRANSACTION')"));
    EXPECT_EQ("SOURCE_IP_ADDRESS\n",
              Query("select name from pragma_table_info('YV_TRANSACTION') where cid = 49"));
    EXPECT_EQ("DB_STATUS\nMESSAGE\nSETTLEMENT\nYV_TRANSACTION\n",
              Query("select name from sqlite_master where type = 'table' order by name"));
    EXPECT_EQ("3\n", Query("select count(*) from sqlite_master where type = 'index'"));
    const std::string sql = Query("select group_concat(sql, ' ') from sqlite_master");
    EXPECT_NE(std::string::npos, sql.find("PURCHASE_AMOUNT double,TOTAL_PURCHASE_AMOUNT double"));
    EXPECT_NE(std::string::npos, sql.find("(TOTAL_TRANSACTIONS double,OLDEST_TRANSACTION double)"));
    EXPECT_EQ("0.0|0.0\n", Query("select * from DB_STATUS"));

    fwd::CRegistryAccess key;
    key.SetBaseKey(fwd::kServerSettingsKey);
    EXPECT_EQ("TessaroDB", key.GetString("", "DatasourceName"));
    EXPECT_EQ("tess", key.GetString("", "DatabaseUsername"));
    const std::string stored = key.GetString("", "DatabasePassword");
    ASSERT_EQ(6u, stored.size());
    const fwd::Bytes clear = fwd::UnscrambleBuffer(fwd::Bytes(stored.begin(), stored.end()));
    EXPECT_EQ("secret", std::string(clear.begin(), clear.end()));
    EXPECT_EQ("secret", fwd::CServerSettings().GetDatabasePassword());

    // Again: the data source refuses every table and index, and says why.
    boxes_.clear();
    script.presses = {{"tess", "secret", "TessaroDB"}};
    fwd::CDatabaseUtilityApp(Prompt(script)).Run("-create");
    ASSERT_EQ(9u, boxes_.size());
    EXPECT_NE(std::string::npos, boxes_[1].find("already exists")) << boxes_[1];
    EXPECT_EQ("The Tessaro tables were not successfully created.", boxes_.back());
}

TEST_F(UtilityTest, APasswordTheServerCannotReadIsNotKept) {
    // The scrambler's first byte is 0x3C: a password starting with '<' scrambles to a zero.
    LoginScript script;
    script.presses = {{"tess", "<secret", "TessaroDB"}};
    fwd::CDatabaseUtilityApp(Prompt(script)).Run("-create");
    EXPECT_EQ("The database password cannot be kept in the server settings. Choose another "
              "password.",
              boxes_.back());
    fwd::CServerSettings settings;
    EXPECT_EQ("TessaroDB", settings.GetDatasourceName());
    EXPECT_EQ("tess", settings.GetDatabaseUsername());
    EXPECT_EQ("", settings.GetDatabasePassword());
}

TEST_F(UtilityTest, TheLoginRefusesMissingEntriesAndReopensAfterAFailedConnection) {
    fwd::CServerSettings().SetDatasourceName("tessarodb");
    fwd::CServerSettings().SetDatabaseUsername("tess");
    LoginScript script;
    // A second source whose driver is missing: its connection fails.
    std::ofstream(folder_ + "/odbc.ini", std::ios::app) << "[Broken]\nDriver=NoSuchDriver\n";
    script.presses = {{"", "x", "TessaroDB"}, {"tess", "", "TessaroDB"}, {"tess", "x", ""},
                      {"tess", "typed", "Broken"}, {"tess", "typed", "TessaroDB"}};
    fwd::CDatabaseUtilityApp app(Prompt(script));
    app.LoadSettingsDefaults();
    EXPECT_EQ(1, app.ConnectWithLogin());
    EXPECT_EQ("TessaroDB", app.DataSourceName());
    ASSERT_EQ(4u, boxes_.size());
    EXPECT_EQ("Please enter a user name.", boxes_[0]);
    EXPECT_EQ("Please enter a password.", boxes_[1]);
    EXPECT_EQ("Please specify a datasource name.", boxes_[2]);
    EXPECT_NE(std::string::npos, boxes_[3].find("[unixODBC]")) << boxes_[3];
    EXPECT_EQ(std::string::npos, boxes_[3].find("typed"));
    // The second showing keeps what was typed and selects the preset source again.
    EXPECT_EQ((std::vector<std::string>{"tess", "tess"}), script.seen_users);
    EXPECT_EQ((std::vector<std::string>{"", "typed"}), script.seen_passwords);
    EXPECT_EQ((std::vector<std::string>{"TessaroDB", "TessaroDB"}), script.seen_selected);

    boxes_.clear();
    script.presses = {{"", "", "", true}};
    fwd::CDatabaseUtilityApp(Prompt(script)).Run("-create");
    EXPECT_EQ(std::vector<std::string>{"Tessaro is unable to log into the database. The tables "
                                       "have not been created."},
              boxes_);
}

TEST_F(UtilityTest, TheReportProgramsRuleKeepsTheDialogOpenForThreeAttempts) {
    fwd::CODBCConnection connection(fwd::WrapperVariant::kReports);
    fwd::CDatabaseLoginDlg dialog(connection, fwd::LoginRetryRule::kThreeAttempts);
    dialog.user_name = "tess";
    dialog.preset_data_source = "Tess";
    dialog.OnInitDialog();
    EXPECT_EQ(fwd::CDatabaseLoginDlg::Field::kPassword, dialog.focus);
    ASSERT_EQ("TessaroDB", dialog.SelectedDataSource());
    dialog.data_sources[0] = "Missing";  // a source that went away after the list was made
    dialog.password = "secret";
    EXPECT_FALSE(dialog.OnOk());
    EXPECT_FALSE(dialog.OnOk());
    EXPECT_TRUE(dialog.OnOk());
    EXPECT_FALSE(dialog.Connected());
    EXPECT_EQ(3u, boxes_.size());
    fwd::CDatabaseLoginDlg again(connection, fwd::LoginRetryRule::kThreeAttempts);
    again.user_name = "tess";
    again.password = "secret";
    again.OnInitDialog();
    again.selection = 0;
    EXPECT_TRUE(again.OnOk());
    EXPECT_TRUE(again.Connected());
    EXPECT_EQ("", connection.GetConnectValue("PWD"));
}

TEST_F(UtilityTest, UpdateBringsAnOldTransactionTableTo25) {
    std::string columns;
    {
        // The 41 columns before 2.5, from the table's own list.
        MakeTables();
        const std::string names =
            Query("select group_concat(name || ' ' || type, ', ') from (select * from "
                  "pragma_table_info('YV_TRANSACTION') where cid < 41)");
        columns = names.substr(0, names.size() - 1);
        Exec("drop table YV_TRANSACTION; drop table DB_STATUS; create table \"TRANSACTION\" (" +
             columns + "); insert into \"TRANSACTION\" (TRANSACTION_CODE, CARD_HOLDER_NAME) values "
                       "('20', 'O''Hara')");
    }
    LoginScript script;
    script.presses = {{"tess", "secret", "TessaroDB"}};
    fwd::CDatabaseUtilityApp(Prompt(script)).Run("-update");
    EXPECT_EQ((std::vector<std::string>{kUpdateQuestion, "Tessaro database update completed."}),
              boxes_);
    EXPECT_EQ("20|O'Hara|NULL\n",
              Query("select TRANSACTION_CODE, CARD_HOLDER_NAME, SOURCE_IP_ADDRESS from "
                    "YV_TRANSACTION"));
    EXPECT_EQ("50\n", Query("select count(*) from pragma_table_info('TRANSACTION')"));
    EXPECT_EQ("CARD_HOLDER_ID_CODE|varchar(1)\nOPTIONAL_AMOUNT|double\n",
              Query("select name, type from pragma_table_info('TRANSACTION') where cid in (41, "
                    "43)"));
    EXPECT_EQ("0.0|0.0\n", Query("select * from DB_STATUS"));

    // On a 2.5 database nothing is added and DB_STATUS stays.
    Exec("update DB_STATUS set TOTAL_TRANSACTIONS = 7");
    boxes_.clear();
    script.presses = {{"tess", "secret", "TessaroDB"}};
    fwd::CDatabaseUtilityApp(Prompt(script)).Run("-update");
    EXPECT_EQ((std::vector<std::string>{kUpdateQuestion,
                                        "An error occurred creating the YV_TRANSACITON "
                                        "synonym.\nThe synonym may already exist.",
                                        "Tessaro database update completed."}),
              boxes_);
    EXPECT_EQ("50\n", Query("select count(*) from pragma_table_info('TRANSACTION')"));
    EXPECT_EQ("7.0|0.0\n", Query("select * from DB_STATUS"));

    answers_ = {win32::kIdCancel};
    boxes_.clear();
    script.presses = {{"tess", "secret", "TessaroDB"}};
    fwd::CDatabaseUtilityApp(Prompt(script)).Run("-update");
    EXPECT_EQ("Tessaro database update aborted.", boxes_.back());
}

TEST_F(UtilityTest, UpdateOnA25DatabaseAddsNothing) {
    MakeTables();
    Exec("update DB_STATUS set TOTAL_TRANSACTIONS = 7");
    LoginScript script;
    script.presses = {{"tess", "secret", "TessaroDB"}};
    fwd::CDatabaseUtilityApp(Prompt(script)).Run("-update");
    EXPECT_EQ((std::vector<std::string>{kUpdateQuestion, "Tessaro database update completed."}),
              boxes_);
    EXPECT_EQ("7.0|0.0\n", Query("select * from DB_STATUS"));
}

class Operations : public UtilityTest {
  protected:
    void SetUp() override {
        UtilityTest::SetUp();
        MakeTables();
        ASSERT_EQ(0, connection_.Connect("TessaroDB", "", ""));
    }
    void TearDown() override {
        connection_.Disconnect();
        fwd::CCancelProgressDlg::SetEventPump({});
        UtilityTest::TearDown();
    }
    fwd::CODBCConnection connection_{fwd::WrapperVariant::kUtility};
    fwd::CDatabaseUtilityDlg dialog_{connection_};
};

TEST_F(Operations, ImportStopsAtTheFirstBadLineAndKeepsWhatWentIn) {
    const std::string good =
        "T20" + std::string(7, '\x1E') + "1998-07-14 16:05:00" + std::string(8, '\x1E') +
        "1234\x1E" "1234\x1E" "0" + std::string(9, '\x1E') + "O'Hara" + std::string(23, '\x1E');
    ASSERT_EQ(49, std::count(good.begin(), good.end(), '\x1E'));
    const std::string short_line = "T" + std::string(48, '\x1E');
    const struct {
        std::string bytes;
        int result;
        const char* box;
        const char* rows;
    } cases[] = {
        {"X\r\n" + good + "\r\n", -1, "Corrupt import file.  Aborting import.\nRow number: 1",
         "0\n"},
        {good + "\r\n" + good + "\n" + short_line + "\r\n" + good, -1,
         "Corrupt import file entry, aborting import.\nRow number: 3", "2\n"},
        {good + "\n\n", -1, "Corrupt import file.  Aborting import.\nRow number: 2", "1\n"},
        {good + "\r\n" + good.substr(0, good.size() - 5) + std::string(1100, 'x') + "\r\n", -1,
         "Corrupt import file entry, aborting import.\nRow number: 2", "1\n"},
        {"T1" + std::string(7, '\x1E') + "1998-07-14" + std::string(42, '\x1E') + "\r\n", -1,
         "Database insert entry, aborting import.\nRow number: 1", "0\n"},
        {good + "\r\n" + good, 0, "", "2\n"},
    };
    for (const auto& c : cases) {
        Exec("delete from YV_TRANSACTION");
        boxes_.clear();
        WriteFile(folder_ + "/in.yvd", c.bytes);
        EXPECT_EQ(c.result, dialog_.ImportFile(folder_ + "/in.yvd")) << c.box;
        EXPECT_EQ(c.box, boxes_.empty() ? "" : boxes_[0]);
        EXPECT_EQ(c.rows, Query("select count(*) from YV_TRANSACTION")) << c.box;
    }
    EXPECT_EQ("20|O'Hara|12.34|12.34||1998-07-14 16:05:00\n",
              Query("select TRANSACTION_CODE, CARD_HOLDER_NAME, PURCHASE_AMOUNT, "
                    "TOTAL_PURCHASE_AMOUNT, BATCH_ID, TRANSACTION_DATE_TIME from YV_TRANSACTION "
                    "limit 1"));
}

TEST_F(Operations, ACancelledImportKeepsTheRowsBeforeIt) {
    Exec("insert into MESSAGE values (1, '1998-07-14 16:05:00', 'E5010', 'text', 'here')");
    ASSERT_EQ(0, dialog_.ExportRange("", "", folder_ + "/one.yvd"));
    const std::string line = ReadFile(folder_ + "/one.yvd");
    std::string many;
    for (int i = 0; i < 2500; ++i) many += line;
    WriteFile(folder_ + "/many.yvd", many);
    Exec("delete from MESSAGE");
    int steps = 0;
    fwd::CCancelProgressDlg::SetEventPump([&](fwd::CCancelProgressDlg& p) {
        if (++steps == 2 * 1500) p.Cancel();
    });
    EXPECT_EQ(-2, dialog_.ImportFile(folder_ + "/many.yvd"));
    EXPECT_EQ(std::vector<std::string>{"User cancelled import."}, boxes_);
    EXPECT_EQ("1499\n", Query("select count(*) from MESSAGE"));
}

TEST_F(Operations, ExportWritesOwnerOnlyLinesThatImportBack) {
    AddTransactions(3, 900000000, "O'Hara");
    Exec("insert into SETTLEMENT (SERVER_ID, BATCH_ID, SETTLE_DATE_TIME) values ('001', '3', "
         "'1998-07-14 16:05:00');"
         "insert into MESSAGE values (1, '1998-07-14 16:05:00', 'E5010', 'one\ntwo', 'here');"
         "update YV_TRANSACTION set BATCH_ID = '0' where TESSARO_SEQUENCE_NUMBER = '100001';"
         "update YV_TRANSACTION set BATCH_ID = '007' where TESSARO_SEQUENCE_NUMBER = '100002'");
    const std::string path = folder_ + "/out.yvd";
    ASSERT_EQ(0, dialog_.ExportRange("", "", path));
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    const std::string bytes = ReadFile(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        ASSERT_NE(std::string::npos, end);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(5u, lines.size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ('T', lines[i][0]);
    EXPECT_EQ('S', lines[3][0]);
    EXPECT_EQ("M1.0\x1E" "1998-07-14 16:05:00\x1E" "E5010\x1Eone two\x1Ehere", lines[4]);
    // BATCH_ID: 1, 0, 007 export as 1, 0, 7.
    for (const auto& [line, batch] : {std::pair{0, "\x1E" "1\x1E"}, {1, "\x1E" "0\x1E"},
                                      {2, "\x1E" "7\x1E"}})
        EXPECT_NE(std::string::npos, lines[line].find(std::string("1234\x1E") + "00" + batch))
            << line;

    Exec("delete from YV_TRANSACTION; delete from SETTLEMENT; delete from MESSAGE");
    ASSERT_EQ(0, dialog_.ImportFile(path));
    EXPECT_TRUE(boxes_.empty()) << boxes_[0];
    // BATCH_ID 0 comes back as '', 007 as 7; the rest as it was.
    EXPECT_EQ("1\n\n7\n",
              Query("select BATCH_ID from YV_TRANSACTION order by TESSARO_SEQUENCE_NUMBER"));
    EXPECT_EQ("O'Hara|12.34|0.0\n",
              Query("select distinct CARD_HOLDER_NAME, PURCHASE_AMOUNT, TOTAL_PURCHASE_AMOUNT "
                    "from YV_TRANSACTION"));
    EXPECT_EQ("001|3||1998-07-14 16:05:00\n",
              Query("select SERVER_ID, BATCH_ID, RESPONSE_CODE, SETTLE_DATE_TIME from SETTLEMENT"));
    EXPECT_EQ("1.0|E5010|one two\n", Query("select SERVER_ID, CODE, MESSAGE from MESSAGE"));
}

TEST_F(Operations, PurgeDeletesTheRangeOfEachTable) {
    AddTransactions(5, 900000000);
    const std::string third = Query("select TRANSACTION_DATE_TIME from YV_TRANSACTION order by "
                                    "TRANSACTION_DATE_TIME limit 1 offset 2");
    const std::string cut = third.substr(0, third.size() - 1);
    Exec("insert into MESSAGE values (1, '1990-01-01 00:00:00', 'E1', 'old', 'x');"
         "insert into MESSAGE values (1, '2090-01-01 00:00:00', 'E2', 'new', 'x')");
    dialog_.PurgeRange("", cut);
    EXPECT_EQ("2\n", Query("select count(*) from YV_TRANSACTION"));
    EXPECT_EQ("E2\n", Query("select CODE from MESSAGE"));
    dialog_.PurgeRange(cut, "");
    EXPECT_EQ("0\n", Query("select count(*) from YV_TRANSACTION"));
    EXPECT_EQ(std::vector<std::string>{}, boxes_);
}

TEST_F(Operations, TheScriptHoldsTheStatementsAndFileErrorsAreNamed) {
    const std::string path = folder_ + "/YVTables.sql";
    ASSERT_EQ(1, dialog_.WriteTableScript(path));
    const std::string script = ReadFile(path);
    EXPECT_EQ(0u, script.find("\\*\r\n\r\n     Tessaro Table Creation SQL Scripts\r\n\r\n*\\\r\n"));
    EXPECT_NE(std::string::npos, script.find("\r\nCREATE TABLE DB_STATUS (TOTAL_TRANSACTIONS "
                                             "double,OLDEST_TRANSACTION double)\r\n\r\n"));
    EXPECT_NE(std::string::npos,
              script.find("INSERT INTO DB_STATUS VALUES ( 0, 0 )\r\n\r\n\\* Table index creation "
                          "scripts *\\\r\nCREATE INDEX I_BATCHGROUP_TRANSACTION ON "
                          "YV_TRANSACTION (BATCH_ID, GROUP_ID, DRAFT_ID)\r\n\r\n"));
    EXPECT_EQ(0, dialog_.WriteTableScript(folder_ + "/none/YVTables.sql"));
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ("File directory path is invalid\n", boxes_[0]);
    // The other causes come through the opening seam: the tests may run as root.
    const struct {
        int error;
        std::string message;
    } causes[] = {
        {ENOTDIR, "File directory path is invalid\n"},
        {EMFILE, "Too many files open\n"},
        {ENFILE, "Too many files open\n"},
        {EACCES, "Access Denied to file: " + path + "\n"},
        {EPERM, "Access Denied to file: " + path + "\n"},
        {EROFS, "Access Denied to file: " + path + "\n"},
        {EIO, "Disk I/O error\n"},
        {ENOSPC, "Disk Full\n"},
        {EDQUOT, "Disk Full\n"},
        {EISDIR, "Unable to access file: " + path + "\n"},
        {ENAMETOOLONG, "Unable to access file: " + path + "\n"},
    };
    for (const auto& c : causes) {
        boxes_.clear();
        dialog_.openScriptFile = [&](const std::string&) {
            errno = c.error;
            return -1;
        };
        EXPECT_EQ(0, dialog_.WriteTableScript(path));
        EXPECT_EQ(std::vector<std::string>{c.message}, boxes_) << c.error;
    }
}

TEST(DateTimeToTimestamp, DialogTextsBecomeTimestamps) {
    const struct {
        const char* date;
        const char* time;
        const char* timestamp;
    } cases[] = {
        {"07/01/1998", "12:00:00 PM", "1998-07-01 12:00:00"},
        {"07/01/1998", "12:30:00 AM", "1998-07-01 00:30:00"},
        {"7/1/98", "01:02:03 PM", "1998-07-01 13:02:03"},
        {"7/1/05", "11:59:59 AM", "2005-07-01 11:59:59"},
        {"7/1/1998", "12:00:00 PM", "1998-07-01 12:00:00"},
        {"12/31/1999", "23:00:00", "1999-12-31 23:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.timestamp, fwd::DateTimeToTimestamp(c.date, c.time)) << c.date << c.time;
}

}  // namespace
