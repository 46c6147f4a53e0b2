#include "sheet/admin_sheet.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "table_peer.h"
#include "win32/message_box.h"

namespace {

using fwd::CAdminDialog;
using fwd::CAdminSheet;
using fwd::CDatabasePage;
using fwd::CDatabaseStoragePage;
using fwd::CGroupInfo;
using fwd::CGroupOptionsDlg;
using fwd::CPaymentPipePage;
using fwd::CPosportOptionsDlg;
using fwd::CPosportsPage;
using fwd::CSecurityPage;
using fwd::CServerPage;
using fwd::CStoreIndexDlg;
using fwd::CStoreOptionsDlg;
using fwd::CStoresPage;
using fwd::StoreNames;
using fwd::testing::TablePeer;
using Log = std::vector<std::string>;
using ui::PageEvent;

constexpr int kServer = 0, kStore = 1, kPosport = 2, kGroup = 3;

class AdminSheetTest : public ::testing::Test {
  protected:
    std::unique_ptr<TablePeer> peer = std::make_unique<TablePeer>();
    std::unique_ptr<fwd::CStreamSocket> socket;
    std::unique_ptr<fwd::CAdminConnection> connection;
    std::unique_ptr<CAdminSheet> sheet;
    Log boxes;
    std::deque<int> answers;
    // The dialogs the sheet opens, in turn: each gets the opened dialog and says OK or not.
    std::deque<std::function<bool(CAdminDialog&)>> dialogs;
    win32::MessageBoxHandler previous;

    void SetUp() override {
        previous = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            if (answers.empty()) return win32::default_button_answer(r.style);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override {
        Reset();
        win32::set_message_box_handler(previous);
    }
    // A new server for the next case of a table.
    void Reset() {
        sheet.reset();
        connection.reset();
        if (socket) socket->Close();
        socket.reset();
        peer = std::make_unique<TablePeer>();
        boxes.clear();
    }

    void Open(StoreNames names = {}) {
        peer->Start();
        socket = std::make_unique<fwd::CStreamSocket>();
        ASSERT_GE(socket->Connect("127.0.0.1", peer->port()), 0);
        connection = std::make_unique<fwd::CAdminConnection>(socket.get());
        sheet = std::make_unique<CAdminSheet>("Properties - host1", *connection, names);
        sheet->runDialog = [this](CAdminDialog& d) {
            EXPECT_FALSE(dialogs.empty()) << "an unexpected " << d.Caption();
            if (dialogs.empty()) return false;
            auto script = std::move(dialogs.front());
            dialogs.pop_front();
            d.Open();
            return script(d);
        };
    }
    Log Requests() { return peer->Log(); }
    // Shows a tab and forgets what was logged so far.
    void Show(int tab) {
        ASSERT_TRUE(sheet->ShowTab(tab));
        peer->ClearLog();
    }
    // OK on the sheet: what it sent.
    Log Ok() {
        peer->ClearLog();
        EXPECT_TRUE(sheet->Ok());
        return Requests();
    }
    template <class D>
    void Then(std::function<bool(D&)> script) {
        dialogs.push_back([script](CAdminDialog& d) { return script(dynamic_cast<D&>(d)); });
    }
    static void Type(ui::CPropertyPage& page, int id, const std::string& text) {
        page.Controls()[id].text = text;
    }
    static void Pick(ui::CPropertyPage& page, int id, int value) {
        page.Controls()[id].value = value;
    }

    void ServerStore(std::int32_t id, const std::string& merchant, const std::string& number,
                     int minute = 0) {
        peer->Set(kStore, id, 22, merchant);
        peer->Set(kStore, id, 23, number);
        for (int f = 24; f <= 34; ++f) peer->Set(kStore, id, f, std::int32_t{0});
        peer->Set(kStore, id, 26, std::int32_t{7});
        peer->Set(kStore, id, 27, std::int32_t{minute});
        peer->stores = std::max(peer->stores, id + 1);
    }
    void ServerPosport(std::int32_t slot, const std::string& name, int com,
                       const std::string& map) {
        peer->Set(kPosport, slot, 39, std::int32_t{1});
        peer->Set(kPosport, slot, 36, name);
        peer->Set(kPosport, slot, 37, std::int32_t{com});
        peer->Set(kPosport, slot, 38, map);
        peer->posports = std::max(peer->posports, slot + 1);
    }
    void ServerGroup(std::int32_t slot, const std::string& name, const std::string& stores) {
        peer->Set(kGroup, slot, 56, std::int32_t{1});
        peer->Set(kGroup, slot, 47, name);
        peer->Set(kGroup, slot, 48, stores);
        for (int f = 49; f <= 55; ++f) peer->Set(kGroup, slot, f, std::int32_t{1});
        peer->groups = std::max(peer->groups, slot + 1);
    }
    void DatabaseFields(const std::string& sources) {
        peer->Server(12, std::string("sa"));
        peer->Server(13, std::string("pw"));
        peer->Server(11, std::string("b"));
        peer->dataSources = sources;
    }
};

TEST_F(AdminSheetTest, DatabaseListsTheSourcesAndWritesTheServersWhenThereAreNone) {
    struct Case {
        std::string list;
        std::vector<std::string> shown;
        bool enabled;
        Log ok;
    };
    for (const Case& c :
         std::vector<Case>{{"A;B;", {"A", "B"}, true, {"set 11 B", "set 12 sa"}},
                           {"", {"No Datasources found."}, false, {"set 11 b", "set 12 sa"}}}) {
        SCOPED_TRACE(c.list);
        Reset();
        DatabaseFields(c.list);
        Open();
        ASSERT_TRUE(sheet->ShowTab(CAdminSheet::kDatabase));
        EXPECT_EQ(Requests(), (Log{"get 12", "get 13", "get 11", "data sources"}));
        auto& list = sheet->database.Controls()[CDatabasePage::kSourceId];
        EXPECT_EQ(list.items, c.shown);
        EXPECT_EQ(list.enabled, c.enabled);
        // The server's "b" selects "B", whose text the member then holds.
        EXPECT_EQ(list.value, 0 + (c.enabled ? 1 : 0));
        // Looking only at the Database tab: the source and user, not the untouched password.
        EXPECT_EQ(Ok(), c.ok);
        EXPECT_FALSE(sheet->Result().restart);
    }
    EXPECT_EQ(fwd::SplitDataSources("A;B"), Log{"A"});
    EXPECT_EQ(fwd::SplitDataSources(";;"), (Log{"", ""}));
}

TEST_F(AdminSheetTest, DatabaseRefusesMismatchedPasswordsAndAChangedUserNeedsARestart) {
    DatabaseFields("A;b;");
    Open();
    Show(CAdminSheet::kDatabase);
    CDatabasePage& page = sheet->database;
    Type(page, CDatabasePage::kConfirmId, "other");
    page.OnEvent(CDatabasePage::kConfirmId, PageEvent::kChanged);
    EXPECT_FALSE(sheet->ShowTab(CAdminSheet::kStorage));
    EXPECT_EQ(boxes, Log{"Your confirmed password does not match the original password."});
    EXPECT_EQ(page.Controls()[CDatabasePage::kPasswordId].text, "");
    EXPECT_EQ(page.Controls()[CDatabasePage::kConfirmId].text, "");
    EXPECT_EQ(page.FocusControl(), CDatabasePage::kPasswordId);
    EXPECT_FALSE(page.changed) << "the confirmation box alone is no change";

    Type(page, CDatabasePage::kUserId, "");
    EXPECT_FALSE(sheet->Ok());
    EXPECT_EQ(boxes.back(), "Please specify a user name.");
    Type(page, CDatabasePage::kUserId, "admin");
    page.OnEvent(CDatabasePage::kUserId, PageEvent::kChanged);
    Type(page, CDatabasePage::kPasswordId, "new");
    Type(page, CDatabasePage::kConfirmId, "new");
    page.OnEvent(CDatabasePage::kPasswordId, PageEvent::kChanged);
    EXPECT_EQ(Ok(), (Log{"set 11 b", "set 12 admin", "set 13 new"}));
    EXPECT_TRUE(sheet->Result().ok);
    EXPECT_TRUE(sheet->Result().restart);
}

TEST_F(AdminSheetTest, ALostConnectionWhileFillingEndsTheSheetCancelled) {
    DatabaseFields("A;");
    peer->dropAfter = 1;
    Open();
    EXPECT_FALSE(sheet->ShowTab(CAdminSheet::kDatabase));
    EXPECT_EQ(boxes, Log{"You are no longer connected to the server."});
    EXPECT_TRUE(sheet->Ended());
    EXPECT_FALSE(sheet->Result().ok);
    EXPECT_FALSE(sheet->Result().connected);
    EXPECT_FALSE(sheet->Ok());
}

TEST_F(AdminSheetTest, ALostConnectionWhileApplyingEndsThePagesWritesSilently) {
    DatabaseFields("A;b;");
    peer->dropAfter = 5;
    Open();
    Show(CAdminSheet::kDatabase);
    sheet->database.OnEvent(CDatabasePage::kUserId, PageEvent::kChanged);
    EXPECT_TRUE(sheet->Ok());
    EXPECT_EQ(boxes, Log{});
    EXPECT_FALSE(sheet->Result().restart);
}

TEST_F(AdminSheetTest, StorageReadsAndWritesInItsOrderWithinItsRanges) {
    for (int f : {15, 16}) peer->Server(f, std::int32_t{f == 15});
    for (int f = 17; f <= 20; ++f) peer->Server(f, std::int32_t{f * 10});
    Open();
    ASSERT_TRUE(sheet->ShowTab(CAdminSheet::kStorage));
    EXPECT_EQ(Requests(), (Log{"get 15", "get 18", "get 17", "get 16", "get 20", "get 19"}));
    CDatabaseStoragePage& page = sheet->storage;
    auto& c = page.Controls();
    EXPECT_TRUE(c.IsEnabled(CDatabaseStoragePage::kAgeWarnId));
    EXPECT_FALSE(c.IsEnabled(CDatabaseStoragePage::kVolumeWarnId));
    EXPECT_FALSE(c.IsEnabled(CDatabaseStoragePage::kVolumePurgeId));
    Pick(page, CDatabaseStoragePage::kAgingId, 0);
    page.OnEvent(CDatabaseStoragePage::kAgingId, PageEvent::kClicked);
    EXPECT_FALSE(c.IsEnabled(CDatabaseStoragePage::kAgePurgeId));

    Type(page, CDatabaseStoragePage::kAgeWarnId, "2001");
    EXPECT_FALSE(sheet->Ok());
    EXPECT_EQ(boxes, Log{"Please enter an integer between 0 and 2000."});
    Type(page, CDatabaseStoragePage::kAgeWarnId, "0");
    Type(page, CDatabaseStoragePage::kVolumeWarnId, "77");
    EXPECT_EQ(Ok(),
              (Log{"set 15 0", "set 18 180", "set 17 0", "set 16 0", "set 20 200", "set 19 77"}));
    EXPECT_FALSE(sheet->Result().restart);
}

TEST_F(AdminSheetTest, StoreOptionsRefuseBadNumbersAndPairs) {
    struct Case {
        std::string merchant, number, message;
    };
    ServerStore(0, "123456789012", "0001", 5);
    Open({{0, "Main"}});
    Show(CAdminSheet::kStores);
    for (const Case& c : std::vector<Case>{
             {"12345678901", "0002", "Merchant number must be 12 digits."},
             {"123456789012", "002", "Store number must be 4 digits."},
             {"123456789012", "0001",
              "The merchant number/store number pair: 123456789012/0001 already exists."},
             {"123456789012", "0002", ""}}) {
        SCOPED_TRACE(c.merchant + "/" + c.number);
        boxes.clear();
        Then<CStoreOptionsDlg>([&](CStoreOptionsDlg& d) {
            Type(d, CStoreOptionsDlg::kNameId, "Second");
            Type(d, CStoreOptionsDlg::kMerchantId, c.merchant);
            Type(d, CStoreOptionsDlg::kStoreNumberId, c.number);
            const bool ok = d.PressOk();
            EXPECT_EQ(ok, c.message.empty());
            return ok;
        });
        sheet->stores.OnEvent(CStoresPage::kAddId, PageEvent::kClicked);
        EXPECT_EQ(boxes, c.message.empty() ? Log{} : Log{c.message});
    }
    EXPECT_EQ(sheet->stores.rows.size(), 2u);
    // The row being edited does not clash with itself; its minute 5 shows as "05". A double
    // click configures.
    Pick(sheet->stores, CStoresPage::kListId, 0);
    Then<CStoreOptionsDlg>([&](CStoreOptionsDlg& d) {
        auto& minute = d.Controls()[CStoreOptionsDlg::kMinuteId];
        EXPECT_EQ(minute.items.at(static_cast<std::size_t>(minute.value)), "05");
        return d.PressOk();
    });
    sheet->stores.OnEvent(CStoresPage::kListId, PageEvent::kActivated);
    EXPECT_EQ(boxes, Log{});
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(AdminSheetTest, StoresSendNothingForAStoreAddedAndDeletedAndNoRestartForTriggers) {
    ServerStore(0, "123456789012", "0001");
    Open({{0, "Main"}});
    ASSERT_TRUE(sheet->ShowTab(CAdminSheet::kStores));
    Log opening{"count stores"};
    for (int f = 22; f <= 34; ++f) opening.push_back("get store 0 " + std::to_string(f));
    EXPECT_EQ(Requests(), opening);
    peer->ClearLog();
    CStoresPage& page = sheet->stores;
    Then<CStoreOptionsDlg>([](CStoreOptionsDlg& d) { return d.PressOk(); });
    page.OnEvent(CStoresPage::kAddId, PageEvent::kClicked);
    EXPECT_EQ(page.rows.back().id, 1) << "the slot count is the next id";
    EXPECT_EQ(page.rows.back().hour, 7);
    EXPECT_EQ(page.rows.back().ampm, 1);
    EXPECT_EQ(page.rows.back().drafts, 100);
    Pick(page, CStoresPage::kListId, 1);
    page.OnEvent(CStoresPage::kDeleteId, PageEvent::kClicked);
    EXPECT_EQ(Ok(), Log{}) << "a store added and deleted again sends nothing";

    Reset();
    ServerStore(0, "123456789012", "0001");
    Open({{0, "Main"}});
    Show(CAdminSheet::kStores);
    CStoresPage& again = sheet->stores;
    Pick(again, CStoresPage::kListId, 0);
    Then<CStoreOptionsDlg>([](CStoreOptionsDlg& d) {
        Pick(d, CStoreOptionsDlg::kDraftsEnabledId, 1);
        d.OnEvent(CStoreOptionsDlg::kDraftsEnabledId, PageEvent::kClicked);
        EXPECT_TRUE(d.Controls().IsEnabled(CStoreOptionsDlg::kDraftsId));
        Type(d, CStoreOptionsDlg::kDraftsId, "50");
        return d.PressOk();
    });
    again.OnEvent(CStoresPage::kConfigureId, PageEvent::kClicked);
    const Log sent = Ok();
    Log written{"set store 0 21 Main", "set store 0 22 123456789012", "set store 0 23 0001"};
    for (const char* v :
         {"24 0", "25 0", "26 7", "27 0", "28 0", "29 0", "30 50", "31 1", "32 0", "33 0", "34 0"})
        written.push_back(std::string("set store 0 ") + v);
    EXPECT_EQ(sent, written);
    EXPECT_FALSE(sheet->Result().restart);
}

TEST_F(AdminSheetTest, PosportsComPortsIndexesAndNames) {
    ServerStore(0, "123456789012", "0001");
    ServerStore(1, "123456789012", "0002");
    ServerPosport(0, "Front", 0, "0-001/");
    ServerPosport(1, "Back", 1, "1-002/5-003/");
    Open({{0, "Main"}, {1, "Annex"}});
    ASSERT_TRUE(sheet->ShowTab(CAdminSheet::kPosports));
    EXPECT_EQ(Requests(), (Log{"count posports", "get posport 0 39", "get posport 0 36",
                               "get posport 0 37", "get posport 0 38", "get posport 1 39",
                               "get posport 1 36", "get posport 1 37", "get posport 1 38"}));
    CPosportsPage& page = sheet->posports;
    EXPECT_EQ(page.Controls()[CPosportsPage::kListId].items,
              (Log{"Front  COM1  1", "Back  COM2  1"}))
        << "a map entry of a store that is gone is not counted";

    // Back keeps its own COM2; a new posport is not offered it, nor COM1.
    Pick(page, CPosportsPage::kListId, 1);
    Then<CPosportOptionsDlg>([&](CPosportOptionsDlg& d) {
        EXPECT_EQ(d.comPorts.front(), "COM2");
        EXPECT_EQ(d.Controls()[CPosportOptionsDlg::kComPortId].value, 0);
        EXPECT_EQ(d.stores.size(), 1u);
        Type(d, CPosportOptionsDlg::kNameId, "Front");
        EXPECT_FALSE(d.PressOk());
        EXPECT_EQ(boxes, Log{"A posport with the same name already exists."});
        boxes.clear();
        Type(d, CPosportOptionsDlg::kNameId, "front");
        // Index dialog: only Main is left to add; "12" refused, the row's index refused.
        for (const char* index : {"12", "002", "007"}) {
            Then<CStoreIndexDlg>([index = std::string(index)](CStoreIndexDlg& s) {
                EXPECT_EQ(s.names, Log{"Main"});
                Pick(s, CStoreIndexDlg::kStoreId, 0);
                Type(s, CStoreIndexDlg::kIndexId, index);
                return s.PressOk();
            });
            d.OnEvent(CPosportOptionsDlg::kAddId, PageEvent::kClicked);
        }
        EXPECT_EQ(boxes, (Log{"The store index must be exactly three digits.",
                              "A store is already assigned to index 002."}));
        // Changing a row's index may keep its own.
        Pick(d, CPosportOptionsDlg::kStoresId, 0);
        Then<CStoreIndexDlg>([](CStoreIndexDlg& s) {
            EXPECT_FALSE(s.Controls().IsEnabled(CStoreIndexDlg::kStoreId));
            return s.PressOk();
        });
        d.OnEvent(CPosportOptionsDlg::kSetIndexId, PageEvent::kClicked);
        return d.PressOk();
    });
    page.OnEvent(CPosportsPage::kConfigureId, PageEvent::kClicked);
    EXPECT_EQ(page.rows[1].map, "1-002/0-007/");
    Then<CPosportOptionsDlg>([](CPosportOptionsDlg& d) {
        EXPECT_EQ(std::count(d.comPorts.begin(), d.comPorts.end(), "COM2"), 0);
        EXPECT_EQ(d.comPorts.front(), "COM3");
        return false;
    });
    page.OnEvent(CPosportsPage::kAddId, PageEvent::kClicked);
}

TEST_F(AdminSheetTest, PosportsWriteEveryRowAndANeverSavedOneSendsNothing) {
    ServerPosport(0, "Front", 0, "0-001/");
    ServerPosport(2, "Back", 3, "");
    Open({{0, "Main"}});
    Show(CAdminSheet::kPosports);
    EXPECT_EQ(Ok(), (Log{"set posport 0 36 Front", "set posport 0 37 0", "set posport 0 38 0-001/",
                         "set posport 2 36 Back", "set posport 2 37 3", "set posport 2 38 "}));
    EXPECT_FALSE(sheet->Result().restart);

    Reset();
    Open();
    Show(CAdminSheet::kPosports);
    CPosportsPage& page = sheet->posports;
    Then<CPosportOptionsDlg>([](CPosportOptionsDlg& d) {
        Pick(d, CPosportOptionsDlg::kComPortId, 0);
        return d.PressOk();
    });
    answers = {win32::kIdYes};
    page.OnEvent(CPosportsPage::kAddId, PageEvent::kClicked);
    EXPECT_EQ(boxes, Log{"You have not assigned any stores to this posport, are you sure you want "
                         "to continue?"});
    Pick(page, CPosportsPage::kListId, 0);
    page.OnEvent(CPosportsPage::kDeleteId, PageEvent::kClicked);
    EXPECT_EQ(Ok(), Log{});
    EXPECT_TRUE(sheet->Result().restart);
}

TEST_F(AdminSheetTest, GroupDialogChecksAndResults) {
    const StoreNames names{{4, "Zeta"}, {2, "Alpha"}};
    auto rows = [](CGroupOptionsDlg& d, const std::vector<std::string>& texts) {
        for (std::size_t i = 0; i < d.transactionTexts.size(); ++i)
            d.Controls()[CGroupOptionsDlg::kTransactionRowId + int(i)].value =
                std::count(texts.begin(), texts.end(), d.transactionTexts[i]) ? 1 : 0;
    };
    {
        CGroupOptionsDlg d(names, {"Users", "Clerks"});
        d.Open();
        EXPECT_EQ(d.names, (Log{"Clerks", "Users"}));
        EXPECT_EQ(d.storeTexts, (Log{"Alpha", "Zeta"}));
        EXPECT_FALSE(d.PressOk());
        EXPECT_EQ(boxes, Log{"Group Name must be selected."});
        Pick(d, CGroupOptionsDlg::kNameId, 1);
        boxes.clear();
        // No store: Cancel goes back with the first store row selected.
        answers = {win32::kIdCancel};
        EXPECT_FALSE(d.PressOk());
        EXPECT_EQ(boxes, Log{"You have not assigned any stores to this Tessaro group, are you "
                             "sure you want to continue?"});
        EXPECT_EQ(d.Controls()[CGroupOptionsDlg::kStoresId].value, 0);
        Pick(d, CGroupOptionsDlg::kStoreRowId + 1, 1);
        // No transaction and No: back to the dialog.
        boxes.clear();
        answers = {win32::kIdNo};
        EXPECT_FALSE(d.PressOk());
        EXPECT_EQ(boxes, Log{"Warning: No transactions were selected.  Do you want to continue?."});
        rows(d, {"Authorization", "Administration"});
        Pick(d, CGroupOptionsDlg::kAmountEnabledId, 0);
        d.OnEvent(CGroupOptionsDlg::kAmountEnabledId, PageEvent::kClicked);
        EXPECT_FALSE(d.Controls().IsEnabled(CGroupOptionsDlg::kAmountId));
        Type(d, CGroupOptionsDlg::kAmountId, "250");
        ASSERT_TRUE(d.PressOk());
        EXPECT_EQ(d.rights, 1025u);
        EXPECT_EQ(d.name, "Users");
        EXPECT_EQ(d.chosenStores, std::vector<std::int32_t>{4});
        EXPECT_EQ(d.amount, 250) << "a disabled limit's number is still returned";
        EXPECT_EQ(d.amountEnabled, 0);
    }
    CGroupInfo group;
    for (const auto& [text, ids] : std::vector<std::pair<std::string, std::vector<std::int32_t>>>{
             {"3:12:", {3, 12}}, {"3:3:12", {3, 12}}, {"::5", {5}}, {"", {}}, {"x:7", {0, 7}}}) {
        group.SetStoresText(text);
        EXPECT_EQ(group.Stores(), ids) << text;
    }
    group.SetStores({});
    group.AddStore(7);
    group.AddStore(2);
    group.AddStore(7);
    EXPECT_EQ(group.GetStoresText(), "7:2:");
}

TEST_F(AdminSheetTest, SecurityWritesTheSwitchAndReloadsOnlyWhenChanged) {
    peer->Server(46, std::int32_t{0});
    ServerGroup(0, "Clerks", "1:");
    peer->localGroups = {"Clerks", "Users", "Guests"};
    Open({{1, "Main"}});
    ASSERT_TRUE(sheet->ShowTab(CAdminSheet::kSecurity));
    Log opening{"get 46", "count groups", "get group 0 56"};
    for (int f = 47; f <= 55; ++f) opening.push_back("get group 0 " + std::to_string(f));
    for (const char* l : {"count local groups", "local group 0", "local group 1", "local group 2"})
        opening.push_back(l);
    EXPECT_EQ(Requests(), opening);
    CSecurityPage& page = sheet->security;
    EXPECT_EQ(page.OfferedNames(), (Log{"Users", "Guests"}));
    EXPECT_EQ(page.OfferedNames("Clerks"), (Log{"Clerks", "Users", "Guests"}));
    EXPECT_EQ(Ok(), Log{"set 46 0"});

    Reset();
    peer->Server(46, std::int32_t{0});
    ServerGroup(0, "Clerks", "1:");
    Open({{1, "Main"}});
    Show(CAdminSheet::kSecurity);
    Pick(sheet->security, CSecurityPage::kRequireId, 1);
    sheet->security.OnEvent(CSecurityPage::kRequireId, PageEvent::kClicked);
    EXPECT_EQ(Ok(), (Log{"set 46 1", "reload groups"}));
    EXPECT_FALSE(sheet->Result().restart);
}

TEST_F(AdminSheetTest, AFailedGroupCreateIsToldAndNotReloaded) {
    peer->localGroups = {"Users"};
    peer->failAdds = true;
    Open({{0, "Main"}});
    Show(CAdminSheet::kSecurity);
    Then<CGroupOptionsDlg>([](CGroupOptionsDlg& d) {
        Pick(d, CGroupOptionsDlg::kNameId, 0);
        Pick(d, CGroupOptionsDlg::kStoreRowId, 1);
        Pick(d, CGroupOptionsDlg::kTransactionRowId, 1);
        return d.PressOk();
    });
    sheet->security.OnEvent(CSecurityPage::kAddId, PageEvent::kClicked);
    EXPECT_EQ(Ok(), (Log{"set 46 0", "add group"}));
    EXPECT_EQ(boxes, Log{"Save of new group failed"});
}

TEST_F(AdminSheetTest, ServerAndPaymentPipePages) {
    peer->Server(9, std::string("01"));
    peer->Server(6, std::int32_t{8000});
    peer->Server(7, std::int32_t{0});
    peer->Server(8, std::int32_t{1});
    peer->Server(10, std::string("front"));
    peer->Server(42, std::int32_t{5});
    peer->Server(43, std::int32_t{4});
    peer->Server(41, std::int32_t{2});
    Open();
    ASSERT_TRUE(sheet->ShowTab(CAdminSheet::kServer));
    EXPECT_EQ(Requests(), (Log{"get 9", "get 6", "get 7", "get 8", "get 10"}));
    EXPECT_FALSE(sheet->ShowTab(CAdminSheet::kPipe));
    EXPECT_EQ(boxes, Log{"Server Id must be exactly 3 digits."});
    Type(sheet->server, CServerPage::kServerIdId, "007");
    Type(sheet->server, CServerPage::kPortId, "65536");
    EXPECT_FALSE(sheet->ShowTab(CAdminSheet::kPipe));
    EXPECT_EQ(boxes.back(), "Please enter an integer between 0 and 65535.");
    Type(sheet->server, CServerPage::kPortId, "0");
    peer->ClearLog();
    ASSERT_TRUE(sheet->ShowTab(CAdminSheet::kPipe));
    EXPECT_EQ(Requests(), (Log{"get 42", "get 43", "get 41"}));
    const auto& pipes = sheet->pipe.Controls()[CPaymentPipePage::kPipeId];
    EXPECT_EQ(pipes.items, (Log{"EDS", "Posport"}));
    EXPECT_EQ(pipes.value, 0);
    EXPECT_EQ(sheet->pipe.Controls()[CPaymentPipePage::kProductionId].value, 1)
        << "any mode but 0 is Test";
    EXPECT_EQ(Ok(), (Log{"set 9 007", "set 6 0", "set 7 0", "set 8 1", "set 10 front"}));
    EXPECT_TRUE(sheet->Result().restart);
}

TEST_F(AdminSheetTest, PaymentPipeWithNoPipeChosenWritesOnlyTheMode) {
    peer->Server(42, std::int32_t{2});
    peer->Server(43, std::int32_t{4});
    peer->Server(41, std::int32_t{1});
    Open();
    Show(CAdminSheet::kPipe);
    EXPECT_EQ(sheet->pipe.Controls()[CPaymentPipePage::kPipeId].value, -1);
    Pick(sheet->pipe, CPaymentPipePage::kProductionId, 0);
    sheet->pipe.OnEvent(CPaymentPipePage::kProductionId, PageEvent::kClicked);
    EXPECT_EQ(Ok(), Log{"set 41 0"});
    EXPECT_TRUE(sheet->Result().restart);
}

TEST_F(AdminSheetTest, MapsAndGroupsNameTheIdsTheServerGaveNewStores) {
    ServerStore(0, "123456789012", "0001");
    ServerPosport(0, "Front", 0, "0-000/");
    peer->localGroups = {"Users"};
    Open({{0, "Main"}});
    Show(CAdminSheet::kStores);
    CStoresPage& stores = sheet->stores;
    auto add = [&](const std::string& name, const std::string& number) {
        Then<CStoreOptionsDlg>([=](CStoreOptionsDlg& d) {
            Type(d, CStoreOptionsDlg::kNameId, name);
            Type(d, CStoreOptionsDlg::kStoreNumberId, number);
            return d.PressOk();
        });
        stores.OnEvent(CStoresPage::kAddId, PageEvent::kClicked);
    };
    add("A", "0002");
    add("B", "0003");
    Pick(stores, CStoresPage::kListId, 1);
    stores.OnEvent(CStoresPage::kDeleteId, PageEvent::kClicked);
    add("C", "0004");
    ASSERT_EQ(stores.rows.back().id, 3) << "C's provisional id";

    Show(CAdminSheet::kPosports);
    Pick(sheet->posports, CPosportsPage::kListId, 0);
    Then<CPosportOptionsDlg>([&](CPosportOptionsDlg& d) {
        Then<CStoreIndexDlg>([](CStoreIndexDlg& s) {
            EXPECT_EQ(s.names, (Log{"B", "C"}));
            Pick(s, CStoreIndexDlg::kStoreId, 1);
            Type(s, CStoreIndexDlg::kIndexId, "001");
            return s.PressOk();
        });
        d.OnEvent(CPosportOptionsDlg::kAddId, PageEvent::kClicked);
        return d.PressOk();
    });
    sheet->posports.OnEvent(CPosportsPage::kConfigureId, PageEvent::kClicked);
    EXPECT_EQ(sheet->posports.rows[0].map, "0-000/3-001/");

    Show(CAdminSheet::kSecurity);
    Then<CGroupOptionsDlg>([](CGroupOptionsDlg& d) {
        EXPECT_EQ(d.storeTexts, (Log{"B", "C", "Main"}));
        Pick(d, CGroupOptionsDlg::kNameId, 0);
        Pick(d, CGroupOptionsDlg::kStoreRowId + 1, 1);
        Pick(d, CGroupOptionsDlg::kTransactionRowId, 1);
        return d.PressOk();
    });
    sheet->security.OnEvent(CSecurityPage::kAddId, PageEvent::kClicked);

    const Log sent = Ok();
    auto has = [&](const std::string& line) {
        return std::find(sent.begin(), sent.end(), line) != sent.end();
    };
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "add store"), 2);
    EXPECT_TRUE(has("set store 1 21 B"));
    EXPECT_TRUE(has("set store 2 21 C"));
    EXPECT_TRUE(has("set posport 0 38 0-000/2-001/"));
    EXPECT_TRUE(has("set group 0 48 2:"));
    EXPECT_EQ(sent.back(), "reload groups");
    EXPECT_TRUE(sheet->Result().restart);
}
TEST_F(AdminSheetTest, ANewStoreRemovedBeforeOkIsNamedByNoMapOrGroup) {
    ServerStore(0, "123456789012", "0001");
    ServerPosport(0, "Front", 0, "0-000/");
    peer->localGroups = {"Users"};
    Open({{0, "Main"}});
    Show(CAdminSheet::kStores);
    for (const char* number : {"0002", "0003"}) {
        Then<CStoreOptionsDlg>([number](CStoreOptionsDlg& d) {
            Type(d, CStoreOptionsDlg::kNameId, std::string("Shop ") + number);
            Type(d, CStoreOptionsDlg::kStoreNumberId, number);
            return d.PressOk();
        });
        sheet->stores.OnEvent(CStoresPage::kAddId, PageEvent::kClicked);
    }
    // Shop 0002 (provisional 1) goes on the posport and in a group, then is removed.
    Show(CAdminSheet::kPosports);
    Pick(sheet->posports, CPosportsPage::kListId, 0);
    Then<CPosportOptionsDlg>([&](CPosportOptionsDlg& d) {
        Then<CStoreIndexDlg>([](CStoreIndexDlg& s) {
            Pick(s, CStoreIndexDlg::kStoreId, 0);
            Type(s, CStoreIndexDlg::kIndexId, "001");
            return s.PressOk();
        });
        d.OnEvent(CPosportOptionsDlg::kAddId, PageEvent::kClicked);
        return d.PressOk();
    });
    sheet->posports.OnEvent(CPosportsPage::kConfigureId, PageEvent::kClicked);
    ASSERT_EQ(sheet->posports.rows[0].map, "0-000/1-001/");
    Show(CAdminSheet::kSecurity);
    Then<CGroupOptionsDlg>([](CGroupOptionsDlg& d) {
        Pick(d, CGroupOptionsDlg::kNameId, 0);
        for (int row = 0; row < 3; ++row) Pick(d, CGroupOptionsDlg::kStoreRowId + row, 1);
        Pick(d, CGroupOptionsDlg::kTransactionRowId, 1);
        return d.PressOk();
    });
    sheet->security.OnEvent(CSecurityPage::kAddId, PageEvent::kClicked);
    Show(CAdminSheet::kStores);
    Pick(sheet->stores, CStoresPage::kListId, 1);
    sheet->stores.OnEvent(CStoresPage::kDeleteId, PageEvent::kClicked);

    // Shop 0003 is created as store 1: the map and group name it by that id, Shop 0002 not.
    const Log sent = Ok();
    auto has = [&](const std::string& line) {
        return std::find(sent.begin(), sent.end(), line) != sent.end();
    };
    EXPECT_TRUE(has("set store 1 21 Shop 0003"));
    EXPECT_TRUE(has("set posport 0 38 0-000/"));
    EXPECT_TRUE(has("set group 0 48 0:1:"));
}

}  // namespace
