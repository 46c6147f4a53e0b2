// The settings sheet and the entry dialogs of the configuration tables, driven through their
// models on the SQLite data source.
#include "common/odbc_connection.h"
#include "yvreports/report_settings.h"
#include "yvreports/report_strings.h"
#include "yvreports/settings_sheet.h"
#include "yvreports_fixture.h"

namespace {

using yvreports_test::ReportsTest;

class Settings : public ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        fwd::RegisterReportStrings();
        AddTransactions();
        connection_.SetErrorSink([this](const std::string& text) { errors_.push_back(text); });
        ASSERT_EQ(0, connection_.Connect("TessaroDB", "tess", "secret"));
    }

    // The rows, columns "|"-separated, each row ended by "\n".
    std::string Query(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(database_.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) out = sqlite3_errmsg(db);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* t = sqlite3_column_text(s, i);
                out += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            out += "\n";
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }
    std::string Merchants() { return Query("SELECT CAST(MERCHANT_ID AS INTEGER), MERCHANT_NUMBER, MERCHANT_NAME FROM MERCHANT_LIST ORDER BY 1"); }
    std::string Stores() {
        return Query("SELECT CAST(MERCHANT_ID AS INTEGER), CAST(STORE_ID AS INTEGER), STORE_NUMBER, STORE_NAME "
                     "FROM STORE_LIST ORDER BY 1, 2");
    }

    // Each information dialog answered with the next typed pair, as OK.
    void Answer(fwd::CSettingsPropertySheet& sheet) {
        sheet.windows.merchant_info = [this](fwd::CMerchantInfoDlg& d) {
            d.number = typed_.front().first;
            d.name = typed_.front().second;
            typed_.erase(typed_.begin());
            return d.OnOk();
        };
        sheet.windows.store_info = [this](fwd::CStoreInfoDlg& d) {
            shown_merchant_ = d.merchant_name;
            d.number = typed_.front().first;
            d.name = typed_.front().second;
            typed_.erase(typed_.begin());
            return d.OnOk();
        };
    }
    static void Select(fwd::COwnerDrawListCtrl& list, int row) {
        for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemSelected(i, i == row);
    }

    fwd::CODBCConnection connection_{fwd::WrapperVariant::kReports};
    std::vector<std::string> errors_;
    std::vector<std::pair<std::string, std::string>> typed_;
    std::string shown_merchant_;
};

TEST_F(Settings, EntryDialogsCheckNumberAndName) {
    struct Case {
        bool store;
        std::string number, name, message;
    };
    for (const Case& c : std::vector<Case>{
             {false, "12345678901", "Shop", "Please specify a 12 digit Merchant Number."},
             {false, "123456789012", "", "Please specify a Merchant Name."},
             {false, "123456789012", "Shop", ""},
             {true, "123", "North", "You must supply a four digit store number."},
             {true, "1234", "", "You must enter a store name."},
             {true, "1234", "North", ""},
         }) {
        boxes_.clear();
        fwd::CMerchantInfoDlg merchant(connection_);
        fwd::CStoreInfoDlg store(connection_);
        bool ok;
        bool number_focused;
        if (c.store) {
            store.number = c.number;
            store.name = c.name;
            ok = store.OnOk();
            number_focused = store.focus == fwd::CStoreInfoDlg::Field::kNumber;
        } else {
            merchant.number = c.number;
            merchant.name = c.name;
            ok = merchant.OnOk();
            number_focused = merchant.focus == fwd::CMerchantInfoDlg::Field::kNumber;
        }
        EXPECT_EQ(c.message.empty(), ok) << c.number << " " << c.name;
        EXPECT_EQ(c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message}, boxes_);
        if (!ok) {
            EXPECT_EQ(c.message.find("umber") != std::string::npos, number_focused) << c.message;
        }
    }

    // Only digits reach the numbers, and no more than each holds.
    fwd::CMerchantInfoDlg merchant(connection_);
    for (char ch : std::string("12ab-3 4567890123456")) merchant.OnNumberChar(ch);
    EXPECT_EQ("123456789012", merchant.number);
    EXPECT_TRUE(merchant.OnNumberChar('\b'));
    EXPECT_EQ("12345678901", merchant.number);
    fwd::CStoreInfoDlg store(connection_);
    for (char ch : std::string("0x0012")) store.OnNumberChar(ch);
    EXPECT_EQ("0001", store.number);
}

TEST_F(Settings, BrowseOffersTheNumbersOfTheTransactions) {
    fwd::CMerchantInfoDlg merchant(connection_);
    std::vector<std::string> offered;
    merchant.merchant_list = [&](fwd::CMerchantListDlg& d) {
        d.OnInitDialog();
        offered = d.list;
        d.selection = 0;
        d.OnOk();
        return true;
    };
    merchant.OnBrowse();
    EXPECT_EQ(std::vector<std::string>{"000000000001"}, offered);
    EXPECT_EQ("000000000001", merchant.number);
    EXPECT_EQ(fwd::CMerchantInfoDlg::Field::kName, merchant.focus);

    fwd::CStoreInfoDlg store(connection_);
    store.number = "9";
    store.store_list = [&](fwd::CStoreListDlg& d) {
        d.OnInitDialog();
        offered = d.list;
        d.OnOk();  // nothing selected
        return false;
    };
    store.OnBrowse();
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ((std::vector<std::string>{"0001", "0002"}), offered);
    EXPECT_EQ("9", store.number);

    // A failed query leaves the list empty, silently.
    Exec("DROP TABLE YV_TRANSACTION");
    fwd::CMerchantListDlg list(connection_);
    list.OnInitDialog();
    EXPECT_TRUE(list.list.empty());
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Settings, NotConnectedShowsOnlyDefaultsAndDatasource) {
    fwd::CSettingsPropertySheet connected(connection_, true);
    EXPECT_EQ("Tessaro Reports Settings", connected.caption);
    ASSERT_EQ(4, connected.GetPageCount());
    EXPECT_EQ(&connected.merchant, connected.GetPage(0));
    EXPECT_EQ(&connected.store, connected.GetPage(1));
    fwd::CSettingsPropertySheet offline(connection_, false);
    ASSERT_EQ(2, offline.GetPageCount());
    EXPECT_EQ(&offline.defaults, offline.GetPage(0));
    EXPECT_EQ(&offline.datasource, offline.GetPage(1));
}

TEST_F(Settings, NamesWithApostrophesAndSharedStoreNamesAreStored) {
    fwd::CSettingsPropertySheet sheet(connection_, true);
    Answer(sheet);
    sheet.SetActivePage(0);
    ASSERT_EQ(1, sheet.merchant.list.GetItemCount());
    EXPECT_EQ("Shop", sheet.merchant.list.GetItemText(0, 0));
    EXPECT_FALSE(sheet.merchant.delete_enabled);

    typed_ = {{"000000000002", "O'Neil Shoes"}, {"000000000003", "Shop"}, {"000000000001", "Other"}};
    sheet.merchant.OnAdd();
    EXPECT_TRUE(sheet.IsModified());
    sheet.merchant.OnAdd();
    sheet.merchant.OnAdd();
    EXPECT_EQ((std::vector<std::string>{"You must enter a unique merchant name.",
                                        "You must enter a unique merchant number."}),
              boxes_);
    ASSERT_EQ(2, sheet.merchant.list.GetItemCount());
    EXPECT_EQ("O'Neil Shoes", sheet.merchant.list.GetItemText(0, 0));

    // The newest merchant heads the combo and is shown first.
    sheet.SetActivePage(1);
    EXPECT_EQ((std::vector<std::string>{"O'Neil Shoes", "Shop"}), sheet.store.merchants);
    EXPECT_EQ(0, sheet.store.merchant_selection);
    EXPECT_EQ(0, sheet.store.list.GetItemCount());
    EXPECT_TRUE(sheet.store.add_enabled);
    boxes_.clear();
    typed_ = {{"0001", "North"}, {"0003", "O'Hara's Corner"}, {"0004", "North"}};
    sheet.store.OnAdd();
    sheet.store.OnAdd();
    sheet.store.OnAdd();
    EXPECT_EQ("O'Neil Shoes", shown_merchant_);
    EXPECT_EQ(std::vector<std::string>{"You must enter a unique store name."}, boxes_);
    EXPECT_EQ(2, sheet.store.list.GetItemCount());
    sheet.store.OnSelChangeMerchant(1);
    EXPECT_EQ(2, sheet.store.list.GetItemCount());
    EXPECT_EQ("North", sheet.store.list.GetItemText(0, 0));

    ASSERT_TRUE(sheet.OnOK());
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ("1|000000000001|Shop\n2|000000000002|O'Neil Shoes\n", Merchants());
    EXPECT_EQ("1|1|0001|North\n1|2|0002|South\n2|3|0001|North\n2|4|0003|O'Hara's Corner\n", Stores());
    EXPECT_FALSE(sheet.IsModified());
}

TEST_F(Settings, DeletingAMerchantDropsItsStoresOnSave) {
    fwd::CSettingsPropertySheet sheet(connection_, true);
    Answer(sheet);
    sheet.SetActivePage(0);
    typed_ = {{"000000000002", "Second"}};
    sheet.merchant.OnAdd();
    sheet.SetActivePage(1);
    typed_ = {{"0007", "Kept"}};
    sheet.store.OnAdd();

    sheet.SetActivePage(0);
    boxes_.clear();
    sheet.merchant.OnDelete();
    EXPECT_EQ(std::vector<std::string>{"No item selected to delete."}, boxes_);
    Select(sheet.merchant.list, sheet.merchant.FindName("Shop"));
    sheet.merchant.OnListEvent();
    EXPECT_TRUE(sheet.merchant.delete_enabled && sheet.merchant.modify_enabled);
    sheet.merchant.OnDelete();
    EXPECT_FALSE(sheet.merchant.delete_enabled);
    ASSERT_TRUE(sheet.OnOK());
    EXPECT_EQ("2|000000000002|Second\n", Merchants());
    EXPECT_EQ("2|3|0007|Kept\n", Stores());
}

TEST_F(Settings, ModifyChecksOnlyTheOtherRows) {
    fwd::CSettingsPropertySheet sheet(connection_, true);
    Answer(sheet);
    sheet.SetActivePage(0);
    sheet.merchant.OnModify();
    EXPECT_EQ(std::vector<std::string>{"No Merchant Name selected to Modify"}, boxes_);
    Select(sheet.merchant.list, 0);
    typed_ = {{"000000000001", "Shop Two"}};
    sheet.merchant.OnModify();
    EXPECT_EQ("Shop Two", sheet.merchant.list.GetItemText(0, 0));

    sheet.SetActivePage(1);
    EXPECT_EQ(std::vector<std::string>{"Shop Two"}, sheet.store.merchants);
    ASSERT_EQ(2, sheet.store.list.GetItemCount());
    boxes_.clear();
    sheet.store.OnModify();
    sheet.store.OnDelete();
    EXPECT_EQ((std::vector<std::string>{"No Merchant Name selected to Modify", "No store is selected to delete."}),
              boxes_);
    Select(sheet.store.list, 1);
    sheet.store.OnListEvent();
    EXPECT_TRUE(sheet.store.modify_enabled);
    typed_ = {{"0001", "South"}, {"0002", "Southside"}};
    sheet.store.OnModify();  // the number is the other row's
    sheet.store.OnModify();
    EXPECT_EQ("You must enter a unique store number.", boxes_.back());
    Select(sheet.store.list, 0);
    sheet.store.OnDelete();
    ASSERT_TRUE(sheet.OnOK());
    EXPECT_EQ("1|000000000001|Shop Two\n", Merchants());
    EXPECT_EQ("1|2|0002|Southside\n", Stores());
}

TEST_F(Settings, AFailedInsertLeavesBothTablesAsTheyWere) {
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON STORE_LIST WHEN NEW.STORE_NAME = 'Boom' "
         "BEGIN SELECT RAISE(ABORT, 'store refused'); END");
    const std::string merchants = Merchants(), stores = Stores();
    fwd::CSettingsPropertySheet sheet(connection_, true);
    Answer(sheet);
    sheet.SetActivePage(0);
    typed_ = {{"000000000002", "Second"}};
    sheet.merchant.OnAdd();
    sheet.SetActivePage(1);
    typed_ = {{"0009", "Boom"}};
    sheet.store.OnAdd();

    EXPECT_FALSE(sheet.OnOK());
    ASSERT_EQ(1u, errors_.size());
    EXPECT_NE(std::string::npos, errors_[0].find("store refused")) << errors_[0];
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_TRUE(sheet.merchant.IsModified());
    EXPECT_EQ(merchants, Merchants());
    EXPECT_EQ(stores, Stores());

    // The connection commits on its own again afterwards.
    Exec("DROP TRIGGER refuse");
    ASSERT_TRUE(sheet.OnOK());
    EXPECT_NE(std::string::npos, Stores().find("2|3|0009|Boom\n")) << Stores();
}

TEST_F(Settings, StorePageWithoutMerchantsHasEveryButtonOff) {
    Exec("DELETE FROM STORE_LIST; DELETE FROM MERCHANT_LIST");
    fwd::CSettingsPropertySheet sheet(connection_, true);
    sheet.SetActivePage(0);
    sheet.SetActivePage(1);
    EXPECT_TRUE(sheet.store.merchants.empty());
    EXPECT_FALSE(sheet.store.add_enabled || sheet.store.delete_enabled || sheet.store.modify_enabled);
}

TEST_F(Settings, DefaultsAndDatasourceGoToTheRegistry) {
    fwd::CReportSettings settings;
    settings.SetUserDefined1Label("Clerk");
    settings.SetShowUserDefined1(1);
    settings.SetDefaultUserName("tess");
    fwd::CSettingsPropertySheet sheet(connection_, false);
    sheet.windows.choose_data_source = [](fwd::CChooseDataSourceDlg& d) {
        d.OnInitDialog();
        for (std::size_t i = 0; i < d.rows.size(); ++i)
            if (d.rows[i].name == "TessaroDB") d.selection = static_cast<int>(i);
        d.OnOk();
        return true;
    };
    sheet.SetActivePage(0);
    EXPECT_EQ("Clerk", sheet.defaults.user1_label);
    EXPECT_TRUE(sheet.defaults.show_user1);
    EXPECT_FALSE(sheet.defaults.highlight);
    sheet.defaults.show_user1 = false;
    sheet.defaults.highlight = true;
    sheet.defaults.company = "O'Neil Shoes";
    sheet.defaults.OnChange();
    sheet.SetActivePage(1);
    EXPECT_EQ("tess", sheet.datasource.user_name);
    sheet.datasource.OnBrowse();
    EXPECT_EQ("TessaroDB", sheet.datasource.data_source);
    EXPECT_TRUE(sheet.datasource.IsModified());

    ASSERT_TRUE(sheet.OnOK());
    EXPECT_EQ(0, settings.GetShowUserDefined1());
    EXPECT_EQ(1, settings.GetHighlightBar());
    EXPECT_EQ("O'Neil Shoes", settings.GetCompanyName());
    EXPECT_EQ("Clerk", settings.GetUserDefined1Label());
    EXPECT_EQ("TessaroDB", settings.GetDefaultDataSource());
    EXPECT_EQ("tess", settings.GetDefaultUserName());
}

}  // namespace
