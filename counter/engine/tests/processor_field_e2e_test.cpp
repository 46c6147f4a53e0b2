// The sample installation's sale through the request entry, its amount field built for the
// slot's processor as the host message step hands it over.
#include <fstream>
#include <iterator>

#include "hostmsg/processor_field.h"
#include "program/main_program.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "sample_installation.h"

namespace zov::testing {
namespace {

struct Built {
    int calls = 0;
    Str processor, header;
    std::int32_t slot = -1;
    Str prefix = "\x1c", sequence;
    ProcessorFieldArgs args;
};
Built* g_built;

// In the place of the completion step: the amount field of the request as it now stands.
void BuildAmountField() {
    EngineGlobals& g = G();
    Built& b = *g_built;
    ++b.calls;
    b.processor = g.ProcessorLetter;
    b.slot = g.CardTypeSlot;
    g.SettlementHeaderText = StrStore5x12(4, g.CardTypeSlot);
    b.header = g.SettlementHeaderText;
    ProcessorFieldArgs& a = b.args;
    a.SlotSetup = StrStore5x12(2, g.CardTypeSlot);
    a.FieldCursor = g.AmountFieldIndex;
    a.FieldText = g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)];
    a.TotalCents = AmountToCents(a.FieldText);
    a.FieldPrefix = b.prefix;
    b.sequence = g.ExtensionValue6;
    BuildProcessorField(a);
    g.AnswerText = "YBUILT";
}

struct ProcessorFieldEndToEnd : SampleInstallationTest {
    ChainProgram saved = nullptr;
    Built built;
    void SetUp() override {
        SampleInstallationTest::SetUp();
        g_built = &built;
        saved = SetChainProgram('2', &BuildAmountField);
    }
    void TearDown() override {
        SetChainProgram('2', saved);
        g_built = nullptr;
        SampleInstallationTest::TearDown();
    }
};

TEST_F(ProcessorFieldEndToEnd, TheSampleSaleGetsProcessorVsField) {
    Request init("I1");
    ASSERT_EQ(0, init.run());
    Request sale("\"C1\",\"4111111111111111\",\"1227\",\"1.00\"", 128);
    sale.run();
    ASSERT_EQ(1, built.calls) << sale.answer();
    EXPECT_EQ("V", built.processor);
    EXPECT_EQ(0, built.slot);
    EXPECT_EQ("VI", built.header.substr(0, 2));
    const Str fs = "\x1c";
    EXPECT_EQ("100", built.args.TotalCents);
    EXPECT_EQ(fs + fs + "100" + fs + "000" + fs + fs + "VANDRELL DEMONSTRATION ST" + "SPRINGFIELD" +
                  "  " + "IL" + fs + fs + fs,
              built.args.FieldText);
    EXPECT_EQ(G().FormFieldTotal, built.args.FieldCursor) << "the layout ends with the field";
    EXPECT_EQ(0, built.args.MessageComplete);
    EXPECT_EQ(0, G().FieldOverflowMark);
}

TEST_F(ProcessorFieldEndToEnd, ACardTypeLineNamingProcessorCGetsItsAmountBlock) {
    const std::filesystem::path set = dir / "VANDRELL.SET";
    std::string text;
    {
        std::ifstream in(set, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string visa = "\"V\",\"0\",\"VISA\"";
    const auto at = text.find(visa);
    ASSERT_NE(std::string::npos, at);
    text.replace(at, visa.size(), "\"C\",\"0\",\"VISA\"");
    std::ofstream(set, std::ios::binary | std::ios::trunc) << text;

    Request init("I1");
    ASSERT_EQ(0, init.run());
    built.prefix.clear();
    Request sale("\"C1\",\"4111111111111111\",\"1227\",\"12.34\"", 128);
    sale.run();
    ASSERT_EQ(1, built.calls) << sale.answer();
    EXPECT_EQ("C", built.processor);
    EXPECT_EQ("00012341" + std::string(18, ' ') +
                  "\x1c"
                  "CS" +
                  built.sequence,
              built.args.FieldText);
    EXPECT_EQ("4", built.args.FieldPrefix);
    EXPECT_EQ(0, built.args.MessageComplete);
}

}  // namespace
}  // namespace zov::testing
