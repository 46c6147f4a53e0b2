// The message-building and report modes of the special-fields routine, and its helpers.
#include <string>

#include "files_test_support.h"
#include "hostmsg/special_fields.h"
#include "port/trace.h"
#include "record/field_values.h"
#include "runtime/str_runtime.h"
#include "win32/clock.h"

namespace zov::testing {
namespace {

const std::string FS = "\x1C";

std::string Fs(int n) { return std::string(static_cast<std::size_t>(n), '\x1C'); }

struct SpecialBlocks : FilesTest {
    std::int32_t mode = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
    Str t1, t2, t3, t4;
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.FieldSeparatorText = FS;
        g.YesLetter = "Y";
        g.NoLetter = "N";
        g.AmountFieldIndex = g.ResponseFieldIndex = g.RoleFieldIndexA = g.RoleFieldIndexB = -1;
        SetMessage(522, "MLS");
        SetMessage(538, "RPT");
        SetMessage(794, "053 064 005 042");
        SetMessage(795, "017 064 003 085");
        SetMessage(796, "038 064 007 019");
        SetMessage(797, "061 064 011 100");
    }
    void Run(std::int32_t m) {
        mode = m;
        HostSpecialFields(mode, n1, n2, n3, n4, t1, t2, t3, t4);
    }
    // The form: codes and their values, in field order.
    static void Form(std::initializer_list<std::pair<const char*, const char*>> fields) {
        auto& g = G();
        g.FieldCodeList.clear();
        std::size_t i = 0;
        for (const auto& [code, value] : fields) {
            g.FieldCodeList += std::string(code) + ",";
            g.FieldValueArray[i++] = value;
        }
        g.FormFieldTotal = static_cast<std::int32_t>(i);
    }
    static void TableText(std::int32_t table, std::int32_t slot, const Str& text) {
        G().WorkString = text;
        StrStore5x12(-table, slot);
    }
};

TEST_F(SpecialBlocks, SettlementHeaderTexts) {
    Form({{"SFT", "Y"}});
    n1 = -1;
    t2 = "ABCDEF";
    Run(5);
    EXPECT_EQ(0, n2);
    EXPECT_EQ("983" + FS + "1111" + FS + "ABCDEF" + FS + "999999", t3);
    EXPECT_EQ("983" + FS + "1111" + FS + "ABCDEF" + FS + "222222", t4);
    Form({{"SFT", "N"}});
    Run(5);
    EXPECT_EQ(-1, n2);

    const struct {
        const char* last;
        const char* fill;
    } cases[] = {{"12345", "333333"}, {"7ABCDE", "777777"}, {"1234567", "333333"}};
    for (const auto& c : cases) {
        Form({{"AMT", "100"}, {"REF", c.last}});
        n1 = 0;
        n2 = 5;
        Run(5);
        EXPECT_EQ(5, n2) << c.last;  // the pass flag is only set while settling
        EXPECT_EQ(c.fill, StrRight(t3, 6)) << c.last;
    }
}

TEST_F(SpecialBlocks, CardTypeCodeOfAMessage) {
    auto& g = G();
    const struct {
        const char* type;
        const char* in;
        const char* out;
    } cases[] = {
        {"FL", "X99ABC", "X01ABC"}, {"FL", "X9", "X0"},     {"TE", "X00", "X51"},
        {"WE", "X00", "X59"},       {"VO", "X00", "X60"},   {"AP", "X00", "X71"},
        {"VI", "X42ABC", "X42ABC"}, {"VI", "XABC", "X00C"},
    };
    for (const auto& c : cases) {
        g.CardTypeCode = c.type;
        t1 = c.in;
        Run(0);
        EXPECT_EQ(c.out, t1) << c.type << " " << c.in;
    }
    // A purchase card of a credit menu gets 22 unless the type overrides it.
    g.FormKindC = g.PurchaseCardMode = g.CardRangeFlag = -1;
    g.CardTypeCode = "VI";
    t1 = "X42";
    Run(0);
    EXPECT_EQ("X22", t1);
    g.CardTypeCode = "FL";
    Run(0);
    EXPECT_EQ("X01", t1);

    // A kind-D menu appends the two elements behind the form; "Db" six separators more.
    g.FormKindD = -1;
    Form({{"AMT", "1"}});
    g.FieldValueArray[4] = "TRK";
    g.FieldValueArray[5] = "PIN";
    for (const char* code : {"Db", "DB"}) {
        g.WorkString = code;
        t1 = "M";
        Run(0);
        EXPECT_EQ("M" + FS + "TRK" + FS + "PIN" + (std::string(code) == "Db" ? Fs(6) : ""), t1);
    }
}

TEST_F(SpecialBlocks, FuelPriceOfTheProduct) {
    Write("data/VANDRELL.GAS", "0129G0139R0149P,rest\r\n");
    const struct {
        const char* product;
        const char* amount;
        const char* price;
        const char* unit;
        const char* quantity;
    } cases[] = {
        {"1", "2000", "0129", "G", "15503"},
        {"2", "2000", "0139", "R", "14388"},
        {"3", "2000", "0149", "P", "13422"},
        {"0", "2000", "", "", ""},
        {"2", "0", "", "", ""},
        {"4", "2000", "", "", "0"},  // no such product
    };
    for (const auto& c : cases) {
        Form({{"cmh", c.product}});
        Str price = "x", quantity = "x", unit = "x";
        FuelPriceLookup(c.amount, price, quantity, unit);
        EXPECT_EQ(c.price, price) << c.product;
        EXPECT_EQ(c.unit, unit) << c.product;
        EXPECT_EQ(c.quantity, quantity) << c.product;
    }
    std::filesystem::remove(root + "data/VANDRELL.GAS");
    Form({{"cmh", "1"}});
    Str price = "x", quantity = "x", unit = "x";
    FuelPriceLookup("2000", price, quantity, unit);
    EXPECT_EQ("", price + quantity + unit);
}

TEST_F(SpecialBlocks, AmountFieldsAlwaysOneSeparatorEach) {
    Form({{"cms", "250"}, {"cmx", "0"}});
    Str text = "T";
    AppendAmountFields(text, "sxn");
    EXPECT_EQ("T" + FS + "250" + FS + FS, text);
    AppendAmountFields(text, "");
    EXPECT_EQ("T" + FS + "250" + FS + FS, text);
}

TEST_F(SpecialBlocks, FleetBlockWithFuelPurchase) {
    auto& g = G();
    Write("data/VANDRELL.GAS", "0129G0139R0149P\r\n");
    g.IndustryGasKind = -1;
    g.CardTypeCode = "FL";
    Form({{"AMT", "2000"}, {"APV", "AP1234"}, {"cmv", "1234"}, {"cmo", "ODO"}, {"cmh", "2"}});
    g.AmountFieldIndex = 0;
    g.ResponseFieldIndex = 1;
    n1 = 0;
    t1 = "AMT";
    t4 = "2000";
    Run(1);
    EXPECT_EQ(5, n1);
    EXPECT_EQ(FS + "ODO" + FS + "1234" + FS + "2AMT" + Fs(3) + FS + "AP1234" + Fs(2) + "0139" + FS +
                  "R" + FS + "14388",
              t1);

    // A zero amount starts from one separator and carries no fuel element.
    n1 = 0;
    t1 = "AMT";
    t4 = "0";
    Run(1);
    EXPECT_EQ(FS + "ODO" + FS + "1234" + FS + "2" + FS + Fs(3) + FS + "AP1234" + Fs(2), t1);

    // Any other field changes nothing.
    n1 = 3;
    t1 = "AMT";
    Run(1);
    EXPECT_EQ(3, n1);
    EXPECT_EQ("AMT", t1);
}

TEST_F(SpecialBlocks, PurchaseCardBlock) {
    auto& g = G();
    g.CardTypeCode = "VI";
    g.FormKindC = g.PurchaseCardMode = g.CardRangeFlag = -1;
    g.FormKind = 1;
    Form({{"AMT", "100"}, {"ZIP", "12345"}, {"ADD", "MAIN ST"}, {"cmW", "W1"}, {"CMO", " ref9"}});
    g.AmountFieldIndex = 0;
    g.RoleFieldIndexA = 1;
    g.RoleFieldIndexB = 2;
    n1 = 0;
    t1 = "AMT";
    t4 = "100";
    Run(1);
    EXPECT_EQ(Fs(4) + "AMT" + Fs(2) + Fs(3) + "W1" + Fs(3) + FS + "USA" + Fs(3) +
                  "12345    MAIN ST" + FS + "REF9",
              t1);

    // Without the purchase-card marks the address element comes only when asked for.
    g.CardRangeFlag = 0;
    for (std::int32_t ask : {0, -1}) {
        n1 = 0;
        n3 = ask;
        t1 = "AMT";
        Run(1);
        EXPECT_EQ(
            Fs(4) + "AMT" + Fs(2) + (ask ? Fs(3) + Fs(7) + "12345    MAIN ST" + FS + "REF9" : ""),
            t1)
            << ask;
    }
}

TEST_F(SpecialBlocks, ScrambledFleetValueKeepsItsLengthAndFollowsTheKey) {
    auto& g = G();
    g.IndustryGasKind = 1;
    g.CardTypeCode = "QU";
    g.CardTypeSlot = 7;
    g.AuthProcessorLetters[7] = 'Q';
    Form({{"AMT", "100"}, {"cmv", "482913"}});
    g.AmountFieldIndex = 0;
    auto block = [&](const Str& key) {
        TableText(2, 7, "XXXXXX" + key);
        n1 = 0;
        t1 = "";
        t4 = "100";
        Run(1);
        return StrMid(t1, 2, 6);  // cmo is empty: the fleet value follows the first FS
    };
    const Str a = block("KEY1KEY2KEY3KEY4"), b = block("OTHERKEYOTHERKEY");
    EXPECT_EQ(6, StrLen(a));
    EXPECT_NE("482913", a);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, block("KEY1KEY2KEY3KEY4"));
    EXPECT_EQ(Str::npos, t1.find("482913"));
    for (char c : a) EXPECT_NE('\x1C', c);

    Str direct = "482913";
    ScrambleFleetText(direct);
    EXPECT_EQ(a, direct);
    // Neither form of the value reaches a trace line of the message.
    const Str traced = TraceMaskSecrets("SEND MESSAGE:" + t1);
    EXPECT_EQ(Str::npos, traced.find(a));
    EXPECT_EQ(Str::npos, TraceMaskSecrets("cmv 482913").find("482913"));
    g.CardTypeSlot = 6;  // below slot 7 the value goes as entered
    EXPECT_EQ("482913", block("KEY1KEY2KEY3KEY4"));
}

TEST_F(SpecialBlocks, ReportStartDatesTheRequest) {
    auto& g = G();
    win32::clock::use_manual({1997, 6, 15, 10, 0, 0, 0});
    g.TodayText = "06-15-1997";
    g.SlotCode = "Cr";
    g.WorkString = "Cs";
    const struct {
        const char* last;
        const char* del;
        const char* tim;
        const char* date;
        std::int32_t cutOff;
    } cases[] = {
        {"3", "N", "", "061997", 0},  // no cut-off: past it already
        {"3", "Y", "1100", "061897", 660},
        {"3", "Y", "0900", "061997", 540},
        {"061097", "N", "", "061097", 0},  // an explicit date never moves
        {"06-01-1997", "Y", "1100", "060197", 660},
    };
    for (const auto& c : cases) {
        Form({{"DEL", c.del}, {"TIM", c.tim}, {"DAT", c.last}});
        t3 = "IDENT0123";
        n1 = 99;
        Run(8);
        EXPECT_EQ(c.cutOff, n1) << c.last;
        EXPECT_EQ(" Cr" + FS + "1111" + FS + "IDENT0" + FS + c.date, t4) << c.last << c.tim;
    }
}

TEST_F(SpecialBlocks, ReportPagesMakeOneLine) {
    auto& g = G();
    StoreFormatSetting(1, "CORNER STORE");
    TableText(4, 0, "01234567890123456789");
    Form({{"DAT", "3"}});
    Run(8);
    n2 = -1;
    t1 = "xx1PAGE1";
    n3 = 8;
    t4 = "old";
    g.AnswerText = "old";
    Run(9);
    EXPECT_EQ(1, n4);
    EXPECT_EQ("", t1);
    EXPECT_EQ("", t4);
    EXPECT_EQ("", g.AnswerText);
    EXPECT_EQ(0, n3);

    t1 = "xx0PAGE2";
    n3 = 8;
    Run(9);
    Str name = "CORNER STORE";
    name.resize(31, ' ');
    EXPECT_EQ(name + std::string(15, ' ') + "567890123       " + "PAGE1PAGE2", t1);
    EXPECT_EQ(72, n3);
    EXPECT_EQ(0, n4);                            // one day only: the run is over
    EXPECT_FALSE(Read("VANDRELL.RPT").empty());  // the finished line's record

    // A long name is cut; a new run does not take over pages of an unfinished one.
    StoreFormatSetting(1, std::string(40, 'N'));
    t1 = "xx1STALE";
    n3 = 8;
    Run(9);
    Form({{"DAT", "3"}});
    Run(8);
    t1 = "xx0PAGE3";
    n3 = 8;
    Run(9);
    EXPECT_EQ(std::string(31, 'N') + std::string(15, ' ') + "567890123       " + "PAGE3", t1);
}

TEST_F(SpecialBlocks, StoredMerchantListInTurn) {
    auto& g = G();
    Write(
        "data/VANDRELL.MLS",
        "\"ML\",\"11111\",\"FIRST SHOP\",\"ID0001\"\r\n\"ML\",\"22222\",\"SECOND\",\"ID0002\"\r\n");
    g.SlotCode = "Cr";
    Form({{"AMT", "100"}});
    g.WorkString = "Cr";
    std::int32_t file = 0;
    Str key = "k", name = "n", request = "r";
    NextStoredMerchant(file, key, name, "061997", request);
    EXPECT_NE(0, file);
    EXPECT_EQ("011111", key);
    EXPECT_EQ("011111" + FS, g.StoredMerchantKey);
    EXPECT_EQ("FIRST SHOP", name);
    EXPECT_EQ(" Cr" + FS + "1111" + FS + "ID0001" + FS + "061997", request);
    EXPECT_EQ("Cr", g.WorkString);  // the transaction that started the run is back
    EXPECT_EQ("100", g.FieldValueArray[0]);
    NextStoredMerchant(file, key, name, "061997", request);
    EXPECT_EQ("SECOND", name);
    NextStoredMerchant(file, key, name, "061997", request);
    EXPECT_EQ(0, file);
    EXPECT_EQ("022222", key);

    // Mode 8 of "Cr" with no list: the form's "MUL" field says no.
    std::filesystem::remove(root + "data/VANDRELL.MLS");
    Form({{"MUL", ""}, {"DAT", "061997"}});
    Run(8);
    EXPECT_EQ("N", g.FieldValueArray[0]);
}

}  // namespace
}  // namespace zov::testing
