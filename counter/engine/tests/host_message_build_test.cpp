// The host message of each processor built from a layout and a transaction set up in the
// globals: header text, body and trailer as the host gets them (FS written \x1c).
#include <functional>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "hostmsg/host_message_state.h"
#include "hostmsg/processor_field.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

const Str kFs = "\x1c";
Str Fs(int n) { return Str(static_cast<std::size_t>(n), '\x1c'); }

struct LayoutField {
    const char* code;
    Str value;
    std::int32_t width = 19;
    std::int32_t kind = 1;  // 9 a field with a default (its label), 2 a date, 0 numeric
    const char* label = "";
};

struct HostMessageBuildTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        auto& g = G();
        g.TodayText = "12-26-2026";
        g.FormatSettings[31] = ".";
        g.ExtensionValue6 = "000123";
        g.WorkString = "C1";
        g.FormKind = 1;
        g.DateOrder = 0;
        Kind('C');
    }
    static HostMessageModuleState& S() { return HostMessageModule(); }

    // The layout in order; roles by code as the field-code scan settles them.
    static void Layout(const std::vector<LayoutField>& fields) {
        auto& g = G();
        for (std::int32_t* role :
             {&g.AccountFieldIndex, &g.ExpiryFieldIndex, &g.AmountFieldIndex, &g.TipFieldIndex,
              &g.CashBackFieldIndex, &g.RoleFieldIndexA, &g.RoleFieldIndexB, &g.RoleFieldIndexC,
              &g.ResponseFieldIndex})
            *role = -1;
        g.FieldCodeList.clear();
        std::int32_t i = 0;
        for (const LayoutField& f : fields) {
            const auto k = static_cast<std::size_t>(i);
            g.FieldCodes[k][0] = f.code;
            g.FieldValueArray[k] = f.value;
            g.FieldMaxLengths[k] = f.width;
            g.FieldTypes[k] = f.kind;
            g.FieldLabels[k] = f.label;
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
            ++i;
        }
        g.FormFieldTotal = i;
    }
    // 'C' credit, 'D' debit, 'G' check.
    static void Kind(char kind) {
        auto& g = G();
        g.FormKindC = kind == 'C' ? -1 : 0;
        g.FormKindD = kind == 'D' ? -1 : 0;
        g.FormKindG = kind == 'G' ? -1 : 0;
    }
    static void Slot(std::int32_t slot, const Str& header = "", const Str& setup = "") {
        auto& g = G();
        g.CardTypeSlot = slot;
        g.StrStore5x12Tables[3][static_cast<std::size_t>(slot)] = header;
        g.StrStore5x12Tables[1][static_cast<std::size_t>(slot)] = setup;
        S().a.SlotSetup = setup;
    }
    struct Built {
        Str header, message;
    };
    static Built Build(char processor, const Str& hostCode = "") {
        auto& g = G();
        auto& s = S();
        s.processor = processor;
        g.HostTxnCode = hostCode;
        s.a.MessageSequence = g.ExtensionValue6;
        EXPECT_EQ(HostSection::Finish, BuildMessage(g, s));
        return {g.SettlementHeaderText, s.a.MessageText};
    }
};

// ---- header and first field

TEST_F(HostMessageBuildTest, HeadersTakeTheirProcessorsForm) {
    struct Case {
        const char* name;
        char processor;
        std::function<void()> setUp;
        Str header;
    };
    const Str setup59 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvw";
    const Case cases[] = {
        {"I drops C. and adds 99 in class 2", 'I',
         [] {
             Slot(3, "C.xyz");
             G().FormKind = 2;
         },
         "P`" + kFs + "xyz99" + kFs},
        {"T at slot 4, JC, 59 characters", 'T',
         [&] {
             Slot(4, "HDR", setup59);
             G().CardTypeCode = "JC";
         },
         "HDRcdefghijkl" + kFs},
        {"T at slot 4, JC, 60 characters", 'T',
         [&] {
             Slot(4, "HDR", setup59 + "x");
             G().CardTypeCode = "JC";
         },
         "HDRmnopqrstuv" + kFs},
        {"r keeps an I header", 'r', [] { Slot(3, "I123"); }, "*1I123" + kFs},
        {"r puts the year into another", 'r', [] { Slot(3, "AB123"); }, "*1AB26123" + kFs},
        {"C: sequence and code in 15", 'C', [] { Slot(3, "H"); },
         "H000123C1" + Str(7, ' ')},
        {"C: a longer sequence cuts the code", 'C',
         [] {
             Slot(3, "H");
             G().ExtensionValue6 = "00000000123456";
         },
         "H00000000123456C"},
        {"C: a sequence of 15 and more leaves no code", 'C',
         [] {
             Slot(3, "H");
             G().ExtensionValue6 = "12345678901234567";
         },
         "H123456789012345"},
        {"Z credit has no first part", 'Z', [] { Slot(3, "H"); }, "H"},
    };
    for (const Case& c : cases) {
        G().FormKind = 1;
        G().CardTypeCode = "VI";
        Layout({{"ACT", "4111111111111111"}});
        c.setUp();
        EXPECT_EQ(c.header, Build(c.processor).header) << c.name;
    }
}

// The first part of the header group: code letter, sequence, work letter and, for the letters
// that carry it, the host code, middle text and terminal letter ("s" and "v" move the host code
// behind the sequence).
TEST_F(HostMessageBuildTest, GroupFirstPartsOfEachLetter) {
    struct Case {
        char processor;
        const char* kind;  // "C" keyed credit, "S" swiped credit, "G" check
        const char* header;
    };
    const Case cases[] = {
        {'3', "C", "HDR54WXYZ0123Y1234@X"}, {'K', "C", "HDR01234@"},
        {'L', "C", "HDR01234@"},            {'L', "S", "HDR21234@"},
        {'S', "C", "HDR5400000000Y1234@X"}, {'V', "C", "HDR54WXYZ0123Y1234@X"},
        {'V', "S", "HDR54WXYZ0123Y1234@D"}, {'s', "C", "HDRJKLMY123454@X"},
        {'v', "C", "HDRSTUVY123454@X"},     {'v', "G", "HDRSTUVY123454@X"},
        {'f', "S", "HDR21234@"},            {'h', "C", "HDRA1234@"},
        {'k', "C", "HDR56WXYZ012301234T"},  {'n', "C", "HDR01234@"},
    };
    const Str setup = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const Case& c : cases) {
        Kind(c.kind[0] == 'G' ? 'G' : 'C');
        if (c.kind[0] == 'G') G().FormKindC = -1;
        Layout({{"ACT", "4111"},
                {"EXP", c.kind[0] == 'S' ? "1227;4111111111111111=27121011000?" : "1227"}});
        Slot(3, "HDR", setup);
        G().ExtensionValue6 = "0001234";
        EXPECT_EQ(c.header, Build(c.processor, "56").header) << c.processor << " " << c.kind;
    }
}

// The header adds the amount to the record's first status amount as StrSumInt does: plain
// amounts in place, every other text through StrSumInt (its overflow mark included).
TEST_F(HostMessageBuildTest, TheFirstStatusAmountTakesTheAmount) {
    const std::pair<Str, Str> cases[] = {
        {"100", "250"},        {"", ""},           {"999999999", "999999999"},
        {"0100", "5"},         {"99", "1"},        {"12345", "0"},
        {"-5", "10"},          {" 7", "1"},        {"1234567890", "1"},
        {"12a", "3"},          {"3", "1e2"},       {"2147483647", "1"},
        {"-2147483647", "-9"}, {"0000000001", ""}, {"4294967296", "0"},
        {"2147483648", "0"}};
    Layout({{"ACT", "4111"}});
    Slot(3);
    for (const auto& [prior, amount] : cases) {
        G().RtErrorFlag = 0;
        const Str expected = StrSumInt(prior, amount);
        const std::int32_t mark = G().RtErrorFlag;
        G().RtErrorFlag = 0;
        S().a.PriorAmount1 = prior;
        S().a.TotalCents = amount;
        Build('N');
        EXPECT_EQ(expected, S().a.PriorAmount1) << prior << " + " << amount;
        EXPECT_EQ(mark, G().RtErrorFlag) << prior << " + " << amount;
    }
}

TEST_F(HostMessageBuildTest, FirstFieldsByProcessorAndSlot) {
    Layout({{"ACT", "4111"}});
    Slot(8);
    EXPECT_EQ(kFs + "02" + kFs + "4111", Build('N', "52").message);
    Slot(3);
    EXPECT_EQ(kFs + "52" + kFs + "4111", Build('N', "52").message);

    S().slotOptionX = -1;
    Slot(3, "HDRtext", "SETUPxx");
    Build('Y', "77");
    EXPECT_EQ("212", G().HostTxnCode);
    EXPECT_EQ("100000000123SETU212text0000100123", G().SettlementHeaderText)
        << "time, sequence, setup, code, header from its fourth character, the sequence file's "
           "value and the sequence's last five";
    Slot(10);
    Build('Y', "77");
    EXPECT_EQ(":12", G().HostTxnCode);
}

TEST_F(HostMessageBuildTest, FirstFieldsOfTheLaterProcessors) {
    struct Case {
        const char* name;
        char processor;
        std::function<void()> setUp;
        std::vector<LayoutField> layout;
        Str header, message;
    };
    const Case cases[] = {
        {"O with a check kind takes the SEQ reference", 'O',
         [] {
             G().EditCodeNumber = 1;
             G().FieldValueArray[2] = "ABCDSEQ123456XYZ";
         },
         {{"ACT", "4111"}}, "HDR" + kFs,
         kFs + "CR" + kFs + "23456X" + kFs + "000123" + kFs + "4111"},
        {"O without one", 'O', [] {}, {{"ACT", "4111"}}, "HDR" + kFs,
         kFs + "RQ" + kFs + "000123" + kFs + "4111"},
        {"x keyed with address data", 'x', [] {},
         {{"ACT", "4111"}, {"ZIP", "94107"}, {"ADD", "MAIN"}}, "HDR" + kFs,
         kFs + "A60122123" + "4111" + kFs + "0P" + Str(11, '0')},
        {"y swiped", 'y', [] { S().a.SlotSetup = "ABCDEFGHIJKLMN"; },
         {{"ACT", "4111"}, {"EXP", "1227;4111111111111111=27121011000?"}},
         "ABCDEF110GHIJKGMNHDR" + kFs, kFs + "4111111111111111=27121011000"},
    };
    for (const Case& c : cases) {
        Slot(3, "HDR");
        Layout(c.layout);
        G().EditCodeNumber = 0;
        c.setUp();
        const Built built = Build(c.processor, c.processor == 'y' ? "12" : "15");
        EXPECT_EQ(c.header, built.header) << c.name;
        EXPECT_EQ(c.message, built.message) << c.name;
    }
}

TEST_F(HostMessageBuildTest, ProcessorEClassSixAndProcessorMCashBack) {
    Layout({{"ACT", "4111"}});
    G().FormKind = 6;
    S().a.SequenceText = "99123456";
    EXPECT_EQ(kFs + "05000" + kFs + "123456" + kFs + kFs + "4111", Build('E', "05").message);

    Kind('D');
    G().WorkString = "D1";
    G().FormKind = 1;
    Layout({{"ACT", "4111"}, {"AMT", "0.00"}, {"CSH", "5.00"}});
    S().a.CashBackCents = "500";
    const Str zero = Build('M', "00").message;
    EXPECT_EQ(0u, zero.find(kFs + "92" + kFs)) << zero;
    G().FieldValueArray[1] = "1.00";
    const Str some = Build('M', "00").message;
    EXPECT_EQ(0u, some.find(kFs + "91" + kFs)) << some;
}

TEST_F(HostMessageBuildTest, ProcessorQHandsItsFirstFieldToTheCheckFieldComposer) {
    static std::vector<std::int32_t> modes;
    static Str seen;
    modes.clear();
    const CheckFieldRoutine kept = ProcessorFieldCheckComposer;
    ProcessorFieldCheckComposer = [](std::int32_t& mode, std::int32_t&, std::int32_t&,
                                     std::int32_t&, std::int32_t&, Str& text1, Str&, Str&,
                                     Str& text4) {
        modes.push_back(mode);
        if (mode == 0) {
            seen = text1;
            text1 = "X22";
        }
        if (mode == 8) text4 += "<check>";
    };
    Layout({{"ACT", "4111"}, {"XYZ", "v"}});
    Slot(3);
    EXPECT_EQ(kFs + "X22" + kFs + "4111" + kFs + "v", Build('Q', "A01").message);
    EXPECT_EQ("A01", seen);
    G().WorkString = "Cr";
    const Str check = Build('Q', "").message;
    ProcessorFieldCheckComposer = kept;
    EXPECT_EQ((std::vector<std::int32_t>{0, 0, 8, 8}), modes);
    EXPECT_EQ(kFs + "X22<check><check>", check) << "the composer writes every field itself";
    EXPECT_EQ(-1, G().BatchSendFlag1);
}

TEST_F(HostMessageBuildTest, ProcessorWDebitBuildsTheWholeBody) {
    Kind('D');
    G().WorkString = "D1";
    Layout({{"ACT", "4111"}, {"AMT", "1.00"}, {"CSH", "0.50"}, {"LST", "x"}});
    G().FieldValueArray[4] = "LFV";
    G().FieldValueArray[7] = "PINBLOCK";
    G().FieldValueArray[8] = "1F";
    const Str head = kFs + "W1" + kFs + "PINBLOCK" + kFs + "LFV" + kFs + HexToOctalText("1F");
    EXPECT_EQ(head + kFs + "1.00" + kFs + "x", Build('W', "W1").message);
    G().WorkString = "Db";
    EXPECT_EQ(head, Build('W', "W1").message);
}

TEST_F(HostMessageBuildTest, ProcessorUCardTypeOCSendsTheNextFieldFirst) {
    Slot(4);
    G().CardTypeCode = "OC";
    Layout({{"ACT", "4111"}, {"AMT", "1.00"}, {"NXT", "N1"}});
    EXPECT_EQ(kFs + "4111" + kFs + "N1" + kFs + "1.00" + kFs + "000", Build('U', "05").message);
    EXPECT_EQ("", G().HostTxnCode);
}

// ---- account and expiry

TEST_F(HostMessageBuildTest, ExpiryForms) {
    struct Case {
        char processor, kind;
        const char* value;
        Str sent;
    };
    const Case cases[] = {
        {'B', 'C', "599", kFs + "0599"},     {'B', 'C', "12345", kFs + "1234"},
        {'B', 'C', "1111", kFs},             {'B', 'C', "2222", kFs},
        {'C', 'C', "1111", Str(7, ' ')},        {'S', 'C', "9905", kFs + "0599"},
        {'S', 'C', "0599", kFs + "0599"},    {'S', 'C', "0501", kFs + "0105"},
        {'v', 'D', "0599", kFs + "9905" + kFs}, {'v', 'D', "0510", kFs + "0510" + kFs},
        {'v', 'C', "0510", kFs + "1005" + kFs},
        // The halves compare as texts, bytes unsigned.
        {'S', 'C', "1212", kFs + "1212"},    {'S', 'C', "1213", kFs + "1213"},
        {'S', 'C', "1314", kFs + "1413"},    {'S', 'C', "0A13", kFs + "0A13"},
        {'S', 'C', "\xc3\xa9" "13", kFs + "13\xc3\xa9"},
        {'v', 'D', "1213", kFs + "1312" + kFs}, {'v', 'D', "1212", kFs + "1212" + kFs},
        {'v', 'D', "12\xc3\xa9", kFs + "\xc3\xa9" "12" + kFs},
    };
    for (const Case& c : cases) {
        Kind(c.kind);
        Layout({{"EXP", c.value}});
        const Str message = Build(c.processor).message;
        // Processor "C" sends its blank header code, then the field.
        EXPECT_EQ(c.processor == 'C' ? kFs + c.sent : c.sent, message)
            << c.processor << c.kind << " " << c.value;
    }
}

TEST_F(HostMessageBuildTest, ProcessorPFillsTheExpiryToThirtyThreeWithM) {
    Layout({{"ACT", "4111111111111111111"}, {"EXP", "1227"}});
    EXPECT_EQ(" 4111111111111111111=1227" + Str(13, 'M'), Build('P').message);
}

TEST_F(HostMessageBuildTest, SwipedAccountsSendTheirTracks) {
    const Str track1 = "%B4111111111111111^CARD/HOLDER^27121011000?";
    const Str track2 = ";4111111111111111=27121011000?";
    struct Case {
        char processor;
        bool withTrack1;
        Str account;
    };
    // Message 356 lists the processors that take the first track.
    SetMessage(356, "CKY");
    const Case cases[] = {
        {'Y', true, "%B4111111111111111^CARD/HOLDER^27121011000?"},
        {'Y', false, ";4111111111111111=27121011000?"},
        {'K', true, "B4111111111111111^CARD/HOLDER^27121011000?;4111111111111111=27121011000"},
        {'G', false, "4A4111111111111111=27121011000"},
        {'n', true, kFs + "1" + kFs + "4111111111111111=27121011000"},
        {'C', true, Str(37, ' ')},
    };
    for (const Case& c : cases) {
        Layout({{"ACT", "4111111111111111"},
                {"EXP", "1227" + (c.withTrack1 ? track1 : Str()) + track2}});
        const Built built = Build(c.processor);
        EXPECT_NE(Str::npos, built.message.find(c.account)) << c.processor << " " << built.message;
        EXPECT_EQ(Str::npos, built.message.find("1227")) << "no expiry of its own";
    }
    EXPECT_EQ("B4111111111111111^CARD/HOLDER^27121011000?" + Str(35, ' '), S().a.Track1Data)
        << "processor C's first track, padded to 77 for the builder";
}

TEST_F(HostMessageBuildTest, KeyedPrefixesAndProcessorQCardTypes) {
    struct Case {
        char processor;
        const char* type;
        std::int32_t slot;
        const char* account;
        Str sent;
    };
    const Case cases[] = {
        {'G', "VI", 3, "4111", "4@4111"},
        {'I', "VI", 3, "4111", "c4111"},
        {'p', "VI", 8, "123456789", "589409123456789"},
        {'p', "VI", 8, "1234567890", "1234567890"},
        {'Q', "TE", 3, "7070123456789012345", "1234567890123450000"},
        {'Q', "TE", 3, "123456789012345", "1234567890123450000"},
        {'Q', "WE", 3, "1234567890123", "6900461234567890123"},
    };
    for (const Case& c : cases) {
        Layout({{"ACT", c.account}});
        Slot(c.slot);
        G().CardTypeCode = c.type;
        const Str message = Build(c.processor).message;
        EXPECT_EQ(kFs + c.sent, message.substr(message.size() - c.sent.size() - 1))
            << c.processor << " " << c.account;
    }
}

// ---- amount, date and fixed-width fields

TEST_F(HostMessageBuildTest, DatesAndFixedWidths) {
    struct Case {
        const char* name;
        char processor;
        const char* txn;
        std::int32_t slot;
        std::vector<LayoutField> layout;
        Str message;
    };
    const Case cases[] = {
        {"G Ci date ends the body", 'G', "Ci", 3,
         {{"XDT", "05/31/1998"}, {"XYZ", "more"}}, kFs + "70531" + kFs},
        {"G Ci short date", 'G', "Ci", 3, {{"XDT", "5/31"}, {"XYZ", "more"}},
         kFs + "7    " + kFs},
        {"P BAT with a trailing blank", 'P', "C1", 3, {{"BAT", "7 "}}, " -1"},
        {"P BAT after a leading blank", 'P', "C1", 3, {{"BAT", " 123"}}, " 23"},
        {"P behind the account on slot 8", 'P', "C1", 8,
         {{"ACT", "4111"}, {"CRP", "00000", 7, 0}, {"NUM", "1234567", 6, 0}},
         " 4111" + Str("00000  ") + "234567"},
        {"C cuts to the width", 'C', "C1", 3,
         {{"ACT", "4111"}, {"XYZ", "ABCDEFGHIJKL", 8}},
         kFs + " 4111" + Str(26, ' ') + " ABCDEFGH"},
        {"C account of slot 8", 'C', "C1", 8, {{"ACT", "4111"}}, kFs + "Y4111" + Str(26, ' ')},
    };
    for (const Case& c : cases) {
        auto& g = G();
        g.WorkString = c.txn;
        Slot(c.slot);
        Layout(c.layout);
        EXPECT_EQ(c.message, Build(c.processor).message) << c.name;
    }
}

// ---- check and address fields

TEST_F(HostMessageBuildTest, CheckLinesSplitIntoTransitAndAccount) {
    Kind('G');
    struct Case {
        const char* name;
        std::vector<LayoutField> layout;
        Str message;
    };
    const Str line = "021000021A123456789";
    const Case cases[] = {
        {"the line after the number", {{"Ckn", "1001"}, {"CHM", line}, {"XYZ", "Z9"}},
         kFs + "123456789" + kFs + "98" + kFs + "021000021A" + kFs + "Z9"},
        {"a line without A", {{"Ckn", "1001"}, {"CHM", "021000021"}},
         kFs + "1001" + kFs + "98" + kFs + "021000021A"},
        {"the line before the number: the cursor stays",
         {{"CHM", line}, {"Ckn", "1001"}, {"XYZ", "Z9"}},
         kFs + line + kFs + "123456789" + kFs + "98" + kFs + "021000021A" + kFs + "Z9"},
    };
    for (const Case& c : cases) {
        Layout(c.layout);
        EXPECT_EQ(c.message, Build('B').message) << c.name;
    }
}

TEST_F(HostMessageBuildTest, AddressFieldForms) {
    Slot(1);
    Layout({{"ACT", "4111"}, {"ZIP", "94107"}, {"ADD", "12 main st"}});
    const Str t = Build('T').message;
    EXPECT_EQ(kFs + "4111" + kFs + "A" + Str(16, ' ') + "12 MAIN ST" + Str(25, ' ') + "94107" +
                  Str(4, ' '),
              t);

    Layout({{"ACT", "4111"}, {"ADD", "12 main st", 12}, {"ZIP", "94107", 6}});
    EXPECT_EQ(kFs + " 4111" + Str(26, ' ') + kFs + "V1 94107 12 MAIN ST  ", Build('C').message)
        << "the street travels inside the ZIP field";
    Layout({{"ACT", "4111"}, {"ZIP", "94107", 6}, {"ADD", "12 main st", 12}});
    EXPECT_EQ(kFs + " 4111" + Str(26, ' ') + kFs + "V1 94107 12 MAIN ST  ", Build('C').message)
        << "the street follows the ZIP field directly";

    Layout({{"ACT", "4111"}, {"ZIP", "94107"}});
    S().a.HasAvsData = 0;
    EXPECT_EQ(kFs + "4111", Build('B').message) << "no address data, no field";
}

TEST_F(HostMessageBuildTest, ProcessorUZipFormWithoutIndustryFlags) {
    // Processor "u" is among the processors whose address fields are never sent: the form is
    // what the ZIP field would carry.
    Layout({{"ACT", "4111"}, {"ZIP", "94107"}});
    auto& s = S();
    s.processor = 'u';
    s.a.FieldCursor = 1;
    s.a.FieldText = "94107";
    EXPECT_TRUE(AddressFieldForm(G(), s));
    EXPECT_EQ(Fs(4) + "941070000", s.a.FieldText);
}

TEST_F(HostMessageBuildTest, ProcessorECheckSendsItsAddressFieldsWithoutSeparator) {
    Kind('G');
    Layout({{"CKN", "1001"}, {"ZIP", "94107"}, {"ADD", "MAIN"}});
    S().a.HasAvsData = 0;
    EXPECT_EQ("#1001" + Str("94107") + "MAIN", Build('E').message.substr(0));
}

// ---- tail rules

TEST_F(HostMessageBuildTest, CheckTailRules) {
    Kind('G');
    Layout({{"CKT", "P"}});
    EXPECT_EQ(kFs + "KP", Build('G', "01").message);
    EXPECT_EQ("0200", G().HostTxnCode);
    Layout({{"CKT", "C"}, {"XYZ", "1"}});
    EXPECT_EQ(kFs + "1", Build('G', "01").message);
    EXPECT_EQ("01", G().HostTxnCode);

    Layout({{"DLN", "D1234567"}, {"STE", "CA"}});
    EXPECT_EQ(kFs + "4@CAD1234567", Build('G').message);

    Layout({{"CKN", "1001"}, {"AMP", "0.00"}, {"AMT", "5.00"}});
    EXPECT_EQ(":1001:A5.00", Build('Z').message.substr(0, 11));
}

// The common tail's rules of the processors no other table case reaches: each case shows its
// rule's work in the message or the header.
TEST_F(HostMessageBuildTest, CommonTailRulesOfEachProcessor) {
    struct Case {
        char processor, kind;
        std::vector<LayoutField> layout;
        Str message;
    };
    const Str gs(1, '\x1d');
    const Case cases[] = {
        {'u', 'G', {{"ABA", "021000021"}, {"CHK", "123"}}, kFs + "123" + gs + "021000021"},
        {'8', 'G', {{"CH2", "77"}}, "77"},
        {'R', 'C', {{"INV", "A1"}}, "A1"},
        {'p', 'G', {{"CHM", "123"}}, kFs + "M123"},
        {'7', 'G', {{"DLn", "X9"}}, kFs + "DX9"},
    };
    for (const Case& c : cases) {
        Kind(c.kind);
        Layout(c.layout);
        EXPECT_EQ(c.message, Build(c.processor).message) << c.processor;
    }
    Kind('C');
    Layout({{"ACT", "4111"}});
    S().duplicateOverride = 1;
    EXPECT_EQ(kFs + "F4111" + kFs, Build('M').message) << "M";
    S().duplicateOverride = 0;

    Slot(0, "ABCDEFGHIJKLMNOPQRST");
    Layout({{"PR7", " 5"}});
    const Built u = Build('U');
    EXPECT_EQ("ABCDEFGHIJKLMNOP05ST", u.header) << "U";
    EXPECT_EQ(" ", u.message) << "U: the field goes into the header alone";
}

TEST_F(HostMessageBuildTest, ProcessorZKeyedAmericanAccount) {
    Slot(3, "", "ABCD5678");
    Layout({{"ACT", "371234567890123"}});
    EXPECT_EQ(kFs + "69ABCD3712" + "00" + "7890123", Build('Z').message);
    Layout({{"ACT", "371234567890123"}, {"EXP", "1227;371234567890123=27121011000?"}});
    EXPECT_EQ(kFs + "371234567890123=27121011000", Build('Z').message) << "a swiped card";
}

// ---- trailer

TEST_F(HostMessageBuildTest, Trailers) {
    Layout({{"ACT", "4111"}, {"EXP", "1227"}});
    const Str keyed = Build('h', "10").message;
    EXPECT_EQ(kFs + "10" + kFs + "00" + kFs + "01242", keyed.substr(keyed.size() - 12))
        << "the host code as the header left it";
    Layout({{"ACT", "4111"},
            {"EXP", "1227%B4111111111111111^CARD/HOLDER^27121011000?;4111111111111111=2712?"}});
    const Str swiped = Build('h', "10").message;
    EXPECT_EQ("81242", swiped.substr(swiped.size() - 5));

    Slot(8);
    Layout({{"ACT", "4111"}, {"XYZ", ""}, {"XYW", ""}, {"XYV", ""}});
    EXPECT_EQ(kFs + "4111" + kFs, Build('Q').message) << "trailing separators shrink to one";

    Slot(3);
    G().CardTypeCode = "BE";
    G().FormKind = 4;
    Layout({{"ACT", "4111"}});
    const Str v = Build('V').message;
    EXPECT_EQ(Fs(3) + "111111" + "    " + "2222" + kFs, v.substr(v.size() - 18));
}

// Each rule of the trailer chain on a letter it names; "|" stands for FS in the expectations.
TEST_F(HostMessageBuildTest, TrailerChainByLetter) {
    struct Case {
        const char* name;
        char processor;
        std::function<void()> setUp;
        std::vector<LayoutField> layout;
        const char* message;
    };
    const auto debit = [](const char* code) {
        return [code] {
            Kind('D');
            G().WorkString = code;
            G().FormKind = 4;
        };
    };
    const Case cases[] = {
        {"7 on slot 3", '7', [] {}, {{"ACT", "4111"}}, "|4111|01|123 "},
        {"7 mail order on slot 1", '7',
         [] {
             Slot(1, "HDR");
             G().IndustryMailOrder = -1;
         },
         {{"ACT", "4111"}}, "|4111|123Y"},
        {"7 check", '7', [] { Kind('G'); }, {{"ACT", "4111"}}, "|56|4111"},
        {"P Cd", 'P', [] { G().WorkString = "Cd"; }, {{"ACT", "4111"}}, " 4111FFFFFFFFFFFFFFFF12"},
        {"M debit Db", 'M', debit("Db"), {{"ACT", "4111"}, {"AMT", "1.00"}, {"X1", "x1"}, {"X2", "x2"},
                                          {"X3", "x3"}, {"X4", "x4"}, {"X5", "x5"}}, "|56|4111|||x1|x2|x3|x4|x5|||261226|100000||||||"},
        {"M debit Dt", 'M', debit("Dt"), {{"ACT", "4111"}}, "|56|4111"},
        {"M debit D1", 'M', debit("D1"), {{"ACT", "4111"}}, "|56|4111|261226|100000|||||x4|"},
        {"M credit", 'M', [] {}, {{"ACT", "4111"}}, "|56|4111|"},
        {"F", 'F', [] {}, {{"ACT", "4111"}}, "|56|4111||"},
        {"F setup F", 'F', [] { G().ProcessorLetter1 = 'F'; }, {{"ACT", "4111"}}, "|56|4111"},
        {"*", '*', [] {}, {{"ACT", "4111"}, {"CMK", "k"}, {"CMJ", "j"}}, "|qM4111|ak|Tj"},
        {"o debit", 'o', debit("D1"), {{"ACT", "4111"}, {"X1", "x1"}, {"X2", "x2"}, {"X3", "x3"},
                                       {"X4", "x4"}, {"X5", "x5"}}, "|4111|x1|x2|x3|x4|x5|RD|b|q;?"},
        {"T BE class 4", 'T',
         [] {
             G().CardTypeCode = "BE";
             G().FormKind = 4;
         },
         {{"ACT", "4111"}}, "|4111||111111|222222"},
        {"E debit Db", 'E', debit("Db"), {{"ACT", "4111"}, {"X1", "x1"}, {"X2", "x2"}}, "|ZQS |56|0123|xx2|0.00|x3|"},
        {"E credit with a CH header", 'E', [] { Slot(3, "CHDR"); }, {{"ACT", "4111"}}, "|56130||123|4111|"},
        {"l check", 'l', [] { Kind('G'); }, {{"ACT", "4111"}, {"XYZ", ""}, {"XYW", ""}}, "|56|4111"},
        {"b drops one FS", 'b', [] {}, {{"ACT", "4111"}, {"XYZ", ""}, {"XYW", ""}}, "|56|4111"},
    };
    for (const Case& c : cases) {
        Kind('C');
        G().WorkString = "C1";
        G().FormKind = 1;
        G().IndustryMailOrder = 0;
        G().ProcessorLetter1 = 0;
        G().CardTypeCode = "VI";
        Slot(3, "HDR");
        Layout(c.layout);
        c.setUp();
        Str message = Build(c.processor, "56").message;
        for (char& ch : message)
            if (ch == kFs[0]) ch = '|';
        EXPECT_EQ(c.message, message) << c.name;
    }
}

TEST_F(HostMessageBuildTest, ProcessorEDebitTakesReplyPartsOnlyFromALongReply) {
    Kind('D');
    G().WorkString = "D2";
    G().FormKind = 4;
    Layout({{"ACT", "4111"}, {"B", "b"}, {"C", "c3"}, {"D", "d"}, {"E", "e"}, {"F", "f"},
            {"G", "g"}, {"H", "h8"}});
    for (int length : {72, 73}) {
        Str reply;
        for (int k = 0; k < length; ++k) reply += static_cast<char>('A' + k % 26);
        G().ExtensionValue3 = reply;
        G().ExtensionValue3Length = length;
        const Str message = Build('E', "05").message;
        const Str tail = kFs + "h8" + kFs + "c3" + kFs;
        if (length == 72) {
            EXPECT_EQ(tail, message.substr(message.size() - tail.size()));
        } else {
            const Str parts = reply.substr(66, 6) + reply.substr(60, 6) + reply.substr(53, 6);
            EXPECT_EQ(tail + parts + kFs, message.substr(message.size() - tail.size() - 19));
        }
    }
}

// ---- the loop

TEST_F(HostMessageBuildTest, LoopSendsEveryFieldOnHighSlotsAndDefaults) {
    Layout({{"ACT", "4111"}, {"XYZ", ""}, {"XYW", ""}});
    Slot(8);
    EXPECT_EQ(kFs + "4111" + Fs(2), Build('B').message);
    Slot(3);
    EXPECT_EQ(kFs + "4111", Build('B').message);

    Layout({{"ACT", "4111"}, {"LBL", " ", 10, 9, "DEF"}});
    EXPECT_EQ(kFs + "4111" + kFs + "DEF", Build('B').message);

    G().FormKind = 5;
    Layout({{"ACT", "4111"}});
    EXPECT_EQ(kFs + "05" + "0" + "122" + "000" + "0P" + Str(11, '0'), Build('x', "05").message)
        << "class 5: the header code and the trailer only";
}

// ---- before the message

TEST_F(HostMessageBuildTest, ClassEightSplitsByTheDifference) {
    auto& g = G();
    auto& s = S();
    g.FormKind = 8;
    g.WorkString = "C8";
    s.variants = {"V1", "V2", "V3"};
    s.processor = 'V';
    struct Case {
        const char* amount;
        std::int32_t variant;
        Str total, code;
        std::int32_t split;
    };
    const Case cases[] = {{"12.50", 1, "250", "V3", 1},
                          {"12.50", 0, "250", "C8?", -1},
                          {"10.00", 0, "1000", "V2", 0}};
    for (const Case& c : cases) {
        Layout({{"ACT", "4111"}, {"AMT", c.amount}});
        g.ExtensionValue4 = "A1000~1000~1000";
        g.HostTxnCode = "C8?";
        s.industryVariant = c.variant;
        s.a.CGCIMode = s.a.CXMode = 0;
        EXPECT_EQ(HostSection::Checks, MessageAmounts(g, s));
        EXPECT_EQ(c.total, s.a.TotalCents) << c.amount << " " << c.variant;
        EXPECT_EQ(c.code, g.HostTxnCode) << c.amount << " " << c.variant;
        EXPECT_EQ(c.split, s.a.CGCIMode) << c.amount << " " << c.variant;
    }
    // Processor "4" without a lodging, rental or order industry takes no decrease.
    s.processor = '4';
    s.negativeDifference = 1;
    Layout({{"ACT", "4111"}, {"AMT", "8.00"}});
    g.ExtensionValue4 = "A1000~1000~1000";
    MessageAmounts(g, s);
    EXPECT_EQ(0, s.a.CXMode);
    EXPECT_EQ("V2", g.HostTxnCode);
    s.processor = 'V';
    g.ExtensionValue4 = "A1000~1000~1000";
    MessageAmounts(g, s);
    EXPECT_EQ(1, s.a.CXMode);
    EXPECT_EQ("200", s.a.TotalCents);
    EXPECT_EQ("V1", g.HostTxnCode);
}

TEST_F(HostMessageBuildTest, LocalApprovalsBeforeTheMessage) {
    auto& g = G();
    auto& s = S();
    SetMessage(56, "LOCAL");
    g.FloorAmount = "5000";
    Kind('G');
    g.WorkString = "G1";
    s.processor = 'J';
    Layout({{"ACT", "4111"}, {"AMT", "49.99"}});
    EXPECT_EQ(HostSection::LocalAnswer, ChecksBeforeMessage(g, s));
    EXPECT_EQ("LOCAL 000123", g.AnswerText);
    EXPECT_EQ(-1, s.result);
    g.FieldValueArray[1] = "50.00";
    EXPECT_EQ(HostSection::Header, ChecksBeforeMessage(g, s)) << "at the floor";

    Kind('C');
    g.WorkString = "C1";
    g.PurchaseCardMode = -1;
    s.processor = 'v';
    s.a.SlotSetup = Str(41, ' ') + "00050";
    g.FieldValueArray[1] = "50.00";
    EXPECT_EQ(HostSection::LocalAnswer, ChecksBeforeMessage(g, s)) << "at the slot limit";
    g.FieldValueArray[1] = "50.01";
    EXPECT_EQ(HostSection::Header, ChecksBeforeMessage(g, s));

    g.PurchaseCardMode = 0;
    s.processor = 'B';
    g.FormKind = 3;
    Layout({{"ACT", "4111"}, {"AMT", "1.00"}, {"Apv", "123456"}});
    EXPECT_EQ(HostSection::LocalAnswer, ChecksBeforeMessage(g, s)) << "a credit with a code";
    Kind('D');
    g.WorkString = "D3";
    EXPECT_EQ(HostSection::Header, ChecksBeforeMessage(g, s)) << "a debit goes to the host";
    g.FormKind = 4;
    g.WorkString = "D9";
    EXPECT_EQ(HostSection::Header, ChecksBeforeMessage(g, s)) << "whatever its class";

    SetMessage(172, "CARD NOT ACCEPTED");
    g.RequiredEntryFieldIndex = 2;
    g.SwitchGPos = 2;
    g.FieldValueArray[2].clear();
    EXPECT_EQ(HostSection::LocalAnswer, ChecksBeforeMessage(g, s));
    EXPECT_EQ("CARD NOT ACCEPTED", g.AnswerText);
    EXPECT_EQ(0, s.result);
    EXPECT_EQ("N", g.ExtensionValue4);
}

}  // namespace
}  // namespace zov::testing
