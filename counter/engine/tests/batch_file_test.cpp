// Records of the settlement batch file.
#include "program/batch_file.h"

#include <sys/stat.h>

#include <array>

#include "files_test_support.h"
#include "hostmsg/industry_addendum.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"

namespace zov {
namespace {

using testing::FilesTest;

struct BatchFileTest : FilesTest {
    std::int32_t file = 0, counter = 0, slot = 0;
    Str batch = "001", templ, fileDate = "122626", auth, amount, second, account, out;

    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(452, "HDR");
        SetMessage(501, "BATCH.DAT");
        SetMessage(699, "DEFAULT TEXT");
        auto& g = G();
        g.TodayText = "12-26-2026";
        g.ExtensionValue1 = "12-24-2026";
        g.ExpiryFieldIndex = 3;
        g.AmountFieldIndex = 4;
        g.ThirdAmountFieldIndex = -1;
        g.FieldCodeList = "";
        StoreFormatSetting(1, "Corner Shop");
        StoreFormatSetting(5, "Springfield");
        StoreFormatSetting(6, "IL");
        // The slot's table-2 text: characters 1-6, 17-18, 19-23, 24-26 hold their own marks.
        g.WorkString = "ABCDEF" + std::string(10, '.') + "GH" + "IJKLM" + "NOP";
        StrStore5x12(-2, 0);
        g.WorkString = "..MERCHANT01";
        StrStore5x12(-4, 3);
    }
    std::string Call(std::int32_t kind) {
        BatchFileRecord(file, kind, batch, templ, counter, fileDate, auth, amount, second, account,
                        slot, out);
        return out;
    }
    void Print(const Str& text) { FilePrintCount(file, counter, text); }
    void Txn(std::int32_t type, const Str& cents, const Str& code) {
        G().TxnCodeNumber = type;
        G().FieldValueArray[4] = cents;
        G().FieldValueArray[3] = "2812";
        amount = cents;
        auth = code;
        account = "4111111111111111";
        Print(Call(-1));
    }
    std::string Close() {
        Print(Call(kBatchFileTrailer));
        FileClose(file);
        return Read("VANDRELL.BATCH.DAT");
    }
};

TEST_F(BatchFileTest, WholeFileOfOneBatch) {
    const std::string header = Call(kBatchFileHeader);
    EXPECT_EQ(header.size(), 200u);
    EXPECT_EQ(header.substr(0, 33), "HDR2612261000000BATCH.DATGHABCDEF");
    EXPECT_EQ(header.substr(33), std::string(167, ' '));
    Print(header);
    Txn(1, "1000", "");
    Txn(4, "1234", "XYZ");
    const std::string f = Close();
    ASSERT_EQ(f.size(), 6u * 200u);  // header, TBH, 2 x TAB, trailer, TFS: no line ends
    const std::string tbh = f.substr(200, 200), sale = f.substr(400, 200),
                      credit = f.substr(600, 200);
    EXPECT_EQ(tbh.substr(0, 19), "TBH000001MERCHANT01");
    EXPECT_EQ(tbh.substr(30, 8), "IJKLM001");
    EXPECT_EQ(tbh.substr(44, 9), "261226NOP");

    EXPECT_EQ(sale.substr(0, 9), "TAB000002");
    EXPECT_EQ(sale.substr(11, 22), "4111111111111111      ");
    EXPECT_EQ(sale.substr(33, 10), "0500001000");
    EXPECT_EQ(sale.substr(43, 3), "NOP");
    EXPECT_EQ(sale.substr(54, 6), "999999");  // no authorization code
    EXPECT_EQ(sale.substr(60, 6), "261224");
    EXPECT_EQ(sale.substr(85, 4), "1228");
    EXPECT_EQ(sale.substr(89, 40), "CORNER SHOP         SPRINGFIELD       IL");
    EXPECT_EQ(sale.substr(129, 23), "DEFAULT TEXT           ");
    EXPECT_EQ(sale.substr(162, 6), "000000");

    EXPECT_EQ(credit.substr(34, 1), "6");  // a credit of 12.34
    EXPECT_EQ(credit.substr(35, 8), "00001234");
    EXPECT_EQ(credit.substr(54, 6), "000000");  // type 4: code replaced

    const std::string trailer = f.substr(800, 200);
    EXPECT_EQ(trailer.substr(0, 9), "TBT000004");
    // Sales 1 of 10.00, credits 1 of 12.34, 2 transactions, net -2.34 zoned ("M" is -4).
    EXPECT_EQ(trailer.substr(50, 54), std::string("000001") + "000000001000" + "000001" +
                                          "000000001234" + "000002" + "00000000023M");
    EXPECT_EQ(trailer.substr(9, 41), tbh.substr(9, 41));  // the rest is the batch header's
    const std::string tfs = f.substr(1000, 200);
    EXPECT_EQ(tfs.substr(0, 43), std::string("TFS") + "000005" + "0001" + "122626" + "360" + "000" +
                                     "000002" + "00000000023M");
    EXPECT_EQ(tfs.substr(43, 16), "MERCHANT01ABCDEF");
    EXPECT_EQ(tfs.substr(59), std::string(141, ' '));
    struct stat st {};
    ASSERT_EQ(::stat((root + "VANDRELL.BATCH.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // card numbers
}

TEST_F(BatchFileTest, BatchWithoutTransactionsWritesNoTrailer) {
    Print(Call(kBatchFileHeader));
    const std::string f = Close();
    ASSERT_EQ(f.size(), 400u);
    EXPECT_EQ(f.substr(200, 3), "TFS");
    EXPECT_EQ(f.substr(209, 4), "0000");  // no batches
}

TEST_F(BatchFileTest, NewBatchClosesTheOpenOne) {
    Print(Call(kBatchFileHeader));
    Txn(1, "500", "A1");
    G().FieldValueArray[0] = "NEW BATCH";
    Txn(1, "700", "A2");
    G().FieldValueArray[0].clear();
    const std::string f = Close();
    ASSERT_EQ(f.size(), 8u * 200u);
    EXPECT_EQ(f.substr(600, 3), "TBT");
    EXPECT_EQ(f.substr(800, 3), "TBH");
    EXPECT_EQ(f.substr(835, 3), "002");
    EXPECT_EQ(f.substr(1400, 13), "TFS0000070002");
}

TEST_F(BatchFileTest, TotalsText) {
    Print(Call(kBatchFileHeader));
    Txn(1, "1000", "A");
    Txn(5, "250", "B");
    Print(Call(kBatchFileTrailer));
    std::int32_t op = 2;
    Str totals;
    BatchTotalsUpdate(file, op, counter, templ, totals);
    EXPECT_EQ(totals,
              std::string("000006") + "0001" + std::string(12, '0') + "000002" + "00000000075{");
}

TEST_F(BatchFileTest, LodgingDigitBlanksText) {
    auto& g = G();
    g.IndustryLodgingKind = 1;
    SetMessage(408, "NO SHOW");
    Print(Call(kBatchFileHeader));
    g.FieldValueArray[0] = "Guest";
    g.FieldValueArray[1] = "no show charge";
    g.TxnCodeNumber = 1;
    g.FieldValueArray[4] = "100";
    amount = "100";
    const std::string d = Call(-1);
    EXPECT_EQ(d.substr(168, 1), "2");
    EXPECT_EQ(d.substr(129, 23), std::string(23, ' '));
}

TEST_F(BatchFileTest, FoodOrBarWritesDetailAndGivesAddendum) {
    auto& g = G();
    g.IndustryFoodOrBar = -1;
    SetMessage(409, "FOODBAR1");
    Print(Call(kBatchFileHeader));
    g.TxnCodeNumber = 1;
    g.FieldValueArray[4] = "100";
    amount = "100";
    account = "4111111111111111";
    const std::string a = Call(-1);
    EXPECT_EQ(counter, 3);  // header, TBH, and the detail written by the builder
    EXPECT_EQ(a.size(), 200u);
    EXPECT_EQ(a.substr(0, 9), "TAA000003");
    EXPECT_EQ(a.substr(9, 19), "4111111111111111   ");
    EXPECT_EQ(a.substr(31, 16), "FOODBAR100000100");
    EXPECT_EQ(a.substr(119, 8), "00000000");
}

// A caller's industry values stand in for the record's own only while taking them changes
// nothing; otherwise the record takes its own.
TEST_F(BatchFileTest, IndustryValuesHandedOverOnlyWhileTakingThemChangesNothing) {
    auto& g = G();
    Call(kBatchFileHeader);
    std::array<Str, 13> known;
    known.fill("KNOWN");
    known[5] = "KNOWNREF1";
    const auto detail = [&](const Str* values) {
        g.TxnCodeNumber = 1;
        g.FieldValueArray[4] = amount = "1000";
        account = "4111111111111111";
        std::int32_t kind = -1;
        BatchFileRecord(file, kind, batch, templ, counter, fileDate, auth, amount, second, account,
                        slot, out, values);
        return out.substr(9);  // after the record counter
    };
    const struct {
        const char* what;
        void (*set)(EngineGlobals&);
        bool kept;
    } cases[] = {
        {"dated, no track", [](EngineGlobals&) {}, true},
        {"undated", [](EngineGlobals& h) { h.ExtensionValue1 = " "; }, false},
        {"mail order", [](EngineGlobals& h) { h.IndustryMailOrder = -1; }, false},
        {"track in the expiry field",
         [](EngineGlobals& h) { h.FieldValueArray[3] = "2812%B4111111111111111^A/B^2812?"; },
         false},
    };
    for (const auto& c : cases) {
        g.ExtensionValue1 = "12-24-2026";
        g.IndustryMailOrder = 0;
        g.FieldValueArray[3] = "2812";
        c.set(g);
        EXPECT_EQ(c.kept, IndustryAddendumChangesNothing()) << c.what;
        const Str dated = g.ExtensionValue1, time = g.ExtensionValue2;
        const auto fields = g.FieldValueArray;
        const Str own = detail(nullptr);
        g.ExtensionValue1 = dated;
        g.ExtensionValue2 = time;
        g.FieldValueArray = fields;
        const Str handed = detail(known.data());
        if (c.kept) {
            EXPECT_NE(own, handed) << c.what;
            EXPECT_EQ("KNOWNREF1", handed.substr(61, 9)) << c.what;
        } else {
            EXPECT_EQ(own, handed) << c.what;
        }
    }
}

// The amount codes' places are the current form's, whichever form came before.
TEST_F(BatchFileTest, AmountFieldsFollowTheCodeListOfEachForm) {
    auto& g = G();
    Call(kBatchFileHeader);
    const struct {
        const char* list;
        const char* place163;
    } cases[] = {
        {"ACT|EXP|xxx|xxx|AMT|am3|xxx|", "000123"},
        {"ACT|EXP|xxx|xxx|AMT|xxx|am3|", "000456"},
        {"ACT|EXP|xxx|xxx|AMT|xxx|xxx|", "000000"},
        {"ACT|EXP|xxx|xxx|AMT|am3|xxx|", "000123"},
    };
    for (const auto& c : cases) {
        g.FieldCodeList = c.list;
        g.FieldValueArray[5] = "123";
        g.FieldValueArray[6] = "456";
        g.TxnCodeNumber = 1;
        g.FieldValueArray[4] = amount = "1000";
        account = "4111111111111111";
        EXPECT_EQ(c.place163, Call(-1).substr(162, 6)) << c.list;
    }
}

// The "9" detail's place text is field 1 without its leading blanks, the lodging digit read
// from that text as well.
TEST_F(BatchFileTest, PlaceOfTheNineDetailIsFieldOneTrimmed) {
    auto& g = G();
    SetMessage(408, "NO SHOW");
    g.BatchProcessorCode = '9';
    Call(kBatchFileHeader);
    const struct {
        const char* field1;
        std::int32_t lodging;
        const char* place;  // 23 characters from position 130
        const char* digit;  // position 169
    } cases[] = {
        {"Main Street", 0, "MAIN STREET            ", "0"},
        {" \t\n Main Street  ", 0, "MAIN STREET            ", "0"},
        {"   ", 0, "                       ", "0"},
        {"", 0, "                       ", "0"},
        {"A place longer than twenty-three", 0, "A PLACE LONGER THAN TWE", "0"},
        {"  no show charge", -1, "                       ", "2"},
    };
    for (const auto& c : cases) {
        g.IndustryLodgingKind = c.lodging;
        g.FieldValueArray[0] = "Guest";
        g.FieldValueArray[1] = c.field1;
        g.TxnCodeNumber = 1;
        g.FieldValueArray[4] = amount = "100";
        account = "4111111111111111";
        const std::string d = Call(-1);
        EXPECT_EQ(c.place, d.substr(129, 23)) << c.field1;
        if (c.lodging != 0) {
            EXPECT_EQ(c.digit, d.substr(168, 1)) << c.field1;
        }
    }
}

// Letters are upper-cased to the record's last byte (the length is no multiple of any block);
// the bytes beside the letters' range stay as they are.
TEST_F(BatchFileTest, DetailIsUpperCasedToItsLastByte) {
    auto& g = G();
    Call(kBatchFileHeader);
    g.IndustryCommunications = -1;  // its fields run from 130 to the end
    for (std::size_t k = 8; k <= 15; ++k) {
        g.FieldMaxLengths[k] = 9;
        g.FieldValueArray[k] = "az`{@[\xe9Zq";
    }
    g.TxnCodeNumber = 1;
    g.FieldValueArray[4] = amount = "100";
    account = "4111111111111111";
    const std::string d = Call(-1);
    ASSERT_EQ(200u, d.size());
    std::string want;
    for (int k = 0; k < 8; ++k) want += "AZ`{@[\xe9ZQ";
    EXPECT_EQ(want.substr(0, 71), d.substr(129));
}

// A caller that hands the same text for an input and the record gets the record of that input.
TEST_F(BatchFileTest, RecordOverItsOwnInputIsTheRecordOfThatInput) {
    auto& g = G();
    Call(kBatchFileHeader);
    g.TxnCodeNumber = 1;
    g.FieldValueArray[4] = amount = "1000";
    account = "4111111111111111";
    const std::string apart = Call(-1).substr(9);
    Str shared = account;
    std::int32_t kind = -1;
    BatchFileRecord(file, kind, batch, templ, counter, fileDate, auth, amount, second, shared, slot,
                    shared);
    EXPECT_EQ(apart, shared.substr(9));
    shared = auth = "A1B2";
    const std::string coded = Call(-1).substr(9);
    BatchFileRecord(file, kind, batch, templ, counter, fileDate, shared, amount, second, account,
                    slot, shared);
    EXPECT_EQ(coded, shared.substr(9));
}

// The record counter stands at 4-9 zero-padded to six digits, at every carry; a longer one is
// cut to its first six.
TEST_F(BatchFileTest, DetailCarriesItsRecordCounterPadded) {
    Call(kBatchFileHeader);
    const std::int32_t counters[] = {0,    9,    10,    99,     100,    999,    1000,
                                     1009, 9999, 10000, 123456, 999999, 1000000};
    for (const std::int32_t c : counters) {
        counter = c;
        G().TxnCodeNumber = 1;
        G().FieldValueArray[4] = amount = "1000";
        account = "4111111111111111";
        Call(-1);
        EXPECT_EQ(c == 0 ? 1 : c, counter) << "the first detail comes after its batch header";
        EXPECT_EQ(StrZeroPadInt(counter, 6).substr(0, 6), out.substr(3, 6)) << c;
    }
}

// The expiry YYMM stands at 86-89 as MMYY; a shorter field gives what its pieces hold.
TEST_F(BatchFileTest, DetailCarriesTheExpiryMonthFirst) {
    Call(kBatchFileHeader);
    const struct {
        const char *expiry, *placed;
    } cases[] = {{"2812", "1228"}, {"28123", "1228"}, {"281", "128 "},
                 {"28", "28  "},   {"2", "2   "},     {"", "    "}};
    for (const auto& c : cases) {
        G().TxnCodeNumber = 1;
        G().FieldValueArray[3] = c.expiry;
        G().FieldValueArray[4] = amount = "1000";
        account = "4111111111111111";
        Call(-1);
        EXPECT_EQ(c.placed, out.substr(85, 4)) << c.expiry;
    }
}

}  // namespace
}  // namespace zov
