// The transaction form's questions to the engine and its status window.
#include "form/form_view.h"

#include <sstream>

#include "form/status_window.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

using Answer = std::pair<std::string, int>;

struct FormViewTest : StationTest {
    std::unique_ptr<TransactionFormView> form;
    void SetUp() override {
        StationTest::SetUp();
        form = std::make_unique<TransactionFormView>(&ui);
        frame->AttachView(form.get());
        app->Attach(frame.get(), form.get(), &ui);
        app->m_bEngineReady = true;
        // Mode switches are not what these tests look at.
        frame->ChangeSettings([&](StationSettings& s) { s.m_bDebugMode = false; });
        EngineRequest modes(RequestText({"UI", "0"}), 255, nullptr);
        app->SendEngineRequest(modes.block(), false);
        requests.clear();
    }
    // The engine's "UI" answers by setting (and letter); others "N".
    void Settings(std::map<std::string, std::string> table) {
        answer = [table](const std::string& text) {
            auto it = table.find(text);
            return Answer{it == table.end() ? "N" : it->second, 0};
        };
    }
};

TEST_F(FormViewTest, CardLettersAndCardTypesAskOnlyWhatTheEngineOffers) {
    Settings({{"\"UI\",\"24\",\"C\"", "YVISA/MC CARD"}, {"\"UI\",\"24\",\"D\"", "Y  "}});
    ASSERT_TRUE(form->QueryBatchLetters());
    EXPECT_EQ("C", form->m_dataFiles.m_strBatchLetters);
    EXPECT_EQ(9u, requests.size());

    requests.clear();
    std::string letters;
    std::vector<std::string> names;
    ASSERT_TRUE(form->QueryCardTypes(letters, names));
    EXPECT_EQ((std::vector<std::string>{"\"UI\",\"24\",\"C\"", "\"UI\",\"24\",\"D\"",
                                        "\"UI\",\"24\",\"G\""}),
              RequestTexts());
    EXPECT_EQ("C", letters);
    EXPECT_EQ(std::vector<std::string>{"CARD"}, names);
    EXPECT_EQ(255u, requests[0].answerSize);
    EXPECT_FALSE(requests[0].withCallback);
    EXPECT_EQ(Msg(kQueryDone), ui.panes.back());
    EXPECT_TRUE(boxes.empty());

    // Nothing offered, an empty answer and a bridge error each fail with the one message.
    const Answer failures[] = {{"N", 0}, {"", 0}, {"Y", 1}};
    for (const Answer& failure : failures) {
        answer = [failure](const std::string&) { return failure; };
        boxes.clear();
        EXPECT_FALSE(form->QueryCardTypes(letters, names));
        EXPECT_EQ("", letters);
        EXPECT_EQ(std::vector<std::string>{Msg(kQueryRefused)}, boxes);
    }
}

// The dialogs and the batch review ask through the view; the form answers, not the defaults.
TEST_F(FormViewTest, TheViewsCardTypesAndCurrentRecordAreTheForms) {
    Settings({{"\"UI\",\"24\",\"C\"", "YVISA/MC CARD"},
              {"\"UI\",\"24\",\"V\"", "YVISA"},
              {"\"UI\",\"1\"", "YSHOP"},
              {"\"UI\",\"2\"", "Y"},
              {"\"UI\",\"3\"", "Y"},
              {"\"UI\",\"4\"", "Y"}});
    CZOVgui32View& view = *form;
    std::vector<std::pair<char, std::string>> types{{'X', "OLD"}};
    ASSERT_TRUE(view.QueryCardTypes(types));
    EXPECT_EQ((std::vector<std::pair<char, std::string>>{{'C', "CARD"}, {'V', "VISA"}}), types);
    const CTransRecord* record = view.GetCurrentRecord();
    ASSERT_EQ(&form->m_record, record);
    EXPECT_EQ("SHOP", record->m_strHeader[1]);

    Settings({});
    EXPECT_FALSE(view.QueryCardTypes(types));
    EXPECT_TRUE(types.empty());
}

TEST_F(FormViewTest, DirectoriesAskTheSecondWithTrainingOffAndRestoreIt) {
    // The training mode the engine was last told, at each question for the second directory.
    std::vector<bool> trainingAtSecond;
    bool engineTraining = false;
    answer = [&](const std::string& text) {
        if (text.rfind("\"UD\",", 0) == 0) engineTraining = text == "\"UD\",\"Y\"";
        if (text == "\"UI\",\"20\"") return Answer{"Y/data/zov", 0};
        if (text == "\"UI\",\"13\"") {
            trainingAtSecond.push_back(engineTraining);
            return Answer{trainingAtSecond.size() == 1 ? "Y/live" : "N", 0};
        }
        return Answer{text.find("\"24\",\"V\"") != std::string::npos ? "YVISA" : "N", 0};
    };
    frame->ChangeSettings([&](StationSettings& s) { s.m_bTrainingMode = true; });
    ASSERT_TRUE(form->QueryDataDirectories());
    EXPECT_EQ("/data/zov\\", form->DataDirectory());
    EXPECT_EQ("/live", form->m_dataFiles.m_strSecondDir);
    EXPECT_EQ("CV", form->m_dataFiles.m_strBatchLetters);
    EXPECT_TRUE(frame->Settings().m_bTrainingMode);
    // The bridge told the engine about each switch of the mode.
    std::vector<std::string> seen = RequestTexts();
    seen.resize(6);
    EXPECT_EQ((std::vector<std::string>{"\"UD\",\"Y\"", "\"UI\",\"20\"", "\"UD\",\"N\"",
                                        "\"UI\",\"13\"", "\"UD\",\"Y\"", "\"UI\",\"24\",\"V\""}),
              seen);

    EXPECT_FALSE(form->QueryDataDirectories());
    EXPECT_TRUE(frame->Settings().m_bTrainingMode);
    EXPECT_EQ((std::vector<bool>{false, false}), trainingAtSecond);
    EXPECT_EQ(std::vector<std::string>{Msg(kQueryRefused)}, boxes);

    // The data-file set asks again only for what is missing, and tells the clerk when it can't.
    boxes.clear();
    EXPECT_EQ(nullptr, form->GetDataFileSet());
    EXPECT_EQ((std::vector<std::string>{Msg(kQueryRefused), Msg(kDataPathsUnknown)}), boxes);
}

TEST_F(FormViewTest, ReceiptHeaderIsAskedOnceUntilThePathsAreReset) {
    Settings({{"\"UI\",\"1\"", "YSHOP"},
              {"\"UI\",\"2\"", "YMAIN ST"},
              {"\"UI\",\"3\"", "YTOWN"},
              {"\"UI\",\"4\"", "Y  THANKS"}});
    CTransRecord* record = form->GetCurrentRecord();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ("", record->m_strHeader[0]);
    EXPECT_EQ("SHOP", record->m_strHeader[1]);
    EXPECT_EQ("  THANKS", record->m_strHeader[4]);
    EXPECT_EQ(4u, requests.size());
    form->GetCurrentRecord();
    EXPECT_EQ(4u, requests.size());
    form->ResetDataPaths();
    Settings({{"\"UI\",\"1\"", "YSHOP"}});
    EXPECT_EQ(nullptr, form->GetCurrentRecord());
    EXPECT_EQ((std::vector<std::string>{Msg(kQueryRefused), Msg(kDataPathsUnknown)}), boxes);
}

// A client station: the question travels to the master as a request file.
TEST_F(FormViewTest, ClientStationPutsTheDirectoriesOnTheMasterDrive) {
    const fs::path share = dir / "req";
    fs::create_directories(share);
    frame->ChangeSettings([&](StationSettings& s) {
        s.m_bMultiUser = true;
        s.m_nStationNumber = 3;
        s.m_strRequestDir = share.string();
        s.m_strMasterDrive = "F";
    });
    win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1});
    const std::map<std::string, std::string> master = {{"\"UI\",\"20\"", "YC:\\DATA"},
                                                       {"\"UI\",\"13\"", "YC:\\LIVE"}};
    win32::clock::set_manual_wait_hook([&] {
        const fs::path request = share / "vandr003.req", reply = share / "vandr003.ans";
        if (!fs::exists(request)) return;
        std::istringstream lines(Read(request));
        std::string line, answerText = "N";
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (auto it = master.find(line); it != master.end()) answerText = it->second;
        }
        fs::remove(request);
        Write(reply, "\"" + answerText + "\"\r\n");
    });
    ASSERT_TRUE(form->QueryDataDirectories());
    EXPECT_EQ("F:\\DATA\\", form->DataDirectory());
    EXPECT_EQ("F:\\LIVE", form->m_dataFiles.m_strSecondDir);
    EXPECT_EQ('C', form->m_cDataDrive);
    EXPECT_EQ("C", form->m_dataFiles.m_strBatchLetters);

    CDataFileSet* set = form->GetDataFileSet();
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(1, set->m_bMultiUser);
}

TEST_F(FormViewTest, StatusLogLinesAndTheEngineCallback) {
    CStatusDlg& status = form->m_status;
    status.AddMessage("A");
    status.AddMessage("   ");
    status.AddMessage(" B ");
    EXPECT_EQ("A\r\nB", status.m_strLog);
    EXPECT_EQ(-1, EngineStatusCallback("Dialling"));
    EXPECT_EQ("Dialling", status.m_strLog);
    status.ShowStatus(false);
    EXPECT_EQ("", status.m_strLog);
    EXPECT_EQ(1, status.m_bHidden);

    status.SetModeText('R');
    EXPECT_EQ(Msg(12200), status.m_strLine1);
    status.SetModeText('#');
    EXPECT_EQ(Msg(kUnknownIndustryText), status.m_strLine1);
    const std::pair<char, unsigned> industries[] = {
        {'P', 12204}, {'E', 12200}, {'Y', 12218}, {'A', 12206}, {'U', 12217}};
    for (auto [letter, id] : industries) EXPECT_EQ(id, CStatusDlg::IndustryTextId(letter));
}

TEST_F(FormViewTest, ClockCaptionAndTheMinuteCheck) {
    win32::clock::use_manual({2006, 1, 15, 13, 5, 9, 0});
    CStatusDlg& status = form->m_status;
    EXPECT_EQ("01:05:09 PM", status.TimeText());
    EXPECT_EQ("Sunday, January 15, 2006", status.DateText());

    int posts = 0, pageRepaints = 0;
    bool repaint = true;
    const auto post = [&] { ++posts; };
    const auto page = [&] { ++pageRepaints; };
    status.OnTimer(0, false, repaint, page, post);
    status.OnTimer(1, true, repaint, page, post);
    status.OnTimer(2, false, repaint, page, post);
    EXPECT_EQ(1, posts);
    EXPECT_EQ(1, pageRepaints);
    EXPECT_FALSE(repaint);

    frame->ChangeSettings([&](StationSettings& s) {
        s.m_bMultiMerchant = true;
        s.m_strMerchantName = "NORTH SHOP";
    });
    form->UpdateStatusCaption();
    EXPECT_EQ("NORTH SHOP", status.m_strCaption);
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiMerchant = false; });
    form->m_record.m_nKind = 0;
    form->m_record.m_strHeader[1] = "MAIN STREET";
    form->UpdateStatusCaption();
    EXPECT_EQ("MAIN STREET", status.m_strCaption);
}

TEST_F(FormViewTest, ApprovalLinesByAnswerLengthAndAvsDisplay) {
    struct Case {
        const char* answer;
        bool avs;
        std::vector<std::string> lines;
        const char* reference;
    } cases[] = {
        {"Y123456", true, {Msg(kApprovedText) + "123456"}, ""},
        {"Y123456YREF9",
         true,
         {Msg(kApprovedText) + "123456", Msg(kAvsText) + Msg(11877), Msg(kReferenceText) + "REF9"},
         "REF9"},
        {"Y123456YREF9",
         false,
         {Msg(kApprovedText) + "123456", Msg(kReferenceText) + "YREF9"},
         "YREF9"},
        {"Q123456Z", true, {Msg(kApprovedText) + "123456", Msg(kAvsText) + Msg(11878)}, ""},
        {"Y1234561REF",
         true,
         {Msg(kApprovedText) + "123456", Msg(kReferenceText) + "1REF"},
         "1REF"},
        {"Y123456 AUTH BY VOICE ROOM",
         true,
         {Msg(kApprovedText) + "123456", "AUTH BY VOICE ROOM"},
         ""},
    };
    for (const Case& c : cases) {
        CStatusDlg status;
        std::string approval = "x", reference = "x";
        status.ShowApprovalText(c.answer, approval, reference, c.avs);
        std::string joined;
        for (const std::string& line : c.lines) joined += (joined.empty() ? "" : "\r\n") + line;
        EXPECT_EQ(joined, status.m_strLog) << c.answer;
        EXPECT_EQ("123456", approval);
        EXPECT_EQ(c.reference, reference) << c.answer;
        EXPECT_TRUE(status.IsLastResultApproved());
    }
    CStatusDlg declined;
    declined.AddMessage(Msg(kDeclinedText) + "NO");
    EXPECT_FALSE(declined.IsLastResultApproved());
}

}  // namespace
}  // namespace station::testing
