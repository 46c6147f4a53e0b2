// The interactive start and the main window, driven through their models on the SQLite data
// source, with previews caught by a host of the test's own.
#include <filesystem>
#include <fstream>

#include "printengine/print_engine.h"
#include "yvreports/connect_dialogs.h"
#include "yvreports/report_objects.h"
#include "yvreports/report_settings.h"
#include "yvreports/report_strings.h"
#include "yvreports/reports_app.h"
#include "yvreports/reports_dialog.h"
#include "yvreports_fixture.h"

namespace {

using yvreports_test::ReportsTest;

class CaughtPreviews : public printengine::PreviewHost {
  public:
    void* Show(const std::string& title, const std::vector<std::vector<std::string>>& pages, int, int,
               int, int, std::uint32_t) override {
        titles.push_back(title);
        for (const auto& page : pages)
            for (const auto& line : page) text += line + "\n";
        return this;
    }
    int OpenWindows() const override { return 0; }
    std::vector<std::string> titles;
    std::string text;
};

class MainWindow : public ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        fwd::RegisterReportStrings();
        std::filesystem::create_directories(folder_ + "/program");
        std::filesystem::create_directories(folder_ + "/program/Custom");
        std::filesystem::create_directory_symlink(REPORTS_DIR, folder_ + "/program/Reports");
        printengine::SetPreviewHost(&previews_);
        boxes_.clear();
        offered_.clear();
        logins_ = 0;
        windows_.login = [this](fwd::CConnectDlg& login) {
            logins_++;
            if (cancel_login_) return false;
            login.user_name = "tess";
            login.password = "secret";
            return login.OnOk();
        };
        windows_.create_tables = [this](fwd::CCreateTablesDlg& d) {
            offered_.push_back({d.merchant_list_missing, d.store_list_missing});
            if (!d.OnOk()) d.OnCancel();
        };
        windows_.main_window = [this](fwd::CReportsDlg& d) {
            d.OnInitDialog();
            if (in_window_) in_window_(d);
        };
    }
    void TearDown() override {
        printengine::SetPreviewHost(nullptr);
        ReportsTest::TearDown();
    }
    void Start() {
        fwd::CReportsApp app(folder_ + "/program");
        app.InitInstance({}, windows_);
    }
    static void SetRange(fwd::CReportsDlg& d, const char* from, const char* to) {
        d.from_date_edit.text = from;
        d.to_date_edit.text = to;
    }

    CaughtPreviews previews_;
    fwd::CReportsApp::Windows windows_;
    std::function<void(fwd::CReportsDlg&)> in_window_;
    bool cancel_login_ = false;
    int logins_ = 0;
    std::vector<std::pair<bool, bool>> offered_;
};

TEST_F(MainWindow, ConnectsAndRunsTheTransactionReportToTheScreen) {
    AddTransactions();
    bool shown = false;
    in_window_ = [&](fwd::CReportsDlg& d) {
        shown = true;
        EXPECT_EQ("Connected to TessaroDB", d.status);
        EXPECT_EQ("Disco&nnect", d.connect_caption);
        ASSERT_EQ(5u, d.list.size());
        EXPECT_EQ("Transaction", d.list[0].text);
        EXPECT_EQ("Tessaro Server Messages", d.list[4].text);
        EXPECT_FALSE(d.run_enabled);
        d.OnSelChange(0);
        EXPECT_TRUE(d.run_enabled && d.customize_enabled);
        EXPECT_FALSE(d.delete_enabled || d.export_enabled);
        EXPECT_TRUE(d.import_enabled);
        EXPECT_EQ("Screen", d.destination);
        SetRange(d, "07/01/1998", "07/31/1998");
        d.OnRunReport();
    };
    Start();
    ASSERT_TRUE(shown);
    EXPECT_EQ(1, logins_);
    EXPECT_TRUE(offered_.empty());
    ASSERT_EQ((std::vector<std::string>{"Transaction"}), previews_.titles) << ::testing::PrintToString(boxes_);
    EXPECT_NE(std::string::npos, previews_.text.find("************1111"));
    EXPECT_NE(std::string::npos, previews_.text.find("************0004"));
    EXPECT_EQ(std::string::npos, previews_.text.find("************1881"));  // August
    EXPECT_EQ(std::string::npos, previews_.text.find("4111111111111111"));
}

TEST_F(MainWindow, WithTheLoginCancelledNothingRuns) {
    cancel_login_ = true;
    in_window_ = [&](fwd::CReportsDlg& d) {
        EXPECT_EQ("Not connected to a database", d.status);
        EXPECT_EQ("Co&nnect...", d.connect_caption);
        for (int i = 0; i < 5; ++i) {
            d.OnSelChange(i);
            EXPECT_FALSE(d.run_enabled || d.customize_enabled) << i;
        }
        d.OnDoubleClick();
        d.OnSelChange(-1);
        EXPECT_EQ(nullptr, d.BuildReportObject());
    };
    Start();
    EXPECT_EQ((std::vector<std::string>{"You are not connected to a database.", "No report selected."}),
              boxes_);
}

TEST_F(MainWindow, DefaultRangeIsYesterdayMidnightToTonightAndBadTextsAreRefused) {
    in_window_ = [&](fwd::CReportsDlg& d) {
        EXPECT_EQ("12:00:00 AM", d.from_time);
        EXPECT_EQ("11:59:59 PM", d.to_time);
        EXPECT_EQ(10u, d.from_date.size());
        EXPECT_NE(d.from_date, d.to_date);
        d.OnSelChange(0);
        d.from_date_edit.text = "02/30/1998";
        EXPECT_EQ(nullptr, d.BuildReportObject());
    };
    Start();
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_TRUE(previews_.titles.empty());
}

TEST_F(MainWindow, TheTableChecksAtStartUpAndNotOnReconnect) {
    struct Case {
        const char* drop;
        std::vector<std::pair<bool, bool>> offered;
        std::vector<std::string> boxes;
        bool connected;
        bool merchant_list, store_list;
    };
    const std::string dropped =
        "The default Tessaro tables were not found on this connection.  Your database connection "
        "will be dropped.";
    const Case cases[] = {
        {"DROP TABLE SETTLEMENT;", {}, {dropped}, false, true, true},
        {"DROP TABLE STORE_LIST; DROP TABLE MERCHANT_LIST;", {{true, true}}, {"Tables created successfully."}, true, true, true},
        {"DROP TABLE STORE_LIST;", {{false, true}}, {"Tables created successfully."}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        TearDown();
        SetUp();
        Exec(c.drop);
        bool connected = false;
        in_window_ = [&](fwd::CReportsDlg& d) {
            connected = d.status == "Connected to TessaroDB";
            if (!connected) return;
            // A reconnect checks the transaction tables only.
            Exec("DROP TABLE STORE_LIST;");
            d.OnConnect();  // asks, and the default answer is Yes
            EXPECT_EQ("Not connected to a database", d.status);
            d.OnConnect();
            EXPECT_EQ("Connected to TessaroDB", d.status);
        };
        Start();
        EXPECT_EQ(c.connected, connected);
        EXPECT_EQ(c.offered, offered_);
        EXPECT_EQ(c.boxes, std::vector<std::string>(boxes_.begin(), boxes_.begin() + std::min<std::size_t>(boxes_.size(), c.boxes.size())));
        if (c.connected) {
            EXPECT_EQ(c.boxes.size() + 1, boxes_.size());  // the question before disconnecting
        }
    }
}

TEST_F(MainWindow, CreatedTablesTakeAnApostropheAndKeepTheirKeys) {
    Exec("DROP TABLE STORE_LIST; DROP TABLE MERCHANT_LIST;");
    Start();
    ASSERT_EQ(1u, offered_.size());
    Exec("INSERT INTO MERCHANT_LIST VALUES (1, '000000000001', 'O''Neil Shoes');"
         "INSERT INTO STORE_LIST VALUES (1, 1, '0001', 'North');");
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(database_.c_str(), &db));
    EXPECT_NE(SQLITE_OK, sqlite3_exec(db, "INSERT INTO MERCHANT_LIST VALUES (1, '000000000002', 'B')",
                                      nullptr, nullptr, nullptr));
    EXPECT_NE(SQLITE_OK, sqlite3_exec(db, "INSERT INTO MERCHANT_LIST VALUES (2, '000000000001', 'C')",
                                      nullptr, nullptr, nullptr));
    EXPECT_NE(SQLITE_OK, sqlite3_exec(db, "INSERT INTO STORE_LIST (MERCHANT_ID, STORE_ID) VALUES (1, 2)",
                                      nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

TEST_F(MainWindow, CancellingTableCreationDropsTheConnection) {
    Exec("DROP TABLE STORE_LIST;");
    windows_.create_tables = [](fwd::CCreateTablesDlg& d) { d.OnCancel(); };
    std::string status;
    in_window_ = [&](fwd::CReportsDlg& d) { status = d.status; };
    Start();
    EXPECT_EQ("Not connected to a database", status);
}

TEST_F(MainWindow, PrintDestinationChoosesTheRadioAndIsWrittenBack) {
    const std::pair<const char*, bool> cases[] = {
        {"printer", true}, {"PRINTER", true}, {"", false}, {"Fax", false}};
    for (const auto& [stored, printer] : cases) {
        fwd::CReportSettings().SetPrintDestination(stored);
        bool checked = !printer;
        in_window_ = [&](fwd::CReportsDlg& d) { checked = d.printer_checked; };
        Start();
        EXPECT_EQ(printer, checked) << stored;
        EXPECT_EQ(printer ? "Printer" : "Screen", fwd::CReportSettings().GetPrintDestination()) << stored;
    }
}

TEST_F(MainWindow, CustomReportsListRunAndRefuseAMissingFile) {
    AddTransactions();
    fwd::CReportSettings settings;
    auto report = fwd::CreateReport(fwd::kTransactionReport);
    {
        fwd::CODBCConnection db(fwd::WrapperVariant::kReports);
        ASSERT_EQ(0, db.Connect("TessaroDB", "tess", "x"));
        report->InitDefaults(db);  // every store
    }
    report->SetName("MONTHLY");
    const std::int32_t id = settings.AddCustomReport("MONTHLY", fwd::kTransactionReport);
    {
        std::ofstream out(fwd::CReportSettings::GetCustomReportPath(folder_ + "/program/Custom", id),
                          std::ios::binary);
        out << fwd::StoreReport(*report);
    }
    settings.AddCustomReport("GONE", fwd::kSettlementReport);
    in_window_ = [&](fwd::CReportsDlg& d) {
        d.OnCustom();
        ASSERT_EQ(2u, d.list.size());
        EXPECT_EQ("MONTHLY", d.list[0].text);
        d.OnSelChange(0);
        EXPECT_TRUE(d.run_enabled && d.delete_enabled && d.export_enabled);
        SetRange(d, "07/01/1998", "07/31/1998");
        d.OnRunReport();
        d.OnSelChange(1);
        EXPECT_EQ(nullptr, d.BuildReportObject());
        d.OnStandard();
        EXPECT_FALSE(d.delete_enabled || d.export_enabled);
    };
    Start();
    EXPECT_EQ((std::vector<std::string>{"MONTHLY"}), previews_.titles);
    EXPECT_NE(std::string::npos, previews_.text.find("************1111"));
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(0u, boxes_[0].find("Unable to open " + folder_ + "/program/Custom/Report"));
}

TEST_F(MainWindow, ThePropertiesSheetRunsOnOkAndTheCustomSelectionIsKept) {
    fwd::CReportSettings settings;
    for (const char* name : {"A", "B"}) {
        auto report = fwd::CreateReport(fwd::kMessagesReport);
        report->SetName(name);
        const std::int32_t id = settings.AddCustomReport(name, fwd::kMessagesReport);
        std::ofstream out(fwd::CReportSettings::GetCustomReportPath(folder_ + "/program/Custom", id),
                          std::ios::binary);
        out << fwd::StoreReport(*report);
    }
    std::vector<std::string> sheets;
    in_window_ = [&](fwd::CReportsDlg& d) {
        d.windows.properties = [&](fwd::YReportObject& r) {
            sheets.push_back(r.GetName());
            return sheets.size() == 2;
        };
        d.OnCustom();
        d.OnSelChange(1);
        d.OnDoubleClick();
        EXPECT_EQ(1, d.selection);
        EXPECT_TRUE(d.delete_enabled);
        d.OnStandard();
        d.OnSelChange(4);
        d.OnCustomize();
    };
    Start();
    EXPECT_EQ((std::vector<std::string>{"B", "Tessaro Server Messages"}), sheets);
    EXPECT_EQ((std::vector<std::string>{"Tessaro Server Messages"}), previews_.titles)
        << ::testing::PrintToString(boxes_);
}

TEST_F(MainWindow, HelpOpensThePageBesideTheProgramAtTheWindowsTopic) {
    const std::string opener = folder_ + "/opener", seen = folder_ + "/opened";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen << "'\n[ \"$OPEN_FAILS\" != 1 ]\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("ZOV_SHELL_OPEN", opener.c_str(), 1);
    cancel_login_ = true;
    in_window_ = [&](fwd::CReportsDlg& d) {
        d.OnHelp();
        ::setenv("OPEN_FAILS", "1", 1);
        d.OnHelp();
    };
    Start();
    ::unsetenv("ZOV_SHELL_OPEN");
    ::unsetenv("OPEN_FAILS");
    EXPECT_EQ("file://" + folder_ + "/program/yvreports.html#0x20066", yvreports_test::Slurp(seen));
    EXPECT_EQ(std::vector<std::string>{"Unable to open " + folder_ + "/program/yvreports.html"}, boxes_);
}

TEST_F(MainWindow, CustomReportsAreDeletedExportedAndImported) {
    fwd::CReportSettings settings;
    for (const char* name : {"MONTHLY", "WEEKLY"}) {
        auto report = fwd::CreateReport(fwd::kSettlementReport);
        report->SetName(name);
        report->SetDescription(std::string(name) + " run");
        const std::int32_t id = settings.AddCustomReport(name, fwd::kSettlementReport);
        std::ofstream out(fwd::CReportSettings::GetCustomReportPath(folder_ + "/program/Custom", id),
                          std::ios::binary);
        out << fwd::StoreReport(*report);
    }
    const std::string exported = folder_ + "/x.yvc";
    std::vector<std::string> names;
    in_window_ = [&](fwd::CReportsDlg& d) {
        d.windows.choose_file = [&](bool) { return exported; };
        d.windows.save_as = [&](fwd::CSaveReportAsDlg& s) {
            EXPECT_EQ("WEEKLY", s.name);
            EXPECT_EQ("WEEKLY run", s.description);
            s.name = "weekly";
            EXPECT_FALSE(s.OnSave());
            EXPECT_TRUE(s.name_focused);
            s.name = "";
            EXPECT_FALSE(s.OnSave());
            s.name = "Imported";
            return s.OnSave();
        };
        d.OnCustom();
        d.OnDelete();
        d.OnSelChange(1);
        d.OnExport();
        d.OnSelChange(0);
        d.OnDelete();
        ASSERT_EQ(1u, d.list.size());
        EXPECT_EQ("WEEKLY", d.list[0].text);
        d.OnImport();
        for (const auto& item : d.list) names.push_back(item.text);
    };
    Start();
    EXPECT_EQ((std::vector<std::string>{"WEEKLY", "Imported"}), names);
    EXPECT_EQ((std::vector<std::string>{"No report seleceted.", "Are you sure that you want to delete MONTHLY?",
                                        "You must supply a unique report name.",
                                        "You must supply a unique report name."}),
              boxes_);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/program/Custom/Report0.yvr"));
    // The next id of this registry is 2; the catalogue has been compacted to entries 0 and 1.
    EXPECT_EQ(2, settings.GetCustomReportCount());
    EXPECT_EQ(2, settings.GetCustomReportId(1));
    EXPECT_EQ(fwd::kSettlementReport, settings.GetCustomReportType(1));
    auto back = fwd::CreateReport(fwd::kSettlementReport);
    ASSERT_TRUE(fwd::LoadReport(*back, yvreports_test::Slurp(folder_ + "/program/Custom/Report2.yvr")));
    EXPECT_EQ("Imported", back->GetName());

    // Deleting every report leaves the catalogue empty.
    boxes_.clear();
    in_window_ = [&](fwd::CReportsDlg& d) {
        d.OnCustom();
        while (!d.list.empty()) {
            d.OnSelChange(0);
            d.OnDelete();
        }
    };
    Start();
    EXPECT_EQ(0, settings.GetCustomReportCount());
}

TEST_F(MainWindow, AnImportedConstraintReachesOnlyTheFormulaAndAMalformedOneFailsTheRun) {
    AddTransactions();
    fwd::YTransactionReport hostile;
    hostile.SetName("Hostile");
    hostile.AddStore(1);
    hostile.AddStore(2);
    fwd::YKeyValueType column;
    column.SetColumn("{YV_TRANSACTION.CARD_TYPE}; DROP TABLE SETTLEMENT; --");
    auto c = std::make_unique<fwd::YConstraintField>();
    c->SetField("Card Type", column);
    c->SetIs("is");
    c->SetOperator("=");
    c->SetValue("VI\") or (1=1");
    hostile.AddConstraint(std::move(c));
    std::ofstream(folder_ + "/hostile.yvc", std::ios::binary) << fwd::StoreReport(hostile);
    in_window_ = [&](fwd::CReportsDlg& d) {
        d.windows.choose_file = [&](bool) { return folder_ + "/hostile.yvc"; };
        d.windows.save_as = [](fwd::CSaveReportAsDlg& s) { return s.OnSave(); };
        d.OnCustom();
        d.OnImport();
        ASSERT_EQ(1u, d.list.size());
        d.OnSelChange(0);
        SetRange(d, "07/01/1998", "07/31/1998");
        d.OnRunReport();
    };
    Start();
    EXPECT_TRUE(previews_.titles.empty());
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(0u, boxes_[0].find("The selection formula of subreport TransactionDetail is not valid")) << boxes_[0];
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(database_.c_str(), &db));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "SELECT COUNT(*) FROM SETTLEMENT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

TEST_F(MainWindow, ImportRefusesAFileThatIsNotAReport) {
    std::ofstream(folder_ + "/bad.yvc") << "not a report";
    in_window_ = [&](fwd::CReportsDlg& d) {
        d.windows.choose_file = [&](bool) { return folder_ + "/bad.yvc"; };
        d.OnImport();
        d.windows.choose_file = [&](bool) { return folder_ + "/none.yvc"; };
        d.OnImport();
    };
    Start();
    EXPECT_EQ((std::vector<std::string>{"Unable to open " + folder_ + "/bad.yvc.",
                                        "Unable to open " + folder_ + "/none.yvc."}),
              boxes_);
    EXPECT_LT(fwd::CReportSettings().GetCustomReportCount(), 1);
}

class ConnectDialogs : public ReportsTest {
  protected:
    fwd::CODBCConnection db_{fwd::WrapperVariant::kReports};
};

TEST_F(ConnectDialogs, APrefixSelectsTheFirstNameAlphabetically) {
    {
        std::ofstream ini(folder_ + "/odbc.ini", std::ios::app);
        ini << "[TessaroArchive]\nDriver=SQLite3\nDescription=old rows\nDatabase=" << database_ << "\n";
    }
    fwd::CConnectDlg login(db_);
    login.preset_data_source = "tessaro";
    login.user_name = "tess";
    login.OnInitDialog();
    EXPECT_EQ("TessaroArchive", login.SelectedDataSource());
    EXPECT_EQ(fwd::CDatabaseLoginDlg::Field::kPassword, login.focus);

    fwd::CChooseDataSourceDlg choose(db_);
    choose.OnInitDialog();
    ASSERT_EQ(2u, choose.rows.size());
    EXPECT_EQ("TessaroArchive", choose.rows[1].name);
    EXPECT_EQ("SQLite3", choose.rows[1].description);  // unixODBC gives the driver
    choose.OnOk();
    EXPECT_EQ("", choose.chosen);
    choose.selection = 1;
    choose.OnOk();
    EXPECT_EQ("TessaroArchive", choose.chosen);
    choose.OnCancel();
    EXPECT_EQ("", choose.chosen);
}

TEST_F(ConnectDialogs, AFailedCreationDisconnectsAndHoldsTheDialogOpen) {
    fwd::RegisterReportStrings();
    ASSERT_EQ(0, db_.Connect("TessaroDB", "tess", "x"));
    // STORE_LIST exists already, so its creation fails after MERCHANT_LIST was made.
    Exec("DROP TABLE MERCHANT_LIST;");
    fwd::CCreateTablesDlg dialog(db_);
    dialog.merchant_list_missing = dialog.store_list_missing = true;
    EXPECT_FALSE(dialog.OnOk());
    EXPECT_EQ(0, dialog.result);
    EXPECT_FALSE(dialog.ok_enabled);
    EXPECT_EQ("", db_.GetDataSourceName());
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ("Unable To create tables.", boxes_.back());
}

}  // namespace
