// The settlement record builder's working values over a pass input file of the installation.
#include "hostmsg/stored_answer_walk.h"
#include "program/settle_records.h"
#include "settle_test_support.h"

namespace zov::testing {
namespace {

struct SettleBuilderValuesTest : SettleInstallationTest {
    SettleModuleState s;
    void SetUp() override {
        SettleInstallationTest::SetUp();
        ASSERT_EQ("", Answer("I1").substr(0, 0));
        s.passSlot = 4;
        s.recordLength = 1000;
        s.recordCounter = 0;
    }
    void Input(const std::string& records) {
        Write("INP", "\"12-26-2026\"\r\n" + records);
        auto& g = G();
        const Str kept = g.StoredAnswerFile;
        g.StoredAnswerFile = (dir / "INP").string();
        std::int32_t mode = kWalkOpen, none = 0;
        Str text;
        StoredAnswerWalk(mode, text, none, none, text, none, none, text, none, text, text, text,
                         text, none, none);
        g.StoredAnswerFile = kept;
        ASSERT_NE(kWalkFailed, mode);
    }
};

// The short detail records read no industry value, but taking the values still stamps an
// undated transaction with the day and time.
TEST_F(SettleBuilderValuesTest, AnUndatedTransactionIsStampedWhateverRecordItGoesTo) {
    auto& g = G();
    for (const char processor : {'0', '5', 'c'}) {
        std::vector<std::string> sale = {"C1", "4111111111111111", "1227", "10.00"};
        sale.resize(22);
        Input(Quoted(sale) + Quoted({"", "", "AUTHORIZATION 00123456", "A", "", "000001"}));
        g.BatchProcessorCode = processor;
        s = SettleModuleState{};
        s.passSlot = 4;
        s.recordLength = 1000;
        s.recordCounter = 0;
        s.builderResult = 1;
        BuildSettlementRecords(s);
        EXPECT_EQ(1, s.recordCounter) << processor;
        EXPECT_EQ(g.TodayText, g.ExtensionValue1) << processor;
        EXPECT_EQ("10:00:00", g.ExtensionValue2) << processor;
    }
}

}  // namespace
}  // namespace zov::testing
