// Host scripts run against a hand-written client on the slave side.
#include <gtest/gtest.h>

#include "hostsim/simulator.h"
#include "line_client.h"

namespace zov::hostsim {
namespace {

using namespace std::string_literals;
using testing::LineClient;

// Dials a modem whose number 1 connects to `host`; the client is left after the CONNECT line.
class HostTest : public ::testing::Test {
  protected:
    void Dial(HostScript host) {
        ModemScript modem;
        modem.Echo(false).OnDial("1", DialOutcome::Connect("2400"), std::move(host));
        ASSERT_TRUE(sim.ok()) << sim.error();
        ASSERT_TRUE(sim.StartModem(modem));
        line = std::make_unique<LineClient>(sim.slave_path());
        ASSERT_TRUE(line->ok());
        line->Write("ATDT1\r");
        ASSERT_EQ(line->ReadUntil("CONNECT 2400\r\n"), "\r\nCONNECT 2400\r\n");
    }

    Simulator sim;
    std::unique_ptr<LineClient> line;
};

TEST_F(HostTest, EnqRequestAnswerAckEot) {
    HostScript host;
    host.Send(kEnq).ExpectFrame().Answer("APPROVED 123456").Send(kEot).ExpectControl(kEot);
    Dial(host);
    EXPECT_EQ(line->ReadCount(1), "\x05");
    const std::string request = "1234567890123456=0199 00001000";
    line->Write(WriteStxFrame(request));
    StxFrame answer = line->ReadFrame();
    EXPECT_EQ(answer.text, "APPROVED 123456");
    EXPECT_TRUE(answer.check_ok);
    line->Write(kAck);
    EXPECT_EQ(line->ReadCount(1), "\x04");
    line->Write(kEot);
    ASSERT_TRUE(sim.WaitHostsEnded(1));

    EXPECT_EQ(sim.failure(), "");
    auto r = sim.results(0);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[1].name, "expect_frame");
    EXPECT_EQ(r[1].data, request);
    EXPECT_EQ(r[1].check, BlockCheck(request));
    EXPECT_EQ(r[2].sends, 1);
    EXPECT_EQ(r[2].data, "\x06");
    EXPECT_TRUE(r[4].ok);
    Log log = sim.log();
    EXPECT_EQ(log.Received(), "ATDT1\r" + WriteStxFrame(request) + "\x06\x04");
    EXPECT_EQ(log.Sent(), "\r\nCONNECT 2400\r\n\x05"s + WriteStxFrame("APPROVED 123456") + "\x04");
}

TEST_F(HostTest, BatchRecordsAreAnsweredOneByOneAndTheClosingOneWithTheResult) {
    BatchReceive batch;
    batch.opening.clear();
    batch.answer = [](const std::string& record, int index) {
        return index == 1 ? "TAKEN " + record : std::string();
    };
    batch.closing = [](const std::string& record) { return record.rfind("END", 0) == 0; };
    batch.result = "BATCH OK";
    HostScript host;
    host.ReceiveBatch(batch);
    Dial(host);
    line->Write(WriteStxFrame("R1"));
    EXPECT_EQ(line->ReadCount(1), "\x06");
    line->Write(WriteStxFrame("R2"));
    EXPECT_EQ(line->ReadFrame().text, "TAKEN R2");
    line->Write(WriteStxFrame("R3", {}, true));  // a spoiled check is refused and sent again
    EXPECT_EQ(line->ReadCount(1), "\x15");
    line->Write(WriteStxFrame("R3"));
    EXPECT_EQ(line->ReadCount(1), "\x06");
    line->Write(WriteStxFrame("END 3"));
    EXPECT_EQ(line->ReadFrame().text, "BATCH OK");
    line->Write(kAck);
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.failure(), "");
    const auto r = sim.results(0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].name, "receive_batch");
    EXPECT_EQ(r[0].records, (std::vector<std::string>{"R1", "R2", "R3", "END 3"}));
    EXPECT_EQ(r[0].naks, 1);
}

// A program on a manual clock waits before it reads: every wait ends with the answer in its
// input queue, and the next record's opening comes only once that answer was read.
TEST_F(HostTest, BatchOpeningWaitsUntilTheProgramReadTheAnswer) {
    BatchReceive batch;
    batch.answer = [](const std::string&, int) { return std::string("00"); };
    batch.closing = [](const std::string& record) { return record == "END"; };
    batch.result = "DONE";
    HostScript host;
    host.ReceiveBatch(batch);
    Dial(host);
    EXPECT_EQ(line->ReadCount(1), "\x05");
    line->Write(WriteStxFrame("R1"));
    const auto answer = static_cast<int>(WriteStxFrame("00").size());
    for (int wait = 0; wait < 3; ++wait) {
        ASSERT_TRUE(sim.WaitIdle()) << wait;
        EXPECT_EQ(line->Queued(), answer) << wait;
    }
    EXPECT_EQ(line->ReadFrame().text, "00");
    std::string next;
    for (int wait = 0; wait < 2 && next.empty(); ++wait) {
        ASSERT_TRUE(sim.WaitIdle());
        next = line->Drain();
    }
    EXPECT_EQ(next, "\x05");
    line->Write(WriteStxFrame("END"));
    EXPECT_EQ(line->ReadFrame().text, "DONE");
    line->Write(kAck);
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.failure(), "");
    EXPECT_EQ(sim.results(0)[0].records, (std::vector<std::string>{"R1", "END"}));
}

TEST_F(HostTest, RawBatchRecordsEndAtTheirTerminator) {
    BatchReceive batch;
    batch.raw = true;
    batch.terminator = '\x03';
    batch.opening.clear();
    batch.closing = [](const std::string& record) { return record[0] == 'Z'; };
    batch.result = "00";
    batch.await_result_ack = false;
    HostScript host;
    host.ReceiveBatch(batch);
    Dial(host);
    line->Write(
        "\x02"
        "A1\x03");
    EXPECT_EQ(line->ReadCount(1), "\x06");
    line->Write("Z9\x03");
    EXPECT_EQ(line->ReadFrame().text, "00");
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.results(0)[0].records, (std::vector<std::string>{"\x02"
                                                                   "A1\x03",
                                                                   "Z9\x03"}));
}

TEST_F(HostTest, BadCheckIsAnsweredWithNakAndSentAgain) {
    HostScript host;
    AnswerOptions once_bad;
    once_bad.bad_first = 1;
    host.ExpectFrame({}, 1).Answer("DECLINED", once_bad);
    Dial(host);
    // Our request with a spoiled LRC is refused once, then taken.
    line->Write(WriteStxFrame("REQ", {}, true));
    EXPECT_EQ(line->ReadCount(1), "\x15");
    line->Write(WriteStxFrame("REQ"));
    // The host's first answer carries a bad check: we refuse it and get it again.
    StxFrame first = line->ReadFrame();
    EXPECT_EQ(first.text, "DECLINED");
    EXPECT_FALSE(first.check_ok);
    line->Write(kNak);
    StxFrame second = line->ReadFrame();
    EXPECT_TRUE(second.check_ok);
    line->Write(kAck);
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.failure(), "");
    auto r = sim.results(0);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].naks, 1);
    EXPECT_EQ(r[0].data, "REQ");
    EXPECT_EQ(r[1].sends, 2);
    EXPECT_EQ(r[1].naks, 1);
}

TEST_F(HostTest, FailuresNameTheStepAndWhatCame) {
    struct Case {
        const char* name;
        HostScript host;
        std::string client_sends;
        const char* failure;
    };
    AnswerOptions two;
    two.max_sends = 2;
    std::vector<Case> cases = {
        {"wrong control", HostScript().ExpectControl(kAck), "\x15",
         "host 0 step 0 expect_control: expected {ACK}, got {NAK}"},
        {"bad check", HostScript().ExpectFrame(), WriteStxFrame("ABC", {}, true),
         "host 0 step 0 expect_frame: bad check {BC}, computed C"},
        {"refused answer", HostScript().Answer("X", two), "\x15\x15",
         "host 0 step 0 answer: refused 2 times"},
        {"bad block-mode frame", HostScript().ExpectBlockFrame(),
         "X\x04\x00"
         "A\xFF\xFF\x00"s,
         "host 0 step 0 expect_block_frame: frame does not end in three 0xFF bytes"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator s;
        ModemScript modem;
        modem.Echo(false).OnDial("1", DialOutcome::Connect("2400"), c.host);
        ASSERT_TRUE(s.StartModem(modem));
        LineClient client(s.slave_path());
        client.Write("ATDT1\r");
        client.ReadUntil("CONNECT 2400\r\n");
        client.Write(c.client_sends);
        ASSERT_TRUE(s.WaitHostsEnded(1));
        EXPECT_EQ(s.failure(), c.failure);
    }
}

TEST_F(HostTest, LostLineFailsTheWaitingStep) {
    HostScript host;
    host.ExpectFrame();
    Dial(host);
    line->Close();
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.failure(), "host 0 step 0 expect_frame: line closed");
}

TEST_F(HostTest, YmodemUploadWithABadCrcBlock) {
    HostScript host;
    host.ReceiveFile();
    Dial(host);
    const std::string file = std::string(1500, 'b') + "END";
    EXPECT_EQ(line->ReadCount(1), "C");
    line->Write(WriteYmodemHeader("transfer.dpi", static_cast<std::int64_t>(file.size())));
    EXPECT_EQ(line->ReadCount(2),
              "\x06"
              "C");
    line->Write(WriteYmodemBlock(1, file.substr(0, 1024), {}, true));
    EXPECT_EQ(line->ReadCount(1), "\x15");
    line->Write(WriteYmodemBlock(1, file.substr(0, 1024)));
    EXPECT_EQ(line->ReadCount(1), "\x06");
    line->Write(WriteYmodemBlock(1, file.substr(0, 1024)));  // a repeat of an ACKed block
    EXPECT_EQ(line->ReadCount(1), "\x06");
    line->Write(WriteYmodemBlock(2, file.substr(1024)));
    EXPECT_EQ(line->ReadCount(1), "\x06");
    line->Write(kEot);
    EXPECT_EQ(line->ReadCount(2),
              "\x06"
              "C");
    line->Write(WriteYmodemHeader("", -1));
    EXPECT_EQ(line->ReadCount(1), "\x06");
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.failure(), "");
    auto r = sim.results(0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].file_name, "transfer.dpi");
    EXPECT_EQ(r[0].file_size, 1503);
    EXPECT_EQ(r[0].data, file);  // padding cut to the size of the header
    EXPECT_EQ(r[0].naks, 1);
}

TEST_F(HostTest, YmodemDownloadResendsARefusedBlock) {
    YmodemSend send;
    send.name = "RCV";
    send.data = "0123456789";
    send.bad_check_first = {1};
    HostScript host;
    host.SendFile(send);
    Dial(host);
    line->Write('C');
    YmodemBlock header = line->ReadBlock();
    EXPECT_EQ(header.number, 0);
    EXPECT_TRUE(header.check_ok);
    EXPECT_EQ(header.data.substr(0, 7),
              "RCV\0"
              "10\0"s);
    line->Write(
        "\x06"
        "C");
    YmodemBlock bad = line->ReadBlock();
    EXPECT_EQ(bad.number, 1);
    EXPECT_FALSE(bad.check_ok);
    line->Write(kNak);
    YmodemBlock good = line->ReadBlock();
    EXPECT_TRUE(good.check_ok);
    EXPECT_EQ(good.data, "0123456789" + std::string(118, kSub));
    line->Write(kAck);
    EXPECT_EQ(line->ReadBlock().kind, YmodemBlock::Kind::kEot);
    line->Write(kNak);  // a careful receiver asks for the EOT twice
    EXPECT_EQ(line->ReadBlock().kind, YmodemBlock::Kind::kEot);
    line->Write(
        "\x06"
        "C");
    YmodemBlock end = line->ReadBlock();
    EXPECT_EQ(end.number, 0);
    EXPECT_EQ(end.data, std::string(128, kNul));
    line->Write(kAck);
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.failure(), "");
    auto r = sim.results(0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].sends, 4);  // the header, block 1 twice, the empty header
    EXPECT_EQ(r[0].naks, 2);
}

TEST_F(HostTest, PacketNetworkDialIn) {
    NetworkLogin login;
    login.expected_address = "30200117";
    login.after_address = "\x31";
    HostScript host;
    host.Login(login).ExpectFrame(StxFormat{Check::kLrcWithStart});
    Dial(host);
    line->Write("..");
    line->Write(".\r");
    EXPECT_EQ(line->ReadUntil("0117\r"), "\r\nDATAPAC: 3020 0117\r");
    line->Write("30200117\r");
    EXPECT_EQ(line->ReadCount(1), "\x31");
    line->Write(WriteStxFrame("REQ", {Check::kLrcWithStart}));
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.failure(), "");
    auto r = sim.results(0);
    EXPECT_EQ(r[0].ignored, "...");
    EXPECT_EQ(r[0].data, "30200117");
    EXPECT_EQ(r[1].data, "REQ");
}

TEST_F(HostTest, BlockModeHost) {
    HostScript host;
    host.Send("=").ExpectBlockFrame().SendFrame("OK 42").ExpectControl(kDle).Send("7");
    Dial(host);
    EXPECT_EQ(line->ReadCount(1), "=");
    line->Write(WriteBlockModeFrame("ABCDE"));
    EXPECT_EQ(line->ReadFrame().text, "OK 42");
    line->Write(kDle);
    EXPECT_EQ(line->ReadCount(1), "7");
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.failure(), "");
    EXPECT_EQ(sim.results(0)[1].data, "ABCDE");
}

TEST_F(HostTest, EvenParityHost) {
    HostScript host;
    host.EvenParity().SendFrame("AC").ExpectText("CK");
    Dial(host);
    // STX, "C" and the LRC 0x01 have an odd count of ones and get bit 7; "A" and ETX stay.
    EXPECT_EQ(line->ReadCount(5), "\x82\x41\xC3\x03\x81"s);
    // "O" with its parity bit, "C" without it (a parity error), "K" that needs none.
    line->Write("\xCF\x43\x4B"s);
    ASSERT_TRUE(sim.WaitHostsEnded(1));
    EXPECT_EQ(sim.failure(), "");
    EXPECT_EQ(sim.results(0)[1].data, "OCK");
    Log log = sim.log();
    EXPECT_TRUE(log.HasEvent("parity error C"));
    EXPECT_FALSE(log.HasEvent("parity error {CF}"));
    // The modem's own dialogue after the call has no parity.
    line->Write("+++");
    EXPECT_EQ(line->ReadUntil("OK\r\n"), "\r\nOK\r\n");
}

TEST(DirectLine, EachOpeningRunsTheNextScript) {
    HostScript first;
    first.Send(kEnq).ExpectText("PING");
    HostScript second;
    second.Send("SECOND");
    Simulator sim;
    ASSERT_TRUE(sim.StartDirect({first, second}));
    ASSERT_TRUE(sim.WaitIdle());
    EXPECT_FALSE(sim.carrier());
    {
        LineClient line(sim.slave_path());
        EXPECT_EQ(line.ReadCount(1), "\x05");
        line.Write("xxPINGyy");
        ASSERT_TRUE(sim.WaitHostsEnded(1));
        EXPECT_EQ(sim.results(0)[1].data, "xxPING");
    }
    ASSERT_TRUE(sim.WaitIdle());  // the closing is seen before the next opening
    LineClient again(sim.slave_path());
    EXPECT_EQ(again.ReadCount(6), "SECOND");
    ASSERT_TRUE(sim.WaitHostsEnded(2));
    EXPECT_EQ(sim.failure(), "");
}

}  // namespace
}  // namespace zov::hostsim
