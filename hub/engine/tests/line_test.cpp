// The host connection without a transaction: packet reception and its block check, the agency
// run around a script, and the call values a connection keeps.
#include <gtest/gtest.h>

#include <string>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/platform.h"
#include "tests/script_fixture.h"

namespace orlen::testing {
namespace {

using builder::Script;

class LineTest : public EngineFixture {
  protected:
    // Agency 7 of a loaded plug-in, bound to the line; its script 1 is `script`.
    CAgency* BindAgency(bool blockCheck, const Script& script = Script()) {
        builder::AgencyEntry entry;
        entry.block_check = blockCheck;
        entry.auth_script = 1;
        entry.buffer_size = 64;
        builder::PluginFile file;
        file.Add("AgcY", 7, "North", entry.bytes()).Add("ScrP", 1, "Auth", script.bytes());
        Load(file);
        CAgency* agency = GetAgency(7);
        SetCurrentAgency(agency);
        line().Bind(nullptr, agency, nullptr, nullptr);
        // A call in progress: its wait is open.
        const Byte empty[1] = {0};
        ShowProgressWindow(nullptr, empty, 0);
        return agency;
    }
};

struct PacketCase {
    const char* name;
    bool blockCheck;
    std::string arriving;
    int chunk;
    bool good;
    int length;        // received length when it ended
    std::string left;  // bytes not read
};

TEST_F(LineTest, APacketEndsAtTheEndOfTextAndItsCheckByte) {
    const std::string xor5 = std::string(1, char(0x05 ^ 'A' ^ 'B' ^ 0x03));
    const PacketCase cases[] = {
        {"good check", true,
         std::string("\x02"
                     "AB\x03\x00",
                     5),
         64, true, 5, ""},
        {"bad check", true,
         "\x02"
         "AB\x03\x01",
         64, false, 5, ""},
        {"check counts a first byte that is not STX", true,
         "\x05"
         "AB\x03" +
             xor5,
         1, true, 5, ""},
        {"no check: ends at ETX", false,
         "\x02"
         "AB\x03"
         "X",
         1, true, 4, "X"},
        {"no check: ETX and one more byte", false,
         "\x02"
         "AB\x03"
         "X",
         64, true, 5, ""},
        {"bit 7 is cleared", false,
         "\x82"
         "AB\x83",
         64, true, 4, ""},
    };
    for (const PacketCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BindAgency(c.blockCheck);
        line().arrived = c.arriving;
        line().chunk = c.chunk;
        line().SetDeadline(60);
        std::uint8_t buffer[16] = {};
        EXPECT_EQ(line().ReceivePacket(buffer, sizeof buffer), c.good);
        EXPECT_EQ(line().Calls().receivedLength, c.length);
        EXPECT_EQ(line().arrived, c.left);
        EXPECT_EQ(buffer[c.length], 0) << "terminated after the data";
    }
}

TEST_F(LineTest, AFullBufferOrSilenceIsAReceiveError) {
    BindAgency(true);
    line().arrived = std::string(40, 'A');
    line().SetDeadline(60);
    std::uint8_t buffer[16] = {};
    EXPECT_FALSE(line().ReceivePacket(buffer, sizeof buffer));

    line().arrived.clear();
    const std::uint32_t before = GetTicks();
    line().SetDeadline(60);
    EXPECT_FALSE(line().ReceivePacket(buffer, sizeof buffer));
    EXPECT_GE(GetTicks() - before, 60u);
}

TEST_F(LineTest, AnAgencyRunOpensTheLineAroundItsScript) {
    BindAgency(false, Script().SetNumeric(0x0001, 9));
    E().primaryAgencyNumber = 7;
    line().Calls().packetsMade = 4;
    GlobalScriptFlags() = kScriptKeepCall;
    EXPECT_TRUE(line().RunAgencyScript(1));
    EXPECT_EQ(Register(1), 9);
    EXPECT_EQ(line().opens, 1);
    EXPECT_EQ(line().closes, 1);
    EXPECT_EQ(line().Calls().packetsMade, 0);
    EXPECT_EQ(GlobalScriptFlags(), 0u);
    EXPECT_EQ(KeepRunning(), 0) << "the wait ended with the run";
    EXPECT_GE(line().ReceiveBuffer().capacity, 64u);
}

TEST_F(LineTest, AStandAlonePrimaryAgencyRunsWithoutTheLine) {
    BindAgency(false, Script().SetNumeric(0x0001, 9));
    E().primaryAgencyNumber = 1;
    EXPECT_TRUE(line().RunAgencyScript(1));
    EXPECT_EQ(Register(1), 9);
    EXPECT_EQ(line().opens, 0);
}

TEST_F(LineTest, ALineThatDoesNotOpenRunsNothing) {
    struct DeadLine : ScriptedLine {
        bool Open() override { return false; }
    };
    linePtr = std::make_unique<DeadLine>();
    BindAgency(false, Script().SetNumeric(0x0001, 9));
    E().primaryAgencyNumber = 7;
    EXPECT_FALSE(line().RunAgencyScript(1));
    EXPECT_EQ(Register(1), 0);
}

TEST_F(LineTest, AUserWhoClosesTheWindowStopsTheRun) {
    struct ClosingHost : RecordingHost {
        void PumpMessages() override { CloseProgressWindow(); }
    } closing;
    SetHost(&closing);
    // The host's default wait keeps the flag without a window.
    BindAgency(false, Script().Pause(30).SetNumeric(0x0001, 9));
    E().primaryAgencyNumber = 7;
    EXPECT_FALSE(line().RunAgencyScript(1));
    EXPECT_EQ(Register(1), 0);
    SetHost(&host);
}

TEST_F(LineTest, TheCallDateAndTimeComeFromTheLocalClock) {
    // EngineTest's clock: 5 January 2003, 14:07:09.
    const auto text = [](const std::uint8_t* slot) {
        return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]);
    };
    const CallValues& calls = line().Calls();
    EXPECT_EQ(text(calls.callDate), "010503");
    EXPECT_EQ(text(calls.callTime), "140709");
    EXPECT_EQ(text(calls.dateText), "01/05/03");
    EXPECT_EQ(text(calls.timeText), "14:07:09");
    EXPECT_EQ(text(calls.julianDate), "03005");
}

TEST_F(LineTest, ConnectionsAreListedWhileTheyLive) {
    EXPECT_EQ(ConnectQueue().Count(), 1);
    {
        CConnection other;
        EXPECT_EQ(ConnectQueue().Count(), 2);
        EXPECT_TRUE(ConnectQueue().Contains(&other));
    }
    EXPECT_EQ(ConnectQueue().Count(), 1);
}

}  // namespace
}  // namespace orlen::testing
