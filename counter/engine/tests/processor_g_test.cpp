#include "hostmsg/processor_g.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace zov {
namespace {

struct ProcessorGTest : testing::EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        EngineGlobals& g = G();
        g.AmountFieldIndex = 0;
        g.RoleFieldIndexA = 1;  // second address field
        g.RoleFieldIndexB = 2;  // first address field
        g.HostTxnCode = "00";
        g.FormatSettings[31] = ".";
    }
};

TEST_F(ProcessorGTest, AddressOnlyCheckChangesTheHostCode) {
    struct Case {
        const char* amount;
        const char* address;
        const char* code;
    } cases[] = {{"0", "1 MAIN ST", "38"},
                 {"0.00", "1 MAIN ST", "38"},
                 {"0.50", "1 MAIN ST", "17"},
                 {"12.00", "", "00"}};
    for (const Case& c : cases) {
        G().HostTxnCode = "00";
        G().FieldValueArray[0] = c.amount;
        G().FieldValueArray[2] = c.address;
        Str code, indicators;
        ComposeTxnCodeFields(code, indicators, "");
        EXPECT_EQ(G().HostTxnCode, c.code) << c.amount;
        EXPECT_EQ(code, Str(c.code) + "0001") << c.amount;
    }
}

TEST_F(ProcessorGTest, CodeFieldMarks) {
    Str code, indicators;
    G().CardTypeSlot = 9;
    G().FormKindC = -1;
    ComposeTxnCodeFields(code, indicators, "");
    EXPECT_EQ(code, "009201");  // slot mark wins over entry kind C

    G().CardTypeSlot = 2;
    G().AccountFPrefix = -1;
    ComposeTxnCodeFields(code, indicators, "");
    EXPECT_EQ(code, "003011");
    G().StepChainFlag = -1;
    ComposeTxnCodeFields(code, indicators, "");
    EXPECT_EQ(code, "003051");
}

TEST_F(ProcessorGTest, IndicatorField) {
    Str code, indicators;
    ComposeTxnCodeFields(code, indicators, "ABCDEFGHIJ");
    EXPECT_EQ(indicators, "2IJ000600000");  // keyed: indicator 7 is 6

    G().KeyedIndicatorSwitch = -1;
    ComposeTxnCodeFields(code, indicators, "ABCDEFGHIJ");
    EXPECT_EQ(indicators, "6IJ000600000");

    G().CardSwiped = -1;
    G().AuxPortSlot = 2;
    G().AuxDeviceMode = 3;
    ComposeTxnCodeFields(code, indicators, "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(indicators, "21JKLM2OPQRS");

    G().AuxDeviceMode = 1;  // a plain card reader takes no PIN
    ComposeTxnCodeFields(code, indicators, "");
    EXPECT_EQ(indicators, "200000200000");
}

}  // namespace
}  // namespace zov
