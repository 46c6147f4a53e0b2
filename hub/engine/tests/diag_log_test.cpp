// The communications diagnostics log: its entries, the gathering of received bytes, what it keeps
// of an old file and that no card number shows in it.
#include "base/diag_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base_fixture.h"
#include "win32/clock.h"

namespace orlen::testing {
namespace {

class DiagLogTest : public EngineTest {
  protected:
    void TearDown() override {
        CDiagLog::Close();
        EngineTest::TearDown();
    }
    void Open() { ASSERT_EQ(CDiagLog::Open(folder.c_str(), P("$$DIAG.TXT")), 0); }
    std::string Contents() {
        std::ifstream in(Path("$$DIAG.TXT"), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static void Write(const std::string& bytes, int kind, bool mask = false) {
        CDiagLog::Write(reinterpret_cast<const Byte*>(bytes.data()),
                        static_cast<std::int32_t>(bytes.size()), kind, mask);
    }
};

TEST_F(DiagLogTest, AMaskedSendShowsZerosAndTheirHexDigits) {
    Open();
    win32::clock::advance_ms(1000);
    Write("1234", kDiagSent, true);
    EXPECT_EQ(Contents(),
              "    60 OUT=> 0000\r\n"
              "    60 OUT=> 3333\r\n"
              "    60 OUT=> 0000\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(Path("$$DIAG.TXT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DiagLogTest, CardNumbersKeepOnlyTheirLastFourDigits) {
    Open();
    Write(
        "\x02"
        "4111111111111111\x1c"
        "1227\x03",
        kDiagSent);
    Write("acct 5500000000000004 ok", kDiagReceived);
    CDiagLog::Close();
    const std::string log = Contents();
    EXPECT_NE(log.find("OUT=>  0000000000001111 1227 \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("IN==> acct 0000000000000004 ok\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("4111"), std::string::npos);
    EXPECT_EQ(log.find("5500"), std::string::npos);
    EXPECT_EQ(log.find("34313131"), std::string::npos) << "nor in the hex lines";
}

TEST_F(DiagLogTest, ReceivedReadsAreGatheredIntoOneEntryOfPieces) {
    Open();
    const std::string a(100, 'a'), b(100, 'b'), c(100, 'c');
    Write(a, kDiagReceived);
    win32::clock::advance_ms(300);
    Write(b, kDiagReceived);
    EXPECT_EQ(Contents(), "") << "gathered";
    win32::clock::advance_ms(300);
    Write(c, kDiagReceived);
    EXPECT_EQ(Contents(), "     0 IN==> " + a + "\r\n     0 IN==> " + std::string(100, '6') +
                              "\r\n     0 IN==> " + std::string(100, '1') + "\r\n     0 IN==> " +
                              b + "\r\n     0 IN==> " + std::string(100, '6') +
                              "\r\n     0 IN==> " + std::string(100, '2') + "\r\n");
    CDiagLog::Close();
    EXPECT_NE(Contents().find("    36 IN==> " + c + "\r\n"), std::string::npos)
        << "the third read was gathered at its own time";
}

TEST_F(DiagLogTest, GatheredBytesGoOutAfterASecondOrBeforeAnotherKind) {
    Open();
    Write("ab", kDiagReceived);
    win32::clock::advance_ms(1100);
    Write("cd", kDiagReceived);
    Write("x", kDiagSent);
    EXPECT_EQ(Contents(),
              "     0 IN==> ab\r\n     0 IN==> 66\r\n     0 IN==> 12\r\n"
              "    66 IN==> cd\r\n    66 IN==> 66\r\n    66 IN==> 34\r\n"
              "    66 OUT=> x\r\n    66 OUT=> 7\r\n    66 OUT=> 8\r\n");
}

TEST_F(DiagLogTest, AnOldLongLogKeepsItsLastBytesOutsideVerboseMode) {
    std::string old;
    for (int i = 0; i < 20000; ++i) old += static_cast<char>('a' + i % 26);
    std::ofstream(Path("$$DIAG.TXT"), std::ios::binary) << old;
    Open();
    Write("\x01", kDiagEventIn);
    CDiagLog::Close();
    EXPECT_EQ(Contents(), old.substr(6000) + "     0 AEin>  \r\n");
}

TEST_F(DiagLogTest, VerboseModeStartsAnewAndLogsCommands) {
    std::ofstream(Path("$$DIAG.TXT"), std::ios::binary) << "old";
    Write("Exit", kDiagCommand);  // not open: nothing
    Open();
    Write("Exit", kDiagCommand);
    CDiagLog::Close();
    EXPECT_EQ(Contents(), "old") << "commands only in verbose mode";
    CDiagLog::SetVerbose(true);
    Open();
    Write("Exit", kDiagCommand);
    CDiagLog::Close();
    EXPECT_EQ(Contents(), "     0 CMD=> Exit\r\n");
}

}  // namespace
}  // namespace orlen::testing
