// The utility's jobs on a real PostgreSQL server through psqlODBC.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/name_value_list.h"
#include "common/odbc_connection.h"
#include "dbtool/server_settings.h"
#include "dbtool/database_utility.h"
#include "dbtool/utility_dialog.h"
#include "pgsql/pg_server.h"
#include "registry/registry.h"
#include "txdb/tables.h"
#include "win32/message_box.h"

namespace {

class Postgres : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start("tess", "secret")) << server_.Error();
        registry::set_root(server_.Folder() + "/registry");
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes_.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
    }
    void TearDown() override {
        win32::set_message_box_handler({});
        registry::set_root("");
    }
    // The login dialog answered once with tess / secret / TessaroPG.
    fwd::LoginPrompt Login() {
        return [](fwd::CDatabaseLoginDlg& d) {
            d.OnInitDialog();
            d.user_name = "tess";
            d.password = "secret";
            const auto at = std::find(d.data_sources.begin(), d.data_sources.end(), "TessaroPG");
            d.selection = at == d.data_sources.end() ? -1 : int(at - d.data_sources.begin());
            return d.OnOk();
        };
    }
    std::string Column(fwd::CODBCConnection& connection, const std::string& sql) {
        auto statement = connection.NewStatement();
        std::string all, text;
        if (statement->Execute(sql) != 0) return "error";
        while (statement->Fetch() == 0) {
            statement->GetColumnText(1, text);
            all += text + "\n";
        }
        return all;
    }

    pgsql::PgServer server_;
    std::vector<std::string> boxes_;
};

TEST_F(Postgres, OnlyTheRightPasswordLogsIn) {
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    EXPECT_EQ(-1, connection.Connect("TessaroPG", "tess", "wrong"));
    EXPECT_NE(std::string::npos, connection.ErrorText(SQL_NULL_HSTMT).find("password"));
    EXPECT_EQ(0, connection.Connect("TessaroPG", "tess", "secret"));
}

TEST_F(Postgres, CreateUsesTheServersTypesAndTheRowsGoBothWays) {
    fwd::CDatabaseUtilityApp(Login()).Run("-create");
    ASSERT_EQ("The Tessaro tables were created successfully.", boxes_.back());
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    ASSERT_EQ(0, connection.Connect("TessaroPG", "tess", "secret"));
    std::string text;
    ASSERT_EQ(0, connection.BuildCreateTable("YV_TRANSACTION", fwd::TransactionColumns(), text));
    EXPECT_NE(std::string::npos, text.find("PURCHASE_AMOUNT numeric(12,2),")) << text;
    ASSERT_EQ(0, connection.BuildCreateTable("MESSAGE", fwd::kMessageColumns, text));
    EXPECT_NE(std::string::npos, text.find("SERVER_ID numeric(3),")) << text;
    EXPECT_EQ("0|0\n", Column(connection, "select TOTAL_TRANSACTIONS || '|' || OLDEST_TRANSACTION "
                                          "from DB_STATUS"));
    EXPECT_EQ("50\n", Column(connection, "select count(*) from information_schema.columns where "
                                         "table_name = 'yv_transaction'"));

    const std::string line =
        "T20" + std::string(7, '\x1E') + "1998-07-14 16:05:00" + std::string(8, '\x1E') +
        "1234\x1E" "5\x1E" "0" + std::string(9, '\x1E') + "O'Hara" + std::string(23, '\x1E');
    const std::string path = server_.Folder() + "/in.yvd";
    std::ofstream(path, std::ios::binary) << line << "\r\n" << line;
    fwd::CDatabaseUtilityDlg dialog(connection);
    ASSERT_EQ(0, dialog.ImportFile(path)) << boxes_.back();
    EXPECT_EQ("O'Hara|12.34|0.05|\n",
              Column(connection, "select distinct CARD_HOLDER_NAME || '|' || PURCHASE_AMOUNT || "
                                 "'|' || TOTAL_PURCHASE_AMOUNT || '|' || BATCH_ID from "
                                 "YV_TRANSACTION"));
    ASSERT_EQ(0, dialog.ExportRange("", "", server_.Folder() + "/out.yvd"));
    std::ifstream in(server_.Folder() + "/out.yvd", std::ios::binary);
    std::string first;
    std::getline(in, first);
    // Integers come back as numbers, amounts as the server's decimals in cents.
    EXPECT_NE(std::string::npos, first.find("\x1E" "1234\x1E" "005\x1E" "0\x1E")) << first;
    EXPECT_NE(std::string::npos, first.find("\x1EO'Hara\x1E"));
    dialog.PurgeRange("", "1998-07-14 16:05:00");
    EXPECT_EQ("0\n", Column(connection, "select count(*) from YV_TRANSACTION"));
}

TEST_F(Postgres, UpdateRemakesTheViewOverAnOldTable) {
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    ASSERT_EQ(0, connection.Connect("TessaroPG", "tess", "secret"));
    const std::string columns = fwd::TransactionColumns();
    const std::vector<std::string_view> all = fwd::SplitText(columns, ':');
    std::string old;
    for (std::size_t i = 0; i < 41; ++i) old += std::string(all[i]) + ":";
    ASSERT_EQ(0, connection.CreateTable("\"TRANSACTION\"", old));
    ASSERT_EQ("", Column(connection, "insert into \"TRANSACTION\" (TRANSACTION_CODE) values ('20')"));
    connection.Disconnect();

    fwd::CDatabaseUtilityApp(Login()).Run("-update");
    EXPECT_EQ("Tessaro database update completed.", boxes_.back());
    ASSERT_EQ(0, connection.Connect("TessaroPG", "tess", "secret"));
    EXPECT_EQ("20|\n",
              Column(connection, "select TRANSACTION_CODE || '|' || coalesce(SOURCE_IP_ADDRESS, '') "
                                 "from YV_TRANSACTION"));
    EXPECT_EQ("0\n", Column(connection, "select TOTAL_TRANSACTIONS from DB_STATUS"));
}

TEST_F(Postgres, TheCheckRefreshesTheFiguresAndMovesTheVolumeOut) {
    fwd::CDatabaseUtilityApp(Login()).Run("-create");
    fwd::CServerSettings settings;
    const std::string exports = server_.Folder() + "/export";
    std::filesystem::create_directory(exports);
    settings.SetExportDefaultDirectory(exports);
    settings.SetUtilizeVolume(1);
    settings.SetVolumePurge(2);
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    ASSERT_EQ(0, connection.Connect("TessaroPG", "tess", "secret"));
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ("", Column(connection, "insert into YV_TRANSACTION (TRANSACTION_CODE, "
                                         "TRANSACTION_DATE_TIME, CARD_HOLDER_NAME) values ('20', "
                                         "now() - interval '" +
                                             std::to_string(10 - i) + " days', 'O''Hara')"));
    boxes_.clear();
    fwd::CDatabaseUtilityApp(Login()).Run("-check");
    EXPECT_EQ(std::vector<std::string>{}, boxes_);
    EXPECT_EQ("2\n", Column(connection, "select count(*) from YV_TRANSACTION"));
    EXPECT_EQ("2|7\n", Column(connection, "select TOTAL_TRANSACTIONS || '|' || OLDEST_TRANSACTION "
                                           "from DB_STATUS"));
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(exports)) {
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(3, std::count(all.begin(), all.end(), '\n'));
        EXPECT_NE(std::string::npos, all.find("\x1EO'Hara\x1E"));
    }
    EXPECT_EQ(1u, files);
}

}  // namespace
