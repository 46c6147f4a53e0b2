#include "dialogs/reports.h"

#include <cstdlib>

#include "common/screen_templates.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

// A station whose engine writes the report file it is asked for and whose shell-open command
// records what it opened, and where.
struct ReportTest : StationTest {
    fs::path data;
    std::string reportText = "REPORT\r\n";
    std::vector<std::string> printed;

    struct PrintingView : PendingView {
        std::vector<std::string>* printed = nullptr;
        void PrintReport(const std::string& path) override { printed->push_back(path); }
    } printingView;

    void SetUp() override {
        StationTest::SetUp();
        printingView.printed = &printed;
        frame->AttachView(&printingView);
        app->Attach(frame.get(), &printingView, &ui);
        data = dir / "data";
        fs::create_directories(data);
        printingView.dataFileSet.m_strDataDir = data.string() + "/";
        const fs::path opener = dir / "open.sh";
        Write(opener, "#!/bin/sh\necho \"$1|$(pwd)\" >> '" + (dir / "opened").string() + "'\n");
        fs::permissions(opener, fs::perms::owner_all);
        setenv("ZOV_SHELL_OPEN", opener.c_str(), 1);
        answer = [this](const std::string& request) {
            // The path is the second field.
            const auto a = request.find("\",\"");
            const auto b = request.find('"', a + 3);
            const std::string path = request.substr(a + 3, b - a - 3);
            if (path.rfind(data.string(), 0) == 0 && !reportText.empty()) Write(path, reportText);
            return std::pair<std::string, int>{"N", 0};
        };
    }
    void TearDown() override {
        unsetenv("ZOV_SHELL_OPEN");
        StationTest::TearDown();
    }
    std::string Opened() const { return Read(dir / "opened"); }
    std::string Log() const { return printingView.Log(); }
    std::function<ui::CEditText*(int)> Controls() {
        return [this](int id) -> ui::CEditText* { return &edits[id]; };
    }
    std::map<int, ui::MemoryEdit> edits;
    void Fill(ReportCriteria& criteria) { criteria.Exchange(false, Controls()); }
};

TEST_F(ReportTest, CreditReportWithDefaultsIsRequestedAndOpened) {
    ReportCriteria credit(ReportKind::Credit);
    credit.Initialize(*frame);
    Fill(credit);
    const std::string today = ReportDateToday();
    bool ended = false;
    EXPECT_EQ(-1, credit.OnOk(*frame, Controls(), [&] { ended = true; }));
    EXPECT_TRUE(ended);
    const std::string path = data.string() + "/ZQRPT000.TXT";
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ("\"" + S(11327) + "\",\"" + path + "\",\"" + today + "\",\"" + today +
                  "\",\"Y\",\"D\",\"\",\"\",\"\",\"\",\"\",\"\"",
              requests.back().text);
    // With View the refusal is not judged: the file is there, so it is opened.
    EXPECT_EQ(path + "|" + data.string() + "\n", Opened());
    EXPECT_NE(std::string::npos, Log().find(S(11395) + S(11382)));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReportTest, SubstationNamesTheFileOnTheEngineSideDrive) {
    frame->ChangeSettings([&](StationSettings& s) {
        s.m_bMultiUser = true;
        s.m_nStationNumber = 12;
    });
    printingView.dataFileSet.m_strDataDir = "G:\\VDATA\\";
    printingView.dataFileSet.m_cEngineDrive = 'F';
    const auto file = PrepareReportFile(*frame);
    ASSERT_TRUE(file);
    EXPECT_EQ("G:\\VDATA\\ZQRPT012.TXT", file->path);
    EXPECT_EQ("F:\\VDATA\\ZQRPT012.TXT", file->enginePath);
    FixedReport last;
    ASSERT_TRUE(last.Initialize(*frame, 11377, 11321));
    EXPECT_EQ("\"" + S(11321) + "\",\"F:\\VDATA\\ZQRPT012.TXT\"",
              last.RequestText(file->enginePath));
    FixedReport settled;
    ASSERT_TRUE(settled.Initialize(*frame, 11398, 11330));
    EXPECT_EQ("\"" + S(11330) + "\",\"\",\"p\"", settled.RequestText("p"));
    EXPECT_FALSE(FixedReport().Initialize(*frame, 0, 11330));
}

TEST_F(ReportTest, RequestFieldsFromTheCriteria) {
    struct Case {
        ReportKind kind;
        std::map<int, std::string> texts;
        std::map<int, bool> boxes;
        int detail;
        std::string tail;  // the request after code and path
    };
    const std::vector<Case> cases = {
        {ReportKind::Credit,
         {{6011, "01-02-2026"},
          {6012, "01-03-2026"},
          {6003, "05/01"},
          {6019, "0"},
          {6016, " Ann "},
          {6004, "Bo"}},
         {{6006, true}, {6026, true}},
         0,
         R"("01-02-2026","01-03-2026","YVE","D","Ann","","","0105","","Bo")"},
        {ReportKind::Credit,
         {{6011, "01-02-2026"}, {6012, "01-02-2026"}},
         {{6015, false}, {6024, false}, {6005, true}, {6001, true}, {6009, true}, {6028, true}},
         1,
         R"("01-02-2026","01-02-2026","XATS","Y","","","","","","")"},
        {ReportKind::Debit,
         {{6100, "01-02-2026"}, {6101, "01-02-2026"}, {6119, "5"}},
         {{6104, false}, {6122, true}},
         0,
         R"("01-02-2026","01-02-2026","YN","N","","","","5")"},
        {ReportKind::Check,
         {{6206, "01-02-2026"},
          {6207, "01-02-2026"},
          {6202, " TX "},
          {6211, "12.50"},
          {6212, "01-02-1970"}},
         {{6223, true}, {6222, true}},
         1,
         R"("01-02-2026","01-02-2026","YLS","S","","","","TX","01-02-1970","","","","12.50")"},
    };
    for (const Case& c : cases) {
        ReportCriteria criteria(c.kind);
        for (const auto& [id, text] : c.texts) criteria.texts[id] = text;
        for (const auto& [id, on] : c.boxes) criteria.boxes[id] = on;
        criteria.detail = c.detail;
        const std::string code = S(criteria.Def().code);
        EXPECT_EQ("\"" + code + "\",\"p\"," + c.tail, criteria.RequestText("p"));
    }
}

TEST_F(ReportTest, FailuresStopInTheirOrder) {
    // Print without a report printer: nothing is deleted.
    const fs::path old = data / "ZQRPT000.TXT";
    Write(old, "old");
    ReportCriteria credit(ReportKind::Credit);
    credit.Initialize(*frame);
    Fill(credit);
    credit.view = false;
    EXPECT_EQ(0, credit.OnOk(*frame, Controls(), {}));
    EXPECT_EQ(std::vector<std::string>{Msg(12025)}, boxes);
    EXPECT_TRUE(fs::exists(old));
    // An empty start date is found after the old file is gone.
    boxes.clear();
    credit.view = true;
    edits[6011].SetWindowText("");
    EXPECT_EQ(6011, credit.OnOk(*frame, Controls(), {}));
    EXPECT_EQ(std::vector<std::string>{Msg(14007)}, boxes);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(requests.empty());
    // No file written: the status line names the missing report; nothing is opened.
    Fill(credit);
    credit.texts[6011] = ReportDateToday();
    Fill(credit);
    reportText.clear();
    EXPECT_EQ(-1, credit.OnOk(*frame, Controls(), {}));
    EXPECT_NE(std::string::npos, Log().find(S(11395) + " : " + S(11389)));
    EXPECT_EQ("", Opened());
    // Print with the printer set: a refusal stops; an acceptance prints the file.
    frame->ChangeSettings([&](StationSettings& s) {
        s.m_strReportPort = "LP:q";
        s.m_strReportDevice = "q";
    });
    reportText = "R\r\n";
    FixedReport groups;
    ASSERT_TRUE(groups.Initialize(*frame, 11379, 11322));
    EXPECT_EQ("q", groups.printerName);
    groups.view = false;
    EXPECT_TRUE(groups.OnOk(*frame, {}));
    EXPECT_TRUE(printed.empty());
    answer = [this](const std::string&) {
        Write(data / "ZQRPT000.TXT", "R\r\n");
        return std::pair<std::string, int>{"Y", 0};
    };
    EXPECT_TRUE(groups.OnOk(*frame, {}));
    EXPECT_EQ(std::vector<std::string>{data.string() + "/ZQRPT000.TXT"}, printed);
    // No data directory.
    boxes.clear();
    printingView.dataFileSet.m_strDataDir.clear();
    EXPECT_FALSE(groups.OnOk(*frame, {}));
    EXPECT_EQ((std::vector<std::string>{Msg(11941), Msg(11930)}), boxes);
}

TEST_F(ReportTest, SettlementPreviewFollowsThePaymentKinds) {
    SettlementState none = SettlementStart(*frame);
    EXPECT_FALSE(none.previewEnabled || none.creditEnabled || none.debitEnabled);
    printingView.pageSets[1] = std::make_unique<CPageSet>();
    const SettlementState debit = SettlementStart(*frame);
    EXPECT_TRUE(debit.debit && debit.debitEnabled && debit.previewEnabled);
    EXPECT_FALSE(debit.credit || debit.creditEnabled);
    printingView.pageSets[0] = std::make_unique<CPageSet>();
    const SettlementState both = SettlementStart(*frame);
    EXPECT_TRUE(both.credit && both.debitEnabled && !both.debit);

    SettlementPreview(*frame, false);
    const std::string today = ReportDateToday(), path = data.string() + "/ZQRPT000.TXT";
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(
        "\"" + S(11328) + "\",\"" + path + "\",\"" + today + "\",\"" + today + "\",\"Y\",\"D\"",
        requests.back().text);
    EXPECT_EQ(path + "|" + data.string() + "\n", Opened());
    // An engine that cannot be reached is told in a box.
    answer = [](const std::string&) { return std::pair<std::string, int>{"", 3}; };
    SettlementPreview(*frame, true);
    EXPECT_EQ(std::vector<std::string>{S(11395) + S(11381)}, boxes);
}

}  // namespace
}  // namespace station::testing
