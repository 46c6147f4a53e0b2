// The host message step on the sample installation, with the host session replaced by a script
// that keeps what was to be sent and hands back the next scripted reply.
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "hostmsg/host_message_state.h"
#include "hostmsg/host_message_step.h"
#include "hostmsg/processor_field.h"
#include "hostmsg/transaction_snapshots.h"
#include "program/main_program.h"
#include "runtime/str_runtime.h"
#include "sample_installation.h"

namespace zov::testing {
namespace {

struct Sent {
    Str message, header;
    std::int32_t kind = 0;
};

struct Script {
    std::deque<Str> replies;
    std::vector<Sent> sent;
};
Script* g_script;

// In the place of the host session: what would go out, and the next reply back. Entry "E" only
// closes the line, as the engine's own session step does: it sends nothing and leaves the reply.
void ScriptedHost() {
    EngineGlobals& g = G();
    if (g.ChainSubCode == 'E') return;
    g_script->sent.push_back({g.SendText, g.SettlementHeaderText, g.MessageKind});
    Str reply;
    if (!g_script->replies.empty()) {
        reply = g_script->replies.front();
        g_script->replies.pop_front();
    }
    g.ExtensionValue3 = reply;
    g.ExtensionValue3Length = static_cast<std::int32_t>(reply.size());
}

const Str kFs = "\x1c";

struct HostMessageStepTest : SampleInstallationTest {
    Script script;
    ChainProgram saved = nullptr;

    void SetUp() override {
        SampleInstallationTest::SetUp();
        g_script = &script;
        saved = SetChainProgram('C', &ScriptedHost);
    }
    void TearDown() override {
        SetChainProgram('C', saved);
        g_script = nullptr;
        SampleInstallationTest::TearDown();
    }
    // The sample's card-type line of "VI" names processor `letter` for authorization.
    void UseProcessor(const std::string& letter) {
        const std::filesystem::path set = dir / "VANDRELL.SET";
        std::string text;
        {
            std::ifstream in(set, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::string visa = "\"V\",\"0\",\"VISA\"";
        const auto at = text.find(visa);
        ASSERT_NE(std::string::npos, at);
        text.replace(at, visa.size(), "\"" + letter + "\",\"0\",\"VISA\"");
        std::ofstream(set, std::ios::binary | std::ios::trunc) << text;
    }
    std::string Answer(const std::string& request) {
        Request r(request, 128);
        r.run();
        return r.answer();
    }
    void Init() { ASSERT_EQ("", Answer("I1").substr(0, 0)); }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> DataLines(const std::string& name = "VANDRELC.000") const {
        std::vector<std::string> lines;
        std::istringstream in(Read(name));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    static std::string Sale(const std::string& code = "C1", const std::string& amount = "1.00") {
        return "\"" + code + "\",\"4111111111111111\",\"1227\",\"" + amount + "\"";
    }
};

// Processor V approves with "00" at 15-16 of its reply.
const Str kApproval = "AUTHORIZATION 00123456";
const Str kDecline = "CARD DECLINED 05";

TEST_F(HostMessageStepTest, ApprovedCodesAreStoredInTheirStoredFormDeclinedOnesAsTheyCame) {
    Init();
    struct Case {
        const char* code;
        Str reply;
        const char* stored;
    };
    // Processor r approves a reply that begins "00".
    const Case cases[] = {{"CB", "00APPROVED", "C4"},
                          {"CC", "00APPROVED", "CI"},
                          {"CD", "00APPROVED", "CG"},
                          {"CB", "05DECLINED", "CB"}};
    for (const Case& c : cases) {
        auto& s = HostMessageModule();
        G().WorkString = c.code;
        G().ExtensionValue3 = c.reply;
        G().ExtensionValue3Length = StrLen(c.reply);
        G().ChainSubCode = 'A';
        s.processor = 'r';
        s.dataFile = "VANDRELC.000";
        s.slotFileLetter = "C";
        G().CurrentProcessorCode = 'r';
        G().FormKindC = -1;
        G().FormKind = 3;
        std::int32_t result = 0, outcome = 0;
        HostMessageStep(result, outcome);
        const auto lines = DataLines();
        ASSERT_LE(2u, lines.size());
        EXPECT_EQ(0u, lines[lines.size() - 2].find("\"" + std::string(c.stored) + "\""))
            << c.code << " " << c.reply << "\n"
            << Read("VANDRELC.000");
        EXPECT_EQ(c.code, G().WorkString) << "the request keeps its own code";
    }
}

// The slot's host code text: up to three variants before "~", then the code itself.
TEST_F(HostMessageStepTest, TheHostCodeTextSplitsIntoItsVariantsAndTheCode) {
    Init();
    struct Case {
        const char* text;
        std::array<const char*, 3> variants;
        const char* code;
    } cases[] = {
        {"56", {"56", "56", "56"}, "56"},
        {"A~56", {"A", "A", "A"}, "56"},
        {"A~B~56", {"A", "B", "A"}, "56"},
        {"A~B~C~56", {"A", "B", "C"}, "56"},
        {"A~B~C~D~56", {"A", "B", "C"}, "D~56"},
        {"~~", {"", "", ""}, ""},
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.CardTypeSlot = 1;
        g.StrStore2x2x13Lists[0][0][1] = "C1|C6|";  // the slot's codes and their texts
        g.StrStore2x2x13Lists[0][1][1] = std::string(c.text) + "|" + c.text + "|";
        g.WorkString = "C1";
        g.FormKind = 1;
        g.ChainSubCode = ' ';
        g.AmountFieldIndex = g.CashBackFieldIndex = -1;
        auto& s = HostMessageModule();
        PrepareMainPath(g, s);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(c.variants[k], s.variants[k]) << c.text << k;
        EXPECT_EQ(c.code, g.HostTxnCode) << c.text;
    }
}

TEST_F(HostMessageStepTest, AnAnswerOfTheEnginesOwnIsNeverRecorded) {
    Init();
    script.replies = {MsgText(104)};
    EXPECT_EQ("N", Answer(Sale()).substr(0, 1));
    EXPECT_EQ(1u, DataLines().size()) << "only the day stamp";
}

TEST_F(HostMessageStepTest, PendingRecordsAfterTheFirstAreAddedToTheDataFile) {
    Init();
    std::ofstream(dir / MsgText(529), std::ios::binary)
        << "\"C1\",\"HEADER\"\r\n\"C1\",\"5500000000000004\",\"1225\",\"2.00\"\r\n";
    auto& g = G();
    auto& s = HostMessageModule();
    g.PendingRecordsFlag = -1;
    s.processor = 'r';
    s.dataFile = "VANDRELC.000";
    s.slotFileLetter = "C";
    g.CurrentProcessorCode = 'r';
    g.WorkString = "C3";
    g.FieldValueArray[0] = "4111111111111111";
    g.FormKindC = -1;
    g.FormKind = 3;
    const Str reply = "00APPROVED";
    g.ExtensionValue3 = reply;
    g.ExtensionValue3Length = StrLen(reply);
    g.ChainSubCode = 'A';
    std::int32_t result = 0, outcome = 0;
    HostMessageStep(result, outcome);
    EXPECT_EQ(-1, result);
    EXPECT_EQ(reply, StrLeft(g.ExtensionValue3, g.ExtensionValue3Length)) << "the answer stays";
    EXPECT_EQ("C3", g.WorkString);
    const std::string data = Read("VANDRELC.000");
    EXPECT_EQ(std::string::npos, data.find("HEADER"));
    EXPECT_NE(std::string::npos, data.find("5500000000000004"));
    EXPECT_LT(data.find("4111111111111111"), data.find("5500000000000004"));
}

TEST_F(HostMessageStepTest, ASaleWithPendingRecordsIsAnsweredWithItsOwnApproval) {
    Init();
    std::ofstream(dir / MsgText(529), std::ios::binary)
        << "\"C1\",\"HEADER\"\r\n\"C1\",\"5500000000000004\",\"1225\",\"2.00\"\r\n";
    G().PendingRecordsFlag = -1;
    script.replies = {kApproval};
    EXPECT_EQ("Y123456", Answer(Sale()));
    const std::string data = Read("VANDRELC.000");
    EXPECT_NE(std::string::npos, data.find("5500000000000004"));
    EXPECT_LT(data.find("4111111111111111"), data.find("5500000000000004"));
}

// The approval that asks for the purchase-card data is answered "Q", the caller's cue to send
// the "CMx" field with "TU".
TEST_F(HostMessageStepTest, PurchaseCardDataIsAskedForOnlyWhenTheReplySaysSo) {
    Init();
    G().PurchaseCardMode = 1;
    for (const auto& [reply, letter] : std::vector<std::pair<Str, Str>>{
             {kApproval + " A048Y", "Q"}, {kApproval + " A048N", "Y"}, {kApproval, "Y"}}) {
        script.replies = {reply};
        EXPECT_EQ(letter, Answer(Sale()).substr(0, 1)) << reply;
        EXPECT_EQ(0, G().SecondApprovalFlag) << "cleared with the answer";
    }
    G().PurchaseCardMode = 0;
    script.replies = {kApproval + " A048Y"};
    EXPECT_EQ("Y", Answer(Sale()).substr(0, 1));
}

TEST_F(HostMessageStepTest, EntryCSplitsTheAnswersAndKeepsUnknownOnesMasked) {
    Init();
    auto& g = G();
    auto& s = HostMessageModule();
    ASSERT_EQ("N", Answer(Sale()).substr(0, 1));  // leaves the sale's record in place
    s.processor = 'V';
    s.a.MessageText.clear();
    g.QueuedRecordCount = 2;
    const Str first = "ANS1KEY00001X0001", second = "ANS2KEY00002X0002";
    g.ExtensionValue3 = first + "~`~" + second;
    g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    g.ChainSubCode = 'C';
    std::int32_t result = 7, outcome = -2;
    HostMessageStep(result, outcome);
    EXPECT_EQ(0, outcome);
    EXPECT_EQ(7, result) << "the result class as the step found it";
    const std::string errors = Read(G().SetBaseName + "ERR");
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::perms::none, fs::status(dir / (G().SetBaseName + "ERR")).permissions() &
                                   (fs::perms::group_all | fs::perms::others_all));
    std::size_t count = 0;
    for (std::size_t at = errors.find("\"C1\""); at != std::string::npos;
         at = errors.find("\"C1\"", at + 1))
        ++count;
    EXPECT_EQ(2u, count) << "one record for each unknown key, none for the pass of message 104";
    EXPECT_EQ(std::string::npos, errors.find("4111111111111111"));
    EXPECT_NE(std::string::npos, errors.find("411111XXXXXX1111"));
}

TEST_F(HostMessageStepTest, EntryCPairsEachAnswerWithItsOwnRequest) {
    Init();
    auto& g = G();
    auto& s = HostMessageModule();
    s.processor = 'V';
    s.a.MessageText.clear();
    // Two requests wait under their keys (characters 5-12 and 14-17 of their answers).
    for (const Str key : {"KEY00001X001", "KEY00002X002"}) {
        Str k = key;
        std::int32_t mode = kQueueSent;
        TransactionSaveQueue(k, mode);
    }
    g.QueuedRecordCount = 2;
    const Str second = "ANS2KEY00002 X002 APPROVED", first = "ANS1KEY00001 X001 APPROVED";
    g.ExtensionValue3 = second + "~`~" + first;
    g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    g.ChainSubCode = 'C';
    std::int32_t result = 0, outcome = 0;
    HostMessageStep(result, outcome);
    EXPECT_FALSE(std::filesystem::exists(dir / (g.SetBaseName + "ERR"))) << "both were paired";
    // The table hands the requests back in their order, each with its own answer.
    for (const Str& expected : {first, second}) {
        Str none;
        std::int32_t mode = kQueuePoll;
        TransactionSaveQueue(none, mode);
        EXPECT_EQ(expected, StrLeft(g.ExtensionValue3, g.ExtensionValue3Length));
    }
}

TEST_F(HostMessageStepTest, ProcessorGDuplicateAnswers) {
    UseProcessor("g");
    Init();
    struct Case {
        Str reply;
        std::int32_t batchSend;
        bool resent;
    };
    const Case cases[] = {{"X" + kFs + "AP DUPE" + kFs + "Y", 0, true},
                          {"X AP DUPE Y", 0, false},
                          {"X" + kFs + "AP DUPE" + kFs + "Y", -1, false}};
    for (const Case& c : cases) {
        auto& g = G();
        auto& s = HostMessageModule();
        s.processor = 'g';
        s.dataFile = "VANDRELC.000";
        s.slotFileLetter = "C";
        g.BatchSendFlag1 = c.batchSend;
        g.FormFieldTotal = 4;
        g.FieldValueArray[4] = "OK";  // the layout's last field answers the question
        g.ExtensionValue3 = c.reply;
        g.ExtensionValue3Length = StrLen(c.reply);
        g.ChainSubCode = 'A';
        g.ProgramChain.clear();
        s.duplicateOverride = 0;
        std::int32_t result = 0, outcome = 0;
        HostMessageStep(result, outcome);
        EXPECT_EQ(c.resent ? -1 : 0, s.duplicateOverride) << c.reply;
        EXPECT_EQ(c.resent, g.ProgramChain.rfind("C AC", 0) == 0) << c.reply;
    }
}

TEST_F(HostMessageStepTest, ProcessorYDebitConfirmsItsApproval) {
    Init();
    auto& g = G();
    auto& s = HostMessageModule();
    s.processor = 'y';
    s.dataFile = "VANDRELC.000";
    s.slotFileLetter = "C";
    s.confirmState = 0;
    s.a.TotalCents = "1234";
    g.CurrentProcessorCode = 'y';
    g.WorkString = "D1";
    g.FormKindD = -1;
    g.SettlementHeaderText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const Str reply = "AAPROVAL  123456789012 REF 87654321";
    g.ExtensionValue3 = reply;
    g.ExtensionValue3Length = StrLen(reply);
    g.ChainSubCode = 'A';
    std::int32_t result = -1, outcome = 0;
    HostMessageStep(result, outcome);
    ASSERT_EQ(1, s.confirmState) << "an approved first answer asks for confirmation";
    EXPECT_EQ("EC" + StrMid("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 14, 23),
              g.SettlementHeaderText);
    EXPECT_EQ(" " + StrMid(reply, 10, 12) + kFs + "12.34" + kFs + "87654321", g.SendText);

    g.ExtensionValue3 = "NO";
    g.ExtensionValue3Length = 2;
    g.ChainSubCode = 'A';
    HostMessageStep(result, outcome);
    EXPECT_EQ(0, result);
    EXPECT_EQ(MsgText(113), StrLeft(g.ExtensionValue3, g.ExtensionValue3Length));
    EXPECT_EQ(0, s.confirmState);
}

TEST_F(HostMessageStepTest, ProcessorRSettlesAfterItsFourHundredthItem) {
    UseProcessor("r");
    Init();
    for (const auto& [last, code] :
         std::vector<std::pair<std::string, std::int32_t>>{{"000399", 0}, {"000400", 99}}) {
        std::ofstream(dir / "VANDRELC.SEQ", std::ios::binary) << "\"" << last << "\"\r\n\"\"\r\n";
        auto& s = HostMessageModule();
        s.autoSettleCode = 0;
        G().BatchSendFlag1 = -1;
        script.replies = {"00APPROVED 123456"};
        Answer(Sale());
        EXPECT_EQ(code, s.autoSettleCode) << last;
    }
}

TEST_F(HostMessageStepTest, AnAutomaticSettlementIsQueuedBeforeTheReturnStep) {
    Init();
    auto& g = G();
    auto& s = HostMessageModule();
    s.processor = 'r';
    s.autoSettleCode = 99;
    s.autoSettleSetting = 0;
    g.BatchSendFlag1 = -1;
    s.savedFlag1 = -1;
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
    g.ChainSubCode = 'A';
    g.EntryScreenFlag = 0;
    g.ProgramChain = "2A";
    std::int32_t result = 0, outcome = 0;
    HostMessageStep(result, outcome);
    EXPECT_EQ(1, outcome);
    EXPECT_EQ("S AQ2A", g.ProgramChain);
}

TEST_F(HostMessageStepTest, ProcessorFourSendsItsFollowUpThreeTimesAtMost) {
    Init();
    auto& g = G();
    auto& s = HostMessageModule();
    s.processor = '4';
    s.dataFile = "VANDRELC.000";
    s.slotFileLetter = "C";
    g.CurrentProcessorCode = '4';
    g.WorkString = "D1";
    s.followUp = 1;
    s.savedOutgoing = "FOLLOW-UP";
    s.followUpCode = "71";
    for (std::int32_t sending = 2; sending <= 3; ++sending) {
        g.ExtensionValue3 = "NOT YET";
        g.ExtensionValue3Length = 7;
        g.ChainSubCode = 'M';
        g.ProgramChain.clear();
        std::int32_t result = 0, outcome = 0;
        HostMessageStep(result, outcome);
        EXPECT_EQ(1, outcome);
        EXPECT_EQ(sending, s.followUp);
        EXPECT_EQ("FOLLOW-UP", g.SendText);
        EXPECT_EQ(6, g.MessageKind);
        EXPECT_EQ("C AC", g.ProgramChain);
    }
    g.ExtensionValue3 = "NOT YET";
    g.ExtensionValue3Length = 7;
    g.ChainSubCode = 'M';
    g.ProgramChain.clear();
    std::int32_t result = -1, outcome = 0;
    HostMessageStep(result, outcome);
    EXPECT_EQ(0, outcome);
    EXPECT_EQ(0, result) << "the last answer declines the transaction";
    EXPECT_EQ(0, s.followUp);
    EXPECT_EQ("N", g.ExtensionValue4);
}

// Processor P asks for each further part of a multi-part answer and records the whole answer
// once its last part came.
TEST_F(HostMessageStepTest, ProcessorPFetchesEachPartOfAnAnswer) {
    Init();
    auto& g = G();
    auto& s = HostMessageModule();
    s.processor = 'P';
    s.dataFile = "VANDRELC.000";
    s.slotFileLetter = "C";
    g.CurrentProcessorCode = 'P';
    const Str head = "00000000000A" + Str(18, '0') + "01";  // one block of 16 follows
    struct Pass {
        Str reply;
        std::int32_t outcome;
    };
    const Pass passes[] = {{head + "0123456789ABCDEF" + "DATA-BLOCK-ONE!!", 1},
                           {head + Str(16, 'E') + "TAIL", 0}};
    for (const Pass& pass : passes) {
        g.WorkString = "Cd";
        g.FieldValueArray[0] = "4111111111111111";
        g.ExtensionValue3 = pass.reply;
        g.ExtensionValue3Length = StrLen(pass.reply);
        g.ChainSubCode = 'A';
        g.ProgramChain.clear();
        std::int32_t result = -1, outcome = 0;
        HostMessageStep(result, outcome);
        EXPECT_EQ(pass.outcome, outcome) << pass.reply;
        if (pass.outcome == 1) {
            EXPECT_EQ(g.SpaceText + "00" + "0123456789ABCDEF" + "12", g.SendText);
            EXPECT_EQ("C AC", g.ProgramChain);
            EXPECT_EQ(std::string::npos, Read("VANDRELC.000").find("4111111111111111"))
                << "nothing is recorded before the last part";
        }
    }
    EXPECT_NE(std::string::npos,
              Read("VANDRELC.000").find(head + Str(16, 'E') + "DATA-BLOCK-ONE!!TAIL"));
}

TEST_F(HostMessageStepTest, ProcessorRRecordsItsCollectedAnswer) {
    Init();
    auto& g = G();
    auto& s = HostMessageModule();
    s.processor = 'R';
    s.dataFile = "VANDRELC.000";
    s.slotFileLetter = "C";
    s.collectedAnswer = "FIRST PART SECOND PART";
    g.CurrentProcessorCode = 'R';
    g.WorkString = "Ci";
    g.FieldValueArray[0] = "4111111111111111";
    g.ExtensionValue3 = "LAST";
    g.ExtensionValue3Length = 4;
    g.ChainSubCode = 'A';
    std::int32_t result = 0, outcome = 0;
    HostMessageStep(result, outcome);
    EXPECT_EQ(-1, result);
    EXPECT_EQ("FIRST PART SECOND PART", StrLeft(g.ExtensionValue3, g.ExtensionValue3Length));
    EXPECT_TRUE(s.collectedAnswer.empty());
    EXPECT_NE(std::string::npos, Read("VANDRELC.000").find("\"FIRST PART SECOND PART\",\"A"));
}

// The check composer's step result for processor Q's report answers.
std::int32_t g_composerStep = 0, g_fieldCalls = 0;
void StepComposer(std::int32_t& mode, std::int32_t&, std::int32_t&, std::int32_t&,
                  std::int32_t& step, Str&, Str&, Str&, Str& message) {
    if (mode == 8) ++g_fieldCalls;  // the field loop hands each report field to the composer
    if (mode != 9) return;
    step = g_composerStep;
    message += "+NEXT";
}

TEST_F(HostMessageStepTest, ProcessorQsReportAnswersSendOnContinueOrEnd) {
    Init();
    ASSERT_EQ("N", Answer(Sale()).substr(0, 1));  // a sale's fields stand in the record
    const auto kept = ProcessorFieldCheckComposer;
    ProcessorFieldCheckComposer = &StepComposer;
    struct Case {
        std::int32_t step;
        bool sent, continued, recorded;
    };
    const Case cases[] = {{1, true, false, false},
                          {2, true, true, false},
                          {3, true, false, false},
                          {0, false, false, true}};
    for (const Case& c : cases) {
        auto& g = G();
        auto& s = HostMessageModule();
        s.processor = 'Q';
        s.dataFile = "VANDRELC.000";
        s.slotFileLetter = "C";
        s.savedFlag1 = 0;
        s.a.MessageText = "REPORT";
        s.a.FieldCursor = 0;
        s.loopLastField = g.FormFieldTotal;
        g_fieldCalls = 0;
        g.BatchSendFlag1 = -1;
        g.CurrentProcessorCode = 'Q';
        g.WorkString = "Ct";
        g.ExtensionValue3 = "000OK";
        g.ExtensionValue3Length = 5;
        g.ChainSubCode = 'A';
        g.ProgramChain.clear();
        g_composerStep = c.step;
        const std::size_t before = DataLines().size();
        std::int32_t result = -1, outcome = 0;
        HostMessageStep(result, outcome);
        EXPECT_EQ(c.sent ? 1 : 0, outcome) << c.step;
        if (c.sent) {
            EXPECT_EQ(0u, g.SendText.find("REPORT+NEXT")) << c.step << " " << g.SendText;
            EXPECT_EQ(c.continued, g_fieldCalls > 0) << c.step << " " << g.SendText;
        } else {
            EXPECT_EQ(0, g.BatchSendFlag1) << "the flag of the default entry is back";
        }
        EXPECT_EQ(c.recorded, DataLines().size() > before) << c.step;
    }
    ProcessorFieldCheckComposer = kept;
}

// n further empty values of a record line.
std::string EmptyValues(int n) {
    std::string text;
    for (int k = 0; k < n; ++k) text += ",\"\"";
    return text;
}

TEST_F(HostMessageStepTest, ProcessorMKeepsItsBalanceFileOrAsksForTheBalance) {
    Init();
    // Processor M's answer "123456" + "ABCDE005": the host's count is 5, the balance count 4.
    const Str reply = "APP 123456 REF NO:ABCDE005";
    for (const auto& [stored, requested] :
         std::vector<std::pair<std::string, bool>>{{"004", false}, {"003", true}}) {
        std::ofstream(dir / "VANDRELC.BAL", std::ios::binary)
            << "\"C1\",\"OLD\"" << EmptyValues(20)
            << "\r\n\"12-25-2026\",\"09:00:00\",\"APP 123456 REF NO:ABCDE" << stored
            << "\",\"A100\",\"\",\"000001\"\r\n";
        auto& g = G();
        auto& s = HostMessageModule();
        s.processor = 'M';
        s.dataFile = "VANDRELC.000";
        s.slotFileLetter = "C";
        s.followUp = 0;
        s.a.MessageText = "123THE MESSAGE45";
        g.CurrentProcessorCode = 'M';
        g.ResponseFieldIndex = -1;
        g.WorkString = "C1";
        g.FieldValueArray[0] = "4111111111111111";
        g.FormKindC = -1;
        g.FormKind = 1;
        g.ExtensionValue3 = reply;
        g.ExtensionValue3Length = StrLen(reply);
        g.ChainSubCode = 'A';
        g.ProgramChain.clear();
        std::int32_t result = 0, outcome = 0;
        HostMessageStep(result, outcome);
        const std::string bal = Read("VANDRELC.BAL");
        if (requested) {
            EXPECT_EQ(-1, s.followUp);
            EXPECT_EQ(1, outcome);
            EXPECT_EQ(kFs + "50" + "THE MESSAGE" + "ABCDE004", g.SendText);
            EXPECT_NE(std::string::npos, bal.find("OLD")) << "the stale file waits for the answer";
        } else {
            EXPECT_EQ(0, s.followUp);
            EXPECT_EQ(0, outcome);
            EXPECT_EQ(std::string::npos, bal.find("OLD")) << "rewritten with the new record";
            EXPECT_NE(std::string::npos, bal.find("4111111111111111"));
            EXPECT_NE(std::string::npos, bal.find(reply)) << "with the answer it read back";
        }
    }
}

struct TableDownloadTest : HostMessageStepTest {
    // One answer of the host to the download request in flight.
    std::int32_t Answer(const Str& reply, std::int32_t& result) {
        auto& g = G();
        auto& s = HostMessageModule();
        s.processor = 'X';
        g.CurrentProcessorCode = 'X';
        g.WorkString = "GD";
        g.HostTxnCode = "GD";
        g.ExtensionValue3 = reply;
        g.ExtensionValue3Length = StrLen(reply);
        g.ChainSubCode = 'A';
        g.ProgramChain.clear();
        std::int32_t outcome = 0;
        result = 0;
        HostMessageStep(result, outcome);
        return outcome;
    }
};

TEST_F(TableDownloadTest, BlocksAreStoredAndTheTableReplacedAtTheEnd) {
    Init();
    auto& g = G();
    auto& s = HostMessageModule();
    std::ofstream(dir / "TMP", std::ios::binary) << "\"" << g.TodayText << "\"\r\n";
    std::ofstream(dir / (g.DataFileBase + "G.000"), std::ios::binary) << "OLD TABLE\r\n";
    s.downloadBlock = 1;

    std::int32_t result = 0;
    EXPECT_EQ(
        1, Answer("53198" + kFs + "101500" + kFs + "T1" + kFs + "XAB123" + kFs + "REST", result));
    EXPECT_EQ("05-31-1998", g.ExtensionValue1);
    EXPECT_EQ("10:15:00", g.ExtensionValue2);
    EXPECT_EQ(" GD" + kFs + "002", g.SendText) << "the next request asks for block 2";
    EXPECT_EQ("C AC", g.ProgramChain);

    EXPECT_EQ(1, Answer("053198" + kFs + "101501" + kFs + "T2" + kFs + "YNOSEPARATOR", result));
    const auto lines = DataLines("TMP");
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("\"DOWNLOAD\",\"001\",\"AB123\x1cREST\",\"B123\",\" \",\"REST\",",
              lines[1].substr(0, 48));
    EXPECT_NE(std::string::npos, lines[2].find("\"A\",\"\",\"000001\"")) << lines[2];
    EXPECT_EQ(0u, lines[3].find("\"DOWNLOAD\",\"002\",\"NOSEPARATOR\",\"\",\" \",\"YNOSEPARATOR\""))
        << lines[3];

    EXPECT_EQ(-1, Answer("053198" + kFs + "101502" + kFs + "T3" + kFs + "*END", result));
    EXPECT_EQ(-1, result);
    EXPECT_EQ(" " + MsgText(132), StrLeft(g.ExtensionValue3, g.ExtensionValue3Length));
    EXPECT_EQ("OLD TABLE\r\n", Read(g.DataFileBase + "G.SAV"));
    EXPECT_EQ(5u, DataLines(g.DataFileBase + "G.000").size());
    EXPECT_FALSE(std::filesystem::exists(dir / "TMP"));
}

TEST_F(TableDownloadTest, AnEndThatCannotPlaceTheTableKeepsTheOldOne) {
    Init();
    auto& g = G();
    std::ofstream(dir / (g.DataFileBase + "G.000"), std::ios::binary) << "OLD TABLE\r\n";
    std::filesystem::create_directory(dir / "TMP");  // a work file that cannot take its place
    std::int32_t result = 0;
    EXPECT_EQ(-1, Answer("053198" + kFs + "101502" + kFs + "T3" + kFs + "*END", result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(MsgText(131), StrLeft(g.ExtensionValue3, g.ExtensionValue3Length));
    EXPECT_EQ("OLD TABLE\r\n", Read(g.DataFileBase + "G.000"));
    EXPECT_TRUE(std::filesystem::exists(dir / "TMP"));
}

}  // namespace
}  // namespace zov::testing
