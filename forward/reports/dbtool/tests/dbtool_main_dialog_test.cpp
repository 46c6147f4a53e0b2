// The main dialog's buttons and their option dialogs on a connected program, the windows answered
// by the test.
#include <time.h>

#include <cerrno>
#include <memory>

#include "common/file_helpers.h"
#include "dbtool/database_utility.h"
#include "dbtool/option_dialogs.h"
#include "dbtool/settings_sheet.h"
#include "dbtool/utility_dialog.h"
#include "dbtool_fixture.h"
#include "win32/clock.h"

namespace {

using dbtool_test::UtilityTest;

constexpr long kFirstRow = 900000000;  // 1998-07-09, local

win32::clock::LocalDateTime Local(long epoch) {
    const time_t t = epoch;
    tm parts{};
    localtime_r(&t, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

void ShowAt(fwd::CDateEdit& date, fwd::CTimeEdit& time, long epoch) {
    const win32::clock::LocalDateTime t = Local(epoch);
    date.SetDate(t.day, t.month, t.year);
    time.SetTime(t.hour % 12 == 0 ? 12 : t.hour % 12, t.minute, t.second, t.hour >= 12);
}

class MainDialog : public UtilityTest {
  protected:
    void SetUp() override {
        UtilityTest::SetUp();
        MakeTables();
        win32::clock::use_manual(Local(kFirstRow + 100));
        app_.LoadSettingsDefaults();
    }
    void TearDown() override {
        app_.DisconnectDatabase();
        win32::clock::use_real();
        UtilityTest::TearDown();
    }
    void Connect() {
        dialog_->OnConnect();
        ASSERT_TRUE(app_.IsConnected());
        boxes_.clear();
    }
    std::vector<std::string> TypeLines(const std::string& file) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        const std::string bytes = ReadFile(file);
        while (at < bytes.size()) {
            const std::size_t end = bytes.find("\r\n", at);
            lines.push_back(bytes.substr(at, 1));
            if (end == std::string::npos) break;
            at = end + 2;
        }
        return lines;
    }

    bool login_cancel_ = false;
    fwd::CDatabaseUtilityApp app_{[this](fwd::CDatabaseLoginDlg& d) {
        if (login_cancel_) return false;
        d.OnInitDialog();
        d.user_name = "tess";
        d.password = "secret";
        d.selection = 0;
        for (std::size_t i = 0; i < d.data_sources.size(); ++i)
            if (d.data_sources[i] == "TessaroDB") d.selection = static_cast<int>(i);
        return d.OnOk();
    }};
    fwd::MainDialogWindows windows_;
    // Made anew once the test has put its windows in place.
    std::unique_ptr<fwd::CDatabaseUtilityDlg> dialog_ =
        std::make_unique<fwd::CDatabaseUtilityDlg>(app_, windows_);
    void Reopen() { dialog_ = std::make_unique<fwd::CDatabaseUtilityDlg>(app_, windows_); }
};

TEST_F(MainDialog, ConnectAndDisconnectDriveTheStatusLineAndTheButton) {
    dialog_->OnInitDialog();
    EXPECT_EQ(dialog_->statusText, "Not Connected To Database");
    EXPECT_EQ(dialog_->connectButtonText, "Connect");
    login_cancel_ = true;
    dialog_->OnConnect();
    EXPECT_EQ(dialog_->statusText, "Not Connected To Database");
    login_cancel_ = false;
    dialog_->OnConnect();
    EXPECT_EQ(dialog_->statusText, "Connected to TessaroDB");
    EXPECT_EQ(dialog_->connectButtonText, "Disconnect");
    dialog_->OnConnect();
    EXPECT_FALSE(app_.IsConnected());
    EXPECT_EQ(dialog_->statusText, "Not Connected To Database");
    EXPECT_EQ(dialog_->connectButtonText, "Connect");
}

TEST_F(MainDialog, EveryOperationAsksForAConnectionFirst) {
    int opened = 0;
    windows_.exportOptions = [&](fwd::CExportOptionsDlg&) { return ++opened, false; };
    windows_.purgeOptions = [&](fwd::CPurgeOptionsDlg&) { return ++opened, false; };
    windows_.createOptions = [&](fwd::CCreateTableOptionsDlg&) { return ++opened, false; };
    windows_.fileDialog = [&](fwd::FileDialogRequest&) { return ++opened, false; };
    Reopen();
    dialog_->OnExport();
    dialog_->OnPurge();
    dialog_->OnImport();
    dialog_->OnCreateTables();
    EXPECT_EQ(opened, 0);
    const std::string lead = "You must be connected to a database to ";
    EXPECT_EQ(boxes_, (std::vector<std::string>{lead + "export information.",
                                                 lead + "purge information.",
                                                 lead + "import files.", lead + "create tables."}));
}

TEST_F(MainDialog, ExportOptionsOpenOnYesterdayToTodayWithTheEditsOff) {
    const std::string directory = app_.Settings().GetExportDefaultDirectory();
    fwd::CExportOptionsDlg options;
    options.OnInitDialog(directory);
    EXPECT_EQ(options.startDate.text, "07/08/1998");
    EXPECT_EQ(options.endDate.text, "07/09/1998");
    EXPECT_EQ(options.startTime.text, "12:00:00 AM");
    EXPECT_EQ(options.endTime.text, "12:00:00 AM");
    EXPECT_FALSE(options.startSelected || options.endSelected || options.purge);
    EXPECT_FALSE(options.startEditsEnabled || options.endEditsEnabled);
    EXPECT_EQ(options.fileName, directory + "/data.yvd");
    EXPECT_EQ(options.startDateSpin.GetBuddy(), &options.startDate);
    EXPECT_EQ(options.endTimeSpin.GetBuddy(), &options.endTime);
    options.OnStartRadio(true);
    EXPECT_TRUE(options.startEditsEnabled);
    EXPECT_EQ(options.focus, 1004);
    EXPECT_FALSE(options.endEditsEnabled);
}

TEST_F(MainDialog, ExportOptionsOkChecksOrderExistingFileAndPurgeInTurn) {
    const std::string replace =
        "The selected filename already exists.\nDo you want to replace the file?";
    const std::string purge = "You are about to permanently  remove data from the database.\nAre "
                              "you sure you want to do this?";
    fwd::CExportOptionsDlg options;
    options.OnInitDialog(folder_);
    options.OnStartRadio(true);
    options.OnEndRadio(true);
    options.startDate.text = "07/10/1998";
    options.focus = 0;
    EXPECT_FALSE(options.OnOK());
    EXPECT_EQ(boxes_, std::vector<std::string>{"Starting time must be before the ending time"});
    EXPECT_EQ(options.focus, 1004);

    // A failing check keeps the dialog on its control.
    boxes_.clear();
    options.startDate.text = "07/10/1998";
    options.endTime.text = "13:00:00 AM";
    EXPECT_FALSE(options.OnOK());
    EXPECT_EQ(boxes_, std::vector<std::string>{fwd::kPromptValidTime});
    EXPECT_EQ(options.focus, 1007);

    // The same second at both ends is a range.
    options.endDate.text = "07/10/1998";
    options.endTime.text = "12:00:00 AM";
    WriteFile(options.fileName, "x");
    options.purge = true;
    boxes_.clear();
    answers_ = {win32::kIdCancel};
    EXPECT_FALSE(options.OnOK());
    answers_ = {win32::kIdOk, win32::kIdCancel};
    EXPECT_FALSE(options.OnOK());
    answers_ = {win32::kIdOk, win32::kIdOk};
    EXPECT_TRUE(options.OnOK());
    EXPECT_EQ(boxes_, (std::vector<std::string>{replace, replace, purge, replace, purge}));
    EXPECT_EQ(options.StartBound(), "1998-07-10 00:00:00");
    EXPECT_EQ(options.EndBound(), options.StartBound());

    boxes_.clear();
    options.OnBrowseChosen(options.fileName);
    options.purge = false;
    EXPECT_TRUE(options.OnOK());
    EXPECT_EQ(boxes_, std::vector<std::string>{});
}

TEST_F(MainDialog, ExportWithPurgeMovesExactlyTheChosenRowsOut) {
    AddTransactions(3, kFirstRow);
    const std::string file = folder_ + "/out.yvd";
    windows_.exportOptions = [&](fwd::CExportOptionsDlg& d) {
        d.OnStartRadio(true);
        d.OnEndRadio(true);
        ShowAt(d.startDate, d.startTime, kFirstRow);
        ShowAt(d.endDate, d.endTime, kFirstRow + 1);
        d.purge = true;
        d.OnBrowseChosen(file);
        return d.OnOK();
    };
    Reopen();
    Connect();
    dialog_->OnExport();
    EXPECT_EQ(TypeLines(file), (std::vector<std::string>{"T", "T"}));
    EXPECT_EQ(Query("select TESSARO_SEQUENCE_NUMBER from YV_TRANSACTION"), "100002\n");
    EXPECT_EQ(boxes_.back(), "Export Successful\n\n");
    EXPECT_EQ(Query("select TOTAL_TRANSACTIONS from DB_STATUS"), "1.0\n");
}

TEST_F(MainDialog, PurgeToNewestStopsAtTheExportsStartForRowsLoggedMeanwhile) {
    AddTransactions(2, kFirstRow);
    // Logged after the export began (the clock stands at kFirstRow + 100).
    AddTransactions(1, kFirstRow + 200, "Late");
    const std::string file = folder_ + "/out.yvd";
    windows_.exportOptions = [&](fwd::CExportOptionsDlg& d) {
        d.purge = true;
        d.OnBrowseChosen(file);
        return d.OnOK();
    };
    Reopen();
    Connect();
    dialog_->OnExport();
    EXPECT_EQ(TypeLines(file), (std::vector<std::string>{"T", "T"}));
    EXPECT_EQ(Query("select CARD_HOLDER_NAME from YV_TRANSACTION"), "Late\n");
}

TEST_F(MainDialog, ImportReportsOnlyItsOwnFailureAndRefreshesTheStatus) {
    const std::string file = folder_ + "/in.yvd";
    windows_.fileDialog = [&](fwd::FileDialogRequest& r) {
        EXPECT_FALSE(r.save);
        EXPECT_EQ(r.filter, fwd::kDataFileFilter);
        r.path = file;
        return true;
    };
    Reopen();
    Connect();
    WriteFile(file, "X\r\n");
    dialog_->OnImport();
    EXPECT_EQ(boxes_, std::vector<std::string>{
                          "Corrupt import file.  Aborting import.\nRow number: 1"});

    AddTransactions(2, kFirstRow);
    const std::string export_file = folder_ + "/all.yvd";
    ASSERT_EQ(0, dialog_->ExportRange("", "", export_file));
    Exec("delete from YV_TRANSACTION");
    boxes_.clear();
    windows_.fileDialog = [&](fwd::FileDialogRequest& r) { return r.path = export_file, true; };
    Reopen();
    dialog_->OnImport();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Import Successful\n\n"});
    EXPECT_EQ(Query("select TOTAL_TRANSACTIONS from DB_STATUS"), "2.0\n");

    boxes_.clear();
    windows_.fileDialog = [](fwd::FileDialogRequest&) { return false; };
    Reopen();
    dialog_->OnImport();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Import has been cancelled."});
}

TEST_F(MainDialog, TheScriptChoiceWritesTheFileOrNamesTheCause) {
    const std::string file = folder_ + "/YVTables.sql";
    windows_.createOptions = [](fwd::CCreateTableOptionsDlg& d) { return d.direct = false, true; };
    windows_.fileDialog = [&](fwd::FileDialogRequest& r) {
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.defaultName, "YVTables.sql");
        EXPECT_EQ(r.defaultExtension, "sql");
        r.path = file;
        return true;
    };
    Reopen();
    Connect();
    dialog_->OnCreateTables();
    EXPECT_EQ(boxes_, std::vector<std::string>{"The Tessaro tables were created successfully."});
    EXPECT_EQ(ReadFile(file).rfind("\\*\r\n\r\n     Tessaro Table Creation SQL Scripts\r\n\r\n*\\\r\n"
                                   "\r\n\\* Table creation scripts *\\\r\nCREATE TABLE "
                                   "YV_TRANSACTION (",
                                   0),
              0u);

    boxes_.clear();
    dialog_->openScriptFile = [](const std::string&) { return errno = EACCES, -1; };
    dialog_->OnCreateTables();
    EXPECT_EQ(boxes_, (std::vector<std::string>{"Access Denied to file: " + file + "\n",
                                                "The Tessaro tables were not successfully created."}));
}

TEST_F(MainDialog, TheSettingsSheetWritesOnlyTheOpenedPages) {
    app_.Settings().SetExportDefaultDirectory("/kept");
    windows_.settingsSheet = [](fwd::COptionsPropertySheet& sheet) {
        EXPECT_STREQ(sheet.kCaption, "Tessaro Database Utility Setttings");
        sheet.SetActivePage(0);
        EXPECT_FALSE(sheet.extract.ageEditsEnabled);
        sheet.extract.OnUtilizeAge(true);
        EXPECT_TRUE(sheet.extract.ageEditsEnabled);
        EXPECT_EQ(sheet.extract.focus, 1015);
        sheet.extract.OnUtilizeAge(false);
        EXPECT_FALSE(sheet.extract.ageEditsEnabled);
        sheet.extract.OnUtilizeVolume(true);
        sheet.extract.agePurge.SetWindowText("120");
        sheet.extract.volumeWarn.SetWindowText("x");
        EXPECT_FALSE(sheet.OnOK());  // a refused number keeps the sheet open
        EXPECT_EQ(sheet.extract.focus, 1017);
        sheet.extract.volumeWarn.SetWindowText("30000");
        sheet.directory.directory = "/changed";
        EXPECT_TRUE(sheet.OnOK());
    };
    Reopen();
    dialog_->OnSettings();
    fwd::CServerSettings& s = app_.Settings();
    EXPECT_EQ(s.GetUtilizeAge(), 0);
    EXPECT_EQ(s.GetUtilizeVolume(), 1);
    EXPECT_EQ(s.GetAgeWarn(), 60);
    EXPECT_EQ(s.GetAgePurge(), 120);
    EXPECT_EQ(s.GetVolumeWarn(), 30000);
    EXPECT_EQ(s.GetVolumePurge(), 50000);
    EXPECT_EQ(s.GetExportDefaultDirectory(), "/kept");
}

}  // namespace
