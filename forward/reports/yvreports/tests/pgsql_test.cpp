// The report program's login on a real PostgreSQL server that checks passwords.
#include <gtest/gtest.h>

#include <fstream>

#include "common/odbc_connection.h"
#include "pgsql/pg_server.h"
#include "win32/message_box.h"
#include "yvreports/connect_dialogs.h"
#include "yvreports/report_strings.h"
#include "yvreports/settings_sheet.h"

namespace {

TEST(ConnectOnPostgres, ThreeWrongPasswordsCloseTheDialogUnconnected) {
    pgsql::PgServer server;
    ASSERT_TRUE(server.Start("tess", "secret", "TessaroPGZulu")) << server.Error();
    // A second name under the same prefix, listed after the first in the file.
    {
        std::ifstream in(server.Folder() + "/odbc.ini");
        std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(server.Folder() + "/odbc.ini", std::ios::app)
            << ini.replace(ini.find("TessaroPGZulu"), 13, "TessaroPGAlpha");
    }
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::default_button_answer(r.style);
    });

    fwd::CODBCConnection connection(fwd::WrapperVariant::kReports);
    fwd::CConnectDlg dialog(connection);
    dialog.preset_data_source = "tessaropg";
    dialog.user_name = "tess";
    dialog.OnInitDialog();
    EXPECT_EQ("TessaroPGAlpha", dialog.SelectedDataSource());
    EXPECT_EQ(fwd::CDatabaseLoginDlg::Field::kPassword, dialog.focus);
    std::vector<bool> closed;
    for (const char* password : {"wrong", "Secret", "secret "}) {
        dialog.password = password;
        closed.push_back(dialog.OnOk());
    }
    EXPECT_EQ((std::vector<bool>{false, false, true}), closed);
    EXPECT_FALSE(dialog.Connected());
    EXPECT_FALSE(connection.IsConnected());
    ASSERT_EQ(3u, boxes.size());
    for (const std::string& box : boxes) EXPECT_NE(std::string::npos, box.find("password authentication failed")) << box;

    fwd::CConnectDlg again(connection);
    again.preset_data_source = "TessaroPG";
    again.user_name = "tess";
    again.OnInitDialog();
    again.password = "secret";
    EXPECT_TRUE(again.OnOk());
    EXPECT_TRUE(again.Connected());
    EXPECT_EQ("TessaroPGAlpha", connection.GetDataSourceName());
    win32::set_message_box_handler({});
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

// The created tables with their keys, saved to and refused by the server.
TEST(SettingsOnPostgres, SaveCommitsOrLeavesBothTables) {
    fwd::RegisterReportStrings();
    pgsql::PgServer server;
    ASSERT_TRUE(server.Start("tess", "secret")) << server.Error();
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::default_button_answer(r.style);
    });
    fwd::CODBCConnection connection(fwd::WrapperVariant::kReports);
    ASSERT_EQ(0, connection.Connect("TessaroPG", "tess", "secret"));
    fwd::CCreateTablesDlg create(connection);
    create.merchant_list_missing = create.store_list_missing = true;
    ASSERT_TRUE(create.OnOk()) << ::testing::PrintToString(boxes);

    auto typed = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    auto answer = [typed](auto& d) {
        d.number = typed->front().first;
        d.name = typed->front().second;
        typed->erase(typed->begin());
        return d.OnOk();
    };
    {
        fwd::CSettingsPropertySheet sheet(connection, true);
        sheet.windows.merchant_info = answer;
        sheet.windows.store_info = answer;
        sheet.SetActivePage(0);
        *typed = {{"000000000001", "O'Neil Shoes"}, {"000000000002", "Shop"}};
        sheet.merchant.OnAdd();
        sheet.merchant.OnAdd();
        sheet.SetActivePage(1);
        *typed = {{"0001", "North"}};
        sheet.store.OnAdd();
        sheet.store.OnSelChangeMerchant(1);
        *typed = {{"0001", "North"}};
        sheet.store.OnAdd();
        ASSERT_TRUE(sheet.OnOK()) << ::testing::PrintToString(boxes);
    }
    const std::string merchants = "O'Neil Shoes\nShop\n";
    const std::string stores = "0|North\n1|North\n";
    EXPECT_EQ(merchants, Column(connection, "SELECT MERCHANT_NAME FROM MERCHANT_LIST ORDER BY MERCHANT_ID"));
    EXPECT_EQ(stores, Column(connection, "SELECT STORE_ID || '|' || STORE_NAME FROM STORE_LIST ORDER BY STORE_ID"));

    // A store number the column cannot hold fails the last insert.
    fwd::CSettingsPropertySheet sheet(connection, true);
    sheet.SetActivePage(0);
    sheet.SetActivePage(1);
    sheet.store.entries.emplace_back(0, 7, "Wide", "00001");
    boxes.clear();
    EXPECT_FALSE(sheet.OnOK());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("too long")) << boxes[0];
    EXPECT_EQ(merchants, Column(connection, "SELECT MERCHANT_NAME FROM MERCHANT_LIST ORDER BY MERCHANT_ID"));
    EXPECT_EQ(stores, Column(connection, "SELECT STORE_ID || '|' || STORE_NAME FROM STORE_LIST ORDER BY STORE_ID"));
    win32::set_message_box_handler({});
}

}  // namespace
