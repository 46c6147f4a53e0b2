// DBTOOL as an administrator meets it: started without a job under a virtual display, driven by
// keys through xdotool. Message boxes and the status line come back on one pipe, so each step
// waits for what the program says rather than for time to pass.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>

#include "dbtool/server_settings.h"
#include "dbtool_fixture.h"

namespace {

using dbtool_test::UtilityTest;

// Local midnight `days` from today plus `hour` hours.
long LocalEpoch(int days, int hour) {
    const time_t now = ::time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    t.tm_mday += days;
    t.tm_hour = hour;
    t.tm_min = t.tm_sec = 0;
    t.tm_isdst = -1;
    return static_cast<long>(::mktime(&t));
}

class Desktop : public UtilityTest {
  protected:
    void SetUp() override {
        UtilityTest::SetUp();
        ASSERT_NE(nullptr, std::getenv("DISPLAY"));
        ::mkdir((folder_ + "/export").c_str(), 0700);
        fwd::CServerSettings().SetExportDefaultDirectory(folder_ + "/export");
    }
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        UtilityTest::TearDown();
    }

    void Start() {
        int fds[2];
        ASSERT_EQ(0, ::pipe(fds));
        child_ = ::fork();
        if (child_ == 0) {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            if (::chdir(folder_.c_str()) != 0) ::_exit(126);
            ::setenv("ZOV_BOXES", "stderr", 1);
            ::setenv("ZOV_STATUS_TRACE", "/dev/stderr", 1);
            ::setenv("ZOV_EVENTLOG_FILE", (folder_ + "/events").c_str(), 1);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            ::execl(DBTOOL_PATH, DBTOOL_PATH, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }

    // Reads the program's lines until one holds `text`; false when the program ends first or
    // says nothing for a minute.
    bool Await(const std::string& text) {
        for (;;) {
            std::size_t end;
            while ((end = pending_.find('\n')) == std::string::npos) {
                pollfd p{out_, POLLIN, 0};
                char bytes[4096];
                if (::poll(&p, 1, 60000) != 1) return false;
                const ssize_t n = ::read(out_, bytes, sizeof bytes);
                if (n <= 0) return false;
                pending_.append(bytes, static_cast<std::size_t>(n));
            }
            const std::string line = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
            said_ += line;
            if (line.find(text) != std::string::npos) return true;
        }
    }

    // Runs xdotool; its standard output's first line.
    static std::string Xdo(const std::string& arguments) {
        std::FILE* p = ::popen(("xdotool " + arguments).c_str(), "r");
        char line[256] = "";
        if (!std::fgets(line, sizeof line, p)) line[0] = 0;
        ::pclose(p);
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    // Waits for the window of that exact title and gives it the keyboard (no window manager).
    static std::string Focus(const std::string& title) {
        const std::string id = Xdo("search --sync --name '^" + title + "$'");
        Xdo("windowfocus --sync " + id);
        return id;
    }
    // A click at a point of the window: the radios and the check box take no keys from xdotool,
    // and the toolkit lays the controls out the same on every run of the virtual display.
    static void Click(const std::string& window, int x, int y) {
        Xdo("mousemove --sync --window " + window + " " + std::to_string(x) + " " +
            std::to_string(y) + " click 1");
    }
    static void Keys(const std::string& keys) { Xdo("key --delay 30 " + keys); }
    static void Type(const std::string& text) { Xdo("type --delay 30 '" + text + "'"); }

    int Exit() {
        int status = -1;
        ::waitpid(child_, &status, 0);
        child_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void AddRow(const char* sequence, long epoch) {
        Exec(std::string("insert into YV_TRANSACTION (TRANSACTION_CODE, TRANSACTION_DATE_TIME, "
                         "ACCOUNT_NUMBER, PURCHASE_AMOUNT, BATCH_ID, CARD_HOLDER_NAME, "
                         "TESSARO_SEQUENCE_NUMBER, RETURN_STATUS) values ('20', datetime(") +
             std::to_string(epoch) + ", 'unixepoch', 'localtime'), '4111111111111111', 12.34, " +
             "'1', 'Tess', '" + sequence + "', '0')");
    }

    pid_t child_ = 0;
    int out_ = -1;
    std::string pending_, said_;
};

TEST_F(Desktop, LoginExportWithPurgeAndDisconnect) {
    MakeTables();
    AddRow("100001", LocalEpoch(-1, 1));
    AddRow("100002", LocalEpoch(-1, 13));
    AddRow("100003", LocalEpoch(-3, 12));
    Start();

    Focus("Connect to Database");
    Type("tess");
    Keys("Tab");
    Type("secret");
    Keys("Tab Home shift+Tab Return");
    Focus("Tessaro Database Utilities");
    EXPECT_TRUE(Await("[status] Connected to TessaroDB")) << said_;
    ASSERT_TRUE(Await("[button] Disconnect")) << said_;
    Keys("Tab Tab Return");
    // Both bounds on "Selected Date" (yesterday to today at midnight) and purge ticked.
    const std::string options = Focus("Export Options");
    Click(options, 173, 41);
    Click(options, 181, 108);
    Click(options, 20, 152);
    Click(options, 616, 248);
    ASSERT_TRUE(Await("Export Successful")) << said_;
    EXPECT_NE(said_.find("You are about to permanently  remove data from the database."),
              std::string::npos)
        << said_;
    const std::string file = ReadFile(folder_ + "/export/data.yvd");
    std::string kinds;
    for (std::size_t at = 0; at < file.size(); at = file.find("\r\n", at) + 2) {
        kinds += file[at];
        if (file.find("\r\n", at) == std::string::npos) break;
    }
    EXPECT_EQ("TT", kinds) << file;
    EXPECT_NE(file.find("100001"), std::string::npos);
    EXPECT_NE(file.find("100002"), std::string::npos);
    EXPECT_EQ("100003\n", Query("select TESSARO_SEQUENCE_NUMBER from YV_TRANSACTION"));

    const std::string main = Focus("Tessaro Database Utilities");
    Click(main, 115, 310);
    EXPECT_TRUE(Await("[status] Not Connected To Database")) << said_;
    EXPECT_TRUE(Await("[button] Connect")) << said_;
    Click(main, 326, 310);
    EXPECT_EQ(0, Exit()) << said_;
}

}  // namespace
