// DBTOOL as the server starts it: a child with no display, its boxes one line each on standard
// error and in the event log.
#include <sys/stat.h>
#include <sys/wait.h>

#include <ctime>

#include "common/odbc_connection.h"
#include "dbtool/server_settings.h"
#include "dbtool/utility_dialog.h"
#include "dbtool_fixture.h"

namespace {

using dbtool_test::UtilityTest;

class Program : public UtilityTest {
  protected:
    void SetUp() override {
        UtilityTest::SetUp();
        fwd::CServerSettings settings;
        settings.SetDatasourceName("TessaroDB");
        settings.SetDatabaseUsername("tess");
        settings.SetDatabasePassword("secret");
        ::mkdir((folder_ + "/export").c_str(), 0700);
        settings.SetExportDefaultDirectory(folder_ + "/export");
    }

    // The program's standard error; the exit status in status_.
    std::string Run(const std::vector<std::string>& args, const std::string& program = DBTOOL_PATH) {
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
            ::setenv("LSAN_OPTIONS", "print_suppressions=0", 1);
            ::setenv("ZOV_EVENTLOG_FILE", (folder_ + "/events").c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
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
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }

    static std::string Today() {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        char text[16];
        std::strftime(text, sizeof text, "%Y%m%d", &t);
        return text;
    }

    static std::vector<std::string> Lines(const std::string& bytes) {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t end = bytes.find("\r\n", at);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(bytes.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }

    int status_ = -1;
};

TEST_F(Program, BackupRefusalsAreOneLineEachAndTheExitIsZero) {
    WriteFile(folder_ + "/taken.yvd", "");
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"-backup"}, "DBTOOL: File name must be included for backup\n"},
        {{"-backup", "taken.yvd"}, "DBTOOL: The file name supplied exists. Aborting backup.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.line, Run(c.args));
        EXPECT_EQ(0, status_);
    }
    fwd::CServerSettings().SetDatasourceName("Nowhere");
    EXPECT_EQ("DBTOOL: Unable to connect to database. Aborting backup.\n", Run({"-backup", "x.yvd"}));
    EXPECT_EQ("I 0x00000001 File name must be included for backup\n"
              "I 0x00000001 The file name supplied exists. Aborting backup.\n"
              "I 0x00000001 Unable to connect to database. Aborting backup.\n",
              ReadFile(folder_ + "/events"));
}

TEST_F(Program, TheCommandLineIsComparedAsTheArgumentsJoinedByBlanks) {
    MakeTables();
    AddTransactions(2, 900000000);
    // "-check " is no check: the interactive job, whose login cannot be shown.
    EXPECT_EQ("", Run({"-check", ""}));
    EXPECT_EQ("0.0|0.0\n", Query("select * from DB_STATUS"));
    EXPECT_EQ("", Run({"-check"}));
    EXPECT_EQ("2.0|", Query("select * from DB_STATUS").substr(0, 4));
    // The name is everything after the first blank.
    EXPECT_EQ("", Run({"-backup", " x.yvd"}));
    EXPECT_EQ(2u, Lines(ReadFile(folder_ + "/ x.yvd")).size());
    // No display: the login counts as Cancel.
    EXPECT_EQ("DBTOOL: Tessaro is unable to log into the database. The tables have not been "
              "created.\n",
              Run({"-create"}));
}

TEST_F(Program, TheFirstStartWritesTheDefaults) {
    const std::string bin = folder_ + "/bin";
    ::mkdir(bin.c_str(), 0700);
    std::filesystem::copy_file(DBTOOL_PATH, bin + "/DBTOOL");
    ::chmod((bin + "/DBTOOL").c_str(), 0700);
    registry::set_root(folder_ + "/fresh");
    ::setenv("ZOV_REGISTRY_ROOT", (folder_ + "/fresh").c_str(), 1);
    EXPECT_EQ("DBTOOL: File name must be included for backup\n", Run({"-backup"}, bin + "/DBTOOL"));
    fwd::CServerSettings settings;
    EXPECT_EQ(0, settings.GetUtilizeAge());
    EXPECT_EQ(0, settings.GetUtilizeVolume());
    EXPECT_EQ(60, settings.GetAgeWarn());
    EXPECT_EQ(90, settings.GetAgePurge());
    EXPECT_EQ(40000, settings.GetVolumeWarn());
    EXPECT_EQ(50000, settings.GetVolumePurge());
    EXPECT_EQ(bin + "/YVExport", settings.GetExportDefaultDirectory());
    struct stat st {};
    EXPECT_EQ(0, ::stat((bin + "/YVExport").c_str(), &st));

    settings.SetExportDefaultDirectory(folder_ + "/gone");
    settings.SetAgeWarn(7);
    EXPECT_EQ("DBTOOL: The specified default directory does not exist.\\nThe default directory is "
              "being reset to " + bin + "/YVExport\n" +
                  "DBTOOL: File name must be included for backup\n",
              Run({"-backup"}, bin + "/DBTOOL"));
    EXPECT_EQ(bin + "/YVExport", settings.GetExportDefaultDirectory());
    EXPECT_EQ(7, settings.GetAgeWarn());
}

TEST_F(Program, TheCheckExtractsTheVolumeOverTheLimit) {
    MakeTables();
    fwd::CServerSettings settings;
    settings.SetUtilizeVolume(1);
    settings.SetVolumePurge(50000);
    settings.SetUtilizeAge(0);
    const long start = static_cast<long>(std::time(nullptr)) - 100000;
    AddTransactions(50010, start);
    EXPECT_EQ("", Run({"-check"}));
    const std::string first = folder_ + "/export/" + Today() + ".yvd";
    const auto lines = Lines(ReadFile(first));
    ASSERT_EQ(10u, lines.size());
    for (const std::string& line : lines) EXPECT_EQ('T', line[0]);
    struct stat st {};
    ASSERT_EQ(0, ::stat(first.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ("50000\n", Query("select count(*) from YV_TRANSACTION"));
    EXPECT_EQ("100010\n", Query("select min(TESSARO_SEQUENCE_NUMBER) from YV_TRANSACTION"));
    EXPECT_EQ("50000.0|1.0\n", Query("select * from DB_STATUS"));

    AddTransactions(5, start + 60000);
    EXPECT_EQ("", Run({"-check"}));
    EXPECT_EQ(5u, Lines(ReadFile(folder_ + "/export/" + Today() + "_1.yvd")).size());
    EXPECT_EQ("50000\n", Query("select count(*) from YV_TRANSACTION"));
}

TEST_F(Program, TheCheckExtractsWhatIsOlderThanTheAgeLimit) {
    MakeTables();
    fwd::CServerSettings settings;
    settings.SetUtilizeAge(1);
    settings.SetAgePurge(90);
    const long day = 86400, now = static_cast<long>(std::time(nullptr));
    const auto local = [](long epoch) {
        const std::time_t t = epoch;
        std::tm tm{};
        localtime_r(&t, &tm);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
        return std::string(text);
    };
    // Exactly 90 days old: nothing goes.
    AddTransactions(1, now - 90 * day);
    AddTransactions(1, now - 10 * day);
    EXPECT_EQ("", Run({"-check"}));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/export/" + Today() + ".yvd"));
    EXPECT_EQ("2\n", Query("select count(*) from YV_TRANSACTION"));
    EXPECT_EQ("2.0|90.0\n", Query("select * from DB_STATUS"));

    Exec("delete from YV_TRANSACTION");
    AddTransactions(1, now - 120 * day);
    AddTransactions(1, now - 95 * day);
    AddTransactions(1, now - 85 * day);
    Exec("insert into SETTLEMENT (BATCH_ID, SETTLE_DATE_TIME) values ('1', '" + local(now - 200 * day) +
         "'), ('2', '" + local(now - 100 * day) + "');"
         "insert into MESSAGE (CODE, DATE_TIME) values ('E1', '" + local(now - 100 * day) + "')");
    EXPECT_EQ("", Run({"-check"}));
    const auto lines = Lines(ReadFile(folder_ + "/export/" + Today() + ".yvd"));
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("TT", lines[0].substr(0, 1) + lines[1].substr(0, 1));
    EXPECT_EQ('S', lines[2][0]);
    EXPECT_EQ('M', lines[3][0]);
    EXPECT_EQ("1\n", Query("select count(*) from YV_TRANSACTION"));
    // The settlement older than the oldest transaction is outside the range and stays.
    EXPECT_EQ("1\n", Query("select BATCH_ID from SETTLEMENT"));
    EXPECT_EQ("1.0|85.0\n", Query("select * from DB_STATUS"));
}

TEST_F(Program, ABackupHoldsEveryRowAndImportsBackTheSame) {
    MakeTables();
    AddTransactions(3, 900000000, "O'Hara");
    AddTransactions(2, 800000000);
    Exec("insert into SETTLEMENT values ('001', '002', '3', '00', '1998-07-14 16:05:00', "
         "'999999999911', '123', 'AA', 'GOOD', '1998-07-15 01:00:00', 'Y');"
         "insert into MESSAGE values (1, '1998-07-14 16:05:00', 'E5010', 'text', 'here')");
    const std::string select = "select * from YV_TRANSACTION order by TESSARO_SEQUENCE_NUMBER, "
                               "TRANSACTION_DATE_TIME";
    const std::string before = Query(select) + Query("select * from SETTLEMENT") +
                               Query("select * from MESSAGE");
    EXPECT_EQ("", Run({"-backup", "out.yvd"}));
    const auto lines = Lines(ReadFile(folder_ + "/out.yvd"));
    ASSERT_EQ(7u, lines.size());
    std::string types;
    for (const auto& line : lines) types += line[0];
    EXPECT_EQ("TTTTTSM", types);
    // Oldest first: the two from 800000000 lead.
    EXPECT_NE(std::string::npos, lines[0].find("\x1ETess\x1E"));
    EXPECT_NE(std::string::npos, lines[2].find("\x1EO'Hara\x1E"));

    Exec("delete from YV_TRANSACTION; delete from SETTLEMENT; delete from MESSAGE");
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    ASSERT_EQ(0, connection.Connect("TessaroDB", "", ""));
    ASSERT_EQ(0, fwd::CDatabaseUtilityDlg(connection).ImportFile(folder_ + "/out.yvd"));
    const std::string after = Query(select) + Query("select * from SETTLEMENT") +
                              Query("select * from MESSAGE");
    // What was NULL comes back as an empty text, a NULL amount as 0.
    const auto plain = [](std::string text) {
        for (std::size_t at; (at = text.find("NULL")) != std::string::npos;) text.erase(at, 4);
        for (std::size_t at; (at = text.find("|0.0|")) != std::string::npos;) text.replace(at, 5, "||");
        return text;
    };
    EXPECT_EQ(plain(before), plain(after));
}

}  // namespace
