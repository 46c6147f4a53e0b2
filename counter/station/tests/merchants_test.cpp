#include "dialogs/merchants.h"

#include "station_fixture.h"

namespace station::testing {
namespace {

struct MerchantTest : StationTest {
    void SetUp() override {
        StationTest::SetUp();
        app->m_bEngineReady = true;
        frame->ChangeSettings([&](StationSettings& s) {
            s.m_bMultiMerchant = true;
            s.m_arrMerchants = {"0001Alpha", "0002Beta"};
            s.m_strMerchantId = "0001";
            s.m_strMerchantName = "Alpha";
        });
    }
    std::vector<std::string> MerchantRequests() const {
        std::vector<std::string> seen;
        for (const auto& r : requests)
            if (r.text.rfind("\"" + S(11326) + "\"", 0) == 0) seen.push_back(r.text);
        return seen;
    }
};

TEST_F(MerchantTest, ChoosingAMerchantPutsItFirstOrKeepsThePreviousOne) {
    for (const bool accepted : {true, false}) {
        requests.clear();
        frame->ChangeSettings([&](StationSettings& s) {
            s.m_arrMerchants = {"0001Alpha", "0002Beta"};
            s.m_strMerchantId = "0001";
            s.m_strMerchantName = "Alpha";
        });
        answer = [&](const std::string&) {
            return std::pair<std::string, int>{accepted ? "YBeta" : "N", 0};
        };
        MerchantSelect select(*frame, 0);
        EXPECT_TRUE(select.ShowCurrent());
        EXPECT_EQ(0, select.Selected()) << "the current merchant's line";
        select.Select(1);
        EXPECT_EQ("0002", select.SelectedCode());
        bool ended = false;
        EXPECT_TRUE(select.OnOk([&] { ended = true; }));
        EXPECT_TRUE(ended);
        EXPECT_EQ(std::vector<std::string>{"\"" + S(11326) + "\",\"0002\""}, MerchantRequests());
        EXPECT_EQ(accepted, select.Result());
        if (accepted) {
            EXPECT_EQ((std::vector<std::string>{"0002Beta", "0001Alpha"}),
                      frame->Settings().m_arrMerchants);
            EXPECT_EQ("Beta", frame->Settings().m_strMerchantName);
            EXPECT_EQ("0002", frame->Settings().m_strMerchantId);
        } else {
            EXPECT_EQ((std::vector<std::string>{"0001Alpha", "0002Beta"}),
                      frame->Settings().m_arrMerchants);
            EXPECT_EQ("Alpha", frame->Settings().m_strMerchantName);
        }
    }
}

TEST_F(MerchantTest, TheMerchantMenuListsTheOthersUpToTen) {
    auto merchants = [](int count) {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i)
            list.push_back("00" + std::to_string(10 + i) + "M" + std::to_string(i));
        return list;
    };
    // Entry 0 is the current merchant: one merchant alone gives no menu.
    const std::pair<int, std::size_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {11, 10}, {13, 10}};
    for (auto [count, items] : cases) {
        ui.popups.clear();
        frame->ChangeSettings([&](StationSettings& s) { s.m_arrMerchants = merchants(count); });
        EXPECT_TRUE(frame->OnCommand(cmd::kMerchantPopup));
        if (items == 0) {
            EXPECT_TRUE(ui.popups.empty()) << count;
            continue;
        }
        ASSERT_EQ(1u, ui.popups.size()) << count;
        ASSERT_EQ(items, ui.popups[0].size()) << count;
        for (std::size_t i = 0; i < items; ++i)
            EXPECT_EQ(
                (PopupItem{cmd::kFirstMerchant + static_cast<int>(i), "M" + std::to_string(i + 1)}),
                ui.popups[0][i]);
    }
    // Outside multi-merchant mode the command is disabled.
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiMerchant = false; });
    EXPECT_FALSE(frame->UpdateCommand(cmd::kMerchantPopup).enabled);
}

TEST_F(MerchantTest, AddingRefusesKnownNamesAndCodes) {
    MerchantSelect select(*frame, 0);
    select.Select(-1);
    EXPECT_EQ(11827u, select.Add("0003", "beta"));
    EXPECT_EQ(1, select.Selected());
    EXPECT_EQ(11825u, select.Add("0001", "Other"));
    EXPECT_EQ(0, select.Selected());
    EXPECT_EQ((std::vector<std::string>{Msg(11827, {"beta"}), Msg(11825, {"0001", "Alpha"})}),
              boxes);
    EXPECT_EQ(0u, select.Add("0003", "Gamma"));
    EXPECT_EQ(2, select.Selected());
    EXPECT_EQ("0003", select.SelectedCode());

    // The code dialog: the code is checked before the engine is asked.
    boxes.clear();
    for (const char* bad : {"001", "00/1", "00001"}) {
        std::string code = bad, name;
        bool stayOpen = false;
        EXPECT_FALSE(MerchantCodeOk(*frame, code, name, stayOpen));
        EXPECT_TRUE(stayOpen) << bad;
    }
    EXPECT_EQ(std::vector<std::string>(3, Msg(14013)), boxes);
    EXPECT_TRUE(MerchantRequests().empty());
    answer = [](const std::string& r) {
        return std::pair<std::string, int>{r.find("0009") != std::string::npos ? "N" : "Y Gamma ",
                                           0};
    };
    std::string code = " 0003 ", name;
    bool stayOpen = true;
    EXPECT_TRUE(MerchantCodeOk(*frame, code, name, stayOpen));
    EXPECT_EQ("0003", code);
    EXPECT_EQ("Gamma", name);
    boxes.clear();
    code = "0009";
    EXPECT_FALSE(MerchantCodeOk(*frame, code, name, stayOpen));
    EXPECT_FALSE(stayOpen);
    EXPECT_EQ("", code + name);
    EXPECT_EQ(std::vector<std::string>{Msg(12038)}, boxes);
}

TEST_F(MerchantTest, OkWithoutAChoiceAndTheListOnlyMode) {
    MerchantSelect choose(*frame, 0);
    choose.Select(-1);
    EXPECT_FALSE(choose.OnOk({}));
    EXPECT_EQ(std::vector<std::string>{Msg(11823)}, boxes);

    MerchantSelect list(*frame, 2);
    EXPECT_FALSE(list.ShowCurrent());
    EXPECT_EQ(11802u, list.CaptionId());
    list.Select(1);
    list.Remove();
    EXPECT_EQ(0, list.Selected()) << "the last line went: the new last is selected";
    list.Remove();
    EXPECT_FALSE(list.RemoveEnabled());
    EXPECT_TRUE(list.OnOk({}));
    EXPECT_TRUE(frame->Settings().m_arrMerchants.empty());
    EXPECT_TRUE(MerchantRequests().empty());
}

}  // namespace
}  // namespace station::testing
