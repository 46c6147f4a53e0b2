#include "hostmsg/fixed_fields.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace zov {
namespace {

using FixedFieldsTest = testing::EngineTest;

struct Placement {
    std::int32_t index = 0, type = 1, width = 0;
    Str header, key, record;

    void Place(const Str& code, Str value) {
        PlaceFixedRecordField(index, type, width, header, key, record, code, value);
    }
};

TEST_F(FixedFieldsTest, AccountRebuildsTheRecord) {
    Placement p;
    p.record = "XYold contents";
    p.header = "ABCDEFGHIJKLMNOPQRSTUV";
    p.key = "42";
    p.type = 0;
    p.Place("ACT", "4111111111111111");
    ASSERT_EQ(p.record.size(), 147u);
    EXPECT_EQ(p.record.substr(0, 18), "X4111111111111111 ");  // the account starts at 2
    EXPECT_EQ(p.record.substr(31, 14), "0042KLMNOPQRST");
    EXPECT_EQ(p.record.substr(49, 14), "00000000000000");
    EXPECT_EQ(p.record.substr(71, 1), "Z");
    EXPECT_EQ(p.record.substr(92, 10), "ABCDEFGHIJ");
    EXPECT_EQ(p.header, "");
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.type, 1);
}

TEST_F(FixedFieldsTest, FieldsAtTheirPositions) {
    G().FormatSettings[31] = ".";
    Placement p;
    p.Place("ACT", "4111111111111111");
    const Str base = p.record;

    p.type = 0;
    p.Place("AMT", "12.34");
    EXPECT_EQ(p.record.substr(49, 8), "00001234");
    EXPECT_EQ(p.width, 8);

    p.type = 1;
    p.width = 10;
    p.Place("ADD", "");
    p.Place("ADD", "   ");
    p.Place("XYZ", "SOMETHING");
    EXPECT_EQ(p.record.substr(102), Str(45, ' '));
    p.Place("ADD", "1 MAIN ST");
    EXPECT_EQ(p.record.substr(102, 10), "A1 MAIN ST");

    p.width = 5;
    p.Place("ZIP", "12345678");  // cut to the width
    EXPECT_EQ(p.record.substr(63, 6), "12345 ");
    EXPECT_EQ(p.record.size(), 147u);
}

struct ExtrasTest : testing::EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        EngineGlobals& g = G();
        g.AccountFieldIndex = 0;
        g.ExpiryFieldIndex = 1;
        g.AmountFieldIndex = 2;
        g.ResponseFieldIndex = -1;
        g.RoleFieldIndexA = -1;
        g.RoleFieldIndexB = -1;
        g.FieldSeparatorText = "\x1C";
    }
};

TEST_F(ExtrasTest, AmountFieldWithoutAddressFields) {
    std::int32_t index = 2, skip = 0;
    Str text = "1234", display;
    AppendFieldExtras(index, skip, text, display, "");
    EXPECT_EQ(text, "1234\x1C \x1C \x1CZOV06602REMBERA#");
    EXPECT_EQ(skip, 0);
}

TEST_F(ExtrasTest, AmountFieldWithAddressAndKeyedBlock) {
    EngineGlobals& g = G();
    g.RoleFieldIndexB = 3;
    g.RoleFieldIndexA = 4;
    g.FieldValueArray[3] = "1 MAIN";
    g.FieldValueArray[4] = "12345";
    g.FieldValueArray[0] = "4111";
    g.ExtensionValue6 = "77";
    g.KeyedIndicatorSwitch = -1;
    std::int32_t index = 2, skip = 0;
    Str text = "1234", display;
    AppendFieldExtras(index, skip, text, display, "");
    EXPECT_EQ(text,
              "1234\x1C"
              "1 MAIN\x1C"
              "12345\x1CZOV06602DMMBERA#\x1C"
              "11^14111        77");

    for (std::int32_t field : {3, 4}) {
        skip = 0;
        Str other = "x";
        AppendFieldExtras(field, skip, other, display, "");
        EXPECT_EQ(skip, -1);
        EXPECT_EQ(other, "x");
    }
}

TEST_F(ExtrasTest, SwipedExpiryGetsTrackPrefix) {
    G().CardSwiped = -1;
    std::int32_t index = 1, skip = 0;
    Str text = "1227", display;
    AppendFieldExtras(index, skip, text, display, "9876543210");
    EXPECT_EQ(text,
              "987654\x1C"
              "1227");
    EXPECT_EQ(display, "*");

    G().CardSwiped = 0;
    text = "1227";
    display.clear();
    AppendFieldExtras(index, skip, text, display, "9876543210");
    EXPECT_EQ(text, "1227");
    EXPECT_EQ(display, "");
}

}  // namespace
}  // namespace zov
