// Report runs through the engine wrapper on a SQLite data source, and the texts a run builds.
#include "common/odbc_connection.h"
#include "yvreports/report_engine.h"
#include "yvreports/report_objects.h"
#include "yvreports/report_settings.h"
#include "yvreports/report_strings.h"
#include "yvreports/reports_app.h"
#include "yvreports_fixture.h"

namespace {

using yvreports_test::ReportsTest;

TEST(Constraint, BuildWhereText) {
    struct Case {
        int type;
        const char* column;
        const char* op;
        const char* value;
        const char* is;
        const char* text;
    } cases[] = {
        {0, "{YV_TRANSACTION.CARD_TYPE}", "in", "AP, OP", "is", "and {YV_TRANSACTION.CARD_TYPE} in [\"AP\",\" OP\"]"},
        {0, "{YV_TRANSACTION.CARD_TYPE}", "in", "AP,,OP,", "is", "and {YV_TRANSACTION.CARD_TYPE} in [\"AP\",\"OP\"]"},
        {0, "{YV_TRANSACTION.CARD_TYPE}", "like", "A*", "is not", "and not ({YV_TRANSACTION.CARD_TYPE} like [\"A*\"])"},
        {0, "{YV_TRANSACTION.CARD_TYPE}", "like", "A*", "Is", "and not ({YV_TRANSACTION.CARD_TYPE} like [\"A*\"])"},
        {1, "{YV_TRANSACTION.PURCHASE_AMOUNT}", "=", "5", "is", "and {YV_TRANSACTION.PURCHASE_AMOUNT} = 5"},
        {0, "{YV_TRANSACTION.CARD_TYPE}", "=", "a\"b", "is", "and {YV_TRANSACTION.CARD_TYPE} = \"a\"\"b\""},
        {0, "{YV_TRANSACTION.CARD_TYPE}", "in", "x\"y", "is", "and {YV_TRANSACTION.CARD_TYPE} in [\"x\"\"y\"]"},
        {2, "{YV_TRANSACTION.TRANSACTION_DATE_TIME}", ">", "1998-07-01", "is",
         "and {YV_TRANSACTION.TRANSACTION_DATE_TIME} > 1998-07-01"},
    };
    for (const auto& c : cases) {
        fwd::YConstraintField f;
        fwd::YKeyValueType t;
        t.SetColumn(c.column);
        t.SetType(c.type);
        f.SetField("x", t);
        f.SetOperator(c.op);
        f.SetValue(c.value);
        f.SetIs(c.is);
        EXPECT_EQ(c.text, f.BuildWhereText()) << c.value;
    }
}

TEST(RunTexts, TimestampsQueriesAndDestinations) {
    struct Stamp {
        const char* date;
        const char* time;
        const char* stamp;
    } stamps[] = {
        {"05/01/1998", "01:30:00 PM", "1998/05/01 13:30:00"},
        {"5/1/98", "12:00:00 AM", "1998/05/01 00:00:00"},
        {"5/1/38", "12:00 AM", "2038/05/01 00:00:00"},
        {"5-1-39", "12:30 PM", "1939/05/01 12:30:00"},
        {"07/31/1998", "11:59:59 PM", "1998/07/31 23:59:59"},
    };
    for (const auto& s : stamps) EXPECT_EQ(s.stamp, fwd::MakeTimestamp(s.date, s.time, '/', ':')) << s.date;

    EXPECT_EQ("SELECT * FROM YV_TRANSACTION WHERE A = 1  AND C\nORDER BY B",
              fwd::InsertDateCondition("SELECT * FROM YV_TRANSACTION WHERE A = 1 ORDER BY B", "C"));
    EXPECT_EQ("SELECT * FROM T WHERE\n\tC\n", fwd::InsertDateCondition("SELECT * FROM T ", "C"));
    // The words are found as written.
    EXPECT_EQ("SELECT * FROM T where x order by yWHERE\n\tC\n",
              fwd::InsertDateCondition("SELECT * FROM T where x order by y", "C"));

    struct Dest {
        const char* name;
        fwd::DestinationFormat::Kind kind;
        const char* library;
        std::uint32_t type;
        bool html;
    } dests[] = {
        {"xls4", fwd::DestinationFormat::kExport, "u2fxls", 2, false},
        {"Xls2", fwd::DestinationFormat::kExport, "u2fxls", 0, false},
        {"Netscape2", fwd::DestinationFormat::kExport, "u2fhtml", 2, false},
        {"HTML3", fwd::DestinationFormat::kExport, "u2fhtml", 0, true},
        {"crystalreport", fwd::DestinationFormat::kExport, "u2fcr", 0, false},
        {"WordWin", fwd::DestinationFormat::kExport, "u2fwordw", 0, false},
        {"printer", fwd::DestinationFormat::kPrinter, "", 0, false},
        {"Screen", fwd::DestinationFormat::kWindow, "", 0, false},
        {"Fax", fwd::DestinationFormat::kWindow, "", 0, false},
    };
    for (const auto& d : dests) {
        const auto f = fwd::FormatForDestination(d.name);
        EXPECT_EQ(d.kind, f.kind) << d.name;
        EXPECT_EQ(d.library, f.library) << d.name;
        EXPECT_EQ(d.type, f.type) << d.name;
        EXPECT_EQ(d.html, f.html_options) << d.name;
    }
}

class Catalogue : public ReportsTest {};

TEST_F(Catalogue, DeletingCompactsAndIdsAreNotReused) {
    fwd::CReportSettings s;
    EXPECT_EQ(-1, s.GetCustomReportCount());
    EXPECT_EQ(0, s.AddCustomReport("zero", 1));
    EXPECT_EQ(1, s.AddCustomReport("one", 3));
    EXPECT_EQ(2, s.AddCustomReport("MONTHLY", 5));
    s.DeleteCustomReportKey(1);
    s.CompactCustomReports();
    EXPECT_EQ(2, s.GetCustomReportCount());
    EXPECT_EQ("MONTHLY", s.GetCustomReportName(1));
    EXPECT_EQ(2, s.GetCustomReportId(1));
    EXPECT_EQ(5, s.GetCustomReportType(1));
    EXPECT_EQ("", s.GetCustomReportName(2));
    EXPECT_EQ(3, s.AddCustomReport("three", 2));
    EXPECT_EQ("/c/Report3.yvr", fwd::CReportSettings::GetCustomReportPath("/c", 3));
    EXPECT_EQ(1, s.FindCustomReport("monthly"));
    EXPECT_EQ(-1, s.FindCustomReport("month"));
}

class Run : public ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        fwd::RegisterReportStrings();
        AddTransactions();
        ASSERT_EQ(0, db_.Connect("TessaroDB", "tess", ""));
        ASSERT_EQ(1, engine_.Open());
    }
    void TearDown() override {
        printengine::SetPreviewHost(nullptr);
        engine_.Close();
        db_.Disconnect();
        ReportsTest::TearDown();
    }
    std::unique_ptr<fwd::YReportObject> Report(int type, const char* destination) {
        auto r = fwd::CreateReport(type);
        r->InitDefaults(db_);
        r->SetFromDate("07/01/1998");
        r->SetToDate("07/31/1998");
        r->SetFromTime("12:00 AM");
        r->SetToTime("11:59:59 PM");
        r->SetDestination(destination);
        return r;
    }
    fwd::CODBCConnection db_{fwd::WrapperVariant::kReports};
    fwd::CReportEngine engine_;
    const std::string reports_ = REPORTS_DIR;
};

class Host : public printengine::PreviewHost {
  public:
    void* Show(const std::string& t, const std::vector<std::vector<std::string>>& p, int l, int tp,
               int w, int h, std::uint32_t s) override {
        title = t;
        pages = p;
        place = {l, tp, w, h};
        style = s;
        ++open;
        return this;
    }
    int OpenWindows() const override { return open; }
    std::string title;
    std::vector<std::vector<std::string>> pages;
    std::vector<int> place;
    std::uint32_t style = 0;
    int open = 0;
};

TEST_F(Run, APreviewWindowGetsTheReportsNameAndDefaultPlace) {
    Host host;
    printengine::SetPreviewHost(&host);
    auto r = Report(fwd::kTransactionReport, "Screen");
    ASSERT_EQ(1, r->Run(engine_, db_.GetConnectionHandle(), reports_, nullptr)) << boxes_.size();
    EXPECT_EQ("Transaction", host.title);
    const int d = static_cast<int>(0x80000000u);
    EXPECT_EQ((std::vector<int>{d, d, d, d}), host.place);
    EXPECT_EQ(0x00CF0000u, host.style);
    EXPECT_EQ(0, engine_.CanClose());
    host.open = 0;
    EXPECT_EQ(1, engine_.CanClose());

    // The date range went into the query; the report's own formula survived it.
    fwd::CReportJob* detail = r->GetJob()->OpenSubreport("TransactionDetail");
    ASSERT_NE(nullptr, detail);
    std::string sql, formula;
    ASSERT_EQ(1, detail->GetSQLQuery(sql));
    EXPECT_NE(std::string::npos,
              sql.find(" AND YV_TRANSACTION.TRANSACTION_DATE_TIME >= {ts '1998-07-01 00:00:00'} AND\n"
                       " YV_TRANSACTION.TRANSACTION_DATE_TIME <= {ts '1998-07-31 23:59:59'} \nORDER BY"))
        << sql;
    ASSERT_EQ(1, detail->GetSelectionFormula(formula));
    EXPECT_EQ(0u, formula.find("{STORE_LIST.STORE_ID} in {?StoreArray}"));
    const auto& p = r->Parameters();
    EXPECT_STREQ("[1,2]", p.at("StoreArray").record.CurrentValue);
    EXPECT_STREQ("1998/07/01 00:00:00", p.at("ReportStartDate").record.CurrentValue);
}

TEST_F(Run, StopsOnTooManyStoresAndEmptyStoreListGivesEmptyBrackets) {
    auto r = Report(fwd::kBadTransactionReport, "Xls4");
    auto* s = dynamic_cast<fwd::YStoreBasedReportObject*>(r.get());
    s->ClearStores();
    EXPECT_EQ("[]", s->StoreArray());
    for (int i = 0; i < 60; ++i) s->AddStore(1000 + i);
    r->SetName("Big");
    const std::string file = folder_ + "/big.txt";
    EXPECT_EQ(0, r->Run(engine_, db_.GetConnectionHandle(), reports_, &file));
    EXPECT_EQ((std::vector<std::string>{"Too many stores are selected for Big."}), boxes_);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Run, EveryDeliveredReportRunsToAFile) {
    Exec("INSERT INTO SETTLEMENT (BATCH_ID, MERCHANT_NUM, SETTLE_DATE_TIME, RESPONSE_CODE) VALUES "
         "('0001', '000000000001', '1998-07-11 01:00:00', 'GB');"
         "INSERT INTO MESSAGE (SERVER_ID, DATE_TIME, CODE, MESSAGE) VALUES "
         "(1, '1998-07-12 01:00:00', 'E0001', 'a failure'), (1, '1998-07-12 02:00:00', 'T0001', 'a trace');");
    for (int type = 1; type <= 5; ++type) {
        auto r = Report(type, "HTML3");
        if (auto* m = dynamic_cast<fwd::YMessagesReport*>(r.get())) m->traces = 0;
        const std::string file = folder_ + "/r" + std::to_string(type) + ".html";
        EXPECT_EQ(1, r->Run(engine_, db_.GetConnectionHandle(), reports_, &file)) << type;
        const std::string html = yvreports_test::Slurp(file);
        EXPECT_NE(std::string::npos, html.find(r->GetName())) << type;
        EXPECT_EQ(std::string::npos, html.find("4111111111111111")) << type;
        if (type == 5) {
            EXPECT_NE(std::string::npos, html.find("a failure"));
            EXPECT_EQ(std::string::npos, html.find("a trace"));
        }
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(Run, WrapperFailuresGiveTheEnginesTextOrNone) {
    EXPECT_EQ(nullptr, engine_.OpenJob(reports_ + "/missing.rpt"));
    EXPECT_NE(std::string::npos, engine_.GetErrorText().find("missing.rpt cannot be opened"));
    engine_.FailNextJobObject();
    EXPECT_EQ(nullptr, engine_.OpenJob(reports_ + "/trans.rpt"));
    EXPECT_EQ(500, engine_.GetLastError());
    EXPECT_EQ("", engine_.GetErrorText());
    auto r = Report(fwd::kTransactionReport, "Screen");
    EXPECT_EQ(0, r->Run(engine_, db_.GetConnectionHandle(), reports_, nullptr));
    EXPECT_EQ((std::vector<std::string>{"A preview window needs a display."}), boxes_);
}

class StartUp : public ReportsTest {};

TEST_F(StartUp, NeedsTheReportsDirectoryAndMakesTheCustomOne) {
    fwd::RegisterReportStrings();
    {
        fwd::CReportsApp app(folder_ + "/nowhere");
        app.InitInstance({"info.ini"}, {});
    }
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ("The reports directory '" + folder_ + "/nowhere/Reports' does not exist.", boxes_[0]);

    std::filesystem::create_directories(folder_ + "/program/Reports");
    boxes_.clear();
    bool dialog = false;
    {
        fwd::CReportsApp app(folder_ + "/program");
        fwd::CReportsApp::Windows windows;
        windows.close_dialog = [&](const std::function<int()>& run) {
            dialog = true;
            EXPECT_EQ(0, run());
        };
        app.InitInstance({folder_ + "/missing.ini"}, windows);
    }
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/program/Custom"));
    EXPECT_EQ((std::vector<std::string>{"Failed to open " + folder_ + "/missing.ini."}), boxes_);
}

}  // namespace
