#include "station_fixture.h"

namespace station::testing {
namespace {

using SettingsTest = StationTest;

TEST_F(SettingsTest, ProfileListsAndRulesOfTheSettingsBlock) {
    registry::Profile& p = app->Profile();
    p.write_int("Merchants", "MerchantCount", 5);
    const char* merchants[] = {"0001First", "0001Second", "0002First", "0003"};
    for (int i = 0; i < 4; ++i)
        p.write_string("Merchants", "Merchant" + std::to_string(i), merchants[i]);
    p.write_string("Merchants", "Merchant4", "0004" + std::string(40, 'n'));
    p.write_string("Merchants", "MultiMerchant", "ON");
    p.write_int("VatRates", "VatRateCount", 4);
    const char* rates[] = {"8,25", "8.25", "5", "abc"};
    for (int i = 0; i < 4; ++i) p.write_string("VatRates", "VatRate" + std::to_string(i), rates[i]);
    p.write_string("Station", "MultiUser", "ON");
    p.write_int("Station", "StationNumber", 0);
    p.write_string("Station", "RequestDirectory", " /share/req ");
    p.write_string("Station", "MasterDrive", "d:\\");
    p.write_int("Station", "ReceiptCount", 15);
    frame->LoadSettings();
    EXPECT_EQ((std::vector<std::string>{"0001First", "0004" + std::string(25, 'n')}),
              frame->Settings().m_arrMerchants);
    EXPECT_EQ("0001", frame->Settings().m_strMerchantId);
    EXPECT_TRUE(frame->Settings().m_bMultiMerchant);
    EXPECT_EQ((std::vector<std::string>{"0.00", "5.00", "8.25"}), view.VatRates());
    EXPECT_FALSE(frame->Settings().m_bMultiUser);  // station number 0
    EXPECT_EQ("/share/req/", frame->Settings().m_strRequestDir);
    EXPECT_EQ("D", frame->Settings().m_strMasterDrive);
    EXPECT_EQ(10, view.ReceiptCount());

    p.write_int("Station", "ReceiptCount", -3);
    p.write_int("Station", "StationNumber", 1000);
    frame->LoadSettings();
    EXPECT_EQ(0, view.ReceiptCount());
    EXPECT_EQ(0, frame->Settings().m_nStationNumber);

    // Saved and read again by a fresh frame; a missing receipt count gives 1.
    frame->ChangeSettings([&](StationSettings& s) {
        s.m_nStationNumber = 7;
        s.m_bMultiUser = true;
        s.m_arrClerks = {"Ann", "Bob"};
    });
    frame->SaveSettings();
    EXPECT_TRUE(ui.closed);
    registry::delete_value(registry::Hive::CurrentUser, p.section_key("Station"), "ReceiptCount");
    PendingView other;
    CMainFrame again(*app, ui);
    again.AttachView(&other);
    again.LoadSettings();
    EXPECT_TRUE(again.Settings().m_bMultiUser);
    EXPECT_EQ(7, again.Settings().m_nStationNumber);
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bob"}), again.Settings().m_arrClerks);
    EXPECT_EQ(1, other.ReceiptCount());
    EXPECT_EQ("OFF", p.get_string("Station", "DebugMode"));
}

// The engine's answers to the configuration items.
struct CheckTest : StationTest {
    std::map<std::string, std::string> items{{"11", "YR"}, {"26", "Y825"}, {"12", "YTwelve"},
                                             {"32", "Y3"}, {"33", "Y-"},   {"34", "Y-"},
                                             {"56", "Y1"}, {"29", "Y0"},   {"27", "Y4"},
                                             {"28", "Y1"}, {"30", "Y1"},   {"58", "Y250"}};
    void SetUp() override {
        StationTest::SetUp();
        app->m_bEngineReady = true;
        answer = [this](const std::string& text) -> std::pair<std::string, int> {
            if (text.rfind("\"UI\",\"", 0) != 0) return {"YOK", 0};
            auto f = items.find(text.substr(6, 2));
            return {f == items.end() ? "N" : f->second, 0};
        };
    }
};

TEST_F(SettingsTest, ListCountNearTheIntegerLimitReadsAtMostTheListLimit) {
    registry::Profile& p = app->Profile();
    p.write_int("Clerks", "ClerkCount", 2147483647);
    p.write_string("Clerks", "Clerk0", "Anna");
    std::vector<std::string> read;
    EXPECT_EQ(kMaxProfileListItems, app->ReadProfileList(11650, 11651, 11652, read));
    frame->LoadSettings();
    EXPECT_EQ(std::vector<std::string>{"Anna"}, frame->Settings().m_arrClerks);
}

TEST_F(CheckTest, ReadsTheItemsInOrderAndRebuildsScreensOnChangedKeys) {
    ASSERT_TRUE(app->CheckSetFile()) << (boxes.empty() ? "" : boxes[0]);
    std::vector<std::string> asked;
    for (const auto& r : requests)
        if (r.text.rfind("\"UI\"", 0) == 0) asked.push_back(r.text.substr(6, 2));
    EXPECT_EQ((std::vector<std::string>{"11", "26", "12", "32", "33", "34", "56", "29", "27", "28",
                                        "30", "58"}),
              asked);
    EXPECT_EQ(255u, requests.back().answerSize);
    EXPECT_FLOAT_EQ(8.25f, app->m_fItem26);
    EXPECT_EQ("Twelve", app->m_strItem12);
    EXPECT_EQ(1, app->m_nDateFormat);
    EXPECT_FLOAT_EQ(2.5f, app->m_fItem58);
    EXPECT_EQ((ScreenKeys{'R', '3', '-', '-'}), view.CurrentScreenKeys());
    EXPECT_EQ(1, view.SetScreenKeysCalls());
    EXPECT_EQ(3, view.LastPreviousTaxInclusive());

    // Same keys: no rebuild. A changed key rebuilds with the previous tax-inclusive value.
    ASSERT_TRUE(app->CheckSetFile());
    EXPECT_EQ(1, view.SetScreenKeysCalls());
    items["11"] = "YM";
    items["28"] = "Y0";
    ASSERT_TRUE(app->CheckSetFile());
    EXPECT_EQ(2, view.SetScreenKeysCalls());
    EXPECT_EQ(1, view.LastPreviousTaxInclusive());
    EXPECT_EQ(S(11842), ui.panes.back());
}

TEST_F(CheckTest, ItemRulesAndRefusals) {
    struct Case {
        const char* item;
        const char* value;
        bool ok;
        unsigned message;
    } cases[] = {
        {"58", "N", true, 0},       {"30", "Y3", false, 15057}, {"11", "YX", false, 15055},
        {"29", "Y4", false, 15056}, {"12", "N", false, 12121},
    };
    for (const auto& c : cases) {
        auto saved = items;
        items[c.item] = c.value;
        boxes.clear();
        EXPECT_EQ(c.ok, app->CheckSetFile()) << c.item << c.value;
        if (c.ok)
            EXPECT_TRUE(boxes.empty());
        else
            EXPECT_EQ(std::vector<std::string>{Msg(c.message)}, boxes) << c.item << c.value;
        items = saved;
    }
    items["30"] = "Y3";
    app->CheckSetFile();
    EXPECT_EQ(3, app->m_nDateFormat);
    items["30"] = "Y1";
    for (const char* v : {"Y5", "Y25", "Y825"}) {
        items["26"] = v;
        ASSERT_TRUE(app->CheckSetFile());
        EXPECT_FLOAT_EQ(v[2] == '\0' ? 0.05f : v[3] == '\0' ? 0.25f : 8.25f, app->m_fItem26);
    }
    items["32"] = items["33"] = items["34"] = "Y-";
    boxes.clear();
    EXPECT_FALSE(app->CheckSetFile());
    EXPECT_EQ(std::vector<std::string>{Msg(15058)}, boxes);
}

TEST_F(CheckTest, EngineVersionIsAskedOncePerStationKind) {
    items["0"] = "Y4.17";
    answer = [this](const std::string& text) -> std::pair<std::string, int> {
        return {text == "\"UI\",\"0\"" ? items["0"] : "YOK", 0};
    };
    EXPECT_EQ("4.17", app->GetEngineVersion());
    items["0"] = "Y9.99";
    EXPECT_EQ("4.17", app->GetEngineVersion());
    int asked = 0;
    for (const auto& r : requests) asked += r.text == "\"UI\",\"0\"";
    EXPECT_EQ(1, asked);
    // No version: empty, and asked again next time.
    CZOVgui32App other(registry::Profile("ZOVWIN20", "ZOVGUI32"));
    other.Attach(frame.get(), &view, &ui);
    other.m_bEngineReady = true;
    other.SetEngineEntry([](ZQREQUEST* r) {
        r->lpszAnswerString[0] = 'N';
        r->lpszAnswerString[1] = '\0';
        return 0;
    });
    EXPECT_EQ("", other.GetEngineVersion());
    EXPECT_TRUE(other.m_strVersionSingle.empty());
}

}  // namespace
}  // namespace station::testing
