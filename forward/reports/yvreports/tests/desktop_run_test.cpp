// YVREPORTS as a new user meets it: started without an argument under a virtual display and
// driven by keys through xdotool. Message boxes, the status line, the buttons' state and the
// preview's lines come back on one pipe, so each step waits for what the program says.
#include <poll.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>

#include "desktop/desktop_program.h"
#include "yvreports_fixture.h"

namespace {

// Local midnight `days` from today plus `hour` hours, as SQLite's local datetime of it.
std::string LocalTime(int days, int hour) {
    const time_t now = ::time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    t.tm_mday += days;
    t.tm_hour = hour;
    t.tm_min = t.tm_sec = 0;
    t.tm_isdst = -1;
    return "datetime(" + std::to_string(static_cast<long>(::mktime(&t))) + ", 'unixepoch', 'localtime')";
}

class Desktop : public yvreports_test::ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        ASSERT_NE(nullptr, std::getenv("DISPLAY"));
    }
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        ReportsTest::TearDown();
    }

    // Stores 1 and 2 of merchant 1; sales of yesterday and today, and one of three days ago.
    void AddRecentTransactions() {
        Exec("INSERT INTO MERCHANT_LIST VALUES (1, '000000000001', 'Shop');"
             "INSERT INTO STORE_LIST VALUES (1, 1, '0001', 'North'), (1, 2, '0002', 'South');"
             "INSERT INTO YV_TRANSACTION (TRANSACTION_DATE_TIME, MERCHANT_NUMBER, STORE_NUMBER, "
             "ACCOUNT_NUMBER, CARD_TYPE, TRANSACTION_TYPE, PURCHASE_AMOUNT, APPROVAL_CODE, "
             "AUTHORIZATION_RESPONSE_CODE) VALUES (" +
             LocalTime(-1, 10) + ", '000000000001', '0001', '4111111111111111', 'VI', 'SA', 12.5, 'A10001', '00'), (" +
             LocalTime(0, 0) + ", '000000000001', '0002', '5500000000000004', 'MC', 'SA', 40, 'A10002', '00'), (" +
             LocalTime(-3, 9) + ", '000000000001', '0001', '4012888888881881', 'VI', 'SA', 99.99, 'A10003', '00');");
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
            ::execl(YVREPORTS_PATH, YVREPORTS_PATH, static_cast<char*>(nullptr));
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

    // Runs xdotool, given half a minute at most; its standard output's first line.
    static std::string Xdo(const std::string& arguments) {
        std::FILE* p = ::popen(("timeout 30 xdotool " + arguments).c_str(), "r");
        char line[256] = "";
        if (!std::fgets(line, sizeof line, p)) line[0] = 0;
        ::pclose(p);
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    // Waits for the window of that exact title to be shown and gives it the keyboard (no window
    // manager).
    std::string Focus(const std::string& title) {
        const std::string id = desktop::Focus(title);
        EXPECT_NE("", id) << title << " did not show\n" << said_;
        return id;
    }
    static void Keys(const std::string& keys) { Xdo("key --delay 30 " + keys); }
    static void Type(const std::string& text) { Xdo("type --delay 30 '" + text + "'"); }

    // The exit status; the program's last words are kept for the failure's message.
    int Exit() {
        Await("\x01");
        int status = -1;
        ::waitpid(child_, &status, 0);
        child_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::size_t Count(const std::string& line) const {
        std::size_t n = 0;
        for (std::size_t at = said_.find(line); at != std::string::npos; at = said_.find(line, at + 1)) ++n;
        return n;
    }

    pid_t child_ = 0;
    int out_ = -1;
    std::string pending_, said_;
};

TEST_F(Desktop, LoginRunTheTransactionReportToTheScreenAndExit) {
    AddRecentTransactions();
    Start();
    Focus("Connect to Database");
    Type("tess");
    Keys("Tab");
    Type("secret");
    Keys("Return");
    Focus("Tessaro Reports");
    ASSERT_TRUE(Await("[status] Connected to TessaroDB")) << said_;
    // Into the list, onto its first report.
    Keys("Tab Home");
    ASSERT_TRUE(Await("[run] enabled")) << said_;
    Keys("alt+r");
    ASSERT_TRUE(Await("************1111")) << said_;
    ASSERT_TRUE(Await("************0004")) << said_;
    EXPECT_NE("", Xdo("search --sync --name '^Transaction$'"));
    EXPECT_EQ(std::string::npos, said_.find("************1881")) << said_;  // three days ago
    EXPECT_EQ(std::string::npos, said_.find("4111111111111111"));
    // Customize opens the report's properties, whose Return runs it again.
    Focus("Tessaro Reports");
    Keys("alt+u");
    Focus("Properties - Transaction");
    Keys("Return");
    ASSERT_TRUE(Await("[preview] Transaction  -  Page 1")) << said_;
    ASSERT_TRUE(Await("************0004")) << said_;
    Focus("Tessaro Reports");
    Keys("alt+x");
    EXPECT_EQ(0, Exit()) << said_;
}

TEST_F(Desktop, WithTheLoginCancelledNothingRunsWhateverIsSelected) {
    Start();
    Focus("Connect to Database");
    Keys("Escape");
    const std::string main = Focus("Tessaro Reports");
    ASSERT_TRUE(Await("[status] Not connected to a database")) << said_;
    const std::size_t before = Count("[run] disabled");
    Keys("Tab Home Down Down End");
    Keys("alt+r alt+u");
    // A double click on the list's second row.
    Xdo("mousemove --sync --window " + main + " 60 80 click --repeat 2 --delay 80 1");
    ASSERT_TRUE(Await("You are not connected to a database.")) << said_;
    // Each of the four selections and the click showed the buttons again, off.
    EXPECT_GE(Count("[run] disabled"), before + 5) << said_;
    EXPECT_EQ(std::string::npos, said_.find("[run] enabled")) << said_;
    EXPECT_EQ(std::string::npos, said_.find("[customize] enabled")) << said_;
    EXPECT_EQ(std::string::npos, said_.find("Properties - ")) << said_;
    Focus("Tessaro Reports");
    Keys("alt+x");
    EXPECT_EQ(0, Exit()) << said_;
}

}  // namespace
