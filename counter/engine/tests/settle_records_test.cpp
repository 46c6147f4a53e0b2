// Settlement records: the field template formatter, the short detail records, batch headers and
// the finishing of records by processor, as golden records.
#include "program/settle_records.h"

#include <fstream>

#include "files_test_support.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

using testing::FilesTest;

const std::string kFs(1, '\x1c');

struct SettleRecordsTest : FilesTest {
    SettleModuleState s;
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.FormatSettings[31] = ".,";
        // Fields: 0 text of width 5, 1 text of width 3, 2 an amount of width 10, 3 a date.
        g.FieldCodeList = "ACT,EXP,AMT,DAT,";
        g.FormFieldTotal = 4;
        g.FieldTypes[0] = 1, g.FieldMaxLengths[0] = 5, g.FieldValueArray[0] = "ab";
        g.FieldTypes[1] = 1, g.FieldMaxLengths[1] = 3, g.FieldValueArray[1] = "xyz1";
        g.FieldTypes[2] = 5, g.FieldMaxLengths[2] = 10, g.FieldValueArray[2] = "12.34";
        g.FieldTypes[3] = 2, g.FieldMaxLengths[3] = 10, g.FieldValueArray[3] = "12-26-2026";
    }
    void Processor(char p) { G().BatchProcessorCode = p; }
};

TEST_F(SettleRecordsTest, TemplateUnitsGiveFieldsFillersAndWidths) {
    const struct {
        const char* templ;
        char processor;
        std::int32_t type2;
        const char* expected;
    } kCases[] = {
        {"   EXP005", 'Z', 5, "ab   xyz     "}, {"AMT", 'Z', 5, "000001234"},
        {"AMT", '4', 15, "000123400"},          {"DAT", 'Z', 5, "261226"},
        {"12", 'Z', 5, "            "},         {"000", 'Z', 5, ""},
    };
    for (const auto& c : kCases) {
        Processor(c.processor);
        G().FieldTypes[2] = c.type2;
        Str templ = c.templ, out = "kept:";
        std::int32_t mode = 0;
        FormatFieldsByTemplate(templ, out, mode);
        EXPECT_EQ(std::string("kept:") + c.expected, out) << c.templ << " " << c.processor;
    }
}

TEST_F(SettleRecordsTest, AnEmptyTemplateBecomesEveryFieldInTheCallersVariable) {
    Str templ, first, second;
    std::int32_t mode = 0;
    FormatFieldsByTemplate(templ, first, mode);
    EXPECT_EQ(std::string(12, ' '), templ);
    FormatFieldsByTemplate(templ, second, mode);
    EXPECT_EQ("ab   xyz000001234261226", first);
    EXPECT_EQ(first, second);
}

TEST_F(SettleRecordsTest, ShortDetailRecordsLayTheValuesOut) {
    auto& g = G();
    g.AmountFieldIndex = 2;
    s.account = "4111111111111111";
    s.expiry = "2712";
    s.approval = "123456A";
    s.dateMMDDYY = "122626";
    s.sequenceNumber = "000017";
    s.recordCounter = 3;
    const struct {
        char processor;
        std::int32_t slot, cls;
        const char* response;
        std::int32_t at, width;
        std::string expected;
    } kCases[] = {
        {'5', 0, 1, "", 1, 47,
         "2000411111111111111127121234561226260001234"
         "0017"},
        {'0', 2, 4, "", 29, 8, "R      4"},
        {'0', 2, 1, "", 1, 38, "2411111111111111112260001234S123456111"},
        {'0', 0, 1, "0123456789", 36, 1, std::string(1, '\0')},
        {'0', 0, 3, "", 36, 1, "D"},
        {'c', 0, 1, "", 23, 10, "     12.34"},
        {'c', 0, 4, "", 1, 7, "T1003B4"},
    };
    for (const auto& c : kCases) {
        s.settleBlock.clear();
        s.passSlot = c.slot;
        g.FormKind = c.cls;
        g.ExtensionValue3 = c.response;
        g.SettlementHeaderText = "DATAF001";
        ShortDetailRecord(s, c.processor);
        EXPECT_EQ(c.expected, s.settleBlock.substr(static_cast<std::size_t>(c.at - 1),
                                                   static_cast<std::size_t>(c.width)))
            << c.processor << " slot " << c.slot << " class " << c.cls;
        if (c.processor == '0') {
            EXPECT_EQ("DATAF002", g.SettlementHeaderText);
        }
    }
}

struct HeaderTest : SettleRecordsTest {
    void SetUp() override {
        SettleRecordsTest::SetUp();
        s.passFile = root + "VANDRELX";
        s.sequenceText = "0042";
        s.itemCountText = "0003";
        s.netTotal = "1350";
        s.netDisplay = "13.50";
        s.netAbs = "1350";
        s.netSign = 1;
        s.salesTotal = "1350";
        s.creditTotal = "0";
        s.countText = "3";
        s.txnCount = 3;
        s.settleCount = 3;
        s.nowHHMMSS = "100000";
        G().SettlementHeaderText = "T4" + kFs;
    }
    std::string Header(char p, const std::string& mmddyy = "122626") {
        Processor(p);
        s.todayMMDDYY = mmddyy;
        s.todayKey = mmddyy.substr(4) + mmddyy.substr(0, 4);
        s.settleBlock = s.netDisplay;
        s.recordLength = 197;
        EXPECT_TRUE(BuildBatchHeader(s));
        return s.settleBlock;
    }
};

TEST_F(HeaderTest, HeadersByProcessor) {
    EXPECT_EQ(std::string(33, ' '), Header('G'));
    EXPECT_EQ(33, s.recordLength);
    EXPECT_NE(std::string::npos, Header('c', "123199").find("12311999"));
    EXPECT_NE(std::string::npos, Header('c', "010100").find("01012000"));
    EXPECT_EQ(20, s.recordLength);
    EXPECT_EQ(0u, Header('O').find("BC" + kFs + "000001" + kFs + "261226100000" + kFs));
    EXPECT_EQ("13.50", Header('Z'));
    EXPECT_EQ(197, s.recordLength);
    EXPECT_EQ("T4" + kFs, G().SettlementHeaderText);
    s.counterLine = "0001 2345678901234";
    EXPECT_NE(std::string::npos, Header('h').find("120101010191"));
    EXPECT_EQ(150, s.recordLength);
    G().SettlementHeaderText = "ABCDEFGHIJKLMNOPQRSTU";
    EXPECT_EQ("93" + kFs + "CDEFGHIJK" + "99" + "QRSTU" + "70" + "00000" + "261226" + "1000",
              Header('T').substr(0, 36))
        << "an empty pair of the slot text gives 99";
    EXPECT_EQ(0, s.passOption);
    EXPECT_EQ(550, s.recordLength);
    G().SettlementHeaderText = "T4" + kFs;
    const std::string zero = Header('0');
    EXPECT_EQ(112u, zero.size());
    EXPECT_EQ("1", zero.substr(0, 1));
    EXPECT_EQ("1226264", zero.substr(16, 7).substr(0, 6) + "4");
    EXPECT_EQ("DATAF001", G().SettlementHeaderText);
    EXPECT_EQ(228, s.recordLength);
}

struct FinishTest : SettleRecordsTest {
    // Finishes rec for processor p and gives the record.
    std::string Finish(char p, const std::string& rec) {
        Processor(p);
        s.settleBlock = rec;
        s.recordEmpty = rec.empty() ? -1 : 0;
        EXPECT_TRUE(FinishSettlementRecord(s));
        return s.settleBlock;
    }
};

TEST_F(FinishTest, ProcessorDHeaderTrailersAndCounts) {
    StoreFormatSetting(8, "MERCHANT0123456");
    s.todayKey = "261226";
    s.nowHHMMSS = "100000";
    s.sequenceText = "0042";
    s.netAbs = "1350";
    s.netSign = 1;
    s.recordCounter = -1;
    s.pending = -1;
    const std::string header = Finish('D', "");
    EXPECT_EQ("05", header.substr(0, 2));
    EXPECT_EQ(0, s.recordCounter);
    s.recordCounter = 3;
    s.pending = 0;
    const std::string batch = Finish('D', "");
    EXPECT_EQ("90", batch.substr(0, 2));
    EXPECT_EQ("00005+0000001350", batch.substr(62, 16));
    EXPECT_EQ(-1, s.pending);
    const std::string file = Finish('D', "");
    EXPECT_EQ("95 ", file.substr(0, 3));
    EXPECT_EQ("00007", file.substr(54, 5));
    EXPECT_EQ(0, s.pending);
}

TEST_F(FinishTest, LengthsPaddingAndSplits) {
    s.savedRecord = std::string(47, 'S');
    EXPECT_EQ(std::string(100, 'r') + s.savedRecord + std::string(88, ' '),
              Finish('5', std::string(100, 'r')));
    EXPECT_EQ("9", s.recordType);
    EXPECT_EQ(std::string(200, 'r') + s.savedRecord, Finish('5', std::string(200, 'r')));
    EXPECT_EQ(std::string(240, 'r'), Finish('5', std::string(240, 'r')));
    EXPECT_EQ("XX", s.recordType);

    s.recordCounter = 0;
    s.endOfBatch = 0;
    EXPECT_EQ(std::string(247, 'p'), Finish('p', std::string(247, 'p')));
    EXPECT_EQ("", s.continuation);
    EXPECT_EQ(std::string(247, 'p'), Finish('p', std::string(247, 'p') + "q"));
    EXPECT_EQ("q", s.continuation);

    s.batchCounter = 1;
    s.itemCount = 5;
    EXPECT_EQ("0002rec", Finish('s', "rec"));

    s.recordLength = 228;
    s.recordCounter = -1;
    EXPECT_EQ(228u, Finish('0', std::string(226, 'x')).size());
    EXPECT_EQ(0, s.recordCounter);
}

TEST_F(FinishTest, ProcessorIEndsWithAnUnframedEndOfTransmission) {
    s.savedRecord = "batch data";
    s.blockNumber = 0;
    const std::string block = Finish('I', "");
    ASSERT_EQ(3u + 128u + 1u, block.size());
    EXPECT_EQ(
        "\x01\x01\xfe"
        "batch data",
        block.substr(0, 13));
    EXPECT_EQ(std::string(118, ' '), block.substr(13, 118));
    unsigned sum = 0;
    for (unsigned char c : block.substr(3, 128)) sum = (sum + c) & 0xFFu;
    EXPECT_EQ(static_cast<char>(sum), block.back());
    EXPECT_EQ("\x04", s.savedRecord);
    EXPECT_EQ(std::string(1, '\x04'), Finish('I', ""));
    EXPECT_EQ(2, G().SettlementPhase);
}

TEST_F(FinishTest, ProcessorCTrailerCarriesTheCheckOfTheCoveredBytes) {
    s.checkValue = 0;
    StrCrc16Poly8005("123456789", s.checkValue);
    EXPECT_EQ(
        "\x03"
        "FEE8"
        "\x03\x0d",
        Finish('c', ""));
    EXPECT_EQ(17, G().MessageKind);
    EXPECT_EQ("", G().SettlementHeaderText);
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

struct FinishTrailerTest : testing::FilesTest {
    SettleModuleState s;
    std::string Finish(char p, const std::string& rec) {
        G().BatchProcessorCode = p;
        s.settleBlock = rec;
        s.recordEmpty = rec.empty() ? -1 : 0;
        EXPECT_TRUE(FinishSettlementRecord(s));
        return s.settleBlock;
    }
};

TEST_F(FinishTrailerTest, ProcessorVTrailerCarriesNoSign) {
    s.endOfBatch = -1;
    s.recordCounter = 2;
    s.todayMMDDYY = "122626";
    s.sequenceText = "0042";
    s.netTotal = "-1350";
    s.salesTotal = "-1350";
    s.creditTotal = "0";
    const std::string trailer = Finish('v', "");
    EXPECT_EQ(
        "T@@@@1226042"
        "000000005"
        "0000000000001350" +
            std::string(16, '0') + "0000000000001350",
        trailer);
    EXPECT_EQ("K1.Z", s.recordType);
    EXPECT_EQ(0, s.pending);
}

TEST_F(FinishTrailerTest, ProcessorsVkm3HeaderThenTrailer) {
    s.endOfBatch = 0;
    s.recordCounter = -1;
    s.passOption = -1;
    G().SettlementHeaderText = std::string(45, 'U');
    s.slotText2 = std::string(40, '2');
    EXPECT_EQ("JF0", Finish('V', "").substr(0, 3));
    EXPECT_EQ(0, s.recordCounter);
    s.endOfBatch = -1;
    s.txnCount = 7;
    s.netAbs = "1350";
    s.todayMMDDYY = "122626";
    s.sequenceText = "0042";
    EXPECT_EQ(
        "J501226"
        "00"
        "042"
        "000000007"
        "0000000000001350" +
            std::string(39, '0'),
        Finish('k', ""));
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

struct AnswerTest : testing::FilesTest {
    SettleModuleState* state = nullptr;
    void SetUp() override {
        FilesTest::SetUp();
        state = &SettleState();  // the run's own state, as the chain entries find it
        SettleModuleState& s = *state;
        SetMessage(5, "ERROR");
        SetMessage(104, "NO ANSWER");
        SetMessage(542, "INP");
        s = SettleModuleState{};
        s.outputBase = root;
        s.passOk = -1;
        s.pending = -1;
        s.recordLength = 500;
        std::ofstream(root + "INP", std::ios::binary) << "\"12-26-2026\"\r\n";
    }
    void Status(const std::string& text) {
        G().ExtensionValue3 = text;
        G().ExtensionValue3Length = static_cast<std::int32_t>(text.size());
    }
    std::string StatusNow() const {
        return StrLeft(G().ExtensionValue3, G().ExtensionValue3Length);
    }
};

TEST_F(AnswerTest, ProcessorTSendsThePassAgainThreeTimesThenGivesUp) {
    SettleModuleState& s = *state;
    G().BatchProcessorCode = 'T';
    G().SettleProcessorLetters[0] = 'T';  // the pass slot's processor, taken again at each start
    for (std::int32_t restart = 1; restart <= 3; ++restart) {
        s.pending = 0;
        Status("");
        G().ProgramChain.clear();
        EXPECT_FALSE(AnswerToRecord(s)) << restart;
        EXPECT_EQ(restart, s.retryCounter);
        EXPECT_EQ(0u, G().ProgramChain.find("C SC")) << "the header goes out again";
    }
    s.pending = 0;
    Status("");
    EXPECT_TRUE(AnswerToRecord(s));
    EXPECT_EQ("NO ANSWER", StatusNow());
}

TEST_F(AnswerTest, AnAnswerWithTheErrorWordInItsFirstNinePlacesIsNotTaken) {
    SettleModuleState& s = *state;
    // Training: processor Y takes any answer it looks at, and its first one starts the count.
    G().BatchProcessorCode = 'Y';
    G().TrainingMode = 1;
    const struct {
        std::string answer;
        bool taken;
    } kCases[] = {
        {"ERROR", false}, {"12345678ERROR", false}, {"123456789ERROR", true}, {"OK", true},
        {"", true},       {"ERRORERROR", false},    {"ERRO", true},
    };
    for (const auto& c : kCases) {
        s.passOk = -1;
        s.pending = -1;
        s.recordCounter = -1;
        Status(c.answer);
        EXPECT_EQ(c.taken, AnswerToRecord(s)) << c.answer;  // not taken: the pass fails
        EXPECT_EQ(c.taken ? 0 : -1, s.recordCounter) << c.answer;
    }
    G().TrainingMode = 0;
}

TEST_F(AnswerTest, AcceptedAnswersAreClearedOthersEndTheLoop) {
    SettleModuleState& s = *state;
    const std::string y =
        std::string(16, 'a') + "007" + std::string(22, 'b') + "PREFX" + std::string(5, 'c') + "E";
    std::string yAccepted = y;
    yAccepted[51] = 'X';
    const struct {
        char processor;
        std::int32_t extended;
        std::string answer, left;
    } kCases[] = {
        {'E', 0, "OK", ""},       {'E', 0, "OK ", "OK "},     {'Y', -1, y, y},
        {'Y', -1, yAccepted, ""}, {'u', 0, "A 901 GOOD", ""}, {'0', 0, "00B", "00B"},
    };
    for (const auto& c : kCases) {
        G().BatchProcessorCode = c.processor;
        G().SettlementPhase = -1;
        s.extendedFormat = c.extended;
        s.recordCounter = -1;
        s.pending = -1;
        s.recordPrefix.clear();
        Status(c.answer);
        EXPECT_TRUE(AnswerToRecord(s));
        EXPECT_EQ(c.left, StatusNow()) << c.processor << " " << c.answer;
        if (c.processor == 'Y' && c.left.empty()) {
            EXPECT_EQ("PREFX", s.recordPrefix) << "the first accepted answer of the pass";
            EXPECT_EQ(0, s.recordCounter);
        }
    }
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

TEST_F(AnswerTest, AClosingRecordTakenWithoutAWordIsBuiltTwiceThenThePassFails) {
    SettleModuleState& s = *state;
    G().BatchProcessorCode = '0';
    G().SettlementHeaderText = "DATAF002";
    s.endOfBatch = -1;
    s.recordCounter = 3;
    s.savedRecord = "3";
    for (int closing = 1; closing <= 2; ++closing) {
        G().ProgramChain.clear();
        Status("");  // the host takes the record and says nothing
        SettlementRecords('C');
        EXPECT_EQ(kRecordsQueued, s.queued) << closing;
        EXPECT_EQ(" 3", G().SendText) << closing;
        EXPECT_EQ("DATAF003", G().SettlementHeaderText);
    }
    G().ProgramChain.clear();
    Status("");
    SettlementRecords('C');
    EXPECT_NE(kRecordsQueued, s.queued);
    EXPECT_EQ(0, s.passOk);
    EXPECT_EQ(0, s.hostResult);
    EXPECT_EQ("NO ANSWER", StatusNow());
}

}  // namespace
}  // namespace zov
