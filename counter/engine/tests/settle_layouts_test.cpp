// Settlement detail records laid out from tables, as golden records.
#include "program/settle_layouts.h"

#include "files_test_support.h"
#include "program/field_values.h"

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
    EXPECT_EQ("0" "4111111111111111" "2512" "061597" "1430" "0001000" "123456" "\x0b",
              Record('s'));
    EXPECT_EQ("0" "4111111111111111         " "2512" "061597" "1430" "0001000" "123456" "\x0b",
              Record('S'));
    G().FormKind = 4;
    G().CardSwiped = -1;
    s.account = "41111111111111112222";
    EXPECT_EQ("1" "4111111111111111" "2512" "061597" "1430" "0001000" "123456" "\x1c",
              Record('s'))
        << "a longer account is cut to 16";
    EXPECT_FALSE(LayoutDetailRecord(s, 'Z'));
}

TEST_F(LayoutTest, ThePs2000DataIsRearrangedForTheHost) {
    s.ps2000 = "ABC" "DEFGHIJKLMNOPQR" "STUV" "W";  // 1-3, 4-18, 19-22, 23
    s.firstStored = "1000";
    G().ExtensionValue3 = "AUTHORIZATION 00123456";  // its 13th character is "N"
    EXPECT_EQ("N" "ABC" "0001000" "STUV" "DEFGHIJKLMNOPQR", Record('s').substr(44, 30));
    s.passSlot = 1;
    EXPECT_EQ("b" "DEFGHIJKLMNOP" "0001000" "C" "U" "B", Record('s').substr(44, 24));
}

TEST_F(LayoutTest, SlotThreeCarriesTheIndustryTail) {
    auto& g = G();
    s.passSlot = 3;
    g.FieldTypes[5] = 2, g.FieldValueArray[5] = "06-15-1997";
    g.FieldTypes[6] = 2, g.FieldValueArray[6] = "06-18-1997";
    g.IndustryLodgingKind = 1;
    EXPECT_EQ("11G" "97061597061" "G", Tail());
    g.FormKind = 3;
    EXPECT_EQ("112" "97061597061" "2", Tail()) << "no stay text found";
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
