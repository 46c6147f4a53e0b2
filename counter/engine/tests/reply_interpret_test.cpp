// Host replies as the clerk sees them: the frame of the interpretation, the layouts of the
// processors, the address-verification letter.
#include "hostmsg/reply_interpret.h"

#include <gtest/gtest.h>

#include "files_test_support.h"
#include "hostmsg/classify.h"
#include "record/status.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

const std::string FS = "\x1c";

struct Replies : FilesTest {
    Str extra;
    std::int32_t resultClass = 0;

    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        SetMessage(35, "APPROVED");
        SetMessage(574, " EXPIRY");
        SetMessage(6, "DECLINED");
        g.FieldSeparatorText = FS;
        g.SpaceText = " ";
        g.BarText = "|";
        g.ColonText = ":";
        for (std::int32_t* index : {&g.AccountFieldIndex, &g.ResponseFieldIndex, &g.RoleFieldIndexA,
                                    &g.RoleFieldIndexB, &g.ExpiryFieldIndex})
            *index = -1;
        g.TraceBaseName = root + "T";
        g.TraceLevel = 2;
    }
    // Interprets reply for the processor and request code with the class given.
    Str Run(char processor, const Str& code, const Str& reply, std::int32_t cls,
            const Str& extraIn = "") {
        auto& g = G();
        g.CurrentProcessorCode = static_cast<unsigned char>(processor);
        g.WorkString = code;
        g.ExtensionValue3 = reply;
        g.ExtensionValue3Length = static_cast<std::int32_t>(reply.size());
        Str text = "stale";
        resultClass = cls;
        extra = extraIn;
        InterpretHostResponse(text, resultClass, extra);
        return text;
    }
    Str Trace() { return Read("TDBG"); }
};

TEST_F(Replies, TraceLineShowsExtraReplyClassAndSlot) {
    G().CardTypeSlot = 7;
    EXPECT_EQ("OK", Run('2', "C1", "OK", 0));
    EXPECT_NE(std::string::npos, Trace().find("ps2000:|OK| 0 7")) << Trace();
    G().CardTypeSlot = 4;
    Run('2', "C1", "FINE", -1);
    EXPECT_NE(std::string::npos, Trace().find("ps2000:|FINE|-1 4")) << Trace();
}

TEST_F(Replies, BareApprovalEndsTheCall) {
    EXPECT_EQ("123456", Run('J', "C1", "APPROVED 123456", -1));
    // Seven characters after the word: the layout of J (the last six) runs.
    EXPECT_EQ("234567", Run('J', "C1", "APPROVED 1234567", -1));
    // Not accepted: the word means nothing.
    EXPECT_EQ("APPROVED 123456", Run('2', "C1", "APPROVED 123456", 0));
}

TEST_F(Replies, RequestsOfCodeUAreLeftAloneUnlessAsked) {
    EXPECT_EQ("AB" + FS + "C", Run('J', "U1", "AB" + FS + "C", -1, "keep"));
    EXPECT_EQ("keep", extra);
    EXPECT_EQ(-1, resultClass);
    EXPECT_EQ("AB C", Run('J', "U1", "AB" + FS + "C", -1, "~"));
    EXPECT_EQ("", extra);
}

TEST_F(Replies, ClassifiedHereProcessor4ReplyStartingWith0IsNotApproved) {
    // The verdict every later reader takes follows the class the call ends with.
    Run('4', "C1", "0 APPROVED 123456", -2);
    EXPECT_EQ(0, resultClass);
    EXPECT_EQ(0, G().HostApproved);
    // A settlement keeps what the classification gave.
    Run('4', "ST", "0 APPROVED 123456", -2);
    EXPECT_NE(0, resultClass);
    EXPECT_EQ(-1, G().HostApproved);
    // A class given by the caller is not overridden.
    G().HostApproved = 0;
    Run('4', "C1", "0 APPROVED 123456", -1);
    EXPECT_EQ(-1, resultClass);
    EXPECT_EQ(-1, G().HostApproved);
}

TEST_F(Replies, AnAnswerFromTheMemoGivesTheVerdictToo) {
    auto& g = G();
    g.TraceLevel = 0;
    ShowStatus("");  // the trace at rest, so that the memo answers
    ASSERT_TRUE(StatusLineSilent());
    g.CurrentProcessorCode = 'J';
    g.WorkString = "C1";
    g.ExtensionValue3 = "ABCDEFGHIJKLMNOP";
    g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    ReplyInterpretMemo memo;
    for (std::int32_t cls : {-1, 0}) {
        for (int pass = 0; pass < 2; ++pass) {  // the second pass is the memo's
            g.HostApproved = cls == 0 ? -1 : 0;
            Str text, more;
            std::int32_t given = cls;
            const std::uint64_t stamps = memo.stamps;
            InterpretHostResponse(text, given, more, memo);
            EXPECT_EQ(pass == 1, memo.stamps == stamps) << cls << ": answered by the memo";
            EXPECT_EQ(cls, g.HostApproved) << cls << " pass " << pass;
        }
    }
}

TEST_F(Replies, InquiryRequestsKeepTheReplyExceptForTheirOwnProcessors) {
    const std::string reply = "AAAA" + FS + "BBBB" + FS + "CCCC" + FS + "DDDD";
    EXPECT_EQ("AAAA BBBB CCCC DDDD", Run('C', "Ci", reply, 0));  // separators become blanks
    EXPECT_EQ("BBBB", Run('r', "Ci", reply, 0));
}

struct LayoutCase {
    char processor;
    const char* code;
    std::string reply;
    std::int32_t resultClass;
    std::string text, extra;
    void (*flags)(EngineGlobals&);
};

void NoFlags(EngineGlobals&) {}
void AccountField(EngineGlobals& g) { g.AccountFieldIndex = 0; }
void CardForm(EngineGlobals& g) { g.FormKindC = -1; }

TEST_F(Replies, LayoutsByProcessor) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    const LayoutCase cases[] = {
        {'A', "C1", "E123453", -1, "INV EXPIRY", "", NoFlags},
        {'A', "C1", "E123459", -1, "INV???", "", NoFlags},
        {'A', "C1", "X123459", -1, "123459", "", NoFlags},
        {'A', "C1", "AP ID XY1234 MORE", -1, "XY1234      AP ID XY1234 MORE", "", NoFlags},
        {'1', "C1", "NO MARK IN HERE", -1, "NO MARK IN HERE", "", NoFlags},
        {'1', "C1", "AUTH #  778899", -1, "778899", "", NoFlags},
        {'4', "C1", "12345678" + FS + "0000", -1, "5678  ", "", NoFlags},
        {'4', "C1", "1" + FS + "NO CARD" + FS + "X", 0, "NO CARD", "", NoFlags},
        {'W', "Ce", "anything at all", -1, "TEST OK", "", NoFlags},
        {'X', "C1", "AB123456", -1, "B123456", "", NoFlags},
        {'S', "C1", forty, -1, "QRSTUV", "AOP" + std::string(15, '0') + "    ", AccountField},
        {'S', "C1", forty, -1, "QRSTUV", "", NoFlags},
        {'g', "C1", "F0" + FS + "F1" + FS + "F2", 0, "F1", "", NoFlags},
        {'y', "SA", "0123456789ABCDEF", -1, "56789A", "", NoFlags},
        {'N', "C1", "00AP12", -1, "12    ", "", NoFlags},
        {'m', "C1", "OK 12345", -1, "123450", "", NoFlags},
        {'d', "C1", "ABCDEFGHIJKL00551XYZXYZXYZXY", 0, "DECLINED:51 005", "", NoFlags},
        {'d', "C1", "ABCDEFGHIJKL00151XYZXYZXYZXY", 0, "DECLINED:51", "", NoFlags},
        {'E', "C1", "F0" + FS + "F1" + FS + "F2" + FS + "F3", -1, "F2", "F3", CardForm},
        {'E', "C1", "F0" + FS + "F1" + FS + "F2" + FS + "F3", 0, "F2", "", CardForm},
        {'Q', "C1", "0ABCDEFGHIJKLMNOPQRS", -1, "NOPQRSLMNOPQ", "", NoFlags},
        {'O', "C1", "XX04REST", -1, "XX04REST", "", NoFlags},
        {'*', "C1", "HEAD" + FS + "gDECLINED" + FS + "X", 0, "DECLINED", "", NoFlags},
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.AccountFieldIndex = -1;
        g.FormKindC = 0;
        c.flags(g);
        EXPECT_EQ(c.text, Run(c.processor, c.code, c.reply, c.resultClass))
            << c.processor << " " << c.reply;
        EXPECT_EQ(c.extra, extra) << c.processor << " " << c.reply;
    }
}

TEST_F(Replies, EveryLayoutTakesOddRepliesWithoutFault) {
    std::string fielded;
    for (int i = 0; fielded.size() < 300; ++i)
        fielded += (i % 7 == 6) ? FS : std::string(1, static_cast<char>('A' + i % 26));
    const std::string replies[] = {"", "X", std::string(300, '0'), fielded, FS, FS + FS + "~~"};
    const char* codes[] = {"C1", "ST", "Db", "Ci", "U1"};
    auto& g = G();
    g.TraceLevel = 0;
    g.RoleFieldIndexA = 1;
    g.RoleFieldIndexB = 2;
    g.FieldValueArray[1] = "12345";
    g.ResponseFieldIndex = 3;
    g.AccountFieldIndex = 0;
    for (char p : std::string("0134567@9ABCDEFGHIJKLMNOPQRSTUVWXYZbcdefghiklmnoprsuvxy*")) {
        for (const auto& reply : replies)
            for (const char* code : codes)
                for (std::int32_t cls : {-2, -1, 0, 1})
                    for (std::int32_t kind : {0, 1, 2, 3}) {
                        g.FormKindC = kind == 1 ? -1 : 0;
                        g.FormKindD = kind == 2 ? -1 : 0;
                        g.FormKindG = kind == 3 ? -1 : 0;
                        const Str text = Run(p, code, reply, cls, "~");
                        EXPECT_EQ(std::string::npos, text.find('\x1c')) << p << code;
                    }
    }
}

TEST_F(Replies, AddressVerificationLetter) {
    auto& g = G();
    g.RoleFieldIndexA = 1;  // ZIP code
    g.RoleFieldIndexB = 2;  // street address
    g.FieldValueArray[1] = "12345";
    const struct {
        char processor;
        std::string reply;
        std::int32_t resultClass;
        const char* text;
    } cases[] = {
        {'4', "1" + FS + "Y9", -1, "AVSONLY "},
        {'4', "1" + FS + "y9", -1, "AVSONLU "},  // lower case
        {'4', "1" + FS + "59", -1, "AVSONLU "},  // digit
        {'4', "1" + FS + " 9", -1, "AVSONLU "},  // blank
        {'U', "ABCDEFGHIJ", -1, "EFGHIJ"},       // never a letter
        {'V', "SHORT", -1, "SHORT"},             // letter position beyond the reply
        {'W', "GOOD 123456 AV-Y", -1, "123456Y "},
        {'A', "X123456", -1, "123456"},     // seven characters: no letter
        {'A', "X123456Z", -1, "123456Z "},  // eight: the last one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, Run(c.processor, "C1", c.reply, c.resultClass))
            << c.processor << " " << c.reply;
    }
    // No address data: the reply stays as its layout made it.
    g.FieldValueArray[1].clear();
    EXPECT_EQ("1 Y9", Run('4', "C1", "1" + FS + "Y9", -1));
    // Not approved: the wording of the letter follows the reply.
    g.FieldValueArray[1] = "12345";
    Str wording = "      Y";
    AvsResultText(wording);
    const std::string reply = "DECLINED AT HOST ZZZZZZZYQ";  // the letter at 25
    EXPECT_EQ(reply + wording.substr(6), Run('T', "C1", reply, 0));
}

// One input of the interpretation changed after an answer was kept: the memo must give what a
// fresh interpretation gives, and each change must be one that changes the answer.
struct MemoCase {
    const char* what;
    char processor;
    const char* code;
    std::string reply;
    std::int32_t resultClass;
    void (*before)(EngineGlobals&);
    void (*change)(EngineGlobals&);
};

TEST_F(Replies, MemoAnswersOnlyWhatTheSameInputsGive) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    const std::string long60(70, 'Z');
    const auto none = [](EngineGlobals&) {};
    const MemoCase cases[] = {
        {"reply", 'S', "C1", forty, -1, none,
         [](EngineGlobals& g) { g.ExtensionValue3[17] = '*'; }},
        {"length", 'S', "C1", forty, -1, none,
         [](EngineGlobals& g) { g.ExtensionValue3Length = 20; }},
        {"code", 'T', "C1", "AP1234567", -1, none, [](EngineGlobals& g) { g.WorkString = "ST"; }},
        {"code's second letter", 'T', "C1", "AP1234567", -1, none,
         [](EngineGlobals& g) { g.WorkString = "Ci"; }},
        {"processor", 'J', "C1", "ABCDEFGHIJKLMNOP", -1, none,
         [](EngineGlobals& g) { g.CurrentProcessorCode = '6'; }},
        {"class", 'J', "C1", "ABCDEFGHIJKLMNOP", -1, none,
         [](EngineGlobals&) { /* the caller's class: see below */ }},
        {"check form", '5', "C1", "ABCDEF", -1, none, [](EngineGlobals& g) { g.FormKindG = -1; }},
        {"card form", 'e', "C1", "ABCDEFGHIJKLMNOPQ", -1, none,
         [](EngineGlobals& g) { g.FormKindC = -1; }},
        {"debit form", 'l', "C1", long60, -1, none, [](EngineGlobals& g) { g.FormKindD = -1; }},
        {"form kind", 'H', "C1", "REF.# 12345678 AUTH 123456", -1, none,
         [](EngineGlobals& g) { g.FormKind = 1; }},
        {"long 9FB", '7', "ST", forty, -1, none, [](EngineGlobals& g) { g.IndustryFoodOrBar = -1; }},
        {"account field", '@', "C1", std::string(90, 'Q'), -1, none,
         [](EngineGlobals& g) { g.AccountFieldIndex = 0; }},
        {"training", 'M', "Db", forty, -1, [](EngineGlobals& g) { g.FormKindD = -1; },
         [](EngineGlobals& g) { g.TrainingMode = -1; }},
        {"batch request", '9', "C1", "X123459", -1,
         [](EngineGlobals& g) { g.ProcessorLetter1 = '9'; },
         [](EngineGlobals& g) { g.BatchRequest = -1; }},
        {"response field", '@', "C1", std::string(90, 'Q'), -1,
         [](EngineGlobals& g) {
             g.AccountFieldIndex = 0;
             g.ResponseFieldIndex = 4;
             g.FieldValueArray[4] = "111111";
         },
         [](EngineGlobals& g) { g.FieldValueArray[4] = "222222"; }},
        {"address data", 'T', "C1", "AP1234567 ZZZZZZZZZZZZZZZY", -1,
         [](EngineGlobals& g) {
             g.RoleFieldIndexA = 1;
             g.RoleFieldIndexB = 2;
             g.FieldValueArray[1].clear();
         },
         [](EngineGlobals& g) { g.FieldValueArray[2] = "1 MAIN ST"; }},
        {"messages", 'J', "C1", "APPROVED 123", -1, none,
         [](EngineGlobals&) { SetMessage(35, "GRANTED"); }},
        {"space", 'J', "C1", "APPROVED 123", -1, none, [](EngineGlobals& g) { g.SpaceText = "_"; }},
        {"colon", 'd', "C1", "ABCDEFGHIJKL00551XYZXYZXYZXY", 0, none,
         [](EngineGlobals& g) { g.ColonText = "="; }},
        {"slot", 'C', "C1", "ABCDEFGHIJKLMNOPQRSTUVWX" + FS + "P4" + forty, -1, none,
         [](EngineGlobals& g) { g.CardTypeSlot = 1; }},
        {"slot setting", 'Y', "C1", forty + forty, -1, none,
         [](EngineGlobals& g) { g.StrStore3x2ATables[0][0][0] = "X"; }},
        {"settlement slot setting", 'S', "ST", "AB CDEF" + FS + "GH", -1, none,
         [](EngineGlobals& g) { g.StrStore5x12Tables[3][0] = "J"; }},
        {"status", 'J', "C1", "OK 123456", -2, none,
         [](EngineGlobals& g) { g.ExtensionValue4 = "D"; }},
    };
    for (const MemoCase& c : cases) {
        auto& g = G();
        for (std::int32_t* index :
             {&g.AccountFieldIndex, &g.ResponseFieldIndex, &g.RoleFieldIndexA, &g.RoleFieldIndexB})
            *index = -1;
        g.FormKind = g.FormKindC = g.FormKindD = g.FormKindG = g.IndustryFoodOrBar = 0;
        g.TrainingMode = g.BatchRequest = g.ProcessorLetter1 = g.CardTypeSlot = 0;
        g.FieldValueArray.fill(Str());
        g.FieldValueArray[1] = "12345";
        g.StrStore3x2ATables = {};
        g.StrStore5x12Tables = {};
        g.ExtensionValue4.clear();
        g.SpaceText = " ";
        g.ColonText = ":";
        SetMessage(35, "APPROVED");
        g.TraceLevel = 0;
        ShowStatus("");  // the trace at rest: nothing would show
        c.before(g);
        g.CurrentProcessorCode = static_cast<unsigned char>(c.processor);
        g.WorkString = c.code;
        g.ExtensionValue3 = c.reply;
        g.ExtensionValue3Length = static_cast<std::int32_t>(c.reply.size());
        ASSERT_TRUE(StatusLineSilent()) << c.what;
        ReplyInterpretMemo memo, counted;
        // settings: a caller's count of the settings (0: none kept).
        const auto interpret = [&](ReplyInterpretMemo* with, std::int32_t cls,
                                   std::uint64_t settings = 0) {
            Str text = "stale", more;
            if (with && settings != 0)
                InterpretHostResponse(text, cls, more, *with, settings);
            else if (with)
                InterpretHostResponse(text, cls, more, *with);
            else
                InterpretHostResponse(text, cls, more);
            return text + "|" + more + "|" + StrFromInt(cls);
        };
        const Str kept = interpret(&memo, c.resultClass);
        EXPECT_EQ(interpret(nullptr, c.resultClass), kept) << c.what;
        EXPECT_EQ(kept, interpret(&counted, c.resultClass, 1)) << c.what;
        c.change(g);
        // The counted memo's caller steps its count for a setting it covers; a table's writer
        // steps the tables' count. Every other change must be seen through the key itself.
        const std::string what = c.what;
        std::uint64_t settings = 1;
        for (const char* covered : {"long 9FB", "training", "batch request", "space", "colon"})
            if (what == covered) settings = 2;
        if (what == "slot setting" || what == "settlement slot setting") WalkTablesChanged();
        const std::int32_t cls = what == "class" ? 0 : c.resultClass;
        const Str fresh = interpret(nullptr, cls);
        EXPECT_NE(kept, fresh) << c.what << ": the change must matter";
        EXPECT_EQ(fresh, interpret(&memo, cls)) << c.what;
        EXPECT_EQ(fresh, interpret(&counted, cls, settings)) << c.what << " (counted)";
    }
}

// A negative slot stores the work string into the slot settings at every interpretation.
TEST_F(Replies, MemoLeavesTheStoresOfANegativeSlot) {
    auto& g = G();
    g.TraceLevel = 0;
    ShowStatus("");
    ASSERT_TRUE(StatusLineSilent());
    g.CardTypeSlot = -1;
    g.CurrentProcessorCode = 'J';
    g.WorkString = "C1";
    g.ExtensionValue3 = "ABCDEFGH";
    g.ExtensionValue3Length = 8;
    ReplyInterpretMemo memo;
    Str text, more;
    std::int32_t cls = -1;
    InterpretHostResponse(text, cls, more, memo);
    EXPECT_EQ("C1", g.StrStore3x2ATables[0][0][0]);
    g.StrStore3x2ATables[0][0][0] = "changed";
    cls = -1;
    more.clear();
    InterpretHostResponse(text, cls, more, memo);
    EXPECT_EQ("C1", g.StrStore3x2ATables[0][0][0]);
}

}  // namespace
}  // namespace zov::testing
