// Settlement detail records laid out from tables, as golden records.
#include "program/settle_layouts.h"

#include <algorithm>
#include <array>

#include "files_test_support.h"
#include "record/field_values.h"

namespace zov {
namespace {

using testing::FilesTest;

// One keyed sale of 10.00 with its working values set as the builder leaves them.
struct LayoutTest : FilesTest {
    SettleModuleState s;
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.FormKind = 1;
        g.CardSwiped = 0;
        g.AmountFieldIndex = 2;
        g.ResponseFieldIndex = 3;
        g.FormFieldTotal = 7;
        s.account = "4111111111111111";
        s.expiry = "2512";
        s.dateMMDDYY = "061597";
        s.timeKey = "143000";
        s.totalCents = "1000";
        s.approval = "123456";
        s.passSlot = 0;
    }
    std::string Record(char processor) {
        s.settleBlock = "kept:";
        EXPECT_TRUE(LayoutDetailRecord(s, processor));
        return s.settleBlock.substr(5);
    }
    // The tail between the approval and the record end.
    std::string Tail() {
        const std::string r = Record('s');
        return r.substr(44, r.size() - 45);
    }
};

TEST_F(LayoutTest, ProcessorsLowerAndUpperSDetailRecords) {
    EXPECT_EQ(
        "0"
        "4111111111111111"
        "2512"
        "061597"
        "1430"
        "0001000"
        "123456"
        "\x0b",
        Record('s'));
    EXPECT_EQ(
        "0"
        "4111111111111111         "
        "2512"
        "061597"
        "1430"
        "0001000"
        "123456"
        "\x0b",
        Record('S'));
    G().FormKind = 4;
    G().CardSwiped = -1;
    s.account = "41111111111111112222";
    EXPECT_EQ(
        "1"
        "4111111111111111"
        "2512"
        "061597"
        "1430"
        "0001000"
        "123456"
        "\x1c",
        Record('s'))
        << "a longer account is cut to 16";
    EXPECT_FALSE(LayoutDetailRecord(s, 'Z'));
}

// The layer itself: a joined record longer than the room it is joined in, a value that does
// not fit in what is left of it, and every length of a value written over a prepared record.
TEST_F(LayoutTest, LongRecordsAndEveryValueLength) {
    s.track1 = std::string(470, 'a');
    s.track2 = std::string(30, 'b');
    s.ps2000 = std::string(1000, 'c');
    constexpr std::array<LayoutField, 4> joined = {{
        {&SettleModuleState::track1, LayoutFill::AsStored, 0, 0},
        {&SettleModuleState::track2, LayoutFill::AsStored, 0, ','},
        {&SettleModuleState::ps2000, LayoutFill::AsStored, 0, ','},
        {&SettleModuleState::expiry, LayoutFill::Right, 6, ','},
    }};
    const LayoutValues v{s, 'x', {}, {}, {}};
    Str out = "kept:";
    LayOutOnto(out, joined, v);
    EXPECT_EQ("kept:" + s.track1 + "," + s.track2 + "," + s.ps2000 + ",  2512", out);

    constexpr std::array<LayoutField, 3> over = {{
        {&SettleModuleState::track1, LayoutFill::AsStored, 12, 0, 5},
        {"xyz", LayoutFill::AsStored, 5, 0, 28},  // cut at the record's end
        {"q", LayoutFill::AsStored, 1, 0, 31},    // past it: nothing
    }};
    for (std::size_t n = 0; n <= 20; ++n) {
        s.track1 = std::string("0123456789ABCDEFGHIJ").substr(0, n);
        Str record(30, '.');
        LayOutOver(record, over, v);
        Str expected(30, '.');
        expected.replace(4, std::min<std::size_t>(n, 12), s.track1.substr(0, 12));
        expected.replace(27, 3, "xyz");
        EXPECT_EQ(expected, record) << n;
    }
}

TEST_F(LayoutTest, ThePs2000DataIsRearrangedForTheHost) {
    s.ps2000 =
        "ABC"
        "DEFGHIJKLMNOPQR"
        "STUV"
        "W";  // 1-3, 4-18, 19-22, 23
    s.firstStored = "1000";
    G().ExtensionValue3 = "AUTHORIZATION 00123456";  // its 13th character is "N"
    EXPECT_EQ(
        "N"
        "ABC"
        "0001000"
        "STUV"
        "DEFGHIJKLMNOPQR",
        Record('s').substr(44, 30));
    s.passSlot = 1;
    EXPECT_EQ(
        "b"
        "DEFGHIJKLMNOP"
        "0001000"
        "C"
        "U"
        "B",
        Record('s').substr(44, 24));
}

TEST_F(LayoutTest, SlotThreeCarriesTheIndustryTail) {
    auto& g = G();
    s.passSlot = 3;
    g.FieldTypes[5] = 2, g.FieldValueArray[5] = "06-15-1997";
    g.FieldTypes[6] = 2, g.FieldValueArray[6] = "06-18-1997";
    g.IndustryLodgingKind = 1;
    EXPECT_EQ(
        "11G"
        "97061597061"
        "G",
        Tail());
    g.FormKind = 3;
    EXPECT_EQ(
        "112"
        "97061597061"
        "2",
        Tail())
        << "no stay text found";
    g.IndustryLodgingKind = 0;
    g.IndustryFoodOrBar = -1;
    s.secondCents = "150";
    EXPECT_EQ("12 0000150", Tail());
    SetMessage(413, "BAR");
    g.FieldValueArray[0] = "the bar";
    EXPECT_EQ("12B0000150", Tail());
    g.IndustryFoodOrBar = 0;
    EXPECT_EQ("10", Tail());
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

struct LayoutTTest : LayoutTest {
    void SetUp() override {
        LayoutTest::SetUp();
        s.savedRecord = std::string(19, 'H') + "PAD";
        s.dateMMDDYY = "061597";
        s.sequenceNumber = "000017";
        s.firstStored = "1000";
        auto& g = G();
        g.ThirdAmountFieldIndex = -1;
        g.CardTypeSlot = 0;
        g.StrStore5x12Tables[1][0] = std::string(20, 'x') + "ABCDEFGHIJKLMNOPQR";
    }
};

TEST_F(LayoutTTest, StandardRecordsByClassAndApproval) {
    const std::string head = std::string(19, 'H') + "0";
    const std::string body =
        "4111111111111111"
        "0615"
        "00001000"
        "0017"
        "0000";
    const struct {
        std::int32_t cls;
        const char* approval;
        std::string expected;
    } kCases[] = {
        {4, "123456", head + "6" + body + "000000"},
        {1, "", head + "5" + body + "000000"},
        {3, "", head + "5" + body + "      "},
        {1, "1234", head + "5" + body + "  1234"},
    };
    for (const auto& c : kCases) {
        G().FormKind = c.cls;
        s.approval = c.approval;
        EXPECT_EQ(c.expected, Record('T')) << c.cls << " " << c.approval;
    }
}

TEST_F(LayoutTTest, ReferenceDataFromTheStoredResponse) {
    auto& g = G();
    s.passOption = -1;
    const auto reference = [&](const std::string& response) {
        g.ExtensionValue3 = response;
        g.ExtensionValue3Length = static_cast<std::int32_t>(response.size());
        return Record('T').substr(63);
    };
    EXPECT_EQ(std::string(31, 'R') + "00001000", reference("AB\x1c" + std::string(40, 'R')));
    EXPECT_EQ("", reference(std::string(40, 'R'))) << "no separator, no reference";
    g.CardTypeSlot = 1;
    std::string long405 = "405" + std::string(97, '.');
    long405[65] = 'N';
    long405[89] = 'Y';
    long405[90] = 'Z';
    EXPECT_EQ("YZ00001000", reference(long405));
    long405[65] = '.';
    EXPECT_EQ(long405.substr(65, 29) + "00" + "00001000", reference(long405));
    EXPECT_EQ("  00001000", reference("405" + std::string(57, '.'))) << "start beyond the text";
}

TEST_F(LayoutTTest, SignaturePadRecordReplacesTheBlock) {
    G().DeviceType = 4;
    s.settleBlock = "old";
    LayoutDetailRecord(s, 'T');
    const std::string fs = "\x1c";
    EXPECT_EQ(std::string(19, 'H') + "PAD" +
                  "0"
                  "5"
                  "8"
                  "00001000"
                  "0017"
                  "4"
                  "00"
                  "00" +
                  "4111111111111111 2512" + fs + fs + "ABCDEFGHIJKLMNOPQR" +
                  std::string(6, '\x1c') + fs + "123456" + fs + "0615" + fs + fs,
              s.settleBlock);
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

TEST_F(LayoutTest, ProcessorPRecordCountsOneMessage) {
    s.sequenceNumber = "000017";
    s.messageCount = 0;
    const std::string fs = "\x1c";
    EXPECT_EQ("4111111111111111" + fs + "1000" + fs +
                  "S01"
                  "123456"
                  " "
                  "061597"
                  "1430"
                  "0017" +
                  fs + "\x1e",
              Record('P'));
    EXPECT_EQ(1, s.messageCount);
    G().FormKind = 5;
    G().CardSwiped = -1;
    EXPECT_EQ(fs + "S42", Record('P').substr(21, 4)) << "a swiped card with only track 2";
}

TEST_F(LayoutTest, ProcessorQRecordAndItsAddendum) {
    auto& g = G();
    g.FormKind = 4;
    s.totalCents = "1234";
    s.recordCounter = 7;
    s.cmtField = s.ad1Field = s.cmrField = -1;
    ASSERT_TRUE(LayoutDetailRecord(s, 'q'));
    const std::string record = s.settleBlock;  // the block holds this record alone
    ASSERT_EQ(80u, record.size()) << record;
    EXPECT_EQ(
        "5"
        "4111111111111111"
        "061597"
        "000123D"
        "R"
        "00"
        "000007",
        record.substr(0, 39));
    EXPECT_EQ('D', record[79]) << "no billing address 2: an addendum follows";
    EXPECT_EQ("6CT" + std::string(30, ' ') + "000123D" + std::string(40, ' '), s.continuation);

    g.FieldValueArray[5] = "12 MAIN";
    g.FieldValueArray[6] = "CUSTOMER REFERENCE 1";
    s.ad1Field = 5;
    s.cmrField = 6;
    s.continuation = "kept";
    ASSERT_TRUE(LayoutDetailRecord(s, 'q'));
    const std::string withAddress = s.settleBlock;
    EXPECT_EQ("12 MCUSTOMER REFEREN", withAddress.substr(39, 20));
    EXPECT_EQ(' ', withAddress[79]);
    EXPECT_EQ("kept", s.continuation);
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

struct LayoutRTest : LayoutTest {
    const std::string fs = "\x1c";
    void SetUp() override {
        LayoutTest::SetUp();
        auto& g = G();
        g.ThirdAmountFieldIndex = -1;
        g.FormFieldTotal = 4;  // no field after the amount and approval fields
        g.FieldValueArray[1] = "  REF12345678 ";
        g.FieldValueArray[2] = "10.00";
        g.ExtensionValue6 = "000017";
        s.sequenceText = "0042";
        s.statusLetter = "A";
    }
    std::string RecordR() {
        EXPECT_TRUE(LayoutDetailRecord(s, 'r'));
        return s.settleBlock;
    }
};

TEST_F(LayoutRTest, CardDataAsReadAndTheShortReference) {
    EXPECT_EQ(fs + "4111111111111111" + fs + "2512" + fs + "10.00" + fs + "REF12345" + fs +
                  "2"
                  "017"
                  "0" +
                  fs + "3",
              RecordR())
        << "a keyed card; no data part";
    s.track1 = "B4111 1111 1111 1111^DOE/JOHN Q^2512101";
    s.statusLetter = "V";
    EXPECT_EQ(fs + "B4111111111111111^DOE/JOHN Q^2512101" + fs + "10.00" + fs + "REF12345" + fs +
                  "2"
                  "017"
                  "1" +
                  fs + "3",
              RecordR());
}

TEST_F(LayoutRTest, DataPartsByMerchantTypeWithThePassOption) {
    auto& g = G();
    g.FormatSettings[31] = "..";  // the decimal point of amounts read and shown
    s.passOption = -1;
    s.cents = "1000";
    s.secondCents = "150";
    s.firstStored = "1000";
    g.FieldValueArray[0] = "TABLE 4 ";
    g.IndustryFoodOrBar = -1;
    EXPECT_EQ("2" + fs + "10.00" + fs + "" + fs + "0.00" + fs + "1.50" + fs + fs + "TABLE 4 " + fs,
              RecordR().substr(44))
        << "empty CMU and CMV: the amount stands for CMU";
    g.IndustryFoodOrBar = 0;
    s.ps2000 =
        "A00"
        "123456789012345"
        "VVVV"
        "W";
    s.approval = "123456X";
    EXPECT_EQ("6" + fs + fs + fs + fs + fs + fs + fs + fs + fs + fs + fs + "A" + fs +
                  "123456789012345" + fs + "X" + fs + "10.00" + fs,
              RecordR().substr(44))
        << "ten coded fields, ZIP and ADD always empty";
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

struct LayoutGTest : LayoutTest {
    void SetUp() override {
        LayoutTest::SetUp();
        auto& g = G();
        g.FormKindC = -1;
        g.CardTypeSlot = 0;
        s.dateKey = "970615";
        s.timeKey = "143000";
        s.sequenceNumber = "000017";
        s.secondCents = "0";
        s.secondStored = "0";
        s.slotValue = "ABCDEFGHIJKLMNOP";
        s.industry[5] = "FOLIO9";
        s.ps2000 = std::string(23, ' ');
        s.approval = "123456A";
    }
    // The record's comma-separated items.
    std::vector<std::string> Items() {
        s.settleBlock.clear();
        EXPECT_TRUE(LayoutDetailRecord(s, 'g'));
        std::vector<std::string> items(1);
        for (char c : s.settleBlock)
            if (c == ',')
                items.emplace_back();
            else
                items.back() += c;
        return items;
    }
    void Status(const std::string& text) {
        G().ExtensionValue3 = text;
        G().ExtensionValue3Length = static_cast<std::int32_t>(text.size());
    }
};

TEST_F(LayoutGTest, RepliesFromTheStoredResponse) {
    const std::string fs = "\x1c";
    Status("P1" + fs + "P2" + fs + "P3" + fs + "P4" + fs + "P5" + fs + "261227235959ABC");
    auto items = Items();
    ASSERT_EQ(19u, items.size()) << s.settleBlock;
    EXPECT_EQ("P4", items[7]);
    EXPECT_EQ("P3", items[8]);
    EXPECT_EQ("ABC", items[9]);
    EXPECT_EQ("261227235959", items[11]) << "the sixth part's date and time";
    EXPECT_EQ("", items[12]) << "23 blank PS/2000 characters give no tags";
    EXPECT_EQ("A", items[14]);
    EXPECT_EQ("000017", items[15]);
    EXPECT_EQ("DEFG", items[16]);
    EXPECT_EQ(3, s.messageCount);

    Status("A" + fs + "B" + fs + "C");
    items = Items();
    EXPECT_EQ("0000", items[7]);
    EXPECT_EQ("0000", items[8]);
    EXPECT_EQ("", items[9]);
    EXPECT_EQ("C", G().ExtensionValue3) << "the walked parts leave the status text";

    G().FormKind = 2;
    Status("A" + fs + "B" + fs + "C" + fs + "D");
    items = Items();
    EXPECT_EQ("0000", items[7]);
    EXPECT_EQ(7, G().ExtensionValue3Length) << "class 2 is not walked";
}

TEST_F(LayoutGTest, DebitRecordsCarryTheExtraAmountAndTheApproval) {
    auto& g = G();
    g.FormKindC = 0;
    g.FormKindD = -1;
    s.totalCents = "1000";
    s.extraCents = "500";
    g.FieldValueArray[0] = "STORE12";
    const auto items = Items();
    ASSERT_EQ(15u, items.size()) << s.settleBlock;
    EXPECT_EQ("1500", items[4]);
    EXPECT_EQ("500", items[5]);
    EXPECT_EQ("970615143000", items[9]);
    EXPECT_EQ("000017", items[10]);
    EXPECT_EQ("123456", items[11]);
    EXPECT_EQ("", items[12]);
    EXPECT_EQ("STOR", items[13]);
    EXPECT_EQ("", items[14]) << "no industry text";
}

TEST_F(LayoutGTest, Ps2000TagsAndIndustryText) {
    auto& g = G();
    s.ps2000 =
        "A"
        "  "
        "123456789012345"
        "VVVV"
        " ";
    EXPECT_EQ("aAb123456789012345cVVVV", Items()[12]);
    g.IndustryMailOrder = -1;
    EXPECT_EQ("cFOLIO9kFOLIO9", Items()[13]);
    g.CardTypeSlot = 1;
    EXPECT_EQ("", Items()[13]);
    g.IndustryMailOrder = 0;
    g.CardTypeSlot = 3;
    EXPECT_EQ("dFOLIO9", Items()[13]) << "a retail merchant on slot 3";
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

struct LayoutYTest : LayoutTest {
    void SetUp() override {
        LayoutTest::SetUp();
        s.recordPrefix = "PREFX";
        s.sequenceNumber = "000017";
        s.secondCents = "0";
        s.dateKey = "970615";
        s.industry[1] = "061597";
        s.industry[2] = "061897";
        s.industry[7] = "000012";
        G().CardTypeSlot = 0;
    }
    std::string RecordY() {
        EXPECT_TRUE(LayoutDetailRecord(s, 'Y'));
        return s.settleBlock;
    }
};

TEST_F(LayoutYTest, FixedLayoutWithTheLodgingAddendum) {
    auto& g = G();
    g.IndustryLodgingKind = 1;
    const std::string head =
        "PREFX"
        "00017"
        "SA"
        "02"
        "4111111111111111   "
        "0001000"
        "0000000000"
        "123456"
        "3"
        "0000000"
        "970615"
        "1430";
    EXPECT_EQ(head +
                  "030"
                  "0270004"
                  "02N"
                  "1061597061897"
                  "1000012",
              RecordY());
    g.IndustryLodgingKind = 0;
    EXPECT_EQ(head + "000", RecordY()) << "a retail merchant has no addendum";
    g.CardTypeSlot = 5;
    g.FormKind = 4;
    EXPECT_EQ("CC05", RecordY().substr(10, 4));
    s.ps2000 = "@PS";
    EXPECT_EQ("000@@PS", RecordY().substr(head.size())) << "data starting with @ goes whole";
    G().FieldCodeList = "CMI,";
    G().FieldValueArray[0] = "INV4X";
    EXPECT_EQ("0000000017", RecordY().substr(40, 10)) << "an invoice with a letter: the sequence";
    G().FieldValueArray[0] = "  4242";
    EXPECT_EQ("0000004242", RecordY().substr(40, 10));
}

TEST_F(LayoutYTest, SeparatorLayoutOfTheFormatOptionX) {
    s.extendedFormat = -1;
    s.recordCounter = 3;
    const std::string fs = "\x1c";
    EXPECT_EQ(
        "966"
        "PREFX"
        "0000000000"
        "05"
        "4111111111111111" +
            fs +
            "0615"
            "0001000"
            "00003"
            "123456"
            "0000000" +
            fs +
            "000000"
            "1"
            "040",
        RecordY());
    s.ps2000 = std::string(23, 'P') + "REST";
    s.secondStored = "200";
    EXPECT_EQ(fs + fs + std::string(23, 'P') + "0000200" + "REST", RecordY().substr(77))
        << "an empty addendum between two separators";
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

TEST_F(LayoutTest, ProcessorsNAndBShortRecords) {
    auto& g = G();
    g.FieldValueArray[2] = "10.00";
    g.HostTxnCode = "11";
    g.CurrentProcessorCode = 'V';
    g.CardTypeSlot = 9;
    s.dateMMDDYY = "021597";
    const std::string fs = "\x1c";
    s.settleBlock.clear();
    ASSERT_TRUE(LayoutDetailRecord(s, 'N'));
    EXPECT_EQ(fs + "4111111111111111,10.00,@01,123456,,046", s.settleBlock)
        << "slot 9 sends 11 as 01; the day of the year of 02-15";
    g.FormKind = 4;
    g.CardSwiped = -1;
    g.Track1Present = -1;
    g.CardTypeSlot = 0;
    s.settleBlock.clear();
    LayoutDetailRecord(s, 'b');
    EXPECT_EQ(fs + "4111111111111111,10.00,W11,123456,,TXX", s.settleBlock);
    g.CurrentProcessorCode = 'N';
    g.ExtensionValue3 = "APPROVED 123 OK";
    s.settleBlock.clear();
    LayoutDetailRecord(s, 'b');
    EXPECT_EQ("123", s.settleBlock.substr(s.settleBlock.size() - 3));
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

TEST_F(LayoutTest, ProcessorYLowerRecordsAfterTheSequenceNumber) {
    auto& g = G();
    g.AccountFieldIndex = 0;
    g.FieldValueArray[0] = "4111111111111111";
    g.FieldValueArray[1] = "INV";
    g.ThirdAmountFieldIndex = -1;
    g.ExtensionValue3 = "00A" + std::string(8, '.') +
                        "031597"
                        "101500";
    g.ExtensionValue3Length = static_cast<std::int32_t>(g.ExtensionValue3.size());
    s.sequenceNumber = "000017";
    s.recordCounter = 3;
    s.cents = "1000";
    s.secondStored = "0";
    s.ps2000 = "PS";
    s.approval = "123456A";
    s.statusLetter = "A";
    const std::string fs = "\x1c";
    s.settleBlock.clear();
    ASSERT_TRUE(LayoutDetailRecord(s, 'y'));
    const std::string first = s.settleBlock;
    EXPECT_EQ(
        "000017"
        "\x1e"
        "5"
        "0315"
        "1015"
        "0"
        "AA"
        " "
        "@"
        "4111111111111111" +
            fs + "3" + fs + "123456A" + fs + "0411111INV00" + fs + "1000" + fs + "0" + fs + "PS" +
            fs,
        first)
        << "the first record of a block starts with the sequence number";
    g.FormKind = 4;
    ASSERT_TRUE(LayoutDetailRecord(s, 'y'));
    EXPECT_EQ(
        "\x1e"
        "6",
        s.settleBlock.substr(first.size(), 2))
        << "class 4: kind 6";
    EXPECT_EQ("9", s.settleBlock.substr(first.size() + 11, 1)) << "and response 9";
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

TEST_F(LayoutTest, ProcessorIFixedRecordInTheContinuationBuffer) {
    auto& g = G();
    g.FieldValueArray[0] = "AB";
    g.FieldValueArray[1] = "REF";
    g.ExtensionValue3 = "APPROVED 123456";
    g.ExtensionValue3Length = 15;
    s.cents = "1000";
    s.secondCents = "150";
    const struct {
        const char* code;
        const char* head;
    } kCases[] = {{"12", "22"}, {"1X", "20"}, {"03", "23"}};
    for (const auto& c : kCases) {
        g.HostTxnCode = c.code;
        s.settleBlock = "kept";
        ASSERT_TRUE(LayoutDetailRecord(s, 'I'));
        const std::string expected = std::string(c.head) + "4111111111111111" + "2512" +
                                     "001000"
                                     "123456" +
                                     "REF" + " " + "AB" + " " + "000150" + std::string(17, ' ');
        EXPECT_EQ(expected, s.continuation) << c.code;
        EXPECT_EQ("kept" + expected, s.settleBlock);
    }
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

TEST_F(LayoutTest, ProcessorEMessagesTwoToABlock) {
    auto& g = G();
    const std::string fs = "\x1c";
    g.AccountFieldIndex = 0;
    g.ExpiryFieldIndex = 1;
    g.FieldValueArray[0] = "4111111111111111";
    g.FieldValueArray[1] = "2512";
    g.HostTxnCode = "11";
    g.CardTypeSlot = 4;
    g.CardTypeCode = "DC";
    s.cents = "1000";
    s.sequenceText = "0042";
    s.sequenceNumber = "000017";
    s.slotText4 = "T4";
    s.messageCount = 0;
    std::string response;
    for (int part = 1; part <= 6; ++part) response += "P" + std::to_string(part) + fs;
    g.ExtensionValue3 = response + "030198" + fs + "120000" + fs + "REST";
    g.ExtensionValue3Length = static_cast<std::int32_t>(g.ExtensionValue3.size());
    s.settleBlock.clear();
    ASSERT_TRUE(LayoutDetailRecord(s, 'E'));
    const std::string message =
        "11"
        "1"
        "5"
        "0" +
        fs + "0042" + fs + "017" + fs + "4111111111111111=2512" + fs + "00001000" + fs + "123456" +
        fs + "030198" + fs + "120000" + fs + std::string(30, ' ') + fs + "\x1e";
    EXPECT_EQ(message, s.settleBlock) << "the response's seventh and eighth parts";
    ASSERT_TRUE(LayoutDetailRecord(s, 'E'));
    EXPECT_EQ(message + "T4" + fs + message, s.settleBlock) << "the upload name before the second";
    EXPECT_EQ(2, s.messageCount);
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

struct LayoutFTest : LayoutTest {
    void SetUp() override {
        LayoutTest::SetUp();
        auto& g = G();
        g.ThirdAmountFieldIndex = -1;
        g.FieldValueArray[2] = "10.00";
        g.CardTypeCode = "VI";
        g.CardTypeSlot = 0;
        s.savedRecord =
            "2"
            "\x1c"
            "003"
            "REST";
        s.recordCounter = 1;
        s.headerNumber = 100;
        s.statusLetter = "A";
        s.sequenceNumber = "000017";
        g.FormFieldTotal = 4;
        G().ExtensionValue3.clear();
        G().ExtensionValue3Length = 0;
    }
    std::string RecordF(char processor) {
        s.settleBlock.clear();
        EXPECT_TRUE(LayoutDetailRecord(s, processor));
        EXPECT_EQ(s.continuation, s.settleBlock);
        return s.settleBlock;
    }
};

TEST_F(LayoutFTest, HeadTailAndRecordNumberCode) {
    s.kindSX = true;
    const std::string head =
        "F"
        "003"
        "001"
        "100"
        "        4111111111111111"
        "1"
        "00010.00"
        "A"
        "VI"
        "123456"
        "3"
        "2"
        "143000"
        "061597"
        "11";
    EXPECT_EQ(head +
                  "000017"
                  "01",
              RecordF('n'))
        << "no tip, SX: sequence number and 01";
    G().CardTypeSlot = 3;
    const std::string h3 = RecordF('h');
    EXPECT_EQ("118", h3.substr(7, 3));
    EXPECT_EQ("AE", h3.substr(44, 2));
    EXPECT_EQ("000017" + std::string(20, '0'), h3.substr(68));
    s.passOption = -1;
    const std::string fs = "\x1c";
    G().ExtensionValue3 = "00" + fs + "X" + "REPLYPIECE12345" + "MORE";
    G().ExtensionValue3Length = static_cast<std::int32_t>(G().ExtensionValue3.size());
    const std::string withReply = RecordF('h');
    EXPECT_EQ("133", withReply.substr(7, 3));
    EXPECT_EQ("REPLYPIECE12345", withReply.substr(withReply.size() - 15));
    G().ExtensionValue3 = "00" + fs + "N" + "REPLYPIECE12345" + "MORE";
    EXPECT_EQ("118", RecordF('h').substr(7, 3)) << "N after the separator: no piece";
}

TEST_F(LayoutFTest, CopiedFieldsByType) {
    auto& g = G();
    g.FormFieldTotal = 7;
    g.FieldTypes[4] = 0, g.FieldMaxLengths[4] = 5, g.FieldValueArray[4] = "42";
    g.FieldTypes[5] = 2, g.FieldMaxLengths[5] = 10, g.FieldValueArray[5] = "06-18-1997";
    g.FieldTypes[6] = 1, g.FieldMaxLengths[6] = 4, g.FieldValueArray[6] = "AB";
    const std::string record = RecordF('L');
    EXPECT_EQ(
        "00042"
        "061897"
        "  AB",
        record.substr(68));
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

TEST_F(LayoutTest, ProcessorPLowerRecordAndItsIndustryGroup) {
    auto& g = G();
    const std::string fs = "\x1c", gs = "\x1d";
    g.FieldValueArray[0] = "TABLE 42";
    g.FieldValueArray[1] = "SERVER 7";
    g.FieldValueArray[2] = "10.00";
    g.FormatSettings[31] = "..";
    g.CardTypeSlot = 2;
    g.CardTypeCode = "MC";
    g.IndustryFoodOrBar = -1;
    StoreFormatSetting(9, "ABCDEFG");
    s.recordCounter = 4;
    s.cents = "1000";
    s.secondCents = "150";
    s.statusLetter = "A";
    s.settleBlock.clear();
    ASSERT_TRUE(LayoutDetailRecord(s, 'p'));
    EXPECT_EQ(
        "004"
        "4111111111111111" +
            fs +
            "2512"
            "1"
            " "
            "1000" +
            fs +
            "A"
            "MC"
            "123456"
            "2"
            "2"
            "143000"
            "061597"
            "ABCD" +
            gs + "1000" + fs + "0" + fs + "150" + fs + "TABLE " + fs + "SERVER" + "\x1e",
        s.settleBlock);
    g.IndustryFoodOrBar = 0;
    g.CardTypeSlot = 1;
    s.ps2000 =
        "A"
        "00"
        "123456789012345"
        "VVVV"
        "W";
    s.settleBlock.clear();
    LayoutDetailRecord(s, 'p');
    EXPECT_EQ(gs + gs +
                  " 00123456789012345VVVVW"
                  "1000"
                  "\x1e",
              s.settleBlock.substr(s.settleBlock.size() - 30));
    s.ps2000 =
        "A"
        "00" +
        std::string(15, '0') +
        "VVVV"
        "W";
    s.settleBlock.clear();
    LayoutDetailRecord(s, 'p');
    EXPECT_EQ(
        "ABCD"
        "\x1e",
        s.settleBlock.substr(s.settleBlock.size() - 5))
        << "a transaction identifier of zeros adds no PS/2000 data";
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

TEST_F(LayoutTest, ProcessorULowerRecordOnSlotsZeroAndThree) {
    auto& g = G();
    const std::string fs = "\x1c";
    g.FieldValueArray[2] = "10.00";
    g.FormatSettings[31] = "..";
    g.HostTxnCode = "11";
    g.CardTypeCode = "VI";
    g.CardTypeSlot = 3;
    g.ExtensionValue3 = "SHORT";
    g.ExtensionValue3Length = 5;
    s.recordCounter = 2;
    s.statusLetter = "A";
    s.sequenceNumber = "000017";
    s.settleBlock.clear();
    ASSERT_TRUE(LayoutDetailRecord(s, 'u'));
    const std::string tail =
        "00"
        "4"
        "000017" +
        std::string(20, '0');
    EXPECT_EQ(
        "000002"
        "F"
        "00000000"
        "11"
        "A"
        "0"
        "2"
        "4111111111111111" +
            fs +
            "2512"
            "10.00" +
            fs + fs + fs + fs +
            "061597"
            "143000"
            "123456"
            "VI"
            "000" +
            fs + fs + tail + "\x1e",
        s.settleBlock)
        << "slot 3: the reply text is FS alone, the code 000; the short status gives zeros";
    EXPECT_EQ(tail, s.continuation);

    g.CardTypeSlot = 1;
    g.ExtensionValue3 = "0123456789ABCDEFGHIJ" + fs + "TEXT" + fs + "CODE" + fs + "MORE";
    g.ExtensionValue3Length = static_cast<std::int32_t>(g.ExtensionValue3.size());
    s.firstStored = "1000";
    s.settleBlock.clear();
    LayoutDetailRecord(s, 'u');
    EXPECT_EQ("EFGHIJ" + fs + "T", s.settleBlock.substr(7, 8));
    EXPECT_NE(std::string::npos, s.settleBlock.find(fs + "TEXT" + fs + "10.00" + fs + fs));
    EXPECT_NE(std::string::npos, s.settleBlock.find("VI"
                                                    "CODE" +
                                                    fs + fs));
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

struct LayoutDTest : LayoutTest {
    void SetUp() override {
        LayoutTest::SetUp();
        auto& g = G();
        g.FormatSettings[31] = "..";
        g.HostTxnCode = "VI";
        g.CardTypeCode = "VS";
        g.FieldValueArray[0] = "CUSTOMER";
        g.FieldValueArray[5] = "5.00";
        s.cmsField = 5;
        s.cents = "10000";
        s.industry[9] = "7.00";
        s.dateKey = "970615";
        s.recordCounter = 0;
        s.industry[12] = "JOHN Q DOE";
    }
};

TEST_F(LayoutDTest, SlotTwoKeepsTheDetailInTheBlock) {
    G().CardTypeSlot = 2;
    ASSERT_TRUE(LayoutDetailRecord(s, 'D'));
    const std::string& d = s.settleBlock;
    ASSERT_EQ(160u, d.size());
    EXPECT_EQ(
        "10"
        "VI"
        "DI"
        "0101",
        d.substr(0, 10));
    EXPECT_EQ("4111111111111111", d.substr(15, 16));
    EXPECT_EQ(
        "00008800"
        "000500"
        "000700"
        "00010000"
        "00010000",
        d.substr(98, 36))
        << "net = 10000 - 500 - 700";
    EXPECT_EQ(1, s.recordCounter);
    EXPECT_EQ("JOHN", s.continuation.substr(3, 4));
    EXPECT_EQ("Q DOE", s.continuation.substr(18, 5));
}

TEST_F(LayoutDTest, SlotZeroWritesTheDetailAndSendsThePs2000Record) {
    Str name = root + "UPL";
    std::int32_t mode = kOpenWrite, status = 0;
    FileOpen(name, mode, s.uploadFile, status);
    ASSERT_EQ(0, status);
    G().CardTypeSlot = 0;
    s.ps2000 =
        "A00"
        "123456789012345"
        "VVVV"
        "W";
    s.firstStored = "10000";
    ASSERT_TRUE(LayoutDetailRecord(s, 'D'));
    FileClose(s.uploadFile);
    const std::string upload = Read("UPL");
    ASSERT_EQ(162u, upload.size());
    EXPECT_EQ(
        "10"
        "VI"
        "VS",
        upload.substr(0, 6));
    EXPECT_EQ("\r\n", upload.substr(160));
    EXPECT_EQ(
        "14"
        "1"
        "123456"
        "01"
        "3",
        s.settleBlock.substr(0, 12));
    EXPECT_EQ(
        "123456789012345"
        "VVVV"
        "00000010000",
        s.settleBlock.substr(17, 30));
    EXPECT_EQ(2, s.recordCounter);
    EXPECT_TRUE(s.outputFailure.empty());
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

// Processor "4": the sale of the fixture, card type "11", counter 1, an ordinary merchant.
struct Layout4Test : LayoutTest {
    void SetUp() override {
        LayoutTest::SetUp();
        auto& g = G();
        g.CardTypeCode = "11";
        g.PurchaseCardLevel3 = 0;
        g.PurchaseCardMode = 0;
        g.ExpiryFieldIndex = 1;
        g.FieldValueArray[1] = "2512";
        g.AccountFieldIndex = 0;
        s.cents = "1000";
        s.recordCounter = 1;
        s.sequenceNumber = "000042";
    }
    // A fixed-width record replaces the block.
    std::string Fixed() {
        EXPECT_TRUE(LayoutDetailRecord(s, '4'));
        return s.settleBlock;
    }
};

TEST_F(Layout4Test, MessageFlagsByEntryClassAndMenuKind) {
    auto& g = G();
    EXPECT_EQ(
        "\x1cn@F@"
        "\x1c"
        "11\x1c"
        "1000\x1c"
        "4111111111111111\x1c"
        "2512\x1c"
        "0615\x1c"
        "123456"
        "\x1c"
        "1",
        Record('4'));
    EXPECT_EQ(1, s.messageCount);
    g.FormKind = 4;
    EXPECT_EQ(
        "\x1cn@B@"
        "\x1c"
        "11\x1c"
        "1000\x1c"
        "4111111111111111\x1c"
        "2512\x1c"
        "0615"
        "\x1c"
        "1",
        Record('4'))
        << "a refund has no approval code";
    g.FormKind = 1;
    g.FormKindD = g.CardSwiped = -1;
    s.extraCents = "500";
    EXPECT_EQ(
        "\x1cr@FA"
        "T@@@\x1c"
        "13\x1c"
        "1500\x1c"
        "4111111111111111=2512\x1c"
        "0615\x1c"
        "123456"
        "\x1c"
        "1\x1c"
        "9\x1c"
        "000042",
        Record('4'))
        << "menu kind D adds the extra amount and codes the card type 13";
    EXPECT_EQ("13", g.CardTypeCode);
    s.extraCents.clear();
    g.CashBackFieldIndex = 5;
    g.CardTypeCode = "11";
    s.cents = "1000";
    s.totalCents = "1000";
    EXPECT_EQ(
        "\x1cr@FAT@@@\x1c"
        "11\x1c"
        "1000",
        Record('4').substr(0, 17));
    EXPECT_EQ(-1, g.CashBackFieldIndex);
}

TEST_F(Layout4Test, AFourCharacterThirdResponsePartReplacesTheMonthAndDay) {
    G().ExtensionValue3 =
        "APPROVED\x1c"
        "123456\x1c"
        "0412\x1c"
        "rest";
    const std::string r = Record('4');
    EXPECT_NE(std::string::npos, r.find("\x1c"
                                        "0412\x1c"))
        << r;
    EXPECT_EQ("041297", s.dateMMDDYY);
    G().ExtensionValue3 =
        "APPROVED\x1c"
        "123456\x1c"
        "04125\x1c";
    s.dateMMDDYY = "061597";
    Record('4');
    EXPECT_EQ("061597", s.dateMMDDYY);
}

TEST_F(Layout4Test, RestaurantAndLodgingParts) {
    auto& g = G();
    g.IndustryFoodOrBar = 1;
    s.secondCents = "200";
    s.cmsField = 4, g.FieldValueArray[4] = "SRVR9";
    s.cmtField = 5, g.FieldValueArray[5] = "T7";
    EXPECT_EQ(
        "\x1cnxF@"
        "\x1c"
        "11\x1c"
        "1000\x1c"
        "4111111111111111\x1c"
        "2512\x1c"
        "0615"
        "\x1c"
        "200\x1c"
        "SRV\x1c"
        "T7\x1c"
        "123456\x1c"
        "1",
        Record('4'));
    s.passSlot = 3;
    g.ThirdAmountFieldIndex = 3;
    EXPECT_EQ("\x1co`F@", Record('4').substr(0, 5)) << "slot 3 with a tip: no CMS/CMt, tip marker";
    g.IndustryFoodOrBar = 0;
    g.ThirdAmountFieldIndex = -1;
    s.passSlot = 0;
    s.cmsField = s.cmtField = -1;
    g.IndustryLodgingKind = 1;
    g.AmountFieldIndex = 2;
    g.FormFieldTotal = 8;
    g.FieldValueArray[3] = "ROOM1234";
    g.FieldValueArray[7] = "Xyz";
    s.industry[1] = "061597";
    s.industry[2] = "061897";
    EXPECT_EQ(
        "\x1cnGVP"
        "\x1c"
        "11\x1c"
        "1000\x1c"
        "4111111111111111\x1c"
        "2512\x1c"
        "0615"
        "\x1c"
        "0615\x1c"
        "X\x1c"
        "1234\x1c"
        "0618\x1c"
        "123456\x1c"
        "1\x1c"
        "91",
        Record('4'));
}

TEST_F(Layout4Test, ReplyDataOfAMailOrderMerchantWithThePassOption) {
    auto& g = G();
    g.IndustryMailOrder = 1;
    s.passOption = 1;
    s.firstStored = "1000";
    s.secondStored = "1000";
    s.industry[4] = "R";
    s.industry[10] = "ADD";
    const std::string reply50 = "X" + std::string(22, 'A') + std::string(27, 'B');
    g.ExtensionValue3 = "AUTH 123456 OKAYhead\x1c" + reply50;
    const std::string piece =
        std::string(22, 'A') + "B" + " " + "7" + "000000001000" + "000000001000";
    EXPECT_EQ(
        "\x1cn@N@"
        "\x1c"
        "13\x1c"
        "1000\x1c"
        "4111111111111111\x1c"
        "2512\x1c"
        "0615"
        "\x1cS" +
            piece +
            "S0ADD\x1c"
            "123456\x1c"
            "1",
        Record('4'));
    g.ExtensionValue3 = "AUTH 123456 OKAYhead\x1c" + reply50.substr(1);
    g.CardTypeCode = "11";
    EXPECT_EQ(std::string::npos, Record('4').find("\x1cS")) << "49 characters: no piece";
}

// Processor "4" with the merchant level: the fixed-width detail record and its addenda.
TEST_F(Layout4Test, FixedWidthDetailOfAMailOrderMerchant) {
    auto& g = G();
    g.PurchaseCardLevel3 = 1;
    g.IndustryMailOrder = 1;
    StoreFormatSetting(4, "1-800-555-0100");
    s.industry[5] = "INV42";
    const std::string r = Fixed();
    ASSERT_EQ(112u, r.size());
    EXPECT_EQ("13", r.substr(3, 2));
    EXPECT_EQ("00001000", r.substr(5, 8));
    EXPECT_EQ("4111111111111111   2512061597143000", r.substr(13, 35));
    EXPECT_EQ("123456", r.substr(73, 6));
    EXPECT_EQ("0001", r.substr(81, 4));
    EXPECT_EQ("00000000", r.substr(95, 8));
    EXPECT_EQ("01", r.substr(109, 2));
    EXPECT_EQ("Y", r.substr(111, 1));
    EXPECT_EQ(
        "D0100011"
        "8005550100"
        "INV42" +
            std::string(10, ' ') + "U20000Y\xff",
        s.continuation);
    g.FormKindD = g.CardSwiped = -1;
    const std::string d = Fixed();
    EXPECT_EQ("9", d.substr(97, 1));
    EXPECT_EQ("000042", d.substr(103, 6));
    EXPECT_EQ("01", d.substr(109, 2)) << "menu kind D still counts the D01 it does not send";
    EXPECT_EQ("N", d.substr(111, 1));
    EXPECT_EQ("", s.continuation);
}

TEST_F(Layout4Test, SignatureParts) {
    auto& g = G();
    g.PurchaseCardLevel3 = 1;
    g.DeviceType = 1;
    g.ExtensionValue5 = std::string(230, 'a') + std::string(230, 'b');
    const std::string r = Fixed();
    EXPECT_EQ("02", r.substr(109, 2));
    EXPECT_EQ(
        "S01"
        "0001"
        "0\x01"
        "00"
        "03"
        "230" +
            std::string(230, 'a') + "\xff" +
            "S01"
            "0001"
            "0\x01"
            "00"
            "03"
            "230" +
            std::string(230, 'b') + "\xff",
        s.continuation);
}

TEST_F(Layout4Test, ItemLineTotalOfTheFollowingItemRecord) {
    auto& g = G();
    g.PurchaseCardLevel3 = 1;
    g.FormFieldTotal = 5;
    const std::array<std::pair<std::int32_t, const char*>, 5> kFields = {
        {{50, ""}, {10, "0000000003"}, {14, ""}, {10, "0000001999"}, {30, "1"}}};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        g.FieldTypes[i] = 1;
        g.FieldMaxLengths[i] = kFields[i].first;
        g.FieldValueArray[i] = kFields[i].second;
    }
    Fixed();  // the detail: one item follows
    s.pendingItem = 1;
    const std::string item = Fixed();
    EXPECT_EQ("VP30001001", item.substr(0, 10));
    EXPECT_EQ(
        "000000000060"
        "1",
        item.substr(item.size() - 13));
}

// Slot 1 of a purchase-card merchant: the MasterCard summary after the detail record and an
// MP2 record per item line, both with the set file's yes/no value.
TEST_F(Layout4Test, MasterCardSummaryAndItemLinesOnSlotOne) {
    auto& g = G();
    g.PurchaseCardLevel3 = 1;
    g.PurchaseCardMode = 1;
    g.PurchaseCardMatch = 1;
    g.OptionsField11Value = 1;
    g.MerchantField19Text = "MERCH19";
    StoreFormatSetting(7, "627019999");
    StoreFormatSetting(6, "IL");
    SetMessage(509, "   ");  // the first record field
    s.passSlot = 1;
    s.slotValue = "SLOTVALUE";
    g.FormFieldTotal = 4;
    const std::array<std::pair<std::int32_t, const char*>, 4> kFields = {
        {{64, "WIDGET"}, {9, "000000000"}, {5, "EACH"}, {2, "2"}}};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        g.FieldTypes[i] = 1;
        g.FieldMaxLengths[i] = kFields[i].first;
        g.FieldValueArray[i] = kFields[i].second;
    }
    const std::string r = Fixed();
    EXPECT_EQ("05", r.substr(109, 2)) << "item count + 1, and the item count again below level 5";
    EXPECT_EQ(
        "MP1"
        "0001"
        "WIDGET" +
            std::string(39, ' ') + "SLOT" + "62701" + std::string(14, ' ') + "MERCH19" +
            std::string(8, ' ') + "IL " + "Y" + "03" + "\xff",
        s.continuation)
        << "ZIP+4 9999 is left out";

    s.pendingItem = 1;
    g.FieldValueArray[0] = "BOLT";
    EXPECT_EQ(
        "MP20001"
        "BOLT" +
            std::string(60, ' ') + "N" + std::string(9, ' ') + "Y" + "EACH 2 " + "02",
        Fixed())
        << "a unit value of 0 is nine blanks and N";
    g.FieldValueArray[1] = "000001999";
    g.OptionsField11Value = 0;
    EXPECT_EQ("Y000001999NEACH 2 03", Fixed().substr(71));
    s.lineItemSlot = 2;
    s.settleBlock.clear();
    EXPECT_EQ("", Fixed()) << "no item record on other slots";
}

}  // namespace
}  // namespace zov

namespace zov {
namespace {

// Processors "V", "k", "m", "v" and "3": a keyed sale on slot 0 with a stored response whose
// characters are their own positions' marks (1-9, then A from position 11 on).
struct LayoutVTest : LayoutTest {
    void SetUp() override {
        LayoutTest::SetUp();
        auto& g = G();
        g.RoleFieldIndexA = -1;
        g.ExtensionValue3 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        g.ExtensionValue3Length = 36;
        s.cents = "1000";
        s.firstStored = "1000";
        s.secondStored = "1000";
        s.recordCounter = 1;
        s.sequenceNumber = "000042";
        s.slotText2 = "ABCDEFGHIJKLMNOP";
        s.slotText4 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    }
    std::string V(char processor) {
        s.settleBlock = "replaced";
        EXPECT_TRUE(LayoutDetailRecord(s, processor));
        return s.settleBlock;
    }
};

TEST_F(LayoutVTest, ProcessorLowerVRecordWithItsResponseCopy) {
    EXPECT_EQ(
        "D@"
        "@@@"
        "54"
        "@"
        "X"
        "4111111111111111      "
        "Y"
        "3"
        "C"
        "DEFGHI123456PQRS"  // the approval in response 20-25
        "VWXYZ0"
        "0" +
            std::string(20, ' ') +
            "00"
            "M"
            "000000001000"
            "000000001000",
        V('v'));
    G().FormKind = 4;
    const std::string refund = V('v');
    EXPECT_EQ("CR", refund.substr(5, 2));
    EXPECT_EQ("N9DEFG" + std::string(8, ' ') + "PQRS", refund.substr(32, 18))
        << "no approval, response 4 N and 18-19 blank";
    EXPECT_EQ("000000000000", refund.substr(92, 12)) << "no second stored amount for a refund";
}

TEST_F(LayoutVTest, AFifteenCharacterResponseCarriesTheSequenceDateAndTime) {
    G().ExtensionValue3Length = 15;
    const std::string r = V('v');
    EXPECT_EQ("NE", r.substr(32, 2));
    EXPECT_EQ(
        "0042  1234560615"
        "143000",
        r.substr(34, 22))
        << r;
}

TEST_F(LayoutVTest, AmountsWithTwoMoreDigitsAndTheEmptyPs2000Form) {
    StoreFormatSetting(29, "2");
    s.totalCents = "1234";
    s.passOption = -1;
    const std::string r = V('v');
    EXPECT_EQ("000000123400", r.substr(80, 12));
    EXPECT_EQ(std::string(15, '0') + "    ", r.substr(57, 19));
    EXPECT_EQ(std::string(3, ' ') + std::string(15, '0') + std::string(4, ' '), s.ps2000);
    s.ps2000 = "A12123456789ABCDEFVVVV";
    s.passSlot = 1;
    G().CardTypeSlot = 1;
    s.totalCents = "1234";
    V('v');
    EXPECT_EQ(
        "AEF"
        "ABCD"
        "123456789"
        "VV"
        "12"
        "VV",
        s.ps2000)
        << "slot 1 reorders it";
}

TEST_F(LayoutVTest, FlagsAndIndustryDataByMerchantType) {
    auto& g = G();
    g.IndustryLodgingKind = 1;
    g.FormFieldTotal = 5;
    s.industry[1] = "061597";
    s.industry[5] = "FOLIO7";
    s.industry[7] = "000003";
    std::string r = V('v');
    EXPECT_EQ("@@P", r.substr(2, 3));
    EXPECT_EQ(
        "000000001000"
        "4"
        "FOLIO7" +
            std::string(19, ' ') +
            "H"
            "0"
            "000003"
            "970615",
        r.substr(104));
    g.IndustryLodgingKind = 0;
    g.IndustryFoodOrBar = -1;
    g.RoleFieldIndexA = 4;
    g.FieldValueArray[4] = " 62701 ";
    s.secondCents = "150";
    r = V('v');
    EXPECT_EQ("@@F", r.substr(2, 3)) << "tips 2 and the ZIP's N 4";
    EXPECT_EQ("56N", r.substr(5, 3));
    EXPECT_EQ(
        "000000000150"
        "000000001000"
        "1"
        "FOLIO7",
        r.substr(104, 31));
}

TEST_F(LayoutVTest, AirlineMerchantsGetTheItineraryRecord) {
    auto& g = G();
    g.IndustryAirline = -1;
    g.FormFieldTotal = 3;
    g.FieldCodeList = "a03 a06 a07 ";
    g.FieldValueArray[0] = "TICKET123";
    g.FieldValueArray[1] = "XORDDFW LAX SFO     ";
    g.FieldValueArray[2] = "AADL";
    const std::string r = V('v');
    ASSERT_EQ(75u, r.size()) << r;
    EXPECT_EQ(" 0101TICKET123    ", r.substr(0, 18));
    EXPECT_EQ(
        "061597"
        "ORD",
        r.substr(38, 9));
    EXPECT_EQ(
        "AA DFW "
        "DL LAX ",
        r.substr(47, 7) + r.substr(54, 7))
        << r;
}

TEST_F(LayoutVTest, FiveRecordsOfTheOtherProcessors) {
    const std::string tail =
        " 9123456"
        "0001"
        "1430";
    EXPECT_EQ(
        "545"
        "VWXYZ012"
        "0615"
        "4111111111111111      "
        "X@"
        "000000001000" +
            tail + "000000000000" + "0",
        V('V'));
    s.passOption = -1;
    s.totalCents = "1000";
    EXPECT_EQ("JG5", V('V').substr(0, 3));
    EXPECT_EQ(
        "00"
        "000000000000"
        "0"
        "  "
        " " +
            std::string(15, '0') +
            "    "
            "000000001000",
        s.settleBlock.substr(67))
        << "the PS/2000 form and the total after the seconds";
    s.totalCents = "1000";
    s.approval = " 1234 ";
    std::string m = V('m');
    EXPECT_EQ("1", m.substr(52, 1));
    EXPECT_EQ("001234", m.substr(53, 6));
    EXPECT_EQ(std::string(12, '0') + " " + std::string(15, '0') + "    " + "0000000010000",
              m.substr(67));
    s.totalCents = "1000";
    s.approval = "123456";
    s.statusLetter = "A";
    const std::string k = V('k');
    EXPECT_EQ("A1", k.substr(51, 2));
    EXPECT_EQ("0042", k.substr(59, 4));
    EXPECT_EQ("T@", k.substr(37, 2));
    EXPECT_EQ(
        "\x1c"
        "0VC1  ",
        k.substr(k.size() - 7));
}

TEST_F(LayoutVTest, PurchaseCardLineItems) {
    auto& g = G();
    g.PurchaseCardMatch = 1;
    g.PurchaseCardMode = 1;
    g.FormFieldTotal = 1;
    g.FieldTypes[0] = 1;
    g.FieldMaxLengths[0] = 2;
    g.FieldValueArray[0] = "2";
    SetMessage(507, "   ");
    SetMessage(525, "");
    SetMessage(510, "");
    const std::string detail = V('v');
    EXPECT_EQ("D@", detail.substr(0, 2));
    EXPECT_EQ("F", detail.substr(2, 1)) << "flag 1 + 6 for line-item detail";
    EXPECT_EQ("@", detail.substr(8, 1)) << "entry @";
    EXPECT_EQ(104u + 118u + 96u, detail.size());
    EXPECT_EQ("12" + std::string(24, ' ') + "1", detail.substr(104, 27));
    EXPECT_EQ("002", detail.substr(104 + 39, 3));

    // The line's fields: unit price at 13-24, its first addition at 25-36, the quantity at
    // 103-114 and the subtraction at 104-115.
    std::string line = std::string(12, 'x') + "000000001234" + "000000000100" +
                       std::string(66, ' ') + "000000000003" + "0";
    g.FieldMaxLengths[0] = static_cast<std::int32_t>(line.size());
    g.FieldValueArray[0] = line;
    s.pendingItem = 1;
    const std::string item = V('v');
    // 3 x 1234 + 50 = 3752 -> 37, + 100, - 30 (characters 104-115 read "000000000030").
    EXPECT_EQ("L@@~~001" + line.substr(0, 64), item.substr(0, 72));
    EXPECT_EQ("000000000107", item.substr(72, 12));
    EXPECT_EQ(line.substr(76), item.substr(84));
    s.vLineSlot = 1;
    s.settleBlock = "kept";
    EXPECT_TRUE(LayoutDetailRecord(s, 'v'));
    EXPECT_EQ("kept", s.settleBlock) << "a line item of another slot leaves the record";
    EXPECT_EQ(2, s.vLineNumber);
}

}  // namespace
}  // namespace zov
