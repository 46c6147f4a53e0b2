// The amount field of the host message as each processor takes it: the head's three forms, the
// dispatch, the fall-through and every branch, with the exact bytes the host expects.
#include "hostmsg/processor_field.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "files_test_support.h"
#include "hostmsg/field_layouts.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/status.h"

namespace zov::testing {
namespace {

constexpr std::int32_t kAmount = 2;  // the amount field: ACT EXP AMT TIP INV CMx
constexpr std::int32_t kFields = 6;
constexpr std::int32_t kEnd = 1000;  // a cursor move that ends the layout

// "|" stands for FS in the expected texts.
Str Fs(std::string text) {
    for (char& c : text)
        if (c == '|') c = '\x1c';
    return text;
}

using CaseSetup = std::function<void(EngineGlobals&, ProcessorFieldArgs&)>;
using Prepared = std::function<void(ProcessorFieldContext&)>;

struct Case {
    const char* name;
    const char* processor;
    CaseSetup setup;
    std::string field;       // expected FieldText, "|" for FS
    std::int32_t moved = 0;  // FieldCursor after minus the amount field; kEnd: the layout's end
    Prepared prepared = nullptr;
    std::int32_t complete = 0;  // expected MessageComplete
};

struct ProcessorFieldTest : EngineTest {
    ProcessorFieldArgs a;

    void SetUp() override {
        EngineTest::SetUp();
        auto& g = G();
        g.FormatSettings[31] = "..";
        g.ExtensionValue6 = "000123";
        g.SequenceNumberText = "000123";
        g.ExtensionValue1 = "12-26-2026";
        g.ExtensionValue2 = "10:00:00";
        g.WorkString = "C1";
        g.FieldCodeList = "ACT|EXP|AMT|TIP|INV|CMx|";
        g.FormFieldTotal = kFields;
        g.AmountFieldIndex = kAmount;
        g.FieldValueArray[0] = "4111111111111111";
        g.FieldValueArray[kAmount] = "12.34";
        for (std::int32_t* role : {&g.TipFieldIndex, &g.CashBackFieldIndex, &g.RoleFieldIndexA,
                                   &g.RoleFieldIndexB, &g.RoleFieldIndexC})
            *role = -1;
        g.ResponseFieldIndex = -1;
        g.ExpiryFieldIndex = 1;
        g.AccountFieldIndex = 0;
        g.FormKind = 1;
        g.FormKindC = -1;
        a.TotalCents = "1234";
        a.FieldCursor = kAmount;
        a.FieldText = "12.34";
    }

    // Debit instead of credit, with the debit data behind the layout.
    static void Debit(EngineGlobals& g) {
        g.FormKindC = 0;
        g.FormKindD = -1;
        g.FieldValueArray[kFields + 3] = "T2";
        g.FieldValueArray[kFields + 4] = "PB";
    }

    void Build(const Case& c) {
        G().ProcessorLetter = c.processor;
        if (c.setup) c.setup(G(), a);
        ProcessorFieldContext context = PrepareProcessorField(a);
        if (c.prepared) c.prepared(context);
        RunProcessorBranch(a, context);
        FinishProcessorField(a, context);
    }

    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            TearDown();  // the fixture again from its start, its attach undone
            a = ProcessorFieldArgs{};
            SetUp();
            Build(c);
            EXPECT_EQ(Fs(c.field), a.FieldText) << c.name;
            const std::int32_t cursor = c.moved == kEnd ? kFields : kAmount + c.moved;
            EXPECT_EQ(cursor, a.FieldCursor) << c.name;
            EXPECT_EQ(c.complete, a.MessageComplete) << c.name;
            EXPECT_EQ(0, G().FieldOverflowMark) << c.name;
        }
    }
};

// The builder reuses one context between fields: every value a branch left must go.
TEST_F(ProcessorFieldTest, AResetContextIsANewOne) {
    ProcessorFieldContext c;
    std::int32_t n = 0;
    for (Str* s : {&c.ResponseText, &c.Ps2000Data, &c.StayDays, &c.ArrivalDate, &c.DepartureDate,
                   &c.ProgramLetter, &c.MarketKind, &c.CustomerCode, &c.TaxAmountText,
                   &c.IndustryDetail, &c.CmPFlag, &c.PaddedAmount, &c.WorkText, &c.Processor})
        *s = Str(40, static_cast<char>('A' + n++));
    for (std::int32_t* v : {&c.ProcessorChar, &c.SlotOptionX, &c.Cursor, &c.Outcome}) *v = ++n;
    for (bool* b : {&c.ReplyPending, &c.IndustryPending, &c.PaddingPending, &c.SlotPending})
        *b = true;
    c.Reset();
    EXPECT_TRUE(c == ProcessorFieldContext{});
}

TEST_F(ProcessorFieldTest, TheHeadGivesEachCodeItsFormAndUnnamedCodesFallThrough) {
    Check({
        {"display form", "0", nullptr, "12.34"},
        {"display form, tip and cash back right after the amount", "0",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.TipFieldIndex = 3;
             g.CashBackFieldIndex = 4;
             a.CashBackCents = "500";
         },
         "12.34|500", 2},
        {"cash back not right after the amount is not sent", "1",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.CashBackFieldIndex = 4;
             a.CashBackCents = "500";
         },
         "12.34"},
        {"raw cents", "c", [](EngineGlobals& g, ProcessorFieldArgs&) { g.FormFieldTotal = 9; },
         "1234", kFields + 3 - kAmount, nullptr, -1},
        {"q outside kind G", "q", nullptr, "|1234"},
        {"l outside kind G", "l", nullptr, "|1234"},
    });
}

TEST_F(ProcessorFieldTest, TheDispatchTableTakesTheFirstRowInOrder) {
    EXPECT_EQ(13, ProcessorFieldRow("q", true));
    EXPECT_EQ(14, ProcessorFieldRow("q", false));
    EXPECT_EQ(13, ProcessorFieldRow("Q", false));
    EXPECT_EQ(32, ProcessorFieldRow("l", false));
    EXPECT_EQ(13, ProcessorFieldRow("b", true));
    EXPECT_EQ(17, ProcessorFieldRow("V", false));
    EXPECT_EQ(22, ProcessorFieldRow("K", false));
    EXPECT_EQ(32, ProcessorFieldRow("0", false));
    EXPECT_EQ(32, ProcessorFieldRow("", false));
}

TEST_F(ProcessorFieldTest, ANegativeAmountIsPaddedBehindItsSign) {
    G().ProcessorLetter = "V";
    a.TotalCents = "-1234";
    const ProcessorFieldContext c = PrepareProcessorField(a);
    EXPECT_EQ("-0001234", c.PaddedAmount);
    EXPECT_EQ(Fs("|-1234"), a.FieldText);
}

TEST_F(ProcessorFieldTest, ProcessorsDEAndG) {
    const CaseSetup debitSale = [](EngineGlobals& g, ProcessorFieldArgs& a) {
        Debit(g);
        g.DebitSurcharge = "100";
        a.CashBackCents = "500";
        a.StampYMDhms = "981231235959";
    };
    Check({
        {"D on a credit", "D", nullptr, "12.34"},
        {"D debit with surcharge and cash back", "D", debitSale, "0001334235959000500|T2|PB|1", 1},
        {"D debit without a separator", "D",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             debitSale(g, a);
             g.FormatSettings[31].clear();
         },
         "0001334235959000500|T2|PB|1", 1},
        {"E keyed with address data", "E",
         [](EngineGlobals&, ProcessorFieldArgs& a) {
             a.HasAvsData = -1;
             a.AvsStreet = "12 MAIN ST";
             a.AvsZip = "94107";
         },
         "1234|12 MAIN ST          |94107    "},
        {"E swiped class 5 sends the approval code instead", "E",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.CardSwiped = -1;
             g.FormKind = 5;
             a.HasAvsData = -1;
             a.AvsStreet = "12 MAIN ST";
         },
         "1234|654321", kEnd, [](ProcessorFieldContext& c) { c.ResponseText = "654321XYZ"; }},
        {"E class 5 with a filled reference", "E",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.FormKind = 5;
             g.RoleFieldIndexC = 4;
             g.FieldValueArray[4] = "INV1";
         },
         "1234"},
        {"G1 not debit, class 1", "G",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.WorkString = "G1"; },
         "3000123|012.34|612.34"},
        {"G class 5", "G",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.WorkString = "G1";
             g.FormKind = 5;
         },
         "3000123|5ABCDEFGH", 0,
         [](ProcessorFieldContext& c) { c.ResponseText = "123456ABCDEFGH"; }},
        {"G class 8 copies the reply's tagged subfields", "G",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.FormKind = 8;
             g.ExtensionValue3 = Fs("AP|5AB|OCD");
             g.ExtensionValue3Length = 10;
         },
         "3000123|012.34|5AB|OCD"},
        {"G class 8 with only the O subfield", "G",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.FormKind = 8;
             g.ExtensionValue3 = Fs("AP|OCD");
             g.ExtensionValue3Length = 6;
         },
         "3000123|012.34|OCD"},
        {"G debit", "G",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             Debit(g);
             g.CashBackFieldIndex = 3;
         },
         "4AT2|2PB|3000123|012.34|612.34", 1},
    });
}

TEST_F(ProcessorFieldTest, ProcessorM) {
    const CaseSetup lodging = [](EngineGlobals& g, ProcessorFieldArgs&) {
        g.IndustryLodgingKind = 1;
    };
    Check({
        {"retail, class 1, no reference field", "M", nullptr, "1234|00000123"},
        {"lodging, class 2", "M",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             lodging(g, a);
             g.FormKind = 2;
         },
         "1234|P|03|||||", 0,
         [](ProcessorFieldContext& c) {
             c.CmPFlag = "Y";
             c.StayDays = "03";
         }},
        {"debit with surcharge and cash back", "M",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             Debit(g);
             g.DebitSurcharge = "100";
             g.CashBackFieldIndex = 3;
             a.CashBackCents = "500";
         },
         "T2|1834|500", 1},
        {"incremental lodging", "M",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             lodging(g, a);
             a.CGCIMode = 1;
         },
         "1234|I|||ABCDEFGHIJKLMNO||      |", kEnd,
         [](ProcessorFieldContext& c) { c.Ps2000Data = "N12ABCDEFGHIJKLMNOWXYZ9"; }},
        {"host code 60 takes the general path and ends the layout", "M",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             lodging(g, a);
             g.HostTxnCode = "60";
         },
         "1234|00000123", kEnd},
        {"a reference field is sent and consumed", "M",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.RoleFieldIndexC = 4;
             g.FieldValueArray[4] = " INV1 ";
         },
         "1234|INV1|00000123", 2},
        {"PS/2000 data beginning with N, class 3", "M",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.FormKind = 3; },
         "1234|00000123|1226|N12CDEFGHIJKLMNOXYZ9|1234", 0,
         [](ProcessorFieldContext& c) { c.Ps2000Data = "N12ABCDEFGHIJKLMNOWXYZ9"; }},
    });
    G().ProcessorLetter = "M";
    Debit(G());
    G().DebitSurcharge = "100";
    a.CashBackCents = "500";
    BuildProcessorField(a);
    EXPECT_EQ("1834", a.TotalCents) << "the debit total is the step's own value";
}

TEST_F(ProcessorFieldTest, ProcessorsOfTheSGroup) {
    const std::string descriptor(40, ' ');
    const CaseSetup kindG = [](EngineGlobals& g, ProcessorFieldArgs&) {
        g.FormKindC = 0;
        g.FormKindG = -1;
    };
    Check({
        {"k, class 4, no reference field", "k",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.FormKind = 4; },
         "||1234|000||" + descriptor + "|||0VC2        |", kEnd},
        {"k outside slot 0 with a reference", "k",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.CardTypeSlot = 2;
             g.CardTypeCode = "AX";
             g.RoleFieldIndexC = 4;
             g.FieldValueArray[4] = "  12345678";
         },
         "||1234|000||" + descriptor + "|||0AX11 123456|", kEnd},
        {"kind G S", "S", kindG, "12.34|1|0123"},
        {"kind G 3 is left as it is", "3", kindG, "|1234"},
        {"s sends no descriptor and keeps the cursor", "s", nullptr, "||1234||||||", 0},
        {"J form without a slot code at 40 characters", "V",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.SettlementHeaderText = "JX";
             a.SlotSetup = std::string(35, 'x') + "ABCDE";
         },
         "|1234|ER||000|"},
        {"general form keeps the slot code at 40 characters", "V",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.TipFieldIndex = 3;
             a.SlotSetup = std::string(35, 'x') + "ABCDE";
         },
         "|ABCDE|1234|000||" + descriptor + "|||", kEnd},
        {"format letter 5 builds the address prefix but does not send it", "V",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.SettlementHeaderText = "5";
             g.RoleFieldIndexB = 3;
             a.HasAvsData = -1;
             a.AvsStreet = "12 MAIN ST";
         },
         "|1234|", 2},
        {"debit with cash back", "v",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             Debit(g);
             g.CashBackFieldIndex = 3;
             a.CashBackCents = "500";
         },
         "T2|PB2001010100000000||1734|500||" + descriptor + "|||", kEnd},
    });
}

TEST_F(ProcessorFieldTest, ProcessorsGAndR) {
    const CaseSetup slot1 = [](EngineGlobals& g, ProcessorFieldArgs&) { g.CardTypeSlot = 1; };
    const CaseSetup address = [](EngineGlobals&, ProcessorFieldArgs& a) {
        a.HasAvsData = -1;
        a.AvsZip = "94107";
    };
    Check({
        {"g outside slot 0 sends no a", "g", slot1, "1234||||||C1|", kEnd},
        {"g retail in slot 0", "g", nullptr, "1234||aY||||C1|", kEnd},
        {"g lodging incremental with blank PS/2000 data", "g",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.IndustryLodgingKind = 1;
             a.CGCIMode = 1;
         },
         "1234||aIfHg03||||C1|", kEnd,
         [](ProcessorFieldContext& c) {
             c.Ps2000Data = std::string(23, ' ');
             c.MarketKind = "H";
             c.StayDays = "03";
             c.ProgramLetter = " ";
         }},
        {"g with address data", "g",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             address(g, a);
             a.AvsStreet = "12 MAIN ST";
         },
         "1234||aY|94107    12 MAIN ST          |||C1|", kEnd},
        {"r street with a house number", "r",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             address(g, a);
             a.AvsStreet = "12B MAIN ST";
         },
         "12.34|41111111|1230|6|||||94107|12B||||CUST|||||", kEnd,
         [](ProcessorFieldContext& c) { c.CustomerCode = "CUST"; }},
        {"r street without one", "r",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             address(g, a);
             a.AvsStreet = "MAIN ST";
         },
         "12.34|41111111|1230|6|||||94107|||||CUST|||||", kEnd,
         [](ProcessorFieldContext& c) { c.CustomerCode = "CUST"; }},
        {"r lodging", "r",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.IndustryLodgingKind = 1;
             a.PriorAmount1 = "5000";
         },
         "12.34|41111111|1230|4|DETAIL|50.00|", kEnd,
         [](ProcessorFieldContext& c) { c.IndustryDetail = "DETAIL"; }},
    });
}

TEST_F(ProcessorFieldTest, ProcessorU) {
    Check({
        {"kind G", "u",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.FormKindC = 0;
             g.FormKindG = -1;
         },
         "000|0001|12.34|12.34", kEnd},
        {"retail with address data", "u",
         [](EngineGlobals&, ProcessorFieldArgs& a) {
             a.HasAvsData = -1;
             a.AvsStreet = "12 MAIN ST";
             a.AvsZip = "94107";
         },
         "12.34|||||||12 MAIN ST|941079999", kEnd},
        {"mail order with its coded tail", "u",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.IndustryMailOrder = -1; },
         "12.34|00000000|||007DETAIL|", kEnd,
         [](ProcessorFieldContext& c) { c.IndustryDetail = "DETAIL"; }},
        {"lodging stay", "u",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.IndustryLodgingKind = 1; },
         "12.34|00000000|HN03|||", kEnd,
         [](ProcessorFieldContext& c) {
             c.CmPFlag = "N";
             c.StayDays = "03";
         }},
    });
    // The customer block of a card in the set's ranges.
    auto& g = G();
    g.ProcessorLetter = "u";
    g.IndustryModeFlag = 1;
    g.CardRangeFlag = 1;
    ProcessorFieldContext c = PrepareProcessorField(a);
    c.TaxAmountText = "1.50";
    c.CustomerCode = "ABCDEFGHIJKLMNOPQRSTU";
    c.IndustryDetail = "DET";
    RunProcessorBranch(a, c);
    const Str block = a.FieldText.substr(a.FieldText.size() - 44);
    EXPECT_EQ("ABCDEFGHIJKLMNOPQ" + std::string(9, ' ') + "DET" + std::string(6, ' ') + "000000150",
              block);
    EXPECT_EQ(Fs("|||") + Fs("|"), a.FieldText.substr(a.FieldText.size() - 48, 4));
}

TEST_F(ProcessorFieldTest, TheShortBranches) {
    const CaseSetup address = [](EngineGlobals&, ProcessorFieldArgs& a) {
        a.HasAvsData = -1;
        a.AvsStreet = "12 MAIN ST";
        a.AvsZip = "94107";
    };
    Check({
        {"w", "w", [](EngineGlobals&, ProcessorFieldArgs& a) { a.StampMDYhms = "123198235959"; },
         "1234|123198|2359"},
        {"h swiped credit with address data", "h",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             address(g, a);
             g.CardSwiped = -1;
         },
         "|0001234"},
        {"n keyed with address data", "n", address, "12 MAIN ST          94107    |0001234"},
        {"K with address data and a reference", "K",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             address(g, a);
             g.RoleFieldIndexC = 4;
         },
         "94107    12 MAIN ST|0001234", 1},
        {"f skips the tip", "f", [](EngineGlobals& g, ProcessorFieldArgs&) { g.TipFieldIndex = 3; },
         "|0001234", 1},
        {"p in slot 7", "p",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.CardTypeSlot = 7;
             a.FieldPrefix = "|";
         },
         "12.34|"},
        {"p in slot 6", "p", [](EngineGlobals& g, ProcessorFieldArgs&) { g.CardTypeSlot = 6; },
         "12.34"},
        {"X with code 55", "X", [](EngineGlobals& g, ProcessorFieldArgs&) { g.HostTxnCode = "55"; },
         "12.34|000123"},
        {"X with another code", "X",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.HostTxnCode = "5"; }, "12.34"},
        {"Z skips a type-9 field", "Z",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.FieldTypes[3] = 9; }, "12.34", 1},
        {"W C5 without ZIP and tax", "W",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.WorkString = "C5"; }, "1234", kEnd},
        {"W class 5 with tax", "W",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.FormKind = 5;
             a.AvsZip = "94107";
         },
         "1234|XYZ|94107|T000150", kEnd,
         [](ProcessorFieldContext& c) {
             c.ResponseText = "123456XYZ";
             c.TaxAmountText = "1.50";
         }},
        {"o debit with an empty cash back", "o",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             Debit(g);
             g.CashBackFieldIndex = 3;
         },
         "B1234", 1},
        {"* class 5 with a check kind", "*",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.FormKind = 5;
             g.EditCodeNumber = 2;
         },
         "B1234|C0"},
        {"* check amount", "*",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.EditCodeNumber = 2;
             g.FieldValueArray[kFields + 2] = "20.00";
         },
         "B2000|C1234"},
        {"o slot 3 tip", "o",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.CardTypeSlot = 3;
             g.TipFieldIndex = 3;
             a.TipCents = "150";
         },
         "B1234|04111111111"
         "10000150",
         1},
        {"x debit with address data", "x",
         [&](EngineGlobals& g, ProcessorFieldArgs& a) {
             Debit(g);
             address(g, a);
             a.CashBackCents = "500";
         },
         "T2|1234|500|PB|94107    12 MAIN ST"},
    });
    G().ProcessorLetter = "p";
    G().CardTypeSlot = 7;
    a.FieldPrefix = Fs("|");
    BuildProcessorField(a);
    EXPECT_EQ("", a.FieldPrefix) << "slot 7 sends the amount without the step's prefix";
}

TEST_F(ProcessorFieldTest, ProcessorCWritesTheWholeMessage) {
    auto& g = G();
    g.ProcessorLetter = "c";
    g.SettlementHeaderText = "ABCDEFG";
    g.FieldValueArray[0] = "123";
    g.FieldValueArray[1] = "";
    a.TotalCents = "12345";
    BuildProcessorField(a);
    EXPECT_EQ("ABCDE000000123" + std::string(16, ' ') + "0123\r", a.MessageText);
    EXPECT_EQ(-1, a.MessageComplete);
    EXPECT_EQ(kFields, a.FieldCursor);
}

TEST_F(ProcessorFieldTest, AnAmountTooLongForItsDigitsSetsTheMarkAndSendsNothing) {
    struct Overflow {
        const char* processor;
        const char* cents;
    };
    for (const Overflow& o :
         {Overflow{"c", "1000000"}, Overflow{"h", "100000000"}, Overflow{"D", "9999950"}}) {
        TearDown();  // the fixture again from its start, its attach undone
        a = ProcessorFieldArgs{};
        SetUp();
        auto& g = G();
        g.ProcessorLetter = o.processor;
        Debit(g);
        g.DebitSurcharge = "100";
        a.TotalCents = o.cents;
        a.MessageText = "HEAD";
        BuildProcessorField(a);
        EXPECT_EQ(-1, g.FieldOverflowMark) << o.processor;
        EXPECT_EQ("HEAD", a.MessageText) << o.processor;
        EXPECT_EQ("12.34", a.FieldText) << o.processor << ": the field as it came in";
        EXPECT_EQ(kAmount, a.FieldCursor) << o.processor;
        EXPECT_EQ(0, a.MessageComplete) << o.processor;
    }
    G().ProcessorLetter = "h";
    a.TotalCents = "9999999";
    BuildProcessorField(a);
    EXPECT_EQ(0, G().FieldOverflowMark) << "seven digits fit";
    EXPECT_EQ(Fs("|9999999"), a.FieldText);
}

TEST_F(ProcessorFieldTest, Processor4RewritesTheMessageFront) {
    struct Case4 {
        const char* name;
        CaseSetup setup;
        std::string message;
        std::int32_t moved;
        Prepared prepared = nullptr;
    };
    const std::vector<Case4> cases = {
        {"retail without address data",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.HostTxnCode = "01";
             a.TotalCents = "5";
         },
         "@@@@|01|005|xyz", 0},
        {"debit with cash back",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             Debit(g);
             g.HostTxnCode = "01";
             a.TotalCents = "1000";
             a.CashBackCents = "250";
             a.StampYMDhms = "981231235959";
         },
         "@@@A~@@@|01|1250|xyzT2|PB|9|981231235959|000123|00250", kEnd},
        {"lodging with CmP Y",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.IndustryLodgingKind = 1;
             g.HostTxnCode = "01";
         },
         "p@H@|01|1234|xyz|A014P                   H 000000000000000000000000A0DET", 0,
         [](ProcessorFieldContext& c) {
             c.CmPFlag = "Y";
             c.MarketKind = "H";
             c.IndustryDetail = "DET";
         }},
        {"lodging in slot 1 with CmP N",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.IndustryLodgingKind = 1;
             g.CardTypeSlot = 1;
             g.HostTxnCode = "01";
         },
         "p@H@|01|1234|xyz|A014P                   H 000000000000000000000000A0", 0,
         [](ProcessorFieldContext& c) {
             c.CmPFlag = "N";
             c.MarketKind = "H";
             c.IndustryDetail.clear();
         }},
        {"mail-order adjustment",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.IndustryMailOrder = -1;
             g.HostTxnCode = "02";
             a.CXMode = -1;
             a.PriorAmount3 = "900";
             a.PriorAmount2 = "1000";
             a.PriorAmount1 = "900";
         },
         "p@H@|02|900|xyz|R014XTRANSACTIONID12345   000000001000000000000900", kEnd,
         [](ProcessorFieldContext& c) {
             c.Ps2000Data = "X12TRANSACTIONID12345";
             c.MarketKind = "R";
         }},
    };
    for (const Case4& c : cases) {
        TearDown();  // the fixture again from its start, its attach undone
        a = ProcessorFieldArgs{};
        SetUp();
        a.MessageText = "Hxyz";
        Build({c.name, "4", c.setup, "", 0, c.prepared});
        EXPECT_EQ(Fs(c.message), a.MessageText) << c.name;
        EXPECT_EQ(-1, a.MessageComplete) << c.name;
        EXPECT_EQ(c.moved == kEnd ? kFields : kAmount + c.moved, a.FieldCursor) << c.name;
    }
}

TEST_F(ProcessorFieldTest, Processors7At9AndA) {
    Check({
        {"7 in a tips industry", "7",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.IndustryFoodOrBar = -1;
             g.HostTxnCode = "05";
         },
         "12.34|05|123"},
        {"7 outside tips", "7", [](EngineGlobals& g, ProcessorFieldArgs&) { g.HostTxnCode = "05"; },
         "05|12.34"},
        {"7 with code C4", "7",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.HostTxnCode = "05";
             g.WorkString = "C4";
         },
         "12.34"},
        {"7 takes the code from the reference and skips the tip after it", "7",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.RoleFieldIndexC = 3;
             g.TipFieldIndex = 4;
             g.FieldValueArray[3] = "77";
         },
         "77|12.34", 2},
        {"9 sends the amount without the tip", "9",
         [](EngineGlobals&, ProcessorFieldArgs& a) { a.BaseCents = "1000"; }, "10.00", kEnd},
        {"A likewise", "A", [](EngineGlobals&, ProcessorFieldArgs& a) { a.BaseCents = "1000"; },
         "10.00", kEnd},
    });
    // "@" with a swiped card: the message so far moves into the field.
    auto& g = G();
    g.ProcessorLetter = "@";
    g.CardSwiped = -1;
    g.HostTxnCode = "X01";
    g.SettlementHeaderText = "HHHHHHHHHH";
    g.WorkString = "C1";
    a.MessageText = "ABC";
    a.MessageSequence = "000123";
    a.StampYMDhms = "981231235959";
    a.SlotSetup = "12345678MERCHxxxxxxxxxxxxxxxx";
    BuildProcessorField(a);
    EXPECT_EQ(" ", a.MessageText);
    EXPECT_EQ(
        "01300"
        "0"
        "000000001234"
        "000123"
        "235959"
        "1231"
        "022"
        "MERCH"
        "03ABC"
        "xxxxxxxxxxxx"
        "   ",
        a.FieldText);
    EXPECT_EQ("HHHHHHHH2H", g.SettlementHeaderText);
}

TEST_F(ProcessorFieldTest, ProcessorC) {
    const std::string blanks18(18, ' ');
    Check({
        {"keyed", "C", nullptr, "00012341" + blanks18 + "|CS000123"},
        {"class 8 without a reference sends the approval code", "C",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.FormKind = 8; },
         "00012341" + std::string(2, ' ') + "654321" + std::string(10, ' ') + "|CS000123", 0,
         [](ProcessorFieldContext& c) { c.ResponseText = "654321"; }},
        {"tips industry", "C",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.IndustryFoodOrBar = -1;
             a.TipCents = "200";
         },
         "00012341" + blanks18 + "|CS000123|12002000001034AB0000000", kEnd,
         [](ProcessorFieldContext& c) { c.CustomerCode = "AB"; }},
        {"direct marketing", "C",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.FormatSettings[4] = "217-555-0100";
             a.HasAvsData = -1;
         },
         "00012341" + blanks18 + "|CS000123|DMCUST" + std::string(21, ' ') + "261226(217)555-0100",
         0, [](ProcessorFieldContext& c) { c.CustomerCode = "CUST"; }},
    });
    EXPECT_EQ("4", a.FieldPrefix);
}

// C's amount block: where the reference, the "CMJ" value and the front part (amount, prefix,
// entry) land, and what each cuts or pads.
TEST_F(ProcessorFieldTest, ProcessorCBlockForms) {
    struct CCase {
        const char* name;
        CaseSetup setup;
        std::string field;
        bool overflow = false;
    };
    const std::vector<CCase> cases = {
        {"reference cut to six, \"CMJ\" trimmed and cut to ten",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.FieldCodeList = "ACT|EXP|AMT|TIP|INV|CMJ|";
             g.RoleFieldIndexC = 4;
             g.FieldValueArray[4] = "REF123456";
             g.FieldValueArray[5] = "  ABCDEFGHIJKLM";
         },
         "00012341  REF123ABCDEFGHIJ|CS000123"},
        {"short reference and \"CMJ\" blank-padded, its ~code~ taken out",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.FieldCodeList = "ACT|EXP|AMT|TIP|INV|CMJ|";
             g.RoleFieldIndexC = 4;
             g.FieldValueArray[4] = "R1";
             g.FieldValueArray[5] = "X~abcd~Y";
         },
         "00012341  R1    XY        |CS000123"},
        {"CG/CI mode 1 leaves the reference out and the front part shows",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.RoleFieldIndexC = 4;
             g.FieldValueArray[4] = "REF123";
             a.CGCIMode = 1;
             a.FieldPrefix = "PREFIX789012";
         },
         "0001234PREFIX789          PREFIX789012|CS000123"},
        {"a long prefix fills the front part past the reference's place",
         [](EngineGlobals&, ProcessorFieldArgs& a) { a.FieldPrefix = "ABCDEFGHIJKLMNOPQRSTU"; },
         "0001234ABCDEFGHI          ABCDEFGHIJKLMNOPQRSTU|CS000123"},
        {"a long prefix with the reference written over its end",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.RoleFieldIndexC = 4;
             g.FieldValueArray[4] = "REF";
             a.FieldPrefix = "ABCDEFGHIJKLMNOPQRSTU";
         },
         "0001234ABCREF             ABCDEFGHIJKLMNOPQRSTU|CS000123"},
        {"adjustment takes the third earlier amount; negative, blanks around",
         [](EngineGlobals&, ProcessorFieldArgs& a) {
             a.CXMode = -1;
             a.PriorAmount3 = " -4321 ";
         },
         "-0043211                  |CS000123"},
        {"swiped with track 1, batch flag",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.CardSwiped = -1;
             g.Track1Present = -1;
             g.BatchSendFlag1 = -1;
             a.FieldPrefix = " ";
             a.Track1Data = "B4111^X";
         },
         "0001234 4Y                 B4111^X|CS000123"},
        {"swiped without track 1, seven digits exactly",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.CardSwiped = -1;
             a.TotalCents = "9999999";
         },
         "99999993                  |CS000123"},
        {"eight digits are not sent",
         [](EngineGlobals&, ProcessorFieldArgs& a) { a.TotalCents = "12345678"; }, "12345678",
         true},
        {"a tip too long leaves the block sent so far",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.IndustryFoodOrBar = -1;
             a.TipCents = "123456";
         },
         "00012341                  |CS000123", true},
    };
    for (const CCase& c : cases) {
        TearDown();
        a = ProcessorFieldArgs{};
        SetUp();
        Build({c.name, "C", c.setup, ""});
        EXPECT_EQ(Fs(c.field), a.FieldText) << c.name;
        EXPECT_EQ(c.overflow ? -1 : 0, G().FieldOverflowMark) << c.name;
        EXPECT_EQ(c.overflow ? "" : "4", a.FieldPrefix) << c.name;
    }
}

// Fitted numbers are what the signed zero-pad gives; a number too wide for its width is refused.
TEST(FitZeroSigned, GivesTheSignedPaddingOrRefuses) {
    const std::vector<std::tuple<Str, std::int32_t, bool>> rows = {
        {"1234", 7, true},   {"-12", 5, true},    {" 12 \t", 4, true}, {"", 3, true},
        {"-", 3, true},      {"-123", 4, true},   {"\n-7 ", 2, true},  {"", 0, true},
        {"12345", 4, false}, {"-1234", 4, false}, {"1", 0, false},     {"-", 0, false}};
    for (const auto& [number, width, fits] : rows) {
        Str text = "kept";
        EXPECT_EQ(fits, FitZeroSigned(number, width, text)) << number << " in " << width;
        EXPECT_EQ(fits ? StrZeroPadSigned(number, width) : Str(), text)
            << number << " in " << width;
        Str same = number;
        EXPECT_EQ(fits, FitZeroSigned(same, width, same)) << number;
        EXPECT_EQ(text, same) << number << " in itself";
        // Into characters: the same text, and nothing written when it does not fit.
        char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
        EXPECT_EQ(fits, FitZeroSigned(std::string_view(number), width, out)) << number;
        const auto w = static_cast<std::size_t>(std::max(width, 0));
        EXPECT_EQ(fits ? text + Str(8 - w, '#') : Str(8, '#'), Str(out, 8))
            << number << " in " << width << " characters";
    }
}

TEST_F(ProcessorFieldTest, ProcessorsIOAndR) {
    Check({
        {"I", "I",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.FormatSettings[21] = "1.5";
             a.SlotSetup = std::string(36, 'x') + "XYZ";
         },
         "a1234|oXYZ000015|s000123|bG"},
        {"I class 7", "I", [](EngineGlobals& g, ProcessorFieldArgs&) { g.FormKind = 7; },
         "a1234|o000000|s000123|bG|u654321", 0,
         [](ProcessorFieldContext& c) { c.ResponseText = "654321"; }},
        {"O", "O",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.ExtensionValue6 = "000001";
             g.HostTxnCode = "01";
             a.StampYMDhms = "981231235959";
         },
         "|1234|000|01|981231235959|2||||||C  |000000|", kEnd},
        {"R", "R",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.FieldCodeList = "ACT|APV|AMT|PRP|";
             g.FieldValueArray[0] = "98765";
             g.FieldValueArray[1] = "123";
             g.FieldValueArray[3] = "1";
             a.StampMDYhms = "123198235959";
         },
         "0100012300000987651231980001234", kEnd},
    });
}

TEST_F(ProcessorFieldTest, ProcessorT) {
    const Str merchant = "ABCDEFGHIJKLMNOPQR";
    const CaseSetup slot = [&](EngineGlobals& g, ProcessorFieldArgs& a) {
        a.SlotSetup = std::string(20, 'x') + merchant;
        g.WorkString = "C1";
    };
    Check({
        {"option text empty, no address data, slot 0", "T", slot, "00001234ABCDEFGHIJKLMN1PQR",
         kEnd},
    });
    a = ProcessorFieldArgs{};
    a.TotalCents = "1234";
    a.FieldCursor = kAmount;
    auto& g = G();
    g.ProcessorLetter = "T";
    slot(g, a);
    g.WorkString = "N";
    StrStore3x2A(-1, 0, 0);
    g.WorkString = "12345";
    StrStore5x12(-5, 0);
    g.WorkString = "C1";
    g.FieldValueArray[1] = "1227";
    g.SettlementHeaderText = "HEAD";
    a.MessageText = "SOFAR";
    a.FieldPrefix = "";
    BuildProcessorField(a);
    EXPECT_EQ(Str(" ") + "00000" + "5" + "000000004111111111111111" + "001234" + "00000000" +
                  "0123" + "00000012345" + "27" + "12" + "C1  " + "ABCDEFGHIJKLMN1PQR",
              a.FieldText);
    EXPECT_EQ("", a.MessageText);
    EXPECT_EQ("", g.SettlementHeaderText);
    EXPECT_EQ(kFields - 1, a.FieldCursor);
    a.TotalCents = "1000000";
    a.FieldText = "1000000";
    BuildProcessorField(a);
    EXPECT_EQ(-1, g.FieldOverflowMark) << "six digits at most in the whole-message record";
}

TEST_F(ProcessorFieldTest, ProcessorYAndItsWholeMessage) {
    Check({
        {"negative amount keyed", "Y",
         [](EngineGlobals&, ProcessorFieldArgs& a) { a.TotalCents = "-1234"; },
         "-0012340000001040"},
    });
    a = ProcessorFieldArgs{};
    a.TotalCents = "1234";
    a.FieldCursor = kAmount;
    auto& g = G();
    g.ProcessorLetter = "Y";
    g.WorkString = "X";
    StrStore3x2A(-1, 0, 0);
    g.WorkString = "C1";
    g.FieldValueArray[1] = "1227";
    a.MessageText = "SOFAR";
    BuildProcessorField(a);
    EXPECT_EQ(
        "4111111111111111   "
        "27"
        "12"
        "0001234"
        "0000"
        "000123"
        "Q"
        "0"
        "22"
        "00"
        "000" +
            std::string(15, ' ') + "3",
        a.MessageText);
    EXPECT_EQ(-1, a.MessageComplete);
    a = ProcessorFieldArgs{};
    a.TotalCents = "1234";
    a.FieldCursor = kAmount;
    g.FormatSettings[11] = "W";
    BuildProcessorField(a);
    EXPECT_EQ("#002#", a.MessageText.substr(a.MessageText.size() - 5));
}

TEST_F(ProcessorFieldTest, ProcessorLowerY) {
    Check({
        {"debit with cash back and an empty kept reply", "y",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             Debit(g);
             g.WorkString = "D1";
             g.CashBackFieldIndex = 3;
             a.TotalCents = "2000";
             a.CashBackCents = "500";
         },
         "T2|PB|25.00|000|0000000005009|000123\x1e"
         "0\x1e",
         kEnd},
        {"a kept reply of 27 characters gives code 000", "y",
         [](EngineGlobals& g, ProcessorFieldArgs&) { g.KeptReplyText = std::string(27, '7'); },
         "1234|000|012300000000|000123\x1e"
         "0\x1e",
         kEnd},
        {"a longer kept reply gives its characters 24-26", "y",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.KeptReplyText = std::string(23, 'x') + "ABCDE";
         },
         "1234|ABC|012300000000|000123\x1e"
         "0\x1e",
         kEnd},
        {"address data with an empty street", "y",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.TipFieldIndex = 3;
             a.TipCents = "150";
             a.HasAvsData = -1;
             a.AvsZip = "94107";
         },
         "1234|000|012300000150|000123\x1e"
         "3|94107\x1e",
         kEnd},
    });
    G().ProcessorLetter = "y";
    Debit(G());
    G().WorkString = "D1";
    G().CashBackFieldIndex = 3;
    a.TotalCents = "2000";
    a.CashBackCents = "500";
    BuildProcessorField(a);
    EXPECT_EQ("2500", a.TotalCents);
}

struct CheckCall {
    int calls = 0;
    std::int32_t mode = 0, cursor = 0, own = 0, avs = 0, zero = 0;
    Str field, setup, message, total;
};
CheckCall* g_check;
void RecordCheck(std::int32_t& mode, std::int32_t& cursor, std::int32_t& own, std::int32_t& avs,
                 std::int32_t& zero, Str& field, Str& setup, Str& message, Str& total) {
    *g_check = {g_check->calls + 1, mode, cursor, own, avs, zero, field, setup, message, total};
}

TEST_F(ProcessorFieldTest, PAndTheCheckCodesHandTheFieldOver) {
    auto& g = G();
    g.ProcessorLetter = "P";
    Debit(g);
    a.MessageText = "ABC";
    BuildProcessorField(a);
    EXPECT_EQ("ABC0001234", a.MessageText);
    EXPECT_EQ(-1, a.MessageComplete);

    CheckCall seen;
    g_check = &seen;
    const CheckFieldRoutine kept = ProcessorFieldCheckComposer;
    ProcessorFieldCheckComposer = RecordCheck;
    for (const auto& [code, kindG, calls] : {std::tuple{"Q", false, 1}, std::tuple{"q", true, 2},
                                             std::tuple{"b", true, 3}, std::tuple{"l", false, 3}}) {
        g.ProcessorLetter = code;
        g.FormKindG = kindG ? -1 : 0;
        a = ProcessorFieldArgs{};
        a.TotalCents = "1234";
        a.FieldCursor = kAmount;
        a.HasAvsData = -1;
        a.SlotSetup = "SETUP";
        a.MessageText = "MSG";
        BuildProcessorField(a);
        EXPECT_EQ(calls, seen.calls) << code;
        EXPECT_EQ(0, a.MessageComplete) << code;
    }
    ProcessorFieldCheckComposer = kept;
    EXPECT_EQ(1, seen.mode);
    EXPECT_EQ(kAmount, seen.cursor);
    EXPECT_EQ(0, seen.own);
    EXPECT_EQ(-1, seen.avs);
    EXPECT_EQ(0, seen.zero);
    EXPECT_EQ(Fs("|1234"), seen.field);
    EXPECT_EQ("SETUP", seen.setup);
    EXPECT_EQ("MSG", seen.message);
    EXPECT_EQ("1234", seen.total);
}

TEST_F(ProcessorFieldTest, SecondHalfAmountsTooLongSetTheMark) {
    auto& g = G();
    g.ProcessorLetter = "C";
    a.TotalCents = "12345678";
    BuildProcessorField(a);
    EXPECT_EQ(-1, g.FieldOverflowMark);
    EXPECT_EQ("12.34", a.FieldText);
    g.ProcessorLetter = "R";
    BuildProcessorField(a);
    EXPECT_EQ(-1, g.FieldOverflowMark);
}

// C keeps no undo copy of its message, total or prefix: whichever of its amounts is too long,
// every one of them must be as it came in, and the total it sends must be written back when none is.
TEST_F(ProcessorFieldTest, ProcessorCLeavesItsArgumentsAsTheyCameWhenAnAmountIsTooLong) {
    using Setting = std::function<void(EngineGlobals&, ProcessorFieldArgs&)>;
    const std::vector<std::pair<const char*, Setting>> cases = {
        {"the total", [](EngineGlobals&, ProcessorFieldArgs& a) { a.TotalCents = "12345678"; }},
        {"the prior total taken as the total",
         [](EngineGlobals&, ProcessorFieldArgs& a) {
             a.CXMode = -1;
             a.PriorAmount3 = "12345678";
         }},
        {"the tip, behind the block",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.IndustryFoodOrBar = 1;
             a.CXMode = -1;
             a.PriorAmount3 = "5000";
             a.TipCents = "123456";
         }},
        {"a prior amount behind the reply's part",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.FormKind = 3;
             g.ExtensionValue3 = "123456\x1cP4ABCDEFGHIJ";
             g.ExtensionValue3Length = 19;
             a.CXMode = -1;
             a.PriorAmount3 = "5000";
             a.PriorAmount2 = "12345678";
         }},
    };
    for (const auto& [name, setting] : cases) {
        TearDown();
        a = ProcessorFieldArgs{};
        SetUp();
        auto& g = G();
        g.ProcessorLetter = "C";
        a.MessageText = "HEAD";
        a.FieldPrefix = "P";
        setting(g, a);
        const ProcessorFieldArgs before = a;
        ShowStatus("ready");  // the builder's own road for C: its values left to their reader
        BuildProcessorField(a);
        EXPECT_EQ(-1, g.FieldOverflowMark) << name;
        EXPECT_EQ(before.MessageText, a.MessageText) << name;
        EXPECT_EQ(before.TotalCents, a.TotalCents) << name;
        EXPECT_EQ(before.FieldPrefix, a.FieldPrefix) << name;
        EXPECT_EQ(before.FieldText, a.FieldText) << name;
        EXPECT_EQ(before.FieldCursor, a.FieldCursor) << name;
    }
    // Once every amount fits, the total sent is the one left behind.
    G().ProcessorLetter = "C";
    a.PriorAmount2 = "100";
    BuildProcessorField(a);
    EXPECT_EQ(0, G().FieldOverflowMark);
    EXPECT_EQ("5000", a.TotalCents);
    EXPECT_EQ("4", a.FieldPrefix);
    EXPECT_EQ("HEAD", a.MessageText);
}

// The builder leaves the reply and industry values to the branch that reads them; what it hands
// back, and what it leaves in the engine, must be what the three stages give when the head works
// everything out first.
TEST_F(ProcessorFieldTest, TheBuilderGivesWhatItsStagesGive) {
    using Setting = std::function<void(EngineGlobals&)>;
    const std::vector<std::pair<const char*, Setting>> settings = {
        {"plain credit", nullptr},
        {"lodging with a reply and a tax",
         [](EngineGlobals& g) {
             g.IndustryLodgingKind = 1;
             g.ExtensionValue3 = "654321 APPROVED";
             g.ExtensionValue3Length = 15;
             g.FieldValueArray[5] = "1.50";
         }},
        {"mail order, undated",
         [](EngineGlobals& g) {
             g.IndustryMailOrder = 1;
             g.ExtensionValue1 = "  ";
             g.CardholderName = "JANE Q PUBLIC";
         }},
        {"auto rental, kind 5",
         [](EngineGlobals& g) {
             g.IndustryAutoRental = 1;
             g.FormKind = 5;
         }},
        {"food, debit",
         [](EngineGlobals& g) {
             g.IndustryFoodOrBar = 1;
             Debit(g);
             g.TipFieldIndex = 3;
         }},
    };
    struct Outcome {
        Str field, message, total, prefix, date, name;
        std::int32_t cursor, complete, overflow;
        bool operator==(const Outcome&) const = default;
    };
    const Str codes = "0147@9ACDEGIMORSTVWXYZcfghknoprsuvwxy*3";
    for (const auto& [name, setting] : settings) {
        for (char code : codes) {
            Outcome got[2];
            for (int built = 0; built < 2; ++built) {
                TearDown();
                a = ProcessorFieldArgs{};
                SetUp();
                auto& g = G();
                g.ProcessorLetter = Str(1, code);
                g.CurrentProcessorCode = static_cast<unsigned char>(code);
                a.HasAvsData = -1;
                a.AvsZip = "94107";
                a.AvsStreet = "12 MAIN ST";
                a.CashBackCents = "500";
                if (setting) setting(g);
                if (built != 0) {
                    ShowStatus("ready");  // the trace as a status line leaves it, trace off
                    BuildProcessorField(a);
                } else {
                    const ProcessorFieldArgs before = a;
                    ProcessorFieldContext c = PrepareProcessorField(a);
                    RunProcessorBranch(a, c);
                    if (g.FieldOverflowMark == 0)
                        FinishProcessorField(a, c);
                    else
                        a = before;  // as the builder puts its arguments back
                }
                got[built] = {a.FieldText,   a.MessageText,     a.TotalCents,
                              a.FieldPrefix, g.ExtensionValue1, g.CardholderName,
                              a.FieldCursor, a.MessageComplete, g.FieldOverflowMark};
            }
            EXPECT_TRUE(got[0] == got[1])
                << name << ", processor " << code << ": " << got[0].field << " / " << got[1].field;
        }
    }
}

// The merchant descriptor follows the settings from one message to the next.
TEST_F(ProcessorFieldTest, TheMerchantDescriptorFollowsTheSettings) {
    auto& g = G();
    g.ProcessorLetter = "V";
    const ProcessorFieldArgs start = a;
    const auto padded = [](Str text, std::size_t width) {
        return text.append(width - text.size(), ' ');
    };
    for (const auto& [name, city, upper] : {std::tuple{"Corner shop", "AUSTIN", "CORNER SHOP"},
                                            std::tuple{"Harbour cafe", "AUSTIN", "HARBOUR CAFE"},
                                            std::tuple{"Harbour cafe", "DALLAS", "HARBOUR CAFE"}}) {
        g.FormatSettings[1] = name;
        g.FormatSettings[5] = city;
        g.FormatSettings[6] = "TX";
        a = start;
        BuildProcessorField(a);
        const Str expected = padded(upper, 25) + padded(city, 13) + "TX";
        EXPECT_NE(Str::npos, a.FieldText.find(expected))
            << name << " " << city << ": " << a.FieldText;
    }
}

// With the trace on, the reply's status line is written for every field, as when the head worked
// the reply out whether or not the branch reads it.
struct ProcessorFieldTraceTest : FilesTest {};

TEST_F(ProcessorFieldTraceTest, TheReplyStatusLineIsWrittenWhileTheTraceIsOn) {
    auto& g = G();
    g.TraceBaseName = root + "T";
    g.ProcessorLetter = "Z";
    ProcessorFieldArgs a;
    a.TotalCents = "1234";
    g.TraceLevel = 0;
    BuildProcessorField(a);
    g.TraceLevel = 2;
    BuildProcessorField(a);
    BuildProcessorField(a);
    const Str trace = Read("TDBG");
    const std::size_t first = trace.find("ps2000:");
    ASSERT_NE(Str::npos, first) << trace;
    EXPECT_NE(Str::npos, trace.find("ps2000:", first + 1)) << trace;
}

}  // namespace
}  // namespace zov::testing
