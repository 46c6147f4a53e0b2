// The host message body writes the fields whose rules leave them in a known form straight into
// the message. Every message, and every value the body leaves, must be what taking each field
// through the rules gives: compared here for every processor code, transaction kind and a set of
// layouts and settings that reach each rule the plan stands in for.
#include <functional>
#include <vector>

#include "engine_fixture.h"
#include "hostmsg/host_message_state.h"
#include "hostmsg/processor_field.h"

namespace zov::testing {
namespace {

struct PlanField {
    const char* code;
    const char* value;
    std::int32_t width = 19;
    std::int32_t kind = 1;  // 9 a field with a default (its label), 2 a date
};

// A setting of the engine, with the values it writes into the expiry and account fields where
// the layout has them.
struct Setting {
    const char* expiry;
    const char* account;  // null: the layout's
    std::function<void()> more;
};

// What a build leaves that a field may reach.
struct Outcome {
    HostSection section;
    ProcessorFieldArgs a;
    Str header, hostCode;
    std::int32_t flag1, flag2, overflow;
};

struct HostMessageBodyTest : OwnFolderEngineTest {
    static void Layout(const std::vector<PlanField>& fields) {
        auto& g = G();
        for (std::int32_t* role :
             {&g.AccountFieldIndex, &g.ExpiryFieldIndex, &g.AmountFieldIndex, &g.TipFieldIndex,
              &g.CashBackFieldIndex, &g.RoleFieldIndexA, &g.RoleFieldIndexB, &g.RoleFieldIndexC,
              &g.AdditionalDateFieldIndex})
            *role = -1;
        g.FieldCodeList.clear();
        std::int32_t i = 0;
        for (const PlanField& f : fields) {
            const auto k = static_cast<std::size_t>(i);
            g.FieldCodes[k][0] = f.code;
            g.FieldValueArray[k] = f.value;
            g.FieldMaxLengths[k] = f.width;
            g.FieldTypes[k] = f.kind;
            g.FieldLabels[k] = "LBL";
            g.FieldCodeList += Str(f.code) + "|";
            const Str code = f.code;
            if (code == "ACT") g.AccountFieldIndex = i;
            if (code == "EXP") g.ExpiryFieldIndex = i;
            if (code == "AMT") g.AmountFieldIndex = i;
            if (code == "TIP") g.TipFieldIndex = i;
            if (code == "CSH") g.CashBackFieldIndex = i;
            if (code == "REF") g.RoleFieldIndexC = i;
            if (code == "ZIP") g.RoleFieldIndexA = i;
            if (code == "ADD") g.RoleFieldIndexB = i;
            if (code == "ADT") g.AdditionalDateFieldIndex = i;
            ++i;
        }
        for (auto k = static_cast<std::size_t>(i); k < 21; ++k) g.FieldValueArray[k].clear();
        g.FormFieldTotal = i;
    }

    // A message of the processor for the transaction kind ('C' credit, 'D' debit, 'G' check).
    static void Arrange(char processor, char kind, const std::vector<PlanField>& layout,
                        const Setting& setting) {
        auto& g = G();
        auto& s = HostMessageModule();
        g.TodayText = "12-26-2026";
        g.FormatSettings[31] = ".";
        g.ExtensionValue6 = "000123";
        g.WorkString = "C1";
        g.HostTxnCode = "15";
        g.BatchSendFlag1 = g.BatchSendFlag2 = 0;
        g.FormKind = 1;
        g.FormKindC = kind == 'C' ? -1 : 0;
        g.FormKindD = kind == 'D' ? -1 : 0;
        g.FormKindG = kind == 'G' ? -1 : 0;
        g.CardTypeSlot = 3;
        g.CardTypeCode = "VI";
        g.CardSwiped = 0;
        g.DateOrder = 0;
        g.StrStore5x12Tables[3][3] = "HDR";
        g.StrStore5x12Tables[3][8] = "HDR";
        s = HostMessageModuleState();
        s.processor = processor;
        s.a.SlotSetup = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwx";
        s.a.SequenceText = "000045";
        s.a.TotalCents = "100";
        s.a.HasAvsData = -1;
        s.a.AvsZip = "94107";
        s.a.AvsStreet = "12 MAIN ST";
        s.a.MessageSequence = g.ExtensionValue6;
        Layout(layout);
        if (g.ExpiryFieldIndex >= 0)
            g.FieldValueArray[static_cast<std::size_t>(g.ExpiryFieldIndex)] = setting.expiry;
        if (setting.account != nullptr && g.AccountFieldIndex >= 0)
            g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)] = setting.account;
        setting.more();
    }

    static Outcome Build(bool direct) {
        auto& g = G();
        auto& s = HostMessageModule();
        s.writeFieldsDirectly = direct;
        const HostSection section = BuildMessage(g, s);
        return {section,
                s.a,
                g.SettlementHeaderText,
                g.HostTxnCode,
                g.BatchSendFlag1,
                g.BatchSendFlag2,
                g.FieldOverflowMark};
    }
};

TEST_F(HostMessageBodyTest, FieldsWrittenStraightIntoTheMessageAreWhatTheRulesWrite) {
    const std::vector<std::vector<PlanField>> layouts = {
        {{"ACT", "4111111111111111"}, {"EXP", "1227"}, {"INV", "INV0001"}, {"AMT", "1.00"}},
        {{"EXP", "2712"},
         {"ACT", "F41111111", 5},
         {"DAT", "12/31/2026", 19, 2},
         {"DEF", " ", 19, 9},
         {"inv", "lower"},
         {"CMJ", "marketing"},
         {"E1", "e-code"},
         {"PON", "PO1234567890", 8},
         {"PR7", "7"},
         {"AMT", "2.50"},
         {"TIP", "0.25"},
         {"XYZ", ""}},
        {{"ACT", "4111"},
         {"EXP", "0599"},
         {"REF", "R1"},
         {"ZIP", "94107"},
         {"ADD", "12 main st"},
         {"TIP", "0.50"},
         {"ADT", "12/31/2026"},
         {"CSH", "5.00"},
         {"AMT", "1.00"},
         {"BAT", "7 "},
         {"NUM", "", 6, 0}},
        {{"CKN", "1001"},
         {"Ckn", "1002"},
         {"CHM", "021000021A123456789"},
         {"ACT", "", 0},
         {"EXP", "599"},
         {"DLN", "D1234567"},
         {"STE", "CA"},
         {"CKT", "P"},
         {"CH2", "2"},
         {"AMT", "5.00"},
         {"DEF", "", 4, 9},
         {"CRP", "00000", 7, 0}},
        {{"AMT", "3.00", 6}, {"ACT", "4111"}, {"EXP", "1227"}, {"AMX", "9"}},
    };
    // The settings the plan's shared conditions read, each with an expiry (and some with an
    // account) of its own.
    const std::vector<Setting> settings = {
        {"1227", nullptr, [] {}},
        {"1227;4111111111111111=27121011000?", nullptr, [] {}},
        {"12345", nullptr, [] {}},
        {"1111", nullptr, [] { G().CardTypeSlot = 8; }},
        {"0599", nullptr,
         [] {
             G().CardTableXXFlag = -1;
             G().CardTypeCode = "PL";
         }},
        {"2222", "F4111",
         [] {
             HostMessageModule().duplicateOverride = -1;
             HostMessageModule().slotOptionX = -1;
         }},
        {"2712", nullptr, [] { G().WorkString = "Ct"; }},
        {"", "1234567890123", [] { G().CardTypeCode = "WE"; }},
        {"1299", "123456789012345", [] { G().CardTypeCode = "TE"; }},
        {"1299", nullptr, [] { G().CardTypeCode = "BE"; }},
        {"0013", nullptr, [] { G().WorkString = "SB"; }},
        {"599", nullptr, [] { G().FormKind = 5; }},
        {"1227;4111111111111111=27121011000?", "F4111",
         [] { HostMessageModule().duplicateOverride = -1; }},
        {"1227", nullptr, [] { G().CardTypeCode = "MO"; }},
        {"1227", nullptr,
         [] {
             G().CardTypeSlot = 0;
             G().StrStore5x12Tables[3][0] = "29HDR";
         }},
        {"1227", nullptr, [] { G().AccountFieldIndex = G().AmountFieldIndex; }},
        {"1227;4111111111111111=27121011000?", nullptr,
         [] { G().AccountFieldIndex = G().ExpiryFieldIndex; }},
    };
    const Str processors = "0123456789@*ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (const char processor : processors) {
        for (const char kind : {'C', 'D', 'G'}) {
            for (std::size_t layout = 0; layout < layouts.size(); ++layout) {
                for (std::size_t setting = 0; setting < settings.size(); ++setting) {
                    Arrange(processor, kind, layouts[layout], settings[setting]);
                    const Outcome ruled = Build(false);
                    Arrange(processor, kind, layouts[layout], settings[setting]);
                    const Outcome direct = Build(true);
                    const auto where = ::testing::Message()
                                       << "processor " << processor << ", kind " << kind
                                       << ", layout " << layout << ", setting " << setting;
                    EXPECT_EQ(ruled.a.MessageText, direct.a.MessageText) << where;
                    EXPECT_EQ(ruled.a.FieldText, direct.a.FieldText) << where;
                    EXPECT_TRUE(ruled.a == direct.a) << where;
                    EXPECT_EQ(ruled.section, direct.section) << where;
                    EXPECT_EQ(ruled.header, direct.header) << where;
                    EXPECT_EQ(ruled.hostCode, direct.hostCode) << where;
                    EXPECT_EQ(ruled.flag1, direct.flag1) << where;
                    EXPECT_EQ(ruled.flag2, direct.flag2) << where;
                    EXPECT_EQ(ruled.overflow, direct.overflow) << where;
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zov::testing
