// The simulator's thread: idle hand-over, stopping, and what it leaves behind.
#include "hostsim/simulator.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include "line_client.h"

namespace zov::hostsim {
namespace {

using testing::LineClient;

int OpenDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (readdir(d)) ++n;
    closedir(d);
    return n;
}

// A program under test on a manual clock writes, calls WaitIdle where it would wait, and then
// reads without waiting: the answer must be there every time.
TEST(Simulator, WaitIdleMeansEverythingWrittenWasAnswered) {
    ModemScript modem;
    modem.OnDial("1", DialOutcome::NoCarrier());
    Simulator sim;
    ASSERT_TRUE(sim.StartModem(modem));
    LineClient line(sim.slave_path());
    for (int i = 0; i < 200; ++i) {
        line.Write(i % 2 ? "AT\r" : "ATDT1\r");
        ASSERT_TRUE(sim.WaitIdle());
        ASSERT_EQ(line.Drain(), i % 2 ? "AT\r\r\nOK\r\n" : "ATDT1\r\r\nNO CARRIER\r\n") << i;
    }
}

TEST(Simulator, StopsWhileWaitingAndLeavesNothingOpen) {
    int before = OpenDescriptors();
    {
        HostScript host;
        host.ExpectFrame();
        Simulator sim;
        ASSERT_TRUE(sim.StartDirect(host));
        LineClient line(sim.slave_path());
        line.Write(
            "\x02"
            "unfinished");
        ASSERT_TRUE(sim.WaitIdle());
        sim.Stop();  // the host still waits for the ETX
        sim.Stop();
        EXPECT_EQ(sim.failure(), "");  // stopping is no failure
        EXPECT_EQ(sim.hosts_ended(), 0);
        EXPECT_TRUE(sim.WaitIdle());
    }
    {
        Simulator unopened_line;  // stops while nobody has the line open
        ASSERT_TRUE(unopened_line.StartModem(ModemScript()));
        ASSERT_TRUE(unopened_line.WaitIdle());
    }
    { Simulator never_started; }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(Simulator, StartsOnce) {
    Simulator sim;
    ASSERT_TRUE(sim.ok());
    EXPECT_FALSE(sim.slave_path().empty());
    EXPECT_TRUE(sim.StartModem(ModemScript()));
    EXPECT_FALSE(sim.StartDirect(HostScript()));
    EXPECT_FALSE(sim.StartModem(ModemScript()));
}

TEST(Simulator, LogRendersEachDirectionAndEvent) {
    HostScript host;
    host.Send(
        "\x02"
        "A\x03"
        "B");
    Simulator sim;
    ASSERT_TRUE(sim.StartDirect(host));
    LineClient line(sim.slave_path());
    line.ReadCount(4);
    line.Write("\x06");
    ASSERT_TRUE(sim.WaitIdle());
    EXPECT_EQ(sim.log().Render(),
              "-- line opened\n"
              "-- host 0 start\n"
              ">> {STX}A{ETX}B\n"
              "-- host 0 step 0 send: ok\n"
              "-- host 0 end: completed\n"
              "<< {ACK}\n");
}

}  // namespace
}  // namespace zov::hostsim
