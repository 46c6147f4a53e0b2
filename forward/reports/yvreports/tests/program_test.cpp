// YVREPORTS as a child with no display: a report-info file's reports to files and the spooler,
// its refusals one line each on standard error.
#include <sys/wait.h>

#include <cstdlib>

#include "yvreports/report_objects.h"
#include "yvreports/report_settings.h"
#include "yvreports_fixture.h"

namespace {

using yvreports_test::ReportsTest;
using yvreports_test::Slurp;

const std::string kProgram = YVREPORTS_PATH;

class Program : public ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // A stand-in spooler that keeps each job beside itself.
        ::mkdir((folder_ + "/bin").c_str(), 0700);
        std::ofstream(folder_ + "/bin/lp") << "#!/bin/sh\nfor last; do :; done\n"
                                           << "n=$(ls \"" << folder_ << "\"/job.* 2>/dev/null | wc -l)\n"
                                           << "cat \"$last\" > \"" << folder_ << "/job.$n\"\n";
        std::filesystem::permissions(folder_ + "/bin/lp", std::filesystem::perms::owner_all);
    }

    // Writes info.ini and runs the program on it; its standard error.
    std::string Run(const std::string& info, std::vector<std::string> args = {"info.ini"}) {
        std::ofstream(folder_ + "/info.ini") << info;
        int fds[2];
        if (::pipe(fds) != 0) return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            if (::chdir(folder_.c_str()) != 0) ::_exit(126);
            ::setenv("DISPLAY", "", 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("PATH", (folder_ + "/bin:/usr/bin:/bin").c_str(), 1);
            ::setenv("LSAN_OPTIONS", "print_suppressions=0", 1);
            ::setenv("ZOV_EVENTLOG_FILE", (folder_ + "/events").c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(kProgram.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        return out;
    }

    static std::string Info(const std::string& destination, const std::string& reports) {
        return "[Connection]\nUserName=tess\nPassword=secret-word\nDatasourceName=TessaroDB\n"
               "Destination=" + destination + "\n[DateRange]\nFromDate=07/01/1998\nToDate=07/31/1998\n"
               "ToTime=11:59:59 PM\n[Reports]\n" + reports;
    }
};

TEST_F(Program, ExportsTheRangesRowsWithCardNumbersMasked) {
    AddTransactions();
    const std::string err = Run(Info("Xls4", "Transaction=t.txt\n"));
    EXPECT_EQ("", err);
    const std::string t = Slurp(folder_ + "/t.txt");
    EXPECT_NE(std::string::npos, t.find("1998-07-10 10:00:00")) << t;
    EXPECT_NE(std::string::npos, t.find("1998-07-20 15:30:00")) << t;
    EXPECT_EQ(std::string::npos, t.find("1998-08-02")) << t;
    EXPECT_NE(std::string::npos, t.find("************1111")) << t;
    EXPECT_EQ(std::string::npos, t.find("4111111111111111")) << t;
    EXPECT_EQ(std::string::npos, Slurp(folder_ + "/events").find("secret-word"));
}

TEST_F(Program, AReportWithoutAFileNameIsSkippedAndTheOthersWritten) {
    AddTransactions();
    const std::string err = Run(Info("Xls5", "Transaction=\nSettlement=s.txt\n"));
    EXPECT_EQ("YVREPORTS: No file name specified for Transaction.\n", err);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/s.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/t.txt"));
}

TEST_F(Program, WritesPdfToAFileAndToTheSpooler) {
    AddTransactions();
    EXPECT_EQ("", Run(Info("CrystalReport", "Transaction=t.pdf\n")));
    ASSERT_EQ(0u, Slurp(folder_ + "/t.pdf").rfind("%PDF-", 0));
    const std::string command = "pdftotext -layout " + folder_ + "/t.pdf " + folder_ + "/t.txt";
    ASSERT_EQ(0, std::system(command.c_str()));
    const std::string text = Slurp(folder_ + "/t.txt");
    EXPECT_NE(std::string::npos, text.find("Transaction")) << text;
    EXPECT_NE(std::string::npos, text.find("1998-07-10 10:00:00")) << text;
    EXPECT_NE(std::string::npos, text.find("1998-07-20 15:30:00")) << text;

    EXPECT_EQ("", Run(Info("Printer", "Transaction=\n")));
    EXPECT_EQ(0u, Slurp(folder_ + "/job.0").rfind("%PDF-", 0));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/job.1"));
}

TEST_F(Program, RefusesIncompleteFilesWithTheirMessages) {
    struct Case {
        std::string info;
        std::string message;
    } cases[] = {
        {"[Connection]\nPassword=x\n", "No UserName specified."},
        {"[Connection]\nUserName=u\nPassword=x\n[DateRange]\nToDate=07/31/1998\n[Reports]\nTransaction=\n",
         "No FromDate specified."},
        {"[Connection]\nUserName=u\nPassword=x\n[DateRange]\nFromDate=07/01/1998\nToDate=07/31/1998\n"
         "[Reports]\n",
         "No Reports Section specified."},
        {Info("Xls4", "Weekly=w.txt\n"), "Failed to open report Weekly."},
        {Info("Xls4", "transaction=w.txt\n"), "Failed to open report transaction."},
    };
    for (const auto& c : cases) EXPECT_EQ("YVREPORTS: " + c.message + "\n", Run(c.info)) << c.info;
    EXPECT_EQ("YVREPORTS: Failed to open missing.ini.\n", Run("", {"missing.ini"}));
    EXPECT_EQ("YVREPORTS: Usage:\tyvreports [ReportInfoFileName]\n", Run("", {"-x"}));
    EXPECT_EQ("YVREPORTS: Usage:\tyvreports [ReportInfoFileName]\n", Run("", {}));
}

TEST_F(Program, APreviewWithoutADisplayFailsWithTheEnginesText) {
    AddTransactions();
    EXPECT_EQ("YVREPORTS: A preview window needs a display.\n", Run(Info("Screen", "Transaction=\n")));
}

TEST_F(Program, ACustomReportRunsByItsNameInAnyCase) {
    AddTransactions();
    fwd::RegisterReportClasses();
    fwd::CReportSettings settings;
    ASSERT_EQ(0, settings.AddCustomReport("MONTHLY", fwd::kTransactionReport));
    fwd::YTransactionReport report_object;
    auto* report = &report_object;
    report->SetName("MONTHLY");
    report->AddStore(1);
    report->AddStore(2);
    auto constraint = std::make_unique<fwd::YConstraintField>();
    fwd::YKeyValueType card;
    card.SetColumn("{YV_TRANSACTION.CARD_TYPE}");
    constraint->SetField("Card Type", card);
    constraint->SetOperator("in");
    constraint->SetValue("MC");
    report->AddConstraint(std::move(constraint));
    const std::string custom = std::filesystem::path(kProgram).parent_path().string() + "/Custom";
    std::filesystem::create_directories(custom);
    const std::string path = fwd::CReportSettings::GetCustomReportPath(custom, 0);
    std::ofstream(path, std::ios::binary) << fwd::StoreReport(*report);

    EXPECT_EQ("", Run(Info("Xls4", "Monthly=m.txt\n")));
    std::filesystem::remove(path);
    const std::string m = Slurp(folder_ + "/m.txt");
    EXPECT_NE(std::string::npos, m.find("\tMC\t")) << m;
    EXPECT_EQ(std::string::npos, m.find("\tVI\t")) << m;
}

}  // namespace
