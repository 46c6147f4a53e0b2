// The hub's windows as models: the status panel, the Control menu, the Setup sheet and its
// pages, the workstation and merchant windows with their sheets, and the key page.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "shared/program_password.h"
#include "batch/open_batches.h"
#include "plugin_builder/plugin_builder.h"
#include "plugin_builder/sample.h"
#include "registry/registry.h"
#include "routines/hub_routines.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "startup/startup.h"
#include "hostsim/simulator.h"
#include "hostlink/tcp_host_connection.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "serial/port_names.h"
#include "tests/hub_fixture.h"
#include "win32/clock.h"
#include "win32/program_folder.h"
#include "windows/communications_page.h"
#include "windows/hub_commands.h"
#include "windows/hub_setup_pages.h"
#include "windows/hub_setup_sheet.h"
#include "windows/hub_status_panel.h"
#include "windows/station_lists.h"

namespace orlen::testing {
namespace {

namespace b = builder;
namespace sim = zov::hostsim;

constexpr int kAlt = 0x12;

// An agency on a leased line over TCP/IP.
std::string LeasedAgency() {
    std::string entry(66, '\0');
    entry[kAgencyDedicatedLine] = 1;
    return entry;
}

// The sample agency's merchant fields: a label and an edit bound to the merchant record's first
// item, at most 6 characters.
constexpr int kMerchantItem = 0x0101;
std::string MerchantItemList() {
    b::Bytes list;
    list.I16(1);
    list.I32(0).I16(0).I16(0).I16(20).I16(100).U8(8).U8(6).Raw("Number");
    list.I32(0).I16(0).I16(110).I16(20).I16(200).U8(16).U8(0);
    return list.str();
}

class HubWindowsTest : public HubTest {
  protected:
    std::vector<std::string> Plugins() const override {
        b::Script check;
        check.Say("AT\r").See(120, 1, "OK").Exit().Tag(1).SetString(0x0405, "&F").Exit();
        b::PluginFile modems;
        modems.Add("STR#", 1009, "Modems", b::StringList({"Plain modem", "Fast modem"}))
            .Add("STR#", 1008, "Inits", b::StringList({"&F", "&FX4"}))
            .Add("ScrP", 390, "Modem check", check.bytes())
            .Add("AgcY", 8, "Leased", LeasedAgency())
            .Add("DITL", b::kSampleAgency, "Merchant fields", MerchantItemList())
            .Add("Dedt", b::kSampleAgency, "Merchant edits",
                 b::Bytes().I16(kMerchantItem).I16(0).I16(2).U8(1).U8(6).U8(0).U8(0).str());
        return {b::SamplePlugin(), HubReplyLayouts(), modems.bytes()};
    }
    void SetUp() override {
        HubTest::SetUp();
        registry::set_root(Path("registry"));
        CHubLog::Open(folder.c_str());
    }
    void TearDown() override {
        win32::set_key_down(kAlt, false);
        HubTest::TearDown();
    }
    // The answers the next boxes get, in order; then each box's default.
    void Answer(std::vector<int> answers) {
        answers_ = std::move(answers);
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r);
            if (answers_.empty()) return win32::default_button_answer(r.style);
            const int a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        });
    }
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }
    int LoggedCount(const std::string& text) const {
        int n = 0;
        for (const std::string& l : host.lines) n += l.find(text) != std::string::npos;
        return n;
    }

    std::vector<int> answers_;
};

TEST_F(HubWindowsTest, PanelTrimsTheLogAndShowsCountersAndLabels) {
    CHubStatusPanel panel;
    panel.AppendLogText("before the window");
    EXPECT_TRUE(panel.log.empty());
    panel.Open();
    panel.log = std::string(28001, 'x');
    panel.selectionStart = 5000;
    panel.selectionEnd = 6000;
    panel.AppendLogText("new line");
    EXPECT_EQ(panel.log, std::string(24000, 'x') + "new line\n");
    EXPECT_EQ(panel.selectionStart, 999u);
    EXPECT_EQ(panel.selectionEnd, 1999u);

    // No calls: both averages 0; a dial-up primary agency shows the first labels.
    AddHubStatistic(kStatTransactions, 7);
    panel.Refresh(0);
    EXPECT_EQ(panel.counters, "7\n0\n0\n0\n0\n0");
    EXPECT_EQ(panel.labels.substr(0, 18), "Total Transactions");
    PrimaryAgency()->entry[kAgencyDedicatedLine] = 1;
    panel.Refresh(0);
    EXPECT_EQ(panel.labels,
              "Total transactions sent\nTotal transactions received\nAborted or failed\n\n\nMax "
              "transactions outstanding");
}

TEST_F(HubWindowsTest, PanelStatusClearsTheActivityAndResetLogsTheCounters) {
    CHubStatusPanel panel;
    panel.Open();
    Hub().status = kHubAuthorizing;
    panel.Refresh(0);
    EXPECT_EQ(panel.statusText.substr(0, 12), "Authorizing ");
    panel.activityText = "Dialing";
    Hub().status = kHubIdle;
    panel.Refresh(0);
    EXPECT_EQ(panel.statusText, "Idle");
    EXPECT_EQ(panel.activityText, "");

    AddHubStatistic(kStatCalls, 2);
    AddHubStatistic(kStatTransactions, 9);
    panel.OnResetStatistics();
    EXPECT_TRUE(host.Logged("Orlenta*Hub Statistics:"));
    EXPECT_TRUE(host.Logged("       9 Total transactions."));
    EXPECT_EQ(HubStatistic(kStatCalls), 0);
    EXPECT_EQ(panel.counters, "0\n0\n0\n0\n0\n0");
}

TEST_F(HubWindowsTest, ControlMenuStatesAndToggles) {
    const HubWindowsState none;
    EXPECT_FALSE(HubCommandState(kCmdDisconnect, none).enabled);
    Hub().status = kHubSettling;
    EXPECT_TRUE(HubCommandState(kCmdDisconnect, none).enabled);
    Hub().status = kHubIdle;
    EXPECT_FALSE(HubCommandState(kCmdExport, none).enabled);
    EXPECT_TRUE(HubCommandState(kCmdOpen, none).enabled);
    EXPECT_FALSE(HubCommandState(kCmdOpen, {.batches = true}).enabled);

    HubControl control(nullptr);
    control.ToggleStopProcessing();
    EXPECT_TRUE(HubCommandState(kCmdStopProcessing, none).checked);
    control.ToggleStopProcessing();
    EXPECT_TRUE(host.Logged("Stopping transaction processing"));
    EXPECT_TRUE(host.Logged("Resuming transaction processing"));
    EXPECT_FALSE(Hub().transactionsStopped);
}

TEST_F(HubWindowsTest, CloseAllWithASettleFirstAgencyAlertsUnlessAlt) {
    HubControl control(nullptr);
    SetWord(PrimaryAgency()->entry, kAgencyOptions, PrimaryAgency()->Options() | 1);
    EXPECT_FALSE(control.CloseAll());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(LastBox().find(" is currently open and not settled. \n You must settle each batch "
                             "prior to opening a new one."),
              std::string::npos);
    EXPECT_EQ(HubQueue().Count(), 0);

    win32::set_key_down(kAlt, true);
    Answer({win32::kIdNo, win32::kIdYes});
    EXPECT_FALSE(control.CloseAll());
    EXPECT_TRUE(control.CloseAll());
    EXPECT_EQ(LastBox(), "Do you really wish to close all batches?");
    EXPECT_EQ(HubQueue().Count(), 1);
}

// Runs a sheet as a user would: every page shown in turn (typing into each), then OK.
template <class Sheet>
bool Finish(Sheet& s, const std::function<void(int page)>& type = {}) {
    for (int i = 0; i < s.sheet.GetPageCount(); ++i) {
        if (!s.sheet.SetActivePage(i)) return false;
        if (type) type(i);
    }
    return s.sheet.OnOK();
}

class StationWindowsTest : public HubWindowsTest {
  protected:
    void SetUp() override {
        HubWindowsTest::SetUp();
        ui.checkSetupPassword = [] { return true; };
        ui.identify = [this](CIdentifyWorkStationDlg& d) {
            if (typed.empty()) return false;
            d.typed = typed.front();
            typed.erase(typed.begin());
            return true;
        };
        ui.runWorkStationSheet = [](WorkStationSheet& s) { return Finish(s); };
        ui.runMerchantSheet = [this](MerchantSheet& s) {
            return Finish<MerchantSheet>(s, [this, &s](int page) {
                if (page == 0) s.identifier.Controls()[CMerchantIDDlg::kIdName].text = merchantName;
            });
        };
        SetHostLookup([](const std::string& name) {
            return name == "hub.example" ? std::string("10.1.2.3") : std::string();
        });
    }
    void TearDown() override {
        SetHostLookup({});
        HubWindowsTest::TearDown();
    }
    StationUi ui;
    std::vector<std::string> typed;
    std::string merchantName = "M2";
};

TEST_F(StationWindowsTest, NewWorkStationsByAddressAndUnresolvedName) {
    CStationListPanel panel(CStationListPanel::Kind::kWorkStations, ui);
    panel.Open();
    const std::size_t before = panel.rows.size();
    typed = {"127.0.0.9"};
    ASSERT_TRUE(panel.OnNew());
    ASSERT_EQ(panel.rows.size(), before + 1);
    const auto& row = panel.rows.back();
    EXPECT_EQ(row.texts[0], "");
    EXPECT_EQ(row.texts[1], "127.0.0.9");
    EXPECT_EQ(row.texts[2], "M1");
    EXPECT_EQ(row.entry->stationNumber, std::int32_t(TimeNow()));
    EXPECT_GE(row.entry->ServicesId(), 128);
    EXPECT_GE(row.entry->CardId(), 128);

    // An unknown name: Yes keeps it as 255.255.255.255; a second such name is not unique.
    Answer({win32::kIdYes, win32::kIdYes});
    typed = {"nowhere", "elsewhere"};
    ASSERT_TRUE(panel.OnNew());
    EXPECT_EQ(boxes[0].text, "The host or IP address cannot be found. Do you wish to continue?");
    EXPECT_EQ(panel.rows.back().texts[0], "nowhere");
    EXPECT_EQ(panel.rows.back().texts[1], "255.255.255.255");
    EXPECT_FALSE(panel.OnNew());
    EXPECT_EQ(LastBox(), "The name specified is not unique.  Please choose another name.");

    // A name that resolves keeps its name; a station already there is refused.
    typed = {"hub.example", "127.0.0.2"};
    ASSERT_TRUE(panel.OnNew());
    EXPECT_EQ(panel.rows.back().texts[1], "10.1.2.3");
    EXPECT_FALSE(panel.OnNew());

    // All of it is in the setup file.
    std::int32_t size = 0;
    GetWorkStationsRecord(&size);
    EXPECT_EQ(size, std::int32_t(kWorkStationEntrySize) * WorkStationList().Count());
}

TEST_F(StationWindowsTest, SortingAndDeletingWithAnOpenBatch) {
    CStationListPanel panel(CStationListPanel::Kind::kWorkStations, ui);
    panel.Open();
    panel.OnHeaderClick(0);
    EXPECT_EQ(panel.rows.front().texts[0], "WS2");
    panel.OnHeaderClick(0);
    EXPECT_EQ(panel.rows.front().texts[0], "WS1");

    CWorkStation* ws1 = Station("WS1");
    ASSERT_NE(ws1->TakeBatch(), nullptr);
    panel.Refresh();
    panel.selected = 0;
    EXPECT_FALSE(panel.OnDelete());
    EXPECT_EQ(LastBox(),
              "Close the workstation batch and insure Orlenta*Client is not running before "
              "deleting.");
    win32::set_key_down(kAlt, true);
    Answer({win32::kIdCancel});
    EXPECT_FALSE(panel.OnDelete());
    EXPECT_TRUE(panel.OnDelete());
    EXPECT_EQ(Station("WS1"), nullptr);
}

TEST_F(StationWindowsTest, MerchantIdentifierAndAccountsInUse) {
    CStationListPanel merchants(CStationListPanel::Kind::kMerchants, ui);
    merchants.Open();
    for (const char* bad : {"AB C", "", "A-1"}) {
        merchantName = bad;
        EXPECT_FALSE(merchants.OnNew()) << bad;
        EXPECT_EQ(LastBox(), "Invalid name -- must be alphabetic or numeric with no blanks.");
    }
    merchantName = "m1";
    EXPECT_FALSE(merchants.OnNew());
    EXPECT_EQ(LastBox(), "The name specified is not unique.  Please choose another name.");
    merchantName = "M2";
    ASSERT_TRUE(merchants.OnNew());
    EXPECT_EQ(merchants.rows.back().texts[0], "M2");

    // Keeping its own identifier is accepted.
    merchantName = "M1";
    merchants.selected = 0;
    EXPECT_TRUE(merchants.OnModify());

    EXPECT_FALSE(merchants.OnDelete());
    EXPECT_EQ(LastBox(),
              "There are workstations using this merchant account.  You can delete only if no "
              "workstations are using this merchant account.");
}

// The merchant page shows the primary agency's own fields, bound to the account being edited,
// and the list of the agency chosen in the setup once that differs.
TEST_F(StationWindowsTest, TheMerchantPageShowsTheAgencysItemList) {
    CWorkStation* m1 = Station("M1");
    CMerchantPage page(m1->MerchantRecord(), m1);
    ui::CPropertySheet sheet("M1");
    sheet.AddPage(&page);
    SetupAgencyNumber() = E().primaryAgencyNumber;
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(page.agency, b::kSampleAgency);
    ASSERT_EQ(page.items.Controls().items.size(), 2u);
    EXPECT_EQ(page.items.Controls().items[0].text, "Number");
    ASSERT_EQ(page.items.Edits().size(), 1u);
    page.items.Edits()[0]->Control().SetWindowText("4455667788");
    ASSERT_TRUE(page.UpdateData(true));
    Byte shown[64] = {};
    m1->FormatItem(shown, kMerchantItem, 0);
    EXPECT_EQ(S(shown), "445566") << "stored into the account, cut to its maximum";

    const int before = page.renderings;
    ASSERT_TRUE(page.OnSetActive());
    EXPECT_EQ(page.renderings, before) << "the same agency keeps its controls";
    SetupAgencyNumber() = 8;
    ASSERT_TRUE(page.OnSetActive());
    EXPECT_EQ(page.agency, 8);
    EXPECT_GT(page.renderings, before);
    EXPECT_TRUE(page.items.Controls().items.empty()) << "an agency without a list shows none";
    SetupAgencyNumber() = E().primaryAgencyNumber;
}

TEST_F(StationWindowsTest, PagesStoreTheirFields) {
    CWorkStation* m1 = Station("M1");
    CMerchantPage page(m1->MerchantRecord(), m1);
    page.UpdateData(false);
    page.Controls()[CMerchantPage::kIdState].text = "ca";
    page.Controls()[1004].text = std::string(40, 'N');
    EXPECT_FALSE(page.UpdateData(true));
    page.Controls()[1004].text = "North Shop";
    ASSERT_TRUE(page.UpdateData(true));
    Byte record[kMerchantRecordSize] = {};
    page.Store(record);
    EXPECT_EQ(S(record + 127), "CA");
    EXPECT_EQ(S(record + 9), "North Shop");
    EXPECT_EQ(page.Controls()[CMerchantPage::kIdState].text, "CA");

    Byte services[kServicesSettingsSize] = {};
    services[103] = 0;
    services[101] = 1;
    CWorkStationAdminPage admin(services);
    admin.UpdateData(false);
    EXPECT_EQ(admin.Controls()[CWorkStationAdminPage::kIdViewAll].value, 1);
    admin.Controls()[CWorkStationAdminPage::kIdViewAll].value = 0;
    admin.Controls()[CWorkStationAdminPage::kIdSettle].value = 0;
    admin.Controls()[CWorkStationAdminPage::kIdBatches].value = 1;
    admin.Controls()[CWorkStationAdminPage::kIdSwitch].value = 1;
    admin.UpdateData(true);
    admin.Store(services);
    EXPECT_EQ(std::vector<int>(services + 101, services + 105), (std::vector<int>{0, 1, 1, 1}));
}

class SetupSheetTest : public StationWindowsTest {
  protected:
    registry::Profile profile{"Orlenta", "Orlenta*Hub"};
};

TEST_F(SetupSheetTest, PortIsCheckedAndWrittenAfterOk) {
    HubSetupSheet setup(54321, ui, false);
    ui::CPropertySheet& sheet = setup.Sheet();
    ASSERT_EQ(setup.Captions(),
              (std::vector<std::string>{"Communications", "Merchants", "Network/Workstations",
                                        "Passwords", "Admin"}));
    ASSERT_TRUE(sheet.SetActivePage(2));
    setup.workstations.Controls()[CHubWorkstationPage::kIdPort].text = "299";
    EXPECT_FALSE(sheet.OnOK());
    EXPECT_EQ(LastBox(), "Please enter an integer between 300 and 65535.");
    setup.workstations.Controls()[CHubWorkstationPage::kIdPort].text = "54400";
    ASSERT_TRUE(sheet.OnOK());
    const auto result = setup.Apply(profile);
    EXPECT_EQ(result.newPort, 54400);
    EXPECT_EQ(profile.get_int("Sockets", "WellKnowPort", 0), 54400);
    EXPECT_EQ(Long(GlobalOptions(), 16), 54400);
}

TEST_F(SetupSheetTest, AnUncreatableDataDirectoryStopsTheRest) {
    std::ofstream(Path("plain")) << "x";
    HubSetupSheet setup(54321, ui, false);
    ASSERT_TRUE(setup.Sheet().SetActivePage(4));
    setup.admin.Controls()[CHubAdminPage::kIdDataDirectory].text = "/plain/below";
    setup.admin.Controls()[CHubAdminPage::kIdMode].value = 1;
    ASSERT_TRUE(setup.Sheet().OnOK());
    const auto result = setup.Apply(profile);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(LastBox(), "Cannot open transaction directory");
    EXPECT_FALSE(host.Logged("Next automatic batch"));

    setup.admin.Controls()[CHubAdminPage::kIdDataDirectory].text = std::string(257, 'd');
    EXPECT_FALSE(setup.Sheet().OnOK());
    EXPECT_EQ(LastBox(), "Please enter no more than 256 characters.");
}

// Choosing the TCP/IP agency as the primary one makes the agencies anew and starts its host
// links on the hub's loop.
TEST_F(SetupSheetTest, ANewPrimaryAgencyStartsItsHostLinks) {
    net::UiLoop loop;
    net::TcpListener primaryHost(loop);
    ASSERT_EQ(primaryHost.Listen(0), 0);
    std::vector<std::unique_ptr<net::TcpSocket>> accepted;
    primaryHost.onAccept = [&] {
        auto socket = std::make_unique<net::TcpSocket>(loop);
        if (primaryHost.Accept(*socket) == 0) accepted.push_back(std::move(socket));
    };
    const std::string port = std::to_string(primaryHost.LocalPort());
    {
        HubSetupSheet setup(54321, ui, false);
        ASSERT_TRUE(setup.Sheet().SetActivePage(0));
        auto& c = setup.communications.Controls();
        auto& agencies = c[CCommunicationsPage::kIdAgency];
        const auto at = std::find(agencies.items.begin(), agencies.items.end(), "Leased");
        ASSERT_NE(at, agencies.items.end());
        agencies.value = int(at - agencies.items.begin());
        ASSERT_TRUE(setup.communications.OnSelected(CCommunicationsPage::kIdAgency));
        for (int id : {CCommunicationsPage::kIdHost, CCommunicationsPage::kIdSettleHost})
            c[id].text = "127.0.0.1";
        for (int id : {CCommunicationsPage::kIdHostPort, CCommunicationsPage::kIdSettleHostPort})
            c[id].text = port;
        ASSERT_TRUE(setup.Sheet().OnOK()) << LastBox();
        EXPECT_FALSE(setup.Apply(profile, &loop).failed);
    }
    CAgency* primary = PrimaryAgency();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->number, 8);
    // The connect completes through the loop.
    ASSERT_TRUE(
        loop.RunUntil([&] { return !accepted.empty() && primary->primaryConnection; }, 10000));
    EXPECT_TRUE(host.Logged("Connection started - 127.0.0.1 : " + port));
    StopAllTcpAgencies();
    EXPECT_EQ(primary->primaryConnection, nullptr);
    accepted.clear();
    loop.Poll();
}

TEST_F(SetupSheetTest, AdminPageTimesAndTheSchedule) {
    struct Case {
        int hour, minute;
        const char *h, *m, *ampm;
    };
    for (const Case& c : {Case{12, 30, "00", "30", "PM"}, Case{0, 5, "00", "05", "AM"},
                          Case{23, 59, "11", "59", "PM"}}) {
        Byte record[kServerSettingsSize] = {};
        SetWord(record, 98, c.hour);
        SetWord(record, 100, c.minute);
        CHubAdminPage page(record);
        EXPECT_EQ(page.hour + page.minute + page.amPm, std::string(c.h) + c.m + c.ampm);
    }

    win32::clock::use_manual({2026, 12, 30, 14, 10, 0, 0});
    const auto schedule = [&](const char* hour, const char* minute) {
        HubSetupSheet setup(54321, ui, false);
        setup.Sheet().SetActivePage(4);
        auto& c = setup.admin.Controls();
        c[CHubAdminPage::kIdMode].value = 1;
        c[CHubAdminPage::kIdHour].text = hour;
        c[CHubAdminPage::kIdMinute].text = minute;
        c[CHubAdminPage::kIdAmPm].text = "PM";
        EXPECT_TRUE(setup.Sheet().OnOK());
        EXPECT_FALSE(setup.Apply(profile).failed);
    };
    schedule("02", "15");
    EXPECT_TRUE(host.Logged("Next automatic batch close scheduled for 12/30/26  14:15:00"));
    schedule("02", "05");
    EXPECT_TRUE(host.Logged("Next automatic batch close scheduled for 12/31/26  14:05:00"));
    EXPECT_EQ(Word(ServerSettings(), 98), 14);

    CHubAdminPage page(ServerSettings());
    page.OnInitDialog();
    page.UpdateData(false);
    auto& c = page.Controls();
    c[CHubAdminPage::kIdHour].text = "1";
    page.OnChanged(CHubAdminPage::kIdHour);
    c[CHubAdminPage::kIdHour].text = "15";
    page.OnChanged(CHubAdminPage::kIdHour);
    EXPECT_EQ(c[CHubAdminPage::kIdHour].text, "11");
    EXPECT_TRUE(c[CHubAdminPage::kIdHour].selectPending) << "the box shows its fix-up selected";
    EXPECT_EQ(c[CHubAdminPage::kIdHour].selectFrom, 0);
    EXPECT_EQ(c[CHubAdminPage::kIdHour].selectTo, -1);
    c[CHubAdminPage::kIdHour].text = "1x";
    page.OnChanged(CHubAdminPage::kIdHour);
    EXPECT_EQ(c[CHubAdminPage::kIdHour].text, "1");
    EXPECT_EQ(c[CHubAdminPage::kIdHour].selectFrom, 1) << "the caret after the digit kept";
    EXPECT_EQ(c[CHubAdminPage::kIdHour].selectTo, 1);
    c[CHubAdminPage::kIdHour].text = "11";
    page.OnChanged(CHubAdminPage::kIdHour);
    // Spinning up from 11 wraps to 00 and toggles AM/PM; "7" left alone becomes "07".
    page.OnFocus(CHubAdminPage::kIdHour);
    page.OnSpin(1);
    EXPECT_EQ(c[CHubAdminPage::kIdHour].text, "00");
    EXPECT_EQ(c[CHubAdminPage::kIdAmPm].text, "AM");
    c[CHubAdminPage::kIdHour].text = "7";
    page.OnChanged(CHubAdminPage::kIdHour);
    page.OnLeave(CHubAdminPage::kIdHour);
    EXPECT_EQ(c[CHubAdminPage::kIdHour].text, "07");
    for (const auto& [typedText, shown] :
         std::vector<std::pair<std::string, std::string>>{{"p", "PM"}, {"a", "AM"}, {"x", ""}}) {
        c[CHubAdminPage::kIdAmPm].text = typedText;
        page.OnChanged(CHubAdminPage::kIdAmPm);
        EXPECT_EQ(c[CHubAdminPage::kIdAmPm].text, shown);
    }
    page.OnLeave(CHubAdminPage::kIdAmPm);
    EXPECT_EQ(c[CHubAdminPage::kIdAmPm].text, "AM");

    c[CHubAdminPage::kIdRetries].text = "100";
    EXPECT_FALSE(page.UpdateData(true));
    EXPECT_EQ(LastBox(), "Please enter an integer between 0 and 99.");
}

TEST_F(SetupSheetTest, PasswordsPage) {
    profile.write_string("init", "data3", "app-stored");
    profile.write_string("init", "data4", "setup-stored");
    CAdministrativePage page;
    page.UpdateData(false);
    page.Controls()[CAdministrativePage::kIdSetup].text = "one";
    page.OnChanged(CAdministrativePage::kIdSetup);
    page.Controls()[CAdministrativePage::kIdSetupConfirm].text = "two";
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(LastBox(), "Actual/confirming password does not match.");

    CAdministrativePage untouched;
    untouched.UpdateData(false);
    ASSERT_TRUE(untouched.OnKillActive());
    untouched.Store(profile);
    EXPECT_EQ(profile.get_string("init", "data3", ""), "app-stored");
    EXPECT_EQ(profile.get_string("init", "data4", ""), "setup-stored");

    CAdministrativePage emptied;
    emptied.UpdateData(false);
    emptied.OnChanged(CAdministrativePage::kIdApplication);
    ASSERT_TRUE(emptied.OnKillActive());
    emptied.Store(profile);
    EXPECT_EQ(profile.get_string("init", "data3", ""), "password");
    EXPECT_EQ(profile.get_string("init", "data4", ""), "setup-stored");

    page.Controls()[CAdministrativePage::kIdSetupConfirm].text = "one";
    ASSERT_TRUE(page.OnKillActive());
    page.Store(profile);
    EXPECT_TRUE(ProgramPasswordMatches(profile.get_string("init", "data4", ""), "ONE"));
}

TEST_F(SetupSheetTest, CommunicationsPage) {
    Byte record[kCommSettingsSize] = {};
    DefaultCommSettings(record);
    CCommunicationsPage page(record);
    ui::CPropertySheet sheet;
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.SetActivePage(0));
    auto& c = page.Controls();
    EXPECT_EQ(c[CCommunicationsPage::kIdModemType].items,
              (std::vector<std::string>{"Plain modem", "Fast modem"}));
    c[CCommunicationsPage::kIdModemType].value = 1;
    c[CCommunicationsPage::kIdBaud].value = 5;
    ASSERT_TRUE(page.OnSelected(CCommunicationsPage::kIdModemType));
    EXPECT_EQ(c[CCommunicationsPage::kIdBaud].value, 1);
    EXPECT_EQ(c[CCommunicationsPage::kIdSettleBaud].value, 1);
    EXPECT_EQ(c[CCommunicationsPage::kIdInit].text, "&FX4");

    c.Type(CCommunicationsPage::kIdInit, std::string(40, 'I'));
    ASSERT_TRUE(page.OnKillActive()) << LastBox();
    page.Store(record);
    EXPECT_EQ(record[166], 32);
    EXPECT_EQ(Word(record, 264), 2);
    EXPECT_EQ(Word(record, 12), 2);
    EXPECT_TRUE(c.IsVisible(CCommunicationsPage::kIdAutoDetect));
    EXPECT_FALSE(c.IsVisible(CCommunicationsPage::kIdHost));

    // Choosing a TCP/IP agency shows only the leased-line groups.
    auto& agencies = c[CCommunicationsPage::kIdAgency];
    const auto at = std::find(agencies.items.begin(), agencies.items.end(), "Leased");
    ASSERT_NE(at, agencies.items.end());
    agencies.value = int(at - agencies.items.begin());
    ASSERT_TRUE(page.OnSelected(CCommunicationsPage::kIdAgency));
    EXPECT_EQ(SetupAgencyNumber(), 8);
    EXPECT_TRUE(c.IsVisible(CCommunicationsPage::kIdLeasedGroup));
    EXPECT_TRUE(c.IsVisible(CCommunicationsPage::kIdHost));
    EXPECT_FALSE(c.IsVisible(CCommunicationsPage::kIdModemGroup));
    EXPECT_FALSE(c.IsVisible(CCommunicationsPage::kIdAutoDetect));
}

TEST_F(HubWindowsTest, ModemSearchFindsTheModemsPortOrKeepsTheDefaults) {
    win32::clock::use_real();
    sim::Simulator modem;
    ASSERT_TRUE(modem.ok());
    ASSERT_TRUE(modem.StartModem(sim::ModemScript{}));
    const auto map = [&](int withModem) {
        for (int n = 1; n <= 10; ++n) {
            ASSERT_TRUE(serial::set_port_path(
                n, n == withModem ? modem.slave_path() : Path("missing-com" + std::to_string(n))));
        }
    };
    map(3);
    Byte record[kCommSettingsSize] = {};
    SetWord(record, 12, 5);
    EXPECT_EQ(DetectModem(record), 3) << modem.log().Render();
    EXPECT_EQ(Word(record, 10), 3);
    EXPECT_EQ(Word(record, 268), 3);
    EXPECT_EQ(S(record + 166), "&F");
    EXPECT_EQ(S(record + 278), "&F");
    EXPECT_EQ(Word(record, 12), 2);

    map(0);
    EXPECT_EQ(DetectModem(record), 1);
    EXPECT_EQ(Word(record, 10), 1);
    EXPECT_EQ(Word(record, 12), 2);
    EXPECT_EQ(record[166], 0);
    EXPECT_EQ(record[278], 0);
    serial::clear_port_paths();
}

TEST_F(HubWindowsTest, KeyPage) {
    struct Case {
        const char *key, *confirmation, *message;
    };
    CTransPasswordPage none("");
    ui::CPropertySheet sheet;
    sheet.AddPage(&none);
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(none.Controls()[CTransPasswordPage::kIdKey].text, "");
    for (const Case& c : {Case{"12", "12", CTransPasswordPage::kNotDigits},
                          Case{"12AB", "12AB", CTransPasswordPage::kNotDigits},
                          Case{"1234", "1235", CTransPasswordPage::kMismatch},
                          Case{"1234", "1234", nullptr}}) {
        boxes.clear();
        none.Controls()[CTransPasswordPage::kIdKey].text = c.key;
        none.Controls()[CTransPasswordPage::kIdConfirm].text = c.confirmation;
        EXPECT_EQ(none.OnKillActive(), c.message == nullptr) << c.key;
        if (c.message != nullptr) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back().text, c.message);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    boxes.clear();

    CTransPasswordPage current("4321");
    current.OnSetActive();
    current.OnSetActive();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, CTransPasswordPage::kWarning);
    EXPECT_EQ(current.Controls()[CTransPasswordPage::kIdKey].text, "");
}

}  // namespace
}  // namespace orlen::testing
