#include "hostmsg/classify.h"

#include <gtest/gtest.h>

#include <tuple>

#include "files_test_support.h"
#include "runtime/messages.h"

namespace zov {
namespace {

struct Classify : testing::FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        // A small message file: the texts the classification compares with.
        SetMessage(104, "NO ANSWER");
        SetMessage(106, "CANCELLED BY CLERK");
        SetMessage(326, "CR CV");  // the listed transaction codes
        SetMessage(35, "APPROVAL");
        SetMessage(593, "AA");
        SetMessage(594, "00");
        SetMessage(5, "DECLINE");
        SetMessage(648, "AUTH OK");
        g.BarText = "|";
        g.SpaceText = " ";
        g.FieldSeparatorText = "\x1c";
        g.AccountFieldIndex = -1;
        g.TraceBaseName = root + "T";
        g.TraceLevel = 2;
    }
    std::int32_t Run(char processor, const Str& record, const Str& reply, bool check = false) {
        auto& g = G();
        g.CurrentProcessorCode = static_cast<unsigned char>(processor);
        g.WorkString = record;
        g.ExtensionValue3 = reply;
        g.ExtensionValue3Length = static_cast<std::int32_t>(reply.size());
        g.FormKindG = check ? -1 : 0;
        std::int32_t result = -2;
        ClassifyHostResponse(result);
        return result;
    }
    Str Trace() { return Read("TDBG"); }
};

struct ClassCase {
    char processor;
    const char* record;
    const char* reply;
    bool check;
    std::int32_t result;
};

TEST_F(Classify, ProcessorRules) {
    const ClassCase cases[] = {
        {'0', "C1", "00B123", false, -1},
        {'0', "C1", "00X123", false, -1},  // message 594 ("00") in the first three characters
        {'0', "C1", "05X123", false, 0},
        {'0', "C1", "05X APPROVAL", false, -1},  // common approval text
        {'0', "C1", "00B DECLINE", false, 0},    // common refusal text wins
        {'R', "C1", "XXA0", false, 0},
        {'R', "C1", "XX00", false, -1},
        {'R', "CR", "XXD1", false, -1},  // listed
        {'R', "CR", "XX00", false, 0},
        {'R', "C1", "XX", false, 0},  // too short to hold characters 3-4
        {'c', "C1", "ANYTHING", false, 1},
        {'c', "C1", "DECLINE", false, 0},
        {'r', "C1", "00 DECLINE", false, -1},  // no common keyword pass
        {'r', "C1", "00 INVLD", false, 0},
        {'C', "C1", "xxxxxxxxxxxxxxx00", false, -1},
        {'C', "C1", "xxxxxxxxxxxxxxx0", false, 0},
        {'K', "C1", "xxxxxxxxxxxxx00", false, -1},
        {'p', "C1", "1", false, -1},
        {'p', "C1", "", false, 0},
        {'X', "C1", "APPROVED 123", false, -1},
        {'X', "C1", "REFUSED", false, 0},
        {'g', "C1",
         "xx\x1c"
         "AP123\x1cZZ",
         false, -1},
        {'g', "C1",
         "xx\x1c"
         "AP DUP\x1cZZ",
         false, 0},
        {'z', "C1", "-0-", false, -1},
        {'T', "C1", "AP", false, -1},
        {'T', "C1", "A", false, 0},  // short: not approved by the list text
        {'S', "C1", "xxxxxxxxxxxxxx85", false, -1},
        {'S', "C1", "xxxxxxxxxxxxxx8", false, 0},  // short: the piece is not there
        {'S', "C1", "", false, 0},
        {'M', "C1", "APP 1", false, -1},
        {'M', "C1", "AP", false, 0},
        {'W', "C1", "GOOD", false, -1},
        {'Y', "CU", "x", false, -1},
        {'J', "C1", "THE AA CODE", false, -1},  // any other: " " + message 593
        {'J', "C1", "NOPE", false, 0},
        {'4', "C1",
         "xxAA\x1c"
         "123456",
         false, -1},
        {'4', "CR", "xxOK  123456789012", false, -1},
        {'4', "CR", "xxOK  12345678901", false, 0},  // fewer than 12 characters after "OK"
    };
    for (const ClassCase& c : cases) {
        EXPECT_EQ(Run(c.processor, c.record, c.reply, c.check), c.result)
            << c.processor << " " << c.record << " [" << c.reply << "]";
    }
}

TEST_F(Classify, ApprovalCodeCheckOfProcessor4) {
    // An approval whose code after the first FS has three characters is refused when a second
    // FS follows; four characters pass.
    EXPECT_EQ(Run('4', "C1",
                  "xxAA\x1c"
                  "123\x1cZ"),
              0);
    EXPECT_EQ(Run('4', "C1",
                  "xxAA\x1c"
                  "1234\x1cZ"),
              -1);
    EXPECT_EQ(Run('4', "C1",
                  "xxAA\x1c"
                  "123"),
              -1);  // neither listed, nor second FS, nor check
}

TEST_F(Classify, RecordFlagsDAndSpecialRepliesAreNotApproved) {
    auto& g = G();
    g.ExtensionValue4 = "D...";
    g.FormKind = 2;
    EXPECT_EQ(Run('0', "C1", "00B123"), 0);
    EXPECT_NE(Trace().find("AUTH 0 20|00B123"), Str::npos) << Trace();
    g.ExtensionValue4.clear();
    EXPECT_EQ(Run('X', "C1", "CANCELLED BY CLERK"), 0);  // message 106
    EXPECT_EQ(Run('X', "C1", "NO ANSWER OK"), 0);        // begins with message 104
}

TEST_F(Classify, StatusLineCarriesResultGroupProcessorAndReply) {
    G().FormKind = 1;
    EXPECT_EQ(Run('X', "C1", "OK 123"), -1);
    EXPECT_NE(Trace().find("AUTH-1 1X|OK 123"), Str::npos) << Trace();
}

// A reply decided once is decided again whenever anything the decision reads has changed.
TEST_F(Classify, RepeatedReplyFollowsEveryChangeOfWhatItReads) {
    auto& g = G();
    EXPECT_EQ(Run('0', "C1", "05X123"), 0);
    EXPECT_EQ(Run('0', "C1", "05X123"), 0);
    SetMessage(594, "05");  // a message text the rule compares with
    EXPECT_EQ(Run('0', "C1", "05X123"), -1);
    EXPECT_EQ(Run('0', "CR", "05X123"), 0);  // a listed code: another rule
    EXPECT_EQ(Run('R', "C1", "XX00"), -1);
    EXPECT_EQ(Run('R', "C1", "XX00", true), 0);  // the check form
    EXPECT_EQ(Run('R', "C1", "XX00"), -1);
    EXPECT_EQ(Run('K', "C1", "XX00"), 0);  // the processor's letter alone
    EXPECT_EQ(Run('R', "C1", "XX00"), -1);
    g.ExtensionValue4 = "D";
    EXPECT_EQ(Run('R', "C1", "XX00"), 0);  // the record's status
    g.ExtensionValue4.clear();
    g.IndustryFoodOrBar = 0;
    EXPECT_EQ(Run('7', "C1", Str(24, '#')), -1);
    g.IndustryFoodOrBar = -1;
    EXPECT_EQ(Run('7', "C1", Str(24, '#')), -1);  // "#" first
    EXPECT_EQ(Run('7', "C1", Str(24, 'x')), 0);
    g.FormKindD = 0;
    EXPECT_EQ(Run('D', "C1", "01 completed"), -1);
    g.FormKindD = -1;
    EXPECT_EQ(Run('D', "C1", "00 completed"), 0);  // the debit form
    g.FormKindD = 0;
    // The reply's length as well as its text.
    g.CurrentProcessorCode = '9';
    g.WorkString = "C1";
    g.ExtensionValue3 = "0123456";
    for (const std::int32_t length : {7, 6, 7}) {
        g.ExtensionValue3Length = length;
        std::int32_t result = -2;
        ClassifyHostResponse(result);
        EXPECT_EQ(result, length == 7 ? -1 : 0) << length;
    }
    // A reply like the one before but for its last characters, at each length the hit test
    // reads in its own way.
    for (const auto& [processor, approved, refused] :
         {std::tuple{'K', "xxxxxxxxxxxxx00", "xxxxxxxxxxxxx01"},
          std::tuple{'C', "xxxxxxxxxxxxxxx00", "xxxxxxxxxxxxxxx01"},
          std::tuple{'J', "ZZZZ AA", "ZZZZ AB"}, std::tuple{'R', "XX00", "XXA0"}}) {
        EXPECT_EQ(Run(processor, "C1", approved), -1) << approved;
        EXPECT_EQ(Run(processor, "C1", refused), 0) << refused;
    }
    // The status line is written for a repeated reply too.
    G().FormKind = 1;
    EXPECT_EQ(Run('X', "C1", "OK 456"), -1);
    EXPECT_EQ(Run('X', "C1", "OK 456"), -1);
    const Str trace = Trace();
    const std::size_t first = trace.find("AUTH-1 1X|OK 456");
    ASSERT_NE(first, Str::npos) << trace;
    EXPECT_NE(trace.find("AUTH-1 1X|OK 456", first + 1), Str::npos) << trace;
}

TEST_F(Classify, EmptyMessageTextsNeverMatch) {
    SetMessage(594, "");
    EXPECT_EQ(Run('0', "C1", "05X123"), 0);
}

TEST_F(Classify, ProcessorCRemovesALeadingTildeFromTheReply) {
    const Str reply = "~" + Str(29, 'x') + "1";
    EXPECT_EQ(Run('c', "CR", reply), -1);
    EXPECT_EQ(G().ExtensionValue3, reply.substr(1));
}

TEST(CheckSpecialReply, Kinds) {
    ResetEngineGlobals();
    testing::EngineTest::SetMessage(104, "NO ANSWER");
    testing::EngineTest::SetMessage(106, "CANCELLED");
    testing::EngineTest::SetMessage(657, "FILE");
    testing::EngineTest::SetMessage(168, "BUSY");
    const std::pair<const char*, std::int32_t> cases[] = {
        {"CANCELLED", -1}, {"NO ANSWER 3", 2}, {"FILE SENT", 1}, {"FILE DATA", 0},
        {"BUSY", 1},       {"APPROVED", 0},    {"", 0},
    };
    for (auto [reply, kind] : cases) {
        G().ExtensionValue3 = reply;
        G().ExtensionValue3Length = static_cast<std::int32_t>(Str(reply).size());
        std::int32_t k = -1;
        CheckSpecialReply(k);
        EXPECT_EQ(k, kind) << reply;
    }
    G().ExtensionValue3 = "FILE SENT";
    G().ExtensionValue3Length = 9;
    std::int32_t k = 0;
    CheckSpecialReply(k);
    EXPECT_EQ(k, 0);
    ResetEngineGlobals();
}

// The answers of a batch are tested one after another: the kind must follow every change of the
// counted reply, of the kind handed in and of the messages, however they are written.
TEST(CheckSpecialReply, RepeatedAnswerFollowsTheReplyTheKindGivenAndTheMessages) {
    ResetEngineGlobals();
    auto& g = G();
    testing::EngineTest::SetMessage(106, "CANCELLED");
    testing::EngineTest::SetMessage(657, "FILE");
    const auto kind = [&g](const Str& reply, std::int32_t length, std::int32_t given) {
        g.ExtensionValue3 = reply;
        g.ExtensionValue3Length = length;
        CheckSpecialReply(given);
        return given;
    };
    EXPECT_EQ(kind("CANCELLED", 9, 0), -1);
    EXPECT_EQ(kind("CANCELLED", 9, 0), -1);
    EXPECT_EQ(kind("CANCEL", 6, 0), 0) << "the reply's length";
    EXPECT_EQ(kind("CANCELLED", 9, 0), -1);
    EXPECT_EQ(kind("CANCELLEX", 9, 0), 0) << "a byte of the reply";
    EXPECT_EQ(kind("CANCELLED!", 9, 0), -1) << "only the counted reply";
    EXPECT_EQ(kind("CANCELLED!", 10, 0), 0) << "the count";
    EXPECT_EQ(kind("FILE SENT", 9, -1), 1);
    EXPECT_EQ(kind("FILE SENT", 9, 0), 0) << "the kind handed in";

    // A store of the message.
    EXPECT_EQ(kind("STOPPED", 7, 0), 0);
    testing::EngineTest::SetMessage(106, "STOPPED");
    EXPECT_EQ(kind("STOPPED", 7, 0), -1) << "a store";

    // A record written over the message's own in its block.
    const std::int32_t at = g.MsgOffsets[106] - 1;
    Str record = Str(1, '\x07') + "HALTED!";
    std::intptr_t block = g.MsgBlock;
    PoolBlockMove(1, block, record, at);
    EXPECT_EQ(kind("HALTED!", 7, 0), -1) << "a block write";

    // Another block in place of the messages' own: a copy of it but for that record.
    std::intptr_t other = RtAllocBlock(2048);
    Str copy;
    for (std::int32_t offset = 0; offset <= at; offset += 128) {
        PoolBlockMove(0, block, copy, offset);
        PoolBlockMove(1, other, copy, offset);
    }
    record = Str(1, '\x07') + "PAUSED!";
    PoolBlockMove(1, other, record, at);
    EXPECT_EQ(kind("PAUSED!", 7, 0), 0);
    g.MsgBlock = other;
    EXPECT_EQ(kind("PAUSED!", 7, 0), -1) << "the block";
    ResetEngineGlobals();
}

}  // namespace
}  // namespace zov

namespace zov::testing {
namespace {

TEST_F(Classify, AddressVerificationWording) {
    testing::EngineTest::SetMessage(119, "SEE TEXT");
    testing::EngineTest::SetMessage(190, "AVS ?");
    testing::EngineTest::SetMessage(197, "AVS ADDRESS+ZIP");
    auto& g = G();
    g.RoleFieldIndexA = 3;
    g.RoleFieldIndexB = 4;
    struct Case {
        const char* text;
        bool addressEntered;
        const char* result;
    } cases[] = {
        {"123456Y  ", true, "123456 AVS ADDRESS+ZIP"},
        {"123456Y", false, "123456 Y"},
        {"123456Q", true, "123456 AVS ?"},
        {"123456YXTRA", false, "123456 SEE TEXTYXTRA"},
        {"12345", true, "12345"},
    };
    for (const auto& c : cases) {
        g.FieldValueArray[3] = c.addressEntered ? "1 MAIN ST" : "";
        Str text = c.text;
        AvsResultText(text);
        EXPECT_EQ(c.result, text) << c.text;
    }
    g.FormKindG = -1;  // a check's answer only loses its trailing blanks
    Str check = "123456Y  ";
    AvsResultText(check);
    EXPECT_EQ("123456Y", check);
}

}  // namespace
}  // namespace zov::testing
