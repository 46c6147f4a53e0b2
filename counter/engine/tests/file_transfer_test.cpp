// The host file transfer step, driven exchange by exchange: the test plays the host-exchange
// step, reading what the step wants sent and handing back the host's answer.
#include "host/file_transfer.h"

#include <gtest/gtest.h>

#include "files_test_support.h"
#include "record/field_values.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

Str Block(char start, int number, const Str& data) {
    Str b(1, start);
    b += static_cast<char>(number);
    b += static_cast<char>(255 - number);
    b += data;
    return b + StrCrc16(data);
}

struct Transfer : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(5, "HOST REFUSED");
        SetMessage(104, "NO ANSWER");
        SetMessage(105, "LINE NOISE");
        SetMessage(106, "CANCELLED");
        SetMessage(128, "NOTHING WAITING");
        SetMessage(501, "BATCH.UPL");
        SetMessage(514, "BATCH.DPI");
        SetMessage(534, "SET");
    }
    void Step(char sub) {
        G().ChainSubCode = static_cast<unsigned char>(sub);
        G().ProgramChain.clear();
        SpecialFileTransfer();
    }
    // The host's answer to the last text sent, then the step's next call.
    void Answer(const Str& answer, std::int32_t lineUp = -1) {
        ASSERT_TRUE(Exchanging()) << G().ProgramChain;
        EXPECT_EQ(G().MessageKind, 8);
        G().ExtensionValue3 = answer;
        G().ExtensionValue3Length = StrLen(answer);
        G().HostSessionBlock.LineUp = lineUp;
        Step('1');
    }
    Str Sent() const { return StrLeft(G().SendText, G().OutgoingLength); }
    bool Exchanging() const { return G().ProgramChain == "C X1"; }
    bool Finished() const { return G().ProgramChain == "CE"; }
};

TEST_F(Transfer, AnEmptyOrMissingBatchFileIsNotSent) {
    G().WorkString = "kept";
    Step('B');  // no file at all
    EXPECT_TRUE(Finished());
    EXPECT_EQ(G().AnswerText, "EMPTY");
    Write("VANDRELL.BATCH.UPL", "");
    Step('B');
    EXPECT_TRUE(Finished());
    EXPECT_EQ(G().ExtensionValue3, "EMPTY");
    EXPECT_EQ(G().ExtensionValue3Length, 5);
    EXPECT_EQ(G().WorkString, "kept");
}

TEST_F(Transfer, NamedFileUploadSendsHeaderBlocksEotAndClosingHeader) {
    const Str content = Str(1024, 'a') + Str(100, 'b');
    Write("out/ABCDEF.TXT", content);  // a remote name of 10 characters
    auto& g = G();
    g.FieldValueArray[0] = root + "out/ABCDEF.TXT";
    g.FieldValueArray[1] = "NEW";
    g.WorkString = "OLD0";
    StrStore3x2B(-4, 0, 0);
    g.WorkString = "OLD1";
    StrStore3x2B(-4, 0, 1);
    g.WorkString = "work";

    Step('Y');
    EXPECT_EQ(Sent(), "");  // the receiver's "C" is awaited first
    EXPECT_EQ(StrStore3x2B(3, 0, 0), "NEW");
    EXPECT_EQ(g.CardTypeSlot, 3);
    EXPECT_EQ(g.ProcessorLetter, "9");

    Answer("C");
    Str header = "ABCDEF.TXT" + Str(118, '\0');
    EXPECT_EQ(Sent(), Block('\x01', 0, header));

    Answer("");             // the header's ACK
    EXPECT_EQ(Sent(), "");  // collects the receiver's "C" for the data
    Answer("C");
    EXPECT_EQ(Sent(), Block('\x02', 1, Str(1024, 'a')));
    Answer("");
    EXPECT_EQ(Sent(), Block('\x01', 2, Str(100, 'b') + Str(28, '\x1a')));
    Answer("");
    EXPECT_EQ(Sent(), "\x04");
    Answer("C");  // the receiver asks for the next header
    EXPECT_EQ(Sent(), Block('\x01', 0, Str(128, '\0')));
    Answer("");
    EXPECT_TRUE(Finished());
    EXPECT_EQ(g.AnswerText, "OK");
    EXPECT_EQ(g.TransferDoneFlag, -1);
    EXPECT_EQ(g.WorkString, "work");
    EXPECT_EQ(StrStore3x2B(3, 0, 0), "OLD0");
    EXPECT_EQ(StrStore3x2B(3, 0, 1), "OLD1");
}

TEST_F(Transfer, BatchUploadOpensAndClosesWithControlRecords) {
    Write("VANDRELL.BATCH.UPL", "record\r\n");
    auto& g = G();
    g.WorkString = "0012345678901";
    StrStore5x12(-4, 3);
    g.WorkString = Str("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "123456";
    StrStore5x12(-2, 3);
    Step('B');
    const Str opening = Sent();
    ASSERT_EQ(StrLen(opening), kControlRecordLength);
    EXPECT_EQ(StrLeft(opening, 5), "CTL13");
    EXPECT_EQ(StrMid(opening, 12, 1), "0");
    EXPECT_EQ(StrMid(opening, 14, 1), "8");
    EXPECT_EQ(StrMid(opening, 21, 10), "1234567890");
    EXPECT_EQ(StrMid(opening, 34, 1), "2");
    EXPECT_EQ(StrMid(opening, 39, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(StrMid(opening, 55, 32), Str(32, ' '));
    EXPECT_EQ(StrMid(opening, 87, 1), "2");
    EXPECT_EQ(StrRight(opening, 1), "\r");

    Answer("C");
    EXPECT_EQ(StrMid(Sent(), 4, 8), "amex.doc");
    Answer("");
    Answer("C");
    // block 1 always goes as a 1024-byte block
    EXPECT_EQ(Sent(), Block('\x02', 1, "record\r\n" + Str(1016, '\x1a')));
    Answer("");
    EXPECT_EQ(Sent(), "\x04");
    Answer("C");
    Answer("");
    const Str closing = Sent();
    EXPECT_EQ(StrMid(closing, 14, 1), "5");
    Answer("CTL13 ACCEPTED");
    EXPECT_TRUE(Finished());
    EXPECT_EQ(g.AnswerText, "CTL13 ACCEPTED");
}

TEST_F(Transfer, DownloadChecksEveryBlockAndNaksABadOne) {
    auto& g = G();
    g.BatchProcessorCode = 'D';  // a plain sender: no control records
    Step('R');
    EXPECT_EQ(Sent(), "C");
    Answer(Block('\x01', 0, "remote.dat" + Str(118, '\0')));
    EXPECT_EQ(Sent(),
              "\x06"
              "C");

    const Str one(1024, 'x'), two(1024, 'y');
    Answer(Block('\x02', 1, one));
    EXPECT_EQ(Sent(), "\x06");
    EXPECT_EQ(Read("VANDRELL.RCV"), one);

    Str bad = Block('\x02', 2, two);
    bad[bad.size() - 1] ^= 1;
    Answer(bad);
    EXPECT_EQ(Sent(), "\x15");
    Answer(Block('\x02', 1, two));  // a block number out of turn
    EXPECT_EQ(Sent(), "\x15");
    EXPECT_EQ(Read("VANDRELL.RCV"), one);  // the block number did not advance
    Answer(Block('\x02', 2, two));
    EXPECT_EQ(Sent(), "\x06");

    Answer("\x04");
    EXPECT_EQ(Sent(), "\x15");
    Answer("\x04");
    EXPECT_EQ(Sent(),
              "\x06"
              "C");
    Answer(Block('\x01', 0, Str(128, '\0')));
    EXPECT_EQ(Sent(), "\x06");
    Answer("");  // the sender has nothing more to say
    EXPECT_TRUE(Finished());
    EXPECT_EQ(g.AnswerText, "OK");
    EXPECT_EQ(Read("VANDRELL.RCV"), one + two);
}

TEST_F(Transfer, DownloadWithNothingWaitingClosesAtOnce) {
    Step('R');
    const Str opening = Sent();
    EXPECT_EQ(StrMid(opening, 6, 1), "3");
    EXPECT_EQ(StrMid(opening, 12, 1), "1");
    Str reply = "CTL13" + Str(97, '0');
    reply[13] = '6';
    Answer(reply);
    const Str closing = Sent();
    EXPECT_EQ(StrLeft(closing, 5), "CTL13");
    EXPECT_EQ(StrMid(closing, 12, 1), "0");
    EXPECT_EQ(StrMid(closing, 14, 1), "0");
    Answer("CTL13 BYE");
    EXPECT_TRUE(Finished());
    EXPECT_EQ(G().AnswerText, "NOTHING WAITING");
}

TEST_F(Transfer, EachExchangeShowsTheBlockLineAsStatusAndMessage) {
    Write("out/F.TXT", "data");
    auto& g = G();
    g.FieldValueArray[0] = root + "out/F.TXT";
    g.EntryScreenFlag = -1;
    g.TraceLevel = 1;  // the message line goes to standard output
    Step('Y');
    ::testing::internal::CaptureStdout();
    Answer("C");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("BLOCK-1 0\n"), std::string::npos) << out;
}

TEST_F(Transfer, FailedExchangesEndTheTransfer) {
    struct Case {
        Str answer;
        std::int32_t lineUp;
        Str expected;
    };
    const Case cases[] = {
        {"xx HOST REFUSED", -1, "xx HOST REFUSED"},
        {"NO ANSWER 3", -1, "NO ANSWER 3"},
        {"", 0, "HOST REFUSED"},
        {"~~~", 0, "LINE NOISE"},
    };
    for (const Case& c : cases) {
        Write("out/F.TXT", "data");
        G().FieldValueArray[0] = root + "out/F.TXT";
        Step('Y');
        Answer(c.answer, c.lineUp);
        EXPECT_TRUE(Finished()) << c.answer;
        EXPECT_EQ(G().AnswerText, c.expected);
        EXPECT_EQ(G().HostSessionBlock.LineUp, 0);  // the line-up flag is cleared
        EXPECT_EQ(FileStream(1), nullptr);          // the local file is closed
    }
}

}  // namespace
}  // namespace zov::testing
