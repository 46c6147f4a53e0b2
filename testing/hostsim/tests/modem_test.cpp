// The simulated modem, driven over the slave side as the serial layer would drive it.
#include <gtest/gtest.h>

#include "hostsim/simulator.h"
#include "line_client.h"

namespace zov::hostsim {
namespace {

using testing::LineClient;

struct Exchange {
    const char* sent;
    const char* answer;  // what comes back, echo included
};

struct ModemCase {
    const char* name;
    ModemScript modem;
    std::vector<Exchange> exchanges;
};

class ModemDialogue : public ::testing::TestWithParam<int> {};

std::vector<ModemCase> Cases() {
    ModemScript plain;
    plain.OnDial("5551234", DialOutcome::Connect("2400"))
        .OnDial("5550000", DialOutcome::NoCarrier())
        .OnDial("5559999", DialOutcome::Busy())
        .OnDial("9W5551,234", DialOutcome::Connect("1200"));
    ModemScript redial;
    redial.OnDial("5551234", DialOutcome::Busy()).OnDial("5551234", DialOutcome::Connect(""));
    ModemScript cycled = redial;
    cycled.CycleOutcomes();
    ModemScript refusing;
    refusing.OnCommand("AT&K3", ModemReply::kError).OnCommand("atx4", ModemReply::kSilent);
    ModemScript only;  // accepts its scripted lines only, "~" ones among them
    only.Verbose(false)
        .OnCommand("~ATE1V1", ModemReply::kOk)
        .OnCommand("AT", ModemReply::kOk)
        .OnOtherCommand(ModemReply::kError);
    return {
        {"verbal",
         plain,
         {{"AT\r", "AT\r\r\nOK\r\n"},
          {"ATE0\r", "ATE0\r\r\nOK\r\n"},
          {"ATDT5550000\r", "\r\nNO CARRIER\r\n"},
          {"ATDP 555 9999\r", "\r\nBUSY\r\n"},
          {"ATDT9W5551,234\r", "\r\nCONNECT 1200\r\n"}}},
        {"numeric",
         plain,
         {{"ATV0\r", "ATV0\r0\r"},
          {"ATE0 S0=0\r", "ATE0 S0=0\r0\r"},
          {"ATDT5559999\r", "7\r"},
          {"ATDT5550000\r", "3\r"},
          {"ATDT5551234\r", "10\r"}}},
        {"registers and errors",
         plain,
         {{"ATS7=45S7?\r", "ATS7=45S7?\r\r\n045\r\n\r\nOK\r\n"},
          {"AT*\r", "AT*\r\r\nERROR\r\n"},
          {"ATZ&F\r", "ATZ&F\r\r\nOK\r\n"},
          {"ATDT5551234;\r", "ATDT5551234;\r\r\nOK\r\n"},
          {"ATDT5557777\r", "ATDT5557777\r\r\nNO CARRIER\r\n"},
          // What comes before "AT" on a line is no part of the command (a caller's EOT ahead
          // of its modem escape, say).
          {"\x04+++ATH\r", "\x04+++ATH\r\r\nOK\r\n"},
          {"xyz\r", "xyz\r"}}},
        {"queued outcomes",
         redial,
         {{"ATDT5551234\r", "ATDT5551234\r\r\nBUSY\r\n"},
          {"ATDT5551234\r", "ATDT5551234\r\r\nCONNECT\r\n"}}},
        {"cycled outcomes",
         cycled,
         {{"ATDT5551234\r", "ATDT5551234\r\r\nBUSY\r\n"},
          {"ATDT5551234\r", "ATDT5551234\r\r\nCONNECT\r\n"},
          {"+++", "\r\nOK\r\n"},
          {"ATH\r", "ATH\r\r\nOK\r\n"},
          {"ATDT5551234\r", "ATDT5551234\r\r\nBUSY\r\n"},
          {"ATDT5551234\r", "ATDT5551234\r\r\nCONNECT\r\n"}}},
        {"scripted replies",
         refusing,
         {{"AT&K3\r", "AT&K3\r\r\nERROR\r\n"}, {"ATX4\r", "ATX4\r"}, {"AT\r", "AT\r\r\nOK\r\n"}}},
        {"scripted lines and a default reply",
         only,
         {{"~ATE1V1\r", "~ATE1V1\r0\r"},
          {"AT\r", "AT\r0\r"},
          {"ATE1V1\r", "ATE1V1\r4\r"},
          {"ATDT5551234\r", "ATDT5551234\r4\r"}}},
    };
}

TEST_P(ModemDialogue, AnswersAsScripted) {
    ModemCase c = Cases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    Simulator sim;
    ASSERT_TRUE(sim.ok()) << sim.error();
    ASSERT_TRUE(sim.StartModem(c.modem));
    LineClient line(sim.slave_path());
    ASSERT_TRUE(line.ok());
    for (const Exchange& e : c.exchanges) {
        line.Write(e.sent);
        ASSERT_TRUE(sim.WaitIdle());
        EXPECT_EQ(line.Drain(), e.answer) << "after " << e.sent;
    }
    EXPECT_TRUE(sim.failure().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ModemDialogue, ::testing::Range(0, 7));

TEST(Modem, DialledNumbersAndCommandsAreLogged) {
    ModemScript modem;
    modem.OnDial("5551234", DialOutcome::Connect("2400"));
    Simulator sim;
    ASSERT_TRUE(sim.StartModem(modem));
    LineClient line(sim.slave_path());
    line.Write("ATE0V1\rATDT 555 1234\r");
    line.ReadUntil("CONNECT 2400\r\n");
    ASSERT_TRUE(sim.WaitIdle());
    EXPECT_TRUE(sim.carrier());
    Log log = sim.log();
    EXPECT_TRUE(log.HasEvent("line opened"));
    EXPECT_TRUE(log.HasEvent("command ATE0V1"));
    EXPECT_TRUE(log.HasEvent("dial 5551234"));
    EXPECT_TRUE(log.HasEvent("connect CONNECT 2400"));
    EXPECT_EQ(log.Received(), "ATE0V1\rATDT 555 1234\r");
    EXPECT_EQ(log.Sent(), "ATE0V1\r\r\nOK\r\n\r\nCONNECT 2400\r\n");
}

TEST(Modem, MuteModemAnswersNothing) {
    ModemScript modem;
    modem.Mute();
    Simulator sim;
    ASSERT_TRUE(sim.StartModem(modem));
    LineClient line(sim.slave_path());
    line.Write("AT\rATDT5551234\r");
    ASSERT_TRUE(sim.WaitIdle());
    EXPECT_EQ(line.Drain(), "");
    EXPECT_EQ(sim.log().Received(), "AT\rATDT5551234\r");
}

TEST(Modem, EscapeAndAthHangUpAndTheModemDialsAgain) {
    HostScript first;
    first.Send("HELLO").ExpectHangUp();
    HostScript second;
    second.Send("AGAIN");
    ModemScript modem;
    modem.Echo(false).OnDial("1", DialOutcome::Connect("2400"), first);
    modem.OnDial("2", DialOutcome::Connect("9600"), second);
    Simulator sim;
    ASSERT_TRUE(sim.StartModem(modem));
    LineClient line(sim.slave_path());
    line.Write("ATDT1\r");
    EXPECT_EQ(line.ReadUntil("HELLO"), "\r\nCONNECT 2400\r\nHELLO");
    // Data holding one or two '+' passes to the host; three in a row escape.
    line.Write("a++b");
    line.Write("+");
    line.Write("+");
    line.Write("+");
    EXPECT_EQ(line.ReadUntil("OK\r\n"), "\r\nOK\r\n");
    ASSERT_TRUE(sim.WaitIdle());
    EXPECT_TRUE(sim.carrier());  // the call stays up until ATH
    line.Write("ATH\r");
    EXPECT_EQ(line.ReadUntil("OK\r\n"), "\r\nOK\r\n");
    ASSERT_TRUE(sim.WaitIdle());
    EXPECT_FALSE(sim.carrier());
    auto r = sim.results(0);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[1].ok);
    EXPECT_EQ(r[1].data, "escape");
    EXPECT_EQ(r[1].ignored, "a++b");

    line.Write("ATDT2\r");
    EXPECT_EQ(line.ReadUntil("AGAIN"), "\r\nCONNECT 9600\r\nAGAIN");
    EXPECT_TRUE(sim.WaitHostsEnded(2));
    Log log = sim.log();
    EXPECT_TRUE(log.HasEvent("escape (+++)"));
    EXPECT_TRUE(log.HasEvent("hang up (ATH)"));
}

TEST(Modem, ClosingTheLineDropsTheCall) {
    HostScript host;
    host.ExpectHangUp();
    ModemScript modem;
    modem.OnDial("1", DialOutcome::Connect("2400"), host);
    Simulator sim;
    ASSERT_TRUE(sim.StartModem(modem));
    LineClient line(sim.slave_path());
    line.Write("ATDT1\r");
    line.ReadUntil("CONNECT 2400\r\n");
    line.Write("bye");
    line.Close();
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    ASSERT_TRUE(sim.WaitIdle());
    EXPECT_FALSE(sim.carrier());
    auto r = sim.results(0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].data, "closed");
    EXPECT_EQ(r[0].ignored, "bye");
    EXPECT_TRUE(sim.log().HasEvent("hang up (line closed)"));

    // The modem is in command mode again for the next opening.
    ASSERT_TRUE(line.Open());
    line.Write("AT\r");
    EXPECT_EQ(line.ReadUntil("OK\r\n"), "AT\r\r\nOK\r\n");
}

TEST(Modem, HostHangUpReportsNoCarrier) {
    HostScript host;
    host.Send("BYE").HangUp();
    ModemScript modem;
    modem.Echo(false).OnDial("1", DialOutcome::Connect("2400"), host);
    Simulator sim;
    ASSERT_TRUE(sim.StartModem(modem));
    LineClient line(sim.slave_path());
    line.Write("ATDT1\r");
    EXPECT_EQ(line.ReadUntil("NO CARRIER\r\n"), "\r\nCONNECT 2400\r\nBYE\r\nNO CARRIER\r\n");
    ASSERT_TRUE(sim.WaitIdle());
    EXPECT_FALSE(sim.carrier());
}

// A line used all day: a new call follows every kind of hang-up, the caller's (closing the line,
// or "+++" and "ATH"), the host's, a carrier that goes, and a busy number.
TEST(Modem, CallAfterCallWhicheverSideHangsUp) {
    HostScript caller;
    caller.Send("HELLO").ExpectHangUp();
    HostScript host;
    host.Send("BYE").HangUp();
    HostScript lost;
    lost.Send("GONE").DropCarrier();
    ModemScript modem;
    modem.Echo(false).CycleOutcomes();
    modem.OnOtherDial(DialOutcome::Connect("2400"), caller)
        .OnOtherDial(DialOutcome::Connect("2400"), caller)
        .OnOtherDial(DialOutcome::Connect("2400"), host)
        .OnOtherDial(DialOutcome::Connect("2400"), lost)
        .OnOtherDial(DialOutcome::Busy());
    Simulator sim;
    ASSERT_TRUE(sim.StartModem(modem));
    LineClient line(sim.slave_path());
    int hosts = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The caller hangs up by closing the line.
        line.Write("ATDT1\r");
        EXPECT_EQ(line.ReadUntil("HELLO"), "\r\nCONNECT 2400\r\nHELLO");
        line.Close();
        ASSERT_TRUE(sim.WaitHostsEnded(++hosts));
        ASSERT_TRUE(line.Open());
        // The caller hangs up with its modem escape and "ATH".
        line.Write("ATDT1\r");
        EXPECT_EQ(line.ReadUntil("HELLO"), "\r\nCONNECT 2400\r\nHELLO");
        line.Write("+++");
        EXPECT_EQ(line.ReadUntil("OK\r\n"), "\r\nOK\r\n");
        line.Write("ATH\r");
        EXPECT_EQ(line.ReadUntil("OK\r\n"), "\r\nOK\r\n");
        ASSERT_TRUE(sim.WaitHostsEnded(++hosts));
        // The host hangs up.
        line.Write("ATDT1\r");
        EXPECT_EQ(line.ReadUntil("NO CARRIER\r\n"), "\r\nCONNECT 2400\r\nBYE\r\nNO CARRIER\r\n");
        ASSERT_TRUE(sim.WaitHostsEnded(++hosts));
        ASSERT_TRUE(sim.WaitIdle());
        EXPECT_FALSE(sim.carrier());
        // The carrier goes: the near end sees it as a serial port shows a lost carrier, when
        // the system lets the simulator hang a terminal up.
        line.Write("ATDT1\r");
        EXPECT_EQ(line.ReadUntil("NO CARRIER\r\n"), "\r\nCONNECT 2400\r\nGONE\r\nNO CARRIER\r\n");
        ASSERT_TRUE(sim.WaitHostsEnded(++hosts));
        ASSERT_TRUE(sim.WaitIdle());
        EXPECT_FALSE(sim.carrier());
        if (sim.log().HasEvent("near end hung up")) {
            EXPECT_TRUE(line.HungUp());
        }
        ASSERT_TRUE(line.Open());
        // A busy number, and the caller's "ATH" in command mode.
        line.Write("ATDT1\r");
        EXPECT_EQ(line.ReadUntil("BUSY\r\n"), "\r\nBUSY\r\n");
        line.Write("ATH\r");
        EXPECT_EQ(line.ReadUntil("OK\r\n"), "\r\nOK\r\n");
    }
    EXPECT_EQ(sim.failure(), "");
    EXPECT_EQ(sim.hosts_ended(), 12);
    // A hang-up gives a pseudo-terminal the system's first settings; the line is raw again.
    line.Write("AT\r");
    EXPECT_EQ(line.ReadUntil("OK\r\n"), "\r\nOK\r\n");
    ASSERT_TRUE(sim.WaitIdle());
    EXPECT_EQ(line.Drain(), "");
}

TEST(Modem, AutoAnswerRingsAndHandsTheCallToTheHost) {
    HostScript host;
    host.Send(kEnq);
    ModemScript modem;
    modem.Echo(false).IncomingCall(DialOutcome::Connect("2400"), host, 2);
    Simulator sim;
    ASSERT_TRUE(sim.StartModem(modem));
    LineClient line(sim.slave_path());
    line.Write("ATS0=1\r");
    EXPECT_EQ(line.ReadUntil("\x05"), "\r\nOK\r\n\r\nRING\r\n\r\nCONNECT 2400\r\n\x05");
    EXPECT_TRUE(sim.WaitHostsEnded(1));

    // A caller who hangs up before the modem answers.
    ModemScript impatient;
    impatient.Echo(false).Verbose(false).IncomingCall(DialOutcome::Connect(), host, 1);
    Simulator sim2;
    ASSERT_TRUE(sim2.StartModem(impatient));
    LineClient line2(sim2.slave_path());
    line2.Write("ATS0=3\r");
    ASSERT_TRUE(sim2.WaitIdle());
    EXPECT_EQ(line2.Drain(), "0\r2\r");
    EXPECT_TRUE(sim2.log().HasEvent("caller gave up"));
}

}  // namespace
}  // namespace zov::hostsim
