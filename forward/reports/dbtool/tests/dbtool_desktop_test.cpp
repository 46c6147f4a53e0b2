// DBTOOL as an administrator meets it: started without a job under a virtual display, driven by
// keys through xdotool. Message boxes and the status line come back on one pipe, so each step
// waits for what the program says rather than for time to pass.
#include <sys/stat.h>
#include <time.h>

#include "dbtool/server_settings.h"
#include "dbtool_fixture.h"
#include "desktop/desktop_program.h"

namespace {

using dbtool_test::UtilityTest;
using desktop::Click;
using desktop::Focus;
using desktop::Keys;
using desktop::Type;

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
        program_.Stop();
        UtilityTest::TearDown();
    }
    void Start() { ASSERT_TRUE(program_.Start(DBTOOL_PATH, folder_)); }
    bool Await(const std::string& text) { return program_.Await(text); }

    void AddRow(const char* sequence, long epoch) {
        Exec(std::string("insert into YV_TRANSACTION (TRANSACTION_CODE, TRANSACTION_DATE_TIME, "
                         "ACCOUNT_NUMBER, PURCHASE_AMOUNT, BATCH_ID, CARD_HOLDER_NAME, "
                         "TESSARO_SEQUENCE_NUMBER, RETURN_STATUS) values ('20', datetime(") +
             std::to_string(epoch) + ", 'unixepoch', 'localtime'), '4111111111111111', 12.34, " +
             "'1', 'Tess', '" + sequence + "', '0')");
    }

    desktop::Program program_;
    const std::string& said_ = program_.Said();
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
    EXPECT_EQ(0, program_.Exit()) << said_;
}

}  // namespace
