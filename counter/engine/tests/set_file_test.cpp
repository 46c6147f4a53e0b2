// The lines of the set file and where each field ends up.
#include "setfile/set_file.h"

#include <gtest/gtest.h>

#include "hostmsg/answer_publish.h"
#include "port/serial_port.h"
#include "program/completion_sections.h"
#include "record/field_values.h"
#include "runtime/fatal.h"
#include "set_file_support.h"
#include "setfile/set_file_load.h"

namespace zov::testing {
namespace {

struct SetFileLineTest : SetFileTest {
    // Puts a line into the current record as the record reader leaves it.
    static void Record(const std::string& code, const std::map<int, std::string>& fields) {
        auto& g = G();
        g.WorkString = code;
        for (auto& f : g.FieldValueArray) f.clear();
        for (const auto& [k, v] : fields) g.FieldValueArray[static_cast<std::size_t>(k)] = v;
    }
    static Str Setting(std::int32_t n) { return FormatSetting(n); }
};

TEST(SetFileCityLine, SplitsCityStateAndZip) {
    struct Case {
        const char* line;
        const char* city;
        const char* state;
        const char* zip;
    };
    for (const Case& c : {
             Case{"Chicago, IL 60601", "CHICAGO", "IL", "606019999"},
             Case{"AUSTIN, TX 78701-1234", "AUSTIN", "TX", "787011234"},
             Case{"SAN JOSE CA 95110", "SAN JOSE", "CA", "951109999"},
             Case{"ALBANY NY. 12207", "ALBANY", "NY", "122079999"},
             Case{"PARIS", "   ", "  ", "PARIS9999"},
             Case{"", "   ", "  ", "999999999"},
         }) {
        Str city, state, zip;
        SplitCityLine(c.line, city, state, zip);
        EXPECT_EQ(city, c.city) << c.line;
        EXPECT_EQ(state, c.state) << c.line;
        EXPECT_EQ(zip, c.zip) << c.line;
    }
}

TEST(SetFileFieldRules, RangesSeparatorsAndTicks) {
    EXPECT_EQ(WidenCardRange("40004999"), "4000000049999999");
    EXPECT_EQ(WidenCardRange("400000004999999913161Y"), "400000004999999913161Y");
    for (const auto& [code, pair] : std::vector<std::pair<Str, Str>>{
             {"1", ",,"}, {"2", "."}, {"3", ","}, {"0", ".."}, {"", ".."}, {"12", ".."}})
        EXPECT_EQ(SeparatorPairFor(code), pair) << code;
    EXPECT_EQ(SecondsToTicks(5), 91);
    EXPECT_EQ(SecondsToTicks(10), 182);
    EXPECT_EQ(LetterSetPosition("SYN", ""), 0);
    EXPECT_EQ(LetterSetPosition("SYN", "N"), 3);
}

TEST_F(SetFileLineTest, MerchantLineNameAddressLimitAndIndustry) {
    struct Case {
        const char* limit;
        const char* setting26;
    };
    for (const Case& c :
         {Case{"0", "9999999"}, Case{"5", "500"}, Case{"", "9999999"}, Case{"1", "100"}}) {
        Record("MY SHOP", {{0, "1 MAIN ST"}, {1, "PARIS"}, {16, c.limit}});
        TakeMerchantLine(kPassMain, kLoadStartup);
        EXPECT_EQ(Setting(26), c.setting26) << c.limit;
    }
    EXPECT_EQ(Setting(1), "MY SHOP");
    EXPECT_EQ(Setting(2), "1 MAIN ST");
    EXPECT_EQ(Setting(3), "PARIS");
    EXPECT_EQ(Setting(5), "   ");
    EXPECT_EQ(Setting(6), "  ");
    EXPECT_EQ(Setting(7), "PARIS9999");
    EXPECT_EQ(G().MerchantField15Flag, -1);  // empty is not NO

    Record("SHOP", {{9, "N"}});
    TakeMerchantLine(kPassMain, kLoadStartup);
    EXPECT_EQ(Setting(11), "R");
    Record("SHOP", {{9, "H"}, {10, "7"}});
    TakeMerchantLine(kPassMain, kLoadStartup);
    EXPECT_EQ(G().IndustryLodgingKind, 1);
    EXPECT_EQ(G().AmountPercent, 0);  // lodging keeps only 5, 10 or 15
    Record("SHOP", {{9, "S"}, {10, "10"}});
    TakeMerchantLine(kPassMain, kLoadStartup);
    EXPECT_EQ(G().IndustryLodgingKind, 2);
    EXPECT_EQ(G().AmountPercent, 10);

    G().ProcessorLetter1 = '4';
    Record("SHOP", {{9, "2"}});
    TakeMerchantLine(kPassMain, kLoadStartup);
    EXPECT_EQ(G().PurchaseCardMode, -1);
    EXPECT_EQ(G().PurchaseCardLevel3, -1);
    EXPECT_EQ(Setting(11), "P2");
}

TEST_F(SetFileLineTest, MerchantLineModesAndMainPassOnlyFields) {
    auto& g = G();
    Record("SHOP", {{3, "IN.TXT"}, {6, "DATA "}, {7, "B"}, {8, "24"}, {12, ""}, {18, "S"}});
    TakeMerchantLine(kPassMain, kLoadStartup);
    EXPECT_EQ(g.MerchantField7Mode, 1);
    EXPECT_EQ(g.SettleHour, 0);
    EXPECT_EQ(g.MerchantField12Mode, 1);  // absent
    EXPECT_EQ(g.ExchangeKind, 3);
    EXPECT_EQ(g.InboundFileName, "IN.TXT");
    EXPECT_EQ(g.DataDirectory, "DATA");
    // The companion file 508 gives the name and address but none of the main-pass fields.
    g.InboundFileName = "KEPT";
    Record("OTHER", {{3, "NEW.TXT"}, {8, "0"}});
    TakeMerchantLine(kPassCompanionAfter, 1);
    EXPECT_EQ(Setting(1), "OTHER");
    EXPECT_EQ(g.InboundFileName, "KEPT");
    EXPECT_EQ(g.SettleHour, 0);
    // The companion file -515 gives nothing of this line.
    Record("THIRD", {});
    TakeMerchantLine(kPassCompanionBefore, kLoadStartup);
    EXPECT_EQ(Setting(1), "OTHER");

    // Field 5 reaches the month end's deletion of an old monthly file; 8 is told apart.
    const struct {
        const char* text;
        std::int32_t value, not8;
    } fives[] = {{"1", 1, -1}, {"8", 8, 0}, {"", 0, -1}};
    for (const auto& c : fives) {
        Record("SHOP", {{5, c.text}});
        TakeMerchantLine(kPassMain, kLoadStartup);
        EXPECT_EQ(g.MerchantField5Value, c.value) << c.text;
        EXPECT_EQ(g.MerchantField5Not8, c.not8) << c.text;
    }
}

TEST_F(SetFileLineTest, FormatLineProcessorLettersAndCompanionField) {
    auto& g = G();
    g.VersionLine = "VANDRELL VERSION: 1.0          ";
    Record("US", {{0, "A"}, {2, "C"}, {9, "0"}, {10, "V"}, {11, ""}, {12, "k"}, {14, "J1234567"}});
    TakeFormatLine(kPassMain, kLoadStartup);
    EXPECT_EQ(StrStore5x12(4, 0), "US");
    EXPECT_EQ(StrStore5x12(4, 1), "A");
    EXPECT_EQ(g.StationCount, 1);
    EXPECT_EQ(g.ProcessorLetter1, 'V');
    EXPECT_EQ(g.SettlementProcessorLetter, 'V');
    EXPECT_EQ(g.ProcessorLetter2, '-');  // "J" leaves slots 5 and 6 without a processor
    EXPECT_EQ(StrStore5x12(4, 5), "NONE");
    EXPECT_EQ(Setting(12), "J1234567");
    EXPECT_EQ(g.VersionLine, "VANDRELL VERSION: 1.0  J1234567");

    Record("XX", {{1, "B2"}, {2, "C2"}});
    TakeFormatLine(kPassCompanionAfter, 1);
    EXPECT_EQ(StrStore5x12(4, 2), "C2");
    EXPECT_EQ(StrStore5x12(4, 0), "US");
}

// The format line's field 10 and the merchant line's industry reach the readers that compare a
// character code and the food-or-bar readers.
TEST_F(SetFileLineTest, ProcessorLetterAndFoodOrBarReachTheirReaders) {
    auto& g = G();
    struct Case {
        const char* field10;
        std::int32_t letterSeen;
    };
    for (const Case& c : {Case{"v", 'v'}, Case{"9", '9'}, Case{"A", 'A'}, Case{"F2", 'F'},
                          Case{"r", 'r'}, Case{"", 0}}) {
        g.ProcessorLetter1 = -7;
        Record("US", {{10, c.field10}});
        TakeFormatLine(kPassMain, kLoadStartup);
        EXPECT_EQ(g.ProcessorLetter1, c.letterSeen) << c.field10;
    }
    struct Industry {
        const char* field9;
        std::int32_t foodOrBarSeen;
    };
    for (const Industry& c : {Industry{"F", -1}, Industry{"B", -1}, Industry{"FOOD", -1},
                              Industry{"f", 0}, Industry{"R", 0}, Industry{"N", 0},
                              Industry{"", 0}}) {
        g.IndustryFoodOrBar = 5;
        Record("SHOP", {{9, c.field9}});
        TakeMerchantLine(kPassMain, kLoadStartup);
        EXPECT_EQ(g.IndustryFoodOrBar, c.foodOrBarSeen) << c.field9;
    }
}

TEST_F(SetFileLineTest, CardTypeLineGridLettersNamesAndRange) {
    auto& g = G();
    g.ProcessorLetter1 = 'V';
    g.MerchantField14Value = 7;
    Record("VI", {{0, "XXB "},
                  {1, "12"},
                  {2, "XXA "},
                  {12, "R2B"},
                  {13, "R2C1"},
                  {14, "A"},
                  {16, "ABC~XYZ"},
                  {17, "T2"},
                  {18, "40004999"}});
    TakeCardTypeLine(0, kPassMain);
    EXPECT_EQ(StrStore5x12(5, 0), "VI");
    EXPECT_EQ(StrStore3x2B(0, 0, 0), "XXB");
    EXPECT_EQ(IntStore3x4(0, 0, 0), 12);
    EXPECT_EQ(StrStore3x2A(0, 0, 0), "XXA");
    EXPECT_EQ(StrStore3x2B(0, 2, 1), "R2C1");
    EXPECT_EQ(IntStore3x4(0, 2, 0), 7);
    EXPECT_EQ(g.AuthProcessorLetters[0], 'A');
    EXPECT_EQ(g.SettleProcessorLetters[0], 'V');  // empty: the slot's default letter
    EXPECT_EQ(StrStore5x12(1, 0), "ABC");
    EXPECT_EQ(StrStore5x12(4, 0), "XYZ");
    EXPECT_EQ(StrStore5x12(3, 0), "4000000049999999");
    EXPECT_EQ(g.SplitProcessorFlag, -1);
    EXPECT_EQ(g.CardTableXXFlag, -1);

    Record("MC", {{16, "ABC"}});
    TakeCardTypeLine(0, kPassMain);
    EXPECT_EQ(StrStore5x12(4, 0), "XYZ");  // no "~": table 4 keeps its text
    EXPECT_EQ(g.SplitProcessorFlag, -1);   // never set back
}

TEST_F(SetFileLineTest, CommunicationLineTiming) {
    auto& g = G();
    struct Case {
        const char* field;
        std::int32_t first, second;
    };
    for (const Case& c : {Case{"5", 91, 0}, Case{"0", 55, 0}, Case{"", 55, 0}}) {
        Record("", {{14, c.field}});
        TakeCommunicationLine(kPassMain, kLoadStartup, "SET");
        EXPECT_EQ(g.PromptWaitTicks, c.first) << c.field;
        EXPECT_EQ(g.PromptWaitTicks2, c.second) << c.field;
    }
    Record("", {{14, "2 10 REQ"}});
    TakeCommunicationLine(kPassMain, kLoadStartup, "SET");
    EXPECT_EQ(g.PromptWaitTicks, 36);
    EXPECT_EQ(g.PromptWaitTicks2, 182);
    EXPECT_EQ(g.StationRequestDirectory, root + "REQ/");
    EXPECT_TRUE(Exists("REQ"));
}

TEST_F(SetFileLineTest, CommunicationLineIgnoredAfterCompanionAndSkippedBlock) {
    auto& g = G();
    Record("SKIP", {{2, "10"}, {6, "42"}});
    TakeCommunicationLine(kPassMain, 1, "SET");
    EXPECT_EQ(g.HostWaitTicks, 0);  // first block skipped
    EXPECT_EQ(g.ReceiptCopies, 42);

    g.CompanionFileRead = -1;
    Record("", {{6, "7"}});
    TakeCommunicationLine(kPassMain, 1, "SET");
    EXPECT_EQ(g.ReceiptCopies, 42);
}

// Fields 3 to 7 of the communication line are the printers the setup program writes there: the
// report printer, the receipt printer, the short-receipt letter, the copies and the kind.
TEST_F(SetFileLineTest, CommunicationLinePrintersReachTheirReaders) {
    auto& g = G();
    struct Case {
        const char *report, *receipt, *style, *copies, *kind;
        const char *reportSeen, *receiptSeen;
        std::int32_t styleSeen, copiesSeen, kindSeen;
    };
    for (const Case& c : {
             Case{"LPT1:", "COM2: 4 3", "N", "2", "25", "LPT1", "COM2: 4 3", 1, 2, 25},
             Case{"PRN 132", "RECEIPT.TXT", "B", "-3", "7", "PRN 132", "RECEIPT.TXT", 2, -3, 7},
             Case{"", "", "Y", "", "", "", "", 0, 0, 0},
         }) {
        Record("SKIP", {{3, c.report}, {4, c.receipt}, {5, c.style}, {6, c.copies}, {7, c.kind}});
        TakeCommunicationLine(kPassMain, kLoadStartup, "SET");
        CompleteAfterKeyboardLine(kLoadStartup);
        EXPECT_EQ(g.PrinterSetting, c.reportSeen) << c.report;
        EXPECT_EQ(g.ReceiptPrinterSetting, c.receiptSeen) << c.receipt;
        EXPECT_EQ(g.ReceiptStyle, c.styleSeen) << c.style;
        EXPECT_EQ(g.ReceiptCopies, c.copiesSeen) << c.copies;
        EXPECT_EQ(g.PrinterKind, c.kindSeen) << c.kind;
    }
}

// The completion step reads the set file's own fields: the options line's field 5 is the host
// session's link, the communication line's fields 6 and 8 the receipt copies and the switch that
// turns receipts off, the merchant line's field 7 the form of the shown reply.
TEST_F(SetFileLineTest, CompletionOptionsComeFromTheirFields) {
    auto& g = G();
    struct Link {
        const char* field5;
        std::int32_t masterMode;
        bool sessionKept;
    };
    for (const Link& c : {Link{"B", 0, true}, Link{"Y", 0, true}, Link{"Y", -1, false},
                          Link{"L", 0, false}, Link{"X", 0, false}, Link{"", 0, false}}) {
        g.MasterMode = c.masterMode;
        Record("Y", {{5, c.field5}});
        TakeOptionsLine(1);
        g.ProgramChain.clear();
        CompletionModuleState s;
        const bool reply = completion::HostDecision(g, s) == completion::Section::Reply;
        EXPECT_EQ(reply, c.sessionKept) << c.field5 << " " << c.masterMode;
        EXPECT_EQ(g.ProgramChain, c.sessionKept ? "" : "CE2N") << c.field5;
    }
    g.MasterMode = 0;

    struct Receipt {
        const char* copies;
        const char* print;
        char kind;
        std::int32_t printStream;
    };
    for (const Receipt& c :
         {Receipt{"", "", 'R', -1}, Receipt{"", "N", 'R', 0}, Receipt{"", "Y", 'R', -1},
          Receipt{"0", "", 'A', 0}, Receipt{"2", "", 'A', -1}, Receipt{"2", "N", 'A', 0}}) {
        Record("SKIP", {{6, c.copies}, {8, c.print}});
        TakeCommunicationLine(kPassMain, kLoadStartup, "SET");
        g.DeviceType = 0;  // a device session takes the signature
        CompletionModuleState s;
        s.receiptKind = c.kind;
        EXPECT_EQ(completion::PrintStreamRule(g, s), c.printStream)
            << c.copies << " " << c.print << " " << c.kind;
    }

    struct Reply {
        const char* field7;
        const char* shown;
    };
    for (const Reply& c : {Reply{"S", "+4000000000000002/2512/12.50/APPROVED 123456/"},
                           Reply{"Y", "APPROVED 123456"}, Reply{"", "APPROVED 123456"}}) {
        Record("SHOP", {{7, c.field7}});
        TakeMerchantLine(kPassMain, kLoadStartup);
        Record("C1", {{0, "4000000000000002"}, {1, "1225"}, {2, "12.50"}});
        g.AccountFieldIndex = 0;
        g.ExpiryFieldIndex = 1;
        g.AmountFieldIndex = 2;
        CompletionModuleState s;
        s.workText = "APPROVED 123456";
        completion::OutcomeDisplay(g, s);
        EXPECT_EQ(s.workText, c.shown) << c.field7;
    }
}

// The options line's field 7 is the date order; as a number, -2 has the expiry's halves swapped
// between the request and the record.
TEST_F(SetFileLineTest, DateOrderFieldSwapsTheRequestsExpiry) {
    auto& g = G();
    struct Case {
        const char* field7;
        std::int32_t order;
        const char* expiry;
    };
    for (const Case& c : {Case{"-2", -2, "2512"}, Case{"-1", -1, "1225"}, Case{"2", 2, "1225"},
                          Case{"", 0, "1225"}}) {
        Record("Y", {{7, c.field7}});
        TakeOptionsLine(1);
        EXPECT_EQ(g.DateOrder, c.order) << c.field7;
        EXPECT_EQ(Setting(30), c.field7);
        g.ExpiryFieldIndex = 1;
        g.FieldValueArray[1] = "1225";
        std::int32_t value = 0, done = -1;
        PrepareRecordRequest(value, done);
        EXPECT_EQ(g.FieldValueArray[1], c.expiry) << c.field7;
    }
}

TEST_F(SetFileLineTest, CommunicationLinePortsTakeSlotsInOrder) {
    auto& g = G();
    g.MasterMode = -1;
    Record("CLEOCOM2 N 8 3|5|0", {{0, "AT''DT"}, {9, "COM1"}, {10, "L"}});
    TakeCommunicationLine(kPassMain, kLoadStartup, "SET");
    EXPECT_EQ(g.HostLinkCleo, -1);
    EXPECT_EQ(g.HostLinkPrefixed, -1);
    EXPECT_EQ(g.HostPortSlot, 1);
    EXPECT_EQ(g.AuxPortSlot, 3);  // after the two ports of the list
    EXPECT_EQ(g.AuxDeviceMode, 1);
    EXPECT_EQ(g.ModemInitString, "AT\"DT");
    EXPECT_EQ(g.DeviceType, -1);  // no device port
}

TEST_F(SetFileLineTest, PortSpecsNameAPortOrNone) {
    struct Case {
        const char* spec;
        std::int32_t slot;
    };
    for (const Case& c :
         {Case{"COM2 N 8 3", 1}, Case{"5", 1}, Case{"0", 0}, Case{"", 0}, Case{"com3", 1}}) {
        Str spec = c.spec;
        std::int32_t counter = 0, slot = -7, other = -7, mode = 1;
        PortSpecSelect(spec, counter, slot, other, mode);
        EXPECT_EQ(slot, c.slot) << c.spec;
        EXPECT_EQ(other, c.slot) << c.spec;
        EXPECT_EQ(counter, c.slot) << c.spec;
    }
}

TEST_F(SetFileLineTest, PortsBeyondTheirRangesAreAConfigurationError) {
    auto& g = G();
    g.CurrentSetFileName = root + "SHOPBASE.SET";
    Str spec = "COM9";
    std::int32_t counter = kMaxComPortIndex, slot = 0, other = 0, mode = 1;
    EXPECT_THROW(PortSpecSelect(spec, counter, slot, other, mode), EngineFatalEnd);
    EXPECT_EQ(counter, kMaxComPortIndex);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "ERROR 9: " + root + "SHOPBASE.SET");

    // Five port specs where the engine keeps four.
    Record("1|2|3|4|5", {});
    EXPECT_THROW(TakeCommunicationLine(kPassMain, kLoadStartup, "FIVE.SET"), EngineFatalEnd);
    EXPECT_EQ(boxes.back().caption, "ERROR 5: FIVE.SET");
}

TEST_F(SetFileLineTest, KeyboardLineHotKeyNames) {
    auto& g = G();
    struct Case {
        const char* field;
        const char* name;
        const char* code;
    };
    for (const Case& c : {Case{"05900", "F1", "\x3b"}, Case{"02800", "ENTER", "\x1c"},
                          Case{"05903", "LSHIFT-RSHIFT-F1", "\x3b"}, Case{"00400", "3", "\x04"},
                          Case{"1", "ALT-1", "\x78"}}) {
        Record("B", {{2, c.field}});
        TakeKeyboardLine(kPassMain, kLoadStartup);
        EXPECT_EQ(g.HotKeyName, c.name) << c.field;
        EXPECT_EQ(g.HotKeyCode, Str(1, '\0') + c.code) << c.field;
    }
    Record("B", {{4, "05908"}, {7, "10,5,20"}});
    TakeKeyboardLine(kPassMain, kLoadStartup);
    EXPECT_EQ(g.FunctionKeyCodes[0], 8 * 256 + 59);
    EXPECT_EQ(g.ScrFieldSettings[0][0], 10);
    EXPECT_EQ(g.ScrFieldSettings[0][1], 5);
    EXPECT_EQ(g.ScrFieldSettings[0][2], 20);
    EXPECT_EQ(g.KeyboardMode, 'N');  // no drive letters here

    g.HotKeyName = "KEPT";
    Record("B", {{2, "05900"}});
    TakeKeyboardLine(kPassMain, 1);  // only the start-up load takes this line
    EXPECT_EQ(g.HotKeyName, "KEPT");
}

TEST_F(SetFileLineTest, OptionsLineFormatsAndTimes) {
    struct Case {
        const char* amountFormat;
        const char* separators;
        const char* from;
        const char* to;
        const char* setting24;
        const char* setting25;
    };
    for (const Case& c : {Case{"1", ",,", "0800", "930", "0800", "2359"},
                          Case{"2", ".", "", "1700", "0000", "1700"},
                          Case{"7", "..", "12345", "", "0000", "2359"}}) {
        Record("Y", {{8, c.amountFormat}, {13, c.from}, {14, c.to}});
        TakeOptionsLine(1);
        EXPECT_EQ(Setting(29), c.amountFormat);
        EXPECT_EQ(Setting(31), c.separators) << c.amountFormat;
        EXPECT_EQ(Setting(24), c.setting24);
        EXPECT_EQ(Setting(25), c.setting25) << c.to;
    }
    auto& g = G();
    Record("N", {{0, "1"}, {2, " "}, {4, "N"}, {6, "3"}, {11, "Y"}});
    TakeOptionsLine(1);
    EXPECT_EQ(g.OptionsField0Text, "Y");
    EXPECT_EQ(g.OptionsField2Mode, -1);
    EXPECT_EQ(g.OptionsField4Mode, -1);
    EXPECT_EQ(g.OptionsField6Mode, 1);
    EXPECT_EQ(Setting(28), "1");
    EXPECT_EQ(g.OptionsField11Value, 1);
    EXPECT_EQ(g.AlertToneOn, 0);
}

}  // namespace
}  // namespace zov::testing
