// The batch review listing: its frame, pages, records, settlement output and totals.
#include "review/batch_listing.h"

#include <sys/stat.h>

#include "dispatch_test_support.h"
#include "record/amounts_dates.h"
#include "record/record_helpers.h"
#include "review/listing_scan.h"
#include "review/report_pages.h"
#include "runtime/keyboard.h"
#include "runtime/printer.h"
#include "runtime/str_runtime.h"
#include "win32/clock.h"
#include "zovdll32.h"

namespace zov::testing {
namespace {

struct Stored {
    std::string code{}, amount{}, reply = "APPROVED 1", flags{}, date = "12-26-2026",
                                  account = "4111111111111111", expiry = "1227", tip{},
                                  time = "10:05:00";
};

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\n";
}

std::string Records(const std::vector<Stored>& records) {
    std::string text;
    for (const auto& r : records) {
        std::vector<std::string> main = {r.code, r.account, r.expiry, r.amount, r.tip};
        main.resize(22);
        text += Quoted(main);
        text += Quoted({r.date, r.time, r.reply, r.flags, "", "000042"});
    }
    return text;
}

std::string DataFile(const std::vector<Stored>& records, const std::string& stamp = "12-26-2026") {
    return (stamp.empty() ? "" : "\"" + stamp + "\"\n") + Records(records);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

struct BatchListingTest : DispatchTest {
    void SetUp() override {
        DispatchTest::SetUp();
        SetMessage(321, "C1 st C5 C4");  // sales (a tipped sale, a pre-authorisation): group 1
        SetMessage(322, "");
        SetMessage(324, "C2");  // voids are group 4
        for (const auto& [n, text] :
             std::vector<std::pair<int, const char*>>{{kMsgDamagedRecord, "DAMAGED BATCH RECORD"},
                                                      {10, "DATE"},
                                                      {11, "TIME"},
                                                      {13, "EXP"},
                                                      {14, "CODE"},
                                                      {15, "COUNT"},
                                                      {16, "ACCOUNT"},
                                                      {17, "TIP"},
                                                      {32, "AMOUNT"},
                                                      {50, "TOTAL"},
                                                      {51, "AMOUNT"},
                                                      {58, "CREDIT CARDS"},
                                                      {75, "TRANSACTIONS"},
                                                      {77, "PAGE"},
                                                      {78, "BATCH DATE"},
                                                      {81, "BATCH"},
                                                      {440, "AMOUNT #####.##"},
                                                      {442, "BATCH LIST.        "},
                                                      {446, "####.##"},
                                                      {539, "PND"},
                                                      {541, "STL"},
                                                      {542, "INP"}})
            SetMessage(n, text);
        Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Void|aSC2 VOID,ACT EXP AMT |",
                "Refund|aSCR REFUND,ACT EXP AMT |", "Settle|aSst SETTLE,ACT EXP AMT |",
                "Tipped|aSC5 TIPPED,ACT EXP AMT TIP |", "Hold|aSC4 HOLD,ACT EXP AMT |"}},
              {{"C1", 0, 1},
               {"C2", 0, 2},
               {"CR", 0, 3},
               {"ST", 0, 4},
               {"st", 0, 4},
               {"X3", 0, 4},
               {"C5", 0, 5},
               {"C4", 0, 6}});
        auto& g = G();
        g.AuthProcessorLetters.fill('X');  // replies "APPROVED ..." are approvals
        g.DataFileLetters = "V";
        g.DataFileBase = root + "data/VAN";
        g.PointZeros = ".000";
        g.ExtensionSep = ".";
        g.FileDirectory = root + "data/VANDRELL.";
        g.TodayText = "12-26-2026";
        g.WorkString = "SU";
        StoreFormatSetting(24, "0000");  // the day's start and end times of the set file
        StoreFormatSetting(25, "2359");
        std::filesystem::create_directories(root + "data");
    }
    struct Totals {
        Str text1, text3, text6;
        std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
    };
    static Totals Run(const Str& text1 = "") {
        Totals t;
        t.text1 = text1;
        BatchListing(t.text1, t.n2, t.text3, t.n4, t.n5, t.text6, t.n7);
        return t;
    }
    Totals Walk(const std::string& file) { return Run(root + file); }
    // A request with its fields: codes (three letters each) and their values.
    static void Request(const std::string& code,
                        const std::vector<std::pair<std::string, std::string>>& fields) {
        auto& g = G();
        g.WorkString = code;
        g.FieldValueArray.fill(Str());
        g.FieldCodeList.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            g.FieldCodeList += fields[i].first + " ";
            g.FieldValueArray[i] = fields[i].second;
        }
    }
};

// The frame.

TEST_F(BatchListingTest, TheResetEmptiesTheTablesAndTouchesNoFile) {
    ListingTables().slotTotals[1][0] = 5;
    Totals t;
    t.text1 = "~";
    t.n5 = 77;
    BatchListing(t.text1, t.n2, t.text3, t.n4, t.n5, t.text6, t.n7);
    EXPECT_EQ("~", t.text1);
    EXPECT_EQ(77, t.n5);
    EXPECT_EQ(nullptr, G().BatchListingModule);
    EXPECT_FALSE(Exists("data/VANDRELL.PND"));
}

TEST_F(BatchListingTest, ANamedFileIsWalkedAsTheTotalsOfItsCardTypeAndTheRequestIsKept) {
    Write("data/VANV.000", DataFile({{"C1", "10.00"},
                                     {"C1", "5.00"},
                                     {"C1", "2.00", "REFUSED"},        // not approved
                                     {"C1", "7.00", "APPROVED", "R"},  // refused later
                                     {"ST", "", "OK AUTO", "S"}}));    // day-end marker
    G().FieldValueArray[5] = "REQUEST";
    const Totals t = Walk("data/VANV.000");
    EXPECT_EQ("1500", t.text3);
    EXPECT_EQ(2, t.n5);
    EXPECT_EQ(0, t.n7);  // counted records are numbered in a settling section only
    EXPECT_EQ("SU", G().WorkString);
    EXPECT_EQ("REQUEST", G().FieldValueArray[5]);
    EXPECT_FALSE(Exists("data/VANDRELL.PND"));  // totals only: no output
}

TEST_F(BatchListingTest, AFileWithoutItsStampIsReadFromItsFirstRecord) {
    Write("data/VANV.000", DataFile({{"C1", "4.00"}}, ""));
    EXPECT_EQ("400", Walk("data/VANV.000").text3);
}

TEST_F(BatchListingTest, AReportOfTodayToTodayHasNoDateWindow) {
    Write("data/VANV.000",
          DataFile({{"C1", "4.00", "APPROVED", "", "12-25-2026"}, {"C1", "1.00"}}));
    Request("RC", {});  // no start date: today
    EXPECT_EQ("500", Run().text3);
}

TEST_F(BatchListingTest, AMonthRangeReadsOneMonthFileBeyondItsEnd) {
    auto& g = G();
    g.TodayText = "02-15-2027";
    Write("data/VANV.612", DataFile({{"C1", "1.00", "APPROVED", "", "12-05-2026"}}));
    Write("data/VANV.701", DataFile({{"C1", "2.00", "APPROVED", "", "01-05-2027"}}));
    Write("data/VANV.702", DataFile({}) + "\"ZZ\",\"x\"\n");  // read: damaged
    Request("RC", {{"SDT", "12-01-2026"}, {"EDT", "01-31-2027"}});
    EXPECT_EQ("\x1b", Run().text1);
    Write("data/VANV.702", DataFile({}));
    Write("data/VANV.703", DataFile({}) + "\"ZZ\",\"x\"\n");  // not read
    Request("RC", {{"SDT", "12-01-2026"}, {"EDT", "01-31-2027"}});
    const Totals t = Run();
    EXPECT_NE("\x1b", t.text1);
    EXPECT_EQ("300", t.text3);
}

TEST_F(BatchListingTest, EscFromTheKeyboardAbandonsTheListingAndClearsItsTables) {
    Write("data/VANV.000", DataFile({{"C1", "4.00"}}));
    KeyScript("\x1b");
    const Totals t = Walk("data/VANV.000");
    EXPECT_EQ("\x1b", t.text1);
    EXPECT_EQ("", t.text3);
    EXPECT_EQ(nullptr, G().BatchListingModule);
}

// A cancel is looked for at a file's first record, not only every few records after it; a playing
// script gives one key to each record.
TEST_F(BatchListingTest, ACancelIsSeenAtTheFirstRecordAndAScriptIsReadAtEveryRecord) {
    Write("data/VANV.000", DataFile({{"C1", "4.00"}, {"C1", "1.00"}, {"C1", "2.00"}}));
    G().EntryScreenFlag = -1;
    Cancel();
    EXPECT_EQ("\x1b", Walk("data/VANV.000").text1);
    G().CancelRequested = 0;

    KeyScript("abcdefgh");
    const Totals t = Walk("data/VANV.000");
    EXPECT_EQ("700", t.text3);
    Str key;
    KbdInkey(key, 0);
    EXPECT_EQ("d", key);
}

TEST_F(BatchListingTest, YOnACardTypeOfTheFirstFourIsItsOwnLetterOnce) {
    Str letters = "YXMVM";
    EXPECT_EQ("M", TakeSectionLetter(letters, 2));
    EXPECT_EQ("XVM", letters);  // the first later "M" is gone
    letters = "YX";
    EXPECT_EQ("Y", TakeSectionLetter(letters, 8));
    EXPECT_EQ("X", letters);
}

TEST_F(BatchListingTest, OptionLettersOutsideTheRequestsSetAreDropped) {
    Write("data/VANV.000", DataFile({{"C1", "4.00"}}));
    Request("RC", {{"HRD", "list.txt"}, {"RPS", "XQV"}});
    Run();
    std::int32_t details = 0;
    for (const auto& line : Lines(Read("data/list.txt"))) details += line.rfind("S VISA", 0) == 0;
    EXPECT_EQ(2, details);  // in "X" and "V"; a kept "Q" would have listed it once more
}

// Pages.

TEST_F(BatchListingTest, AMessagePlacedRightEndsBeforeItsColumn) {
    SetMessage(13, "EXPIRY AT");
    Str line(40, ' ');
    std::int32_t message = 13, column = 29;
    PlaceMessageRight(message, column, line);
    EXPECT_EQ(Str(19, ' ') + "EXPIRY AT" + Str(12, ' '), line);
}

struct PageTest : BatchListingTest {
    std::int32_t pageLength = 50, line = 99, width = 79, abort = 0, started = 0, column = 0,
                 page = 0, force = 0, noPending = -1, inquiry = 0, month = 0, summary = 0,
                 settlement = 0, amounts = 0, last = 0;
    Str title1 = "CREDIT CARDS", number, title2 = "BATCH REVIEW", request = "RC", letter = "V",
        batchDate = "12-28-2026";
    void Header() {
        ReportPageHeader(pageLength, line, width, abort, started, title1, number, column, page,
                         title2, force, noPending, inquiry, month, request, letter, summary,
                         settlement, amounts, batchDate, last);
    }
    void OpenPrinterFile() {
        G().ReportToPrinter = 1;
        std::int32_t mode = 1, status = 0;
        PrinterOutput(mode, root + "data/paper.txt", status);
        ASSERT_EQ(-1, status);
    }
    void TearDown() override {
        std::int32_t mode = 0, status = 0;
        PrinterOutput(mode, "", status);
        BatchListingTest::TearDown();
    }
};

TEST_F(PageTest, FourLinesLeftOnThePagePrintNoHeader) {
    OpenPrinterFile();
    started = -1;
    line = 46;
    Header();
    EXPECT_EQ(46, line);
    EXPECT_EQ("", Read("data/paper.txt"));
}

TEST_F(PageTest, TheTitleLineAndAFormFeedBeforeEveryPaperPageButTheFirst) {
    win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1});
    G().TodayText = "12-28-2026";
    OpenPrinterFile();
    Header();
    EXPECT_EQ(1, page);
    const std::string first = Read("data/paper.txt");
    EXPECT_EQ(std::string::npos, first.find('\x0c'));
    EXPECT_EQ(
        "BATCH DATE:12-28-2026 DATE:12-28-2026 TIME:10:00:00" + std::string(20, ' ') + "PAGE: 1",
        Lines(first)[0]);
    line = 99;
    Header();
    const std::string both = Read("data/paper.txt");
    EXPECT_EQ(first.size(), both.find('\x0c'));
    EXPECT_EQ(2, page);
}

// Records.

TEST_F(BatchListingTest, ASettlementRecordCodeInAnyCaseCountsUnderX3) {
    Write("data/VANV.000", DataFile({{"st", "4.00"}}));
    const Totals t = Walk("data/VANV.000");
    EXPECT_EQ("400", t.text3);  // the slot of "ST" is the settlement slot, left out of the totals
    EXPECT_EQ(1, t.n5);
}

TEST_F(BatchListingTest, ARecordWithoutACodeIsSkippedOnlyWhereNoPendingListIsKept) {
    const std::string codeless = Records({{"", "1.00"}});
    Write("data/VANV.STT", DataFile({{"C1", "4.00"}}) + codeless);
    Request("SP", {});
    G().SettlementPhase = -1;
    EXPECT_NE("\x1b", Run().text1);
    Write("data/batch.in", DataFile({{"C1", "4.00"}}) + codeless);
    Request("SX", {{"FIL", root + "data/batch.in"}});
    EXPECT_EQ("\x1b", Run().text1);
    EXPECT_EQ(0u, G().ExtensionValue3.find("DAMAGED BATCH RECORD")) << G().ExtensionValue3;
}

TEST_F(BatchListingTest, AVoidedSaleCountsInItsSlotAndIsTakenBackInTheCounterEntry) {
    ListingScan s;
    std::int32_t cursor = 12;
    s.codes = StrStore2x2x13(1, cursor, 0);
    s.allSlot = StrLen(s.codes) / 3 + 1;
    s.request = "SU";
    s.allMatch = true;
    s.letter = "Y";
    s.processor = 'V';
    auto& g = G();
    g.WorkString = Records({{"C1", "12.34", "APPROVED", "V"}});
    g.WorkString.erase(g.WorkString.find('\n'), 1);
    g.WorkString.pop_back();
    std::int32_t number = 0, mode = kReadContinuation;
    ReadRecord(number, mode);
    ASSERT_TRUE(ListingRecordStep(s));
    const auto c1 = static_cast<std::size_t>(ListingSlotOf(s, "C1"));
    const auto c2 = static_cast<std::size_t>(ListingSlotOf(s, "C2"));
    EXPECT_EQ(1, ListingTables().slotTotals[c1][0]);
    EXPECT_EQ(-1, ListingTables().slotTotals[c2][0]);
    EXPECT_EQ(1234, s.totals[0][c1]);
    EXPECT_EQ(-1234, s.totals[0][c2]);
}

// The VAT field is looked up once per form: records of forms with and without one, in turns,
// each add only their own form's VAT.
TEST_F(BatchListingTest, EachRecordAddsTheVatOfItsOwnFormWhenFormsAlternate) {
    SetMessage(321, "C1 st C5 C4 C6");
    Menus(
        {{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT TIP |", "Vat|aSC6 VAT SALE,ACT EXP AMT VAT |"}},
        {{"C1", 0, 1}, {"C6", 0, 2}});
    // The fourth field is the tip of a sale and the VAT of a VAT sale.
    Write("data/VANV.000", DataFile({{.code = "C1", .amount = "1.00", .tip = "0.50"},
                                     {.code = "C6", .amount = "2.00", .tip = "0.25"},
                                     {.code = "C1", .amount = "4.00", .tip = "0.00"},
                                     {.code = "C6", .amount = "8.00", .tip = "0.05"},
                                     {.code = "C6", .amount = "16.00"}}));
    const Totals t = Walk("data/VANV.000");
    EXPECT_EQ(5, t.n5);
    EXPECT_EQ("3180", t.text3);  // 1.50 + 2.25 + 4.00 + 8.05 + 16.00
}

struct BatchLimitCase {
    char processor;
    std::int32_t limit;
};

TEST_F(BatchListingTest, ASettlingSectionStopsAtTheProcessorsBatchLimit) {
    for (const BatchLimitCase c : {BatchLimitCase{'b', 120}, BatchLimitCase{'4', 349}}) {
        auto& g = G();
        g.DataFileLetters = Str(1, c.processor);
        std::vector<Stored> records(static_cast<std::size_t>(c.limit + 3), Stored{"C1", "1.00"});
        Write(std::string("data/VAN") + c.processor + ".000", DataFile(records));
        Request("SA", {});
        g.SettlementPhase = -1;
        g.CardTypeSlot = 0;
        const Totals t = Run();
        EXPECT_EQ(c.limit, t.n7) << c.processor;
        EXPECT_EQ(1u + 2 * 3, Lines(Read("data/VANDRELL.PND")).size()) << c.processor;
        EXPECT_EQ(0, g.ReviewFlag) << c.processor;  // the batch was not taken whole
    }
}

TEST_F(BatchListingTest, ADetailLineShowsTheTypeHostMaskedAccountAndExpiry) {
    Write("data/VANV.000", DataFile({{"C1", "12.34"}}));
    Request("RC", {{"HRD", "list.txt"}});
    Run();
    std::string detail;
    for (const auto& line : Lines(Read("data/list.txt")))
        if (line.rfind("S VISA", 0) == 0) detail = line;
    ASSERT_FALSE(detail.empty()) << Read("data/list.txt");
    EXPECT_EQ("XXXXXXXXXXXX1111", detail.substr(7, 16));
    EXPECT_EQ("1227*", detail.substr(24, 5));
    EXPECT_EQ("   12.34", detail.substr(29, 8));
    EXPECT_EQ(std::string::npos, Read("data/list.txt").find("4111111111111111"));
}

TEST_F(BatchListingTest, OnANarrowLineTheTipGoesOnTheNextLine) {
    Write("data/VANV.000", DataFile({{"C5", "12.00", "APPROVED", "", "12-26-2026",
                                      "4111111111111111", "1227", "2.00"}}));
    Request("RC", {{"HRD", "list.txt 40"}});
    Run();
    const auto lines = Lines(Read("data/list.txt"));
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("T VISA", 0) != 0) ++at;
    ASSERT_LT(at + 2, lines.size()) << Read("data/list.txt");
    EXPECT_EQ("TIP:", lines[at + 1].substr(25, 4));
    EXPECT_EQ("2.00", lines[at + 1].substr(lines[at + 1].size() - 4));
    EXPECT_EQ("12-26", lines[at + 2].substr(13, 5));  // the date and time on a line of their own
    EXPECT_EQ("10:05", lines[at + 2].substr(19, 5));
    EXPECT_NE(' ', lines[at + 3][18]);  // the reply from column 19 of the next line
}

TEST_F(BatchListingTest, TheOtherRecordsSectionMasksAccountsToo) {
    Write("data/VANV.000", DataFile({{"CR", "3.00"}}));  // here "CR" is of no request group
    Request("RC", {{"HRD", "list.txt"}, {"RPS", "O"}});
    Run();
    const std::string listing = Read("data/list.txt");
    EXPECT_NE(std::string::npos, listing.find("XXXXXXXXXXXX1111")) << listing;
    EXPECT_EQ(std::string::npos, listing.find("4111111111111111")) << listing;
}

TEST_F(BatchListingTest, ASummaryToAReportFileWritesTheListedRecordsWithTheirVerdict) {
    Write("data/VANV.000", DataFile({{"C1", "4.00"}}));
    Request("RC", {{"HRD", "report.txt"}, {"SUM", "Q"}, {"RPS", "Y"}});
    Run();
    const auto lines = Lines(Read("data/report.txt"));
    ASSERT_EQ(2u, lines.size()) << Read("data/report.txt");
    EXPECT_EQ(0u, lines[0].find("\"C1\""));
    EXPECT_NE(std::string::npos, lines[1].find("\"APPROVED 1Y\""));
    EXPECT_EQ(0600u, ModeOf(root + "data/report.txt"));
}

TEST_F(BatchListingTest, OptionalFieldsFollowTheDetailLineAndEmptyOnesAreDropped) {
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT INV |"}}, {{"C1", 0, 1}});
    Stored sale{"C1", "4.00"};
    sale.tip = "A-77";  // the invoice field after the amount
    Stored bare{"C1", "5.00"};
    Write("data/VANV.000", DataFile({sale, bare}));
    auto& g = G();
    g.FirstOptionalFieldIndex = 0;
    g.DrawingFlag = 4;
    Request("RC", {{"HRD", "list.txt"}, {"RPS", "Y"}});
    Run();
    const auto lines = Lines(Read("data/list.txt"));
    std::vector<std::string> items;
    for (const auto& line : lines)
        if (line.find("INVOICE") != std::string::npos) items.push_back(line);
    ASSERT_EQ(1u, items.size()) << Read("data/list.txt");
    EXPECT_EQ(std::string(9, ' ') + "INVOICE" + std::string(18, ' ') + ": A-77", items[0]);
}

TEST_F(BatchListingTest, ItemsAreListedAsRowsUnderTheirTransaction) {
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Item|aSP1 ITEM,INV |"}},
          {{"C1", 0, 1}, {"P1", 0, 2}});
    Stored item{"P1", ""};
    item.account = "A-77";  // the invoice, field 0 of the item
    Stored refused{"C1", "5.00", "DECLINED"};
    Write("data/VANV.000", DataFile({{"C1", "4.00"}, item, item, refused, item}));
    auto& g = G();
    g.FirstOptionalFieldIndex = 0;
    g.DrawingFlag = 1;
    Request("RC", {{"HRD", "list.txt"}, {"RPS", "Y"}});
    Run();
    std::vector<std::string> rows;
    for (const auto& line : Lines(Read("data/list.txt")))
        if (line.rfind(std::string(9, ' '), 0) == 0 && line.size() > 14) rows.push_back(line);
    ASSERT_EQ(3u, rows.size()) << Read("data/list.txt");  // the items of the declined sale: none
    EXPECT_EQ(std::string(9, ' ') + "ITEM# " + std::string(3, ' ') + "INVOICE", rows[0]);
    EXPECT_EQ(std::string(9, ' ') + "    1 " + std::string(6, ' ') + "A-77", rows[1]);
    EXPECT_EQ(std::string(9, ' ') + "    2 " + std::string(6, ' ') + "A-77", rows[2]);
}

TEST_F(BatchListingTest, AnItemRowEndsAfterTheFieldThatPassesColumn47) {
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Item|aSP1 ITEM,INV ACT AMT INV EXP |"}},
          {{"C1", 0, 1}, {"P1", 0, 2}});
    Stored item{"P1", "9.99"};
    item.account = "A-77";
    item.expiry = "1234";
    item.tip = "B-88";
    Write("data/VANV.000", DataFile({{"C1", "4.00"}, item}));
    auto& g = G();
    g.FirstOptionalFieldIndex = 0;
    g.DrawingFlag = 5;
    Request("RC", {{"HRD", "list.txt"}, {"RPS", "Y"}});
    Run();
    std::vector<std::string> rows;
    for (const auto& line : Lines(Read("data/list.txt")))
        if (line.rfind(std::string(9, ' '), 0) == 0 && line.size() > 14) rows.push_back(line);
    ASSERT_EQ(2u, rows.size()) << Read("data/list.txt");
    // Widths 10, 12 (cut from 19), 9 and 10 take the row from column 10 to 55: the fourth field
    // is the last.
    EXPECT_EQ(std::string(9, ' ') + "ITEM# " + std::string(3, ' ') + "INVOICE" + " " +
                  std::string(5, ' ') + "ACCOUNT" + " " + "   AMOUNT" + " " + std::string(3, ' ') +
                  "INVOICE",
              rows[0]);
    EXPECT_NE(std::string::npos, rows[1].find("B-88")) << rows[1];
}

// Totals and results.

TEST_F(BatchListingTest, OneSaleAndOneVoidMakeNoNetItem) {
    ListingScan s;
    std::int32_t cursor = 12;
    s.codes = StrStore2x2x13(1, cursor, 0);
    s.allSlot = StrLen(s.codes) / 3 + 1;
    s.processor = 'V';
    auto& t = ListingTables();
    t.slotTotals[static_cast<std::size_t>(ListingSlotOf(s, "C1"))][0] = 1;
    t.slotTotals[static_cast<std::size_t>(ListingSlotOf(s, "C2"))][0] = 1;
    t.slotTotals[static_cast<std::size_t>(s.allSlot)][0] = 2;
    Totals r;
    ListingResults(s, r.text1, r.n2, r.text3, r.n4, r.n5, r.text6);
    EXPECT_EQ(0, r.n5);
}

TEST_F(BatchListingTest, AMonthToDateTotalsRecordStoresTheDifferenceOfItsCounts) {
    ListingScan s;
    std::int32_t cursor = 12;
    s.codes = StrStore2x2x13(1, cursor, 0);
    s.monthToDate = true;
    auto& g = G();
    g.WorkString = "C1";
    g.FieldValueArray[1] = "5";
    g.FieldValueArray[2] = "3";
    ListingTotalsRecord(s);
    EXPECT_EQ(2, ListingTables().slotTotals[static_cast<std::size_t>(ListingSlotOf(s, "C1"))][2]);
}

TEST_F(BatchListingTest, ASettlementGivesTheBatchTotalsTextAndItsOutputFiles) {
    // An open pre-authorisation stays for the next batch as well as going with this one.
    Write("data/VANV.000",
          DataFile({{"C1", "12.34"}, {"C4", "50.00", "APPROVED", "A"}}, "12-25-2026"));
    Request("SA", {});
    auto& g = G();
    g.SettlementPhase = -1;
    g.CardTypeSlot = 0;
    const Totals t = Run();
    std::string expected;
    for (int group = 1; group <= 10; ++group)
        expected += group == 2 || group == 5 ? "00010001234" : "00000000000";
    EXPECT_EQ(expected, t.text1);
    EXPECT_EQ(1, t.n7);
    const auto pending = Lines(Read("data/VANDRELL.PND"));
    ASSERT_EQ(3u, pending.size());
    EXPECT_EQ("\"12-26-2026\"", pending[0]);
    EXPECT_EQ(0u, pending[1].find("\"C4\""));
    const auto settled = Lines(Read("data/VANDRELL.STL"));
    ASSERT_EQ(5u, settled.size());
    EXPECT_EQ("\"12-25-2026\"", settled[0]);
    EXPECT_EQ(0u, settled[1].find("\"C1\""));
    EXPECT_EQ(0u, settled[3].find("\"C4\""));
    EXPECT_EQ(0600u, ModeOf(root + "data/VANDRELL.PND"));
    EXPECT_EQ(0600u, ModeOf(root + "data/VANDRELL.STL"));
    EXPECT_EQ(-1, g.ReviewFlag);
}

TEST_F(BatchListingTest, ASettlementSplitsItsRecordsByTheirMatch) {
    Stored later{"C1", "2.00"};
    later.date = "12-27-2026";  // after the window's end: not matched
    Write("data/VANV.000", DataFile({{"C1", "1.00"}, later, {"C4", "3.00", "APPROVED", "A"}}));
    Request("SR", {});
    auto& g = G();
    g.SettlementPhase = -1;
    g.CardTypeSlot = 0;
    Run();
    auto amounts = [](const std::string& text) {
        std::string found;
        for (const auto& line : Lines(text))
            for (const char* amount : {"\"1.00\"", "\"2.00\"", "\"3.00\""})
                if (line.find(amount) != std::string::npos) found += amount;
        return found;
    };
    EXPECT_EQ("\"2.00\"\"3.00\"", amounts(Read("data/VANDRELL.PND")));
    EXPECT_EQ("\"1.00\"\"3.00\"", amounts(Read("data/VANDRELL.STL")));
}

// The batch scan's steps of one record, its figures and its end.

struct BatchScanTest : BatchListingTest {
    ListingScan s;
    void SetUp() override {
        BatchListingTest::SetUp();
        std::int32_t cursor = 12;
        s.codes = StrStore2x2x13(1, cursor, 0);
        s.allSlot = StrLen(s.codes) / 3 + 1;
        s.request = "RC";
        s.noPendingList = true;
        s.letter = "F";
        s.processor = 'V';
        s.startKey = "000000";
        s.endKey = "999999";
        s.startTime = "0000";
        s.endTime = "2359";
    }
    // Reads the record into the current record and works it.
    bool Step(const Stored& record) {
        auto& g = G();
        g.FieldValueArray.fill(Str());
        g.WorkString = Records({record});
        g.WorkString.erase(g.WorkString.find('\n'), 1);
        g.WorkString.pop_back();
        std::int32_t number = 0, mode = kReadContinuation;
        ReadRecord(number, mode);
        return ListingRecordStep(s);
    }
    std::int32_t Count(const char* code) {
        return ListingTables().slotTotals[static_cast<std::size_t>(ListingSlotOf(s, code))][0];
    }
};

TEST_F(BatchScanTest, AnUnlistedCodeWithoutItsStampAbandonsTheScanNamingThePlace) {
    Write("data/VANV.000", DataFile({{"C1", "1.00"}, {"st", "2.00"}}) + "\"ZZ\",\"x\"\n");
    const Totals t = Walk("data/VANV.000");
    EXPECT_EQ("\x1b", t.text1);
    EXPECT_EQ("DAMAGED BATCH RECORD" + root + "data/VANV.000 3 9999'ZZ' 0", G().ExtensionValue3);
}

TEST_F(BatchScanTest, AStampedRecordOfNoKnownCodeIsListedOnlyInTheOtherSection) {
    EXPECT_TRUE(Step({"QQ", "1.00"}));
    EXPECT_FALSE(s.tookRecord);
    s.letter = "O";
    s.totalsOnly = false;
    EXPECT_TRUE(Step({"QQ", "1.00"}));
    EXPECT_TRUE(s.tookRecord);
}

TEST_F(BatchScanTest, TheOtherSectionClassifiesWhereTheVerdictIsReadOrLeavesAMark) {
    auto& g = G();
    s.letter = "O";
    // The first pass counts the verdict under its letter: an approved sale is not a refused one.
    EXPECT_TRUE(Step({"C1", "1.00", "APPROVED 7"}));
    EXPECT_EQ(0, ListingTables().letterCounts[11][0]);
    // Later a record of no known form is the section's own: classified and taken.
    s.firstPass = false;
    EXPECT_TRUE(Step({"CR", "3.00"}));
    EXPECT_TRUE(s.tookRecord);
    s.tookRecord = false;
    // A record of a known form is never taken, but what its verdict leaves stays: the status
    // line, and a rule's rewritten reply.
    g.TraceBaseName = root + "T";
    g.TraceLevel = 2;
    EXPECT_TRUE(Step({"C1", "1.00", "APPROVED 7"}));
    EXPECT_NE(Read("TDBG").find("AUTH"), std::string::npos) << Read("TDBG");
    g.TraceLevel = 0;
    g.AuthProcessorLetters.fill('c');  // its rule takes a leading "~" off a listed code's reply
    SetMessage(326, "C1");
    const std::string reply = "~" + std::string(29, 'x') + "1";
    EXPECT_TRUE(Step({"C1", "1.00", reply}));
    EXPECT_EQ(reply.substr(1), g.ExtensionValue3);
    EXPECT_FALSE(s.tookRecord);
}

TEST_F(BatchScanTest, TheDateAndTimeWindowAndTheSearchFields) {
    s.startKey = DateToKey("06-01-1998");
    s.endKey = DateToKey("06-03-1998");
    s.startTime = "0800";
    s.endTime = "1700";
    struct Case {
        const char* date;
        const char* time;
        bool kept;
    };
    for (const Case c :
         {Case{"06-02-1998", "23:59:00", true}, Case{"06-01-1998", "07:59:00", false},
          Case{"06-03-1998", "17:01:00", false}, Case{"06-01-1998", "08:00:00", true}}) {
        Stored r{"C1", "1.00"};
        r.date = c.date;
        r.time = c.time;
        ASSERT_TRUE(Step(r));
        EXPECT_EQ(c.kept, s.previousMatched) << c.date << " " << c.time;
    }
    s.startKey = "000000";
    s.endKey = "999999";
    s.filters = {{"CMN", "1234"}};
    Stored r{"C1", "1.00"};
    r.account = "4111111111234111";
    ASSERT_TRUE(Step(r));
    EXPECT_TRUE(s.previousMatched);
    ASSERT_TRUE(Step({"C1", "1.00"}));
    EXPECT_FALSE(s.previousMatched);
    const std::int32_t before = Count("X3");
    r.code = "ST";
    ASSERT_TRUE(Step(r));  // a settlement record never matches a search
    EXPECT_EQ(before, Count("X3"));
    s.filters = {{"ZZZ", "1"}};  // a field the record's form lacks does not count
    ASSERT_TRUE(Step({"C1", "1.00"}));
    EXPECT_TRUE(s.previousMatched);
}

TEST_F(BatchScanTest, RecordTotalsByCodeReferralAndKind) {
    ASSERT_TRUE(Step({"C2", "15.00"}));  // a void (group 4) takes from its code
    EXPECT_EQ(-1, Count("C2"));
    EXPECT_EQ(-1500, s.totals[0][static_cast<std::size_t>(ListingSlotOf(s, "C2"))]);
    ASSERT_TRUE(Step({"C1", "2.00", "APPROVED", "R"}));  // a referral
    EXPECT_EQ(1, Count("C1"));
    EXPECT_EQ(-1, ListingTables().slotTotals[0][0]);  // "CE", not in the list: row 0
    EXPECT_EQ(1, s.rCount);
    EXPECT_EQ(200, s.rAmount);
    const auto& kinds = ListingTables().letterCounts[7];
    EXPECT_EQ(1, kinds[2]);  // the void, kind 2
}

TEST_F(BatchScanTest, CardTypeTotalsByTypeAndVerdict) {
    SetMessage(362, "DS");  // the code of the card type of 6011
    Stored discover{"C1", "3.00"};
    discover.account = "6011000000000004";
    ASSERT_TRUE(Step(discover));
    ASSERT_EQ("DS", G().CardTypeCode);
    discover.reply = "DECLINED";
    ASSERT_TRUE(Step(discover));
    const auto& t = ListingTables();
    EXPECT_EQ(1, t.letterCounts[3][0]);
    EXPECT_EQ(1, t.letterCounts[7][0]);
    EXPECT_EQ(1, t.letterCounts[11][0]);
    EXPECT_EQ(300, t.letterAmounts[0][3]);
}

TEST_F(BatchScanTest, FiguresOfTheFirstProcessorLetter) {
    s.codes = "C1 C3 CR ";
    s.allSlot = 4;
    s.processor = 'F';
    auto& t = ListingTables();
    t.slotTotals[1][0] = 3;
    t.slotTotals[2][0] = 1;
    t.slotTotals[4][0] = 4;
    Totals r;
    EXPECT_TRUE(ListingResults(s, r.text1, r.n2, r.text3, r.n4, r.n5, r.text6));
    EXPECT_EQ(2, r.n2);
    EXPECT_EQ(2, r.n4);
    EXPECT_EQ("0", r.text6);
}

TEST_F(BatchScanTest, TotalsRecordsByLetterHaveTheirLengthAndSigns) {
    s.codes = "C1 C3 CR ";
    s.allSlot = 4;
    struct Case {
        char letter;
        std::size_t length;
    };
    for (const Case c : {Case{'c', 69}, Case{'o', 69}, Case{'0', 91}, Case{'V', 110}}) {
        s.processor = c.letter;
        Totals r;
        ASSERT_TRUE(ListingResults(s, r.text1, r.n2, r.text3, r.n4, r.n5, r.text6));
        EXPECT_EQ(c.length, r.text1.size()) << c.letter;
        if (c.letter == 'c') {
            EXPECT_EQ(Str(18, '0'), r.text1.substr(28, 18));
        }
    }
    s.processor = 'c';
    s.totals[0][1] = -500;  // S below zero
    s.totals[0][2] = 12345;
    s.totalsSet[0][2] = true;
    Totals r;
    ASSERT_TRUE(ListingResults(s, r.text1, r.n2, r.text3, r.n4, r.n5, r.text6));
    EXPECT_EQ("12345", r.text6);
    EXPECT_EQ('-', r.text1[4]);
    EXPECT_EQ("+000000000000012345", r.text1.substr(27, 19));
    EXPECT_EQ('+', r.text1[50]);
}

TEST_F(BatchScanTest, AFigureWiderThanItsGroupAbandonsTheScan) {
    s.processor = 'V';
    ListingTables().letterCounts[1][0] = 10000;
    Totals r;
    EXPECT_FALSE(ListingResults(s, r.text1, r.n2, r.text3, r.n4, r.n5, r.text6));
}

TEST_F(BatchScanTest, TheSavedTotalsFileOfAnEndOfDayRequest) {
    SetMessage(511, "SAV");
    s.codes = "CA C1 ";
    s.allSlot = 3;
    s.file = root + "data/VANV.000";
    auto& t = ListingTables();
    t.slotTotals[1] = {0, 3, 2};
    t.slotTotals[2] = {0, 5, 0};  // no second carried count: not written
    for (std::size_t i = 2; i < 6; ++i) s.totals[i][1] = 1200;
    WriteSavedTotals(s);
    EXPECT_EQ("\"CA\",\" 3\",\" 2\",\"12.00\",\"12.00\",\"12.00\",\"12.00\"",
              Lines(Read("data/VANTV.SAV")).at(0));
    EXPECT_EQ(1u, Lines(Read("data/VANTV.SAV")).size());
    EXPECT_EQ(0600u, ModeOf(root + "data/VANTV.SAV"));
}

TEST_F(BatchScanTest, TheSettlementTotalsFilesAreReadInTurnUpToTheFirstMissing) {
    auto record = [](const char* amount) {
        return "\"C1\",\"\",\"1\",\"1\",\"" + std::string(amount) + "\"\n";
    };
    Write("data/VANV.STT", "\"12-26-2026\"\n" + record("1.00"));
    Write("data/VANV.ST1", "\"12-26-2026\"\n" + record("2.00"));
    Write("data/VANV.ST2", "\"12-26-2026\"\n" + record("4.00"));
    Write("data/VANV.ST4", "\"12-26-2026\"\n" + record("8.00"));
    Request("SP", {});
    G().SettlementPhase = -1;
    G().CardTypeSlot = 0;
    const Totals t = Run();
    EXPECT_EQ("700", t.text3);
}

TEST_F(BatchScanTest, AReportThatTakesNothingFailsWithItsMessage) {
    SetMessage(675, "NO TRANSACTIONS");
    Write("data/VANV.000", DataFile({}));
    Request("RC", {});
    auto& g = G();
    g.ReplyStatusWord = -1;
    Run();
    EXPECT_EQ(0, g.ReplyStatusWord);
    EXPECT_EQ("NO TRANSACTIONS", g.ExtensionValue3);
    Write("data/VANV.000", DataFile({{"C1", "1.00"}}));
    g.ReplyStatusWord = -1;
    Request("RC", {});
    Run();
    EXPECT_EQ(-1, g.ReplyStatusWord);
}

TEST_F(BatchScanTest, ListingRowsCleanDeclinesAndMaskLongAccounts) {
    Stored declined{"C1", "1.00", "DECLINED--CALL---", "N"};
    Stored longAccount{"C1", "2.00"};
    longAccount.account = "4111111111111111111";
    Write("data/VANV.000", DataFile({declined, longAccount}));
    Request("RC", {{"HRD", "list.txt"}, {"RPS", "F"}});
    Run();
    const std::string listing = Read("data/list.txt");
    EXPECT_NE(std::string::npos, listing.find("DECLINED-CALL\r")) << listing;
    bool found = false;
    for (const auto& line : Lines(listing))
        if (line.size() > 23 && line.substr(3, 20) == " XXXXXXXXXXXXXXX1111") found = true;
    EXPECT_TRUE(found) << listing;
}

TEST_F(BatchScanTest, ARunOfEqualRepliesIsInterpretedWithTheMessagesOfTheDay) {
    // The reply columns of a run of equal replies, in a listing and in one made after the
    // approval word changed: each listing reads the messages as they are.
    const Stored sale{"C1", "1.00", "APPROVED 123456", "A"};
    Write("data/VANV.000", DataFile({sale, sale, sale}));
    for (const auto& [word, column] :
         {std::pair{"APPROVED", "OK:  12345 6"}, std::pair{"APPROVED 1", "OK: 23456"}}) {
        SetMessage(35, word);
        std::filesystem::remove(root + "data/list.txt");
        Request("RC", {{"HRD", "list.txt"}, {"RPS", "F"}});
        Run();
        std::size_t rows = 0;
        for (const auto& line : Lines(Read("data/list.txt"))) {
            if (line.rfind("S VISA", 0) != 0) continue;
            ++rows;
            EXPECT_EQ(column, line.substr(57)) << word;
        }
        EXPECT_LE(3u, rows) << Read("data/list.txt");
    }
}

TEST_F(BatchScanTest, APrintedListingEndsWithAFormFeedOnlyWhenItTookARecord) {
    struct Case {
        std::vector<Stored> records;
        bool formFeed;
    };
    for (const Case& c : {Case{{{"C1", "1.00"}}, true}, Case{{}, false}}) {
        Write("data/VANV.000", DataFile(c.records));
        std::filesystem::remove(root + "data/list.txt");
        Request("RC", {{"HRD", "list.txt"}});
        Run();
        const std::string listing = Read("data/list.txt");
        EXPECT_EQ(c.formFeed, !listing.empty() && listing.find('\x0c') == listing.size() - 1)
            << listing << "|" << listing.size();
    }
}

TEST_F(BatchScanTest, WithoutAPrinterSetAPrintedListingGoesToTheScreen) {
    Write("data/VANV.000", DataFile({{"C1", "1.00"}}));
    auto& g = G();
    g.YesLetter = "Y";
    struct Case {
        std::string printer;
        std::int32_t toPrinter;
    };
    for (const Case& c : {Case{"", 0}, Case{"  ", 0}, Case{root + "data/list.txt", -1}}) {
        g.PrinterSetting = c.printer;
        Request("RC", {});  // "HRD" left out: the default printer
        const Totals t = Run();
        EXPECT_NE("\x1b", t.text1) << "[" << c.printer << "] the listing was not abandoned";
        EXPECT_EQ(c.toPrinter, g.ReportToPrinter) << "[" << c.printer << "]";
    }
    EXPECT_NE(std::string::npos, Read("data/list.txt").find("1.00"));
}

TEST_F(BatchScanTest, OnlyAListingThatTookNothingFailsALibraryRequest) {
    G().RequestRun = 1;
    struct Case {
        bool taken, totalsOnly, fails;
    };
    for (const Case c : {Case{false, false, true}, Case{false, true, true},
                         Case{true, false, false}, Case{true, true, false}}) {
        s.request = "RD";
        s.rcRequest = false;
        s.tookRecord = c.taken;
        s.totalsOnly = c.totalsOnly;
        s.failNothingTaken = false;
        ListingClosing(s, true);
        EXPECT_EQ(c.fails, s.failNothingTaken) << c.taken << c.totalsOnly;
    }
}

TEST_F(BatchScanTest, AtTheScreenASettlementAsksWhetherToGoOnAndEscAbandonsIt) {
    auto& g = G();
    struct Case {
        std::string key;
        bool abandoned;
    };
    g.AnswerKeys = "YNX";
    for (const Case& c : {Case{"\x1b", true}, Case{"Y", false}, Case{"N", false}}) {
        Write("data/VANV.000", DataFile({}));
        Request("ST", {});
        g.SettlementPhase = -1;
        g.DataFileLetters = "    V";  // the last card type of a settlement
        g.CardTypeSlot = 4;
        KeyScript(c.key);
        const Totals t = Run();
        EXPECT_EQ(c.abandoned, t.text1 == "\x1b") << c.key;
    }
}

TEST_F(BatchScanTest, DetailColumnsAndALongReplyWrapped) {
    const std::string reply = "DECLINED ABCDEFGHIJKLMN";  // 23 characters
    Write("data/VANV.000", DataFile({{"C1", "1.00", reply, "N"}}));
    Request("RC", {{"HRD", "list.txt"}, {"RPS", "F"}});
    Run();
    const auto lines = Lines(Read("data/list.txt"));
    std::size_t at = 0;
    while (at < lines.size() && lines[at].find("DECLINED") == std::string::npos) ++at;
    ASSERT_LT(at + 1, lines.size()) << Read("data/list.txt");
    EXPECT_EQ("12-26", lines[at].substr(38, 5));
    EXPECT_EQ("10:05", lines[at].substr(44, 5));
    EXPECT_EQ("000042", lines[at].substr(50, 6));
    EXPECT_EQ(reply.substr(0, 22), lines[at].substr(57));
    EXPECT_EQ(std::string(57, ' ') + "N", lines[at + 1]);
}

TEST_F(BatchScanTest, ASettlementStoppedByItsLimitLeavesTheRestAsStored) {
    auto& g = G();
    g.DataFileLetters = "b";  // 120 items a batch
    auto stored = [](std::string text) {
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.replace(at, 1, "\r\n");
        return text;
    };
    std::vector<Stored> records(120, Stored{"C1", "1.00"});
    Stored last{"C1", "2.00"};
    last.account = "4111111111111111";
    const std::string rest = stored(Records({{"C1", "3.00"}, last}));
    Write("data/VANb.000", stored(DataFile(records)) + rest);
    Request("SA", {});
    g.SettlementPhase = -1;
    g.CardTypeSlot = 0;
    Run();
    EXPECT_EQ("\"12-26-2026\"\r\n" + rest, Read("data/VANDRELL.PND"));
}

TEST_F(BatchScanTest, ATransferredBatchKeepsItsCardTypeAndStampsItsRecordsNow) {
    auto& g = G();
    s.request = "SX";
    s.sxRequest = true;
    s.noPendingList = false;
    Str name = root + "data/rest.txt";
    std::int32_t mode = kOpenWrite, status = 0;
    FileOpen(name, mode, s.pendingFile, status);
    ASSERT_EQ(0, status);
    Stored visa{"C1", "1.00", "DECLINED"};
    visa.date = "06-01-1998";
    ASSERT_TRUE(Step(visa));
    EXPECT_EQ(g.TodayText, g.ExtensionValue1);
    EXPECT_EQ("A", g.ExtensionValue4);
    EXPECT_EQ("000001", g.ExtensionValue6);
    EXPECT_EQ(1, Count("C1"));  // taken as approved whatever its old reply
    Stored other{"C1", "2.00"};
    other.account = "5500000000000004";  // another card type: left for its own pass
    ASSERT_TRUE(Step(other));
    EXPECT_EQ(1, Count("C1"));
    FileClose(s.pendingFile);
    const auto lines = Lines(Read("data/rest.txt"));
    ASSERT_EQ(1u, lines.size()) << Read("data/rest.txt");
    EXPECT_EQ(0u, lines[0].find("\"C1\",\"5500000000000004\"")) << lines[0];
}

TEST_F(BatchScanTest, AnAccountOfNoKnownCardTypeStaysWithTheCardTypeUnderReview) {
    s.letter = "X";
    Stored unknown{"C1", "1.00"};
    unknown.account = "4111111111111112";  // its check digit fails
    for (const std::int32_t before : {4, 1}) {
        G().CardTypeSlot = before;  // what the record before it left
        ASSERT_TRUE(Step(unknown));
        EXPECT_EQ(0, G().CardTypeSlot) << before;
        EXPECT_TRUE(s.previousBelonged) << before;
    }
}

TEST_F(BatchScanTest, InquiryRequestsReadEveryRecordAsTheirOwnCode) {
    struct Case {
        const char* request;
        const char* code;
    };
    for (const Case c : {Case{"IR", "'IE'"}, Case{"Fc", "'FE'"}}) {
        s.request = c.request;
        s.fcRequest = s.request == "Fc";
        s.noPendingList = false;
        s.abort = 0;
        EXPECT_FALSE(Step({"C1", "1.00"})) << c.request;  // neither code is listed here
        EXPECT_NE(std::string::npos, G().ExtensionValue3.find(c.code)) << G().ExtensionValue3;
    }
}

TEST_F(BatchScanTest, TheTipSectionListsTipAdjustmentsWithoutATip) {
    SetMessage(321, "C1 st C5 C4 CA");
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Tip|aSCA TIP,ACT EXP AMT TIP |"}},
          {{"C1", 0, 1}, {"CA", 0, 2}});
    std::int32_t cursor = 12;
    s.codes = StrStore2x2x13(1, cursor, 0);
    s.letter = "T";
    struct Case {
        const char* code;
        const char* tip;
        bool listed;
    };
    for (const Case c :
         {Case{"CA", "0.00", true}, Case{"CA", "0.01", false}, Case{"C1", "0.00", false}}) {
        Stored r{c.code, "5.00"};
        r.tip = c.tip;
        ASSERT_TRUE(Step(r));
        EXPECT_EQ(c.listed, s.previousBelonged) << c.code << " " << c.tip;
    }
}

TEST_F(BatchListingTest, AnAmountFieldAfterTheDetailLineIsRightAligned) {
    Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT CMa |"}}, {{"C1", 0, 1}});
    Stored sale{"C1", "4.00"};
    sale.tip = "150";  // the field after the amount
    Write("data/VANV.000", DataFile({sale}));
    auto& g = G();
    g.FirstOptionalFieldIndex = 0;
    g.DrawingFlag = 4;
    Request("RC", {{"HRD", "list.txt"}, {"RPS", "Y"}});
    Run();
    const std::string listing = Read("data/list.txt");
    EXPECT_NE(std::string::npos,
              listing.find("EXTRA" + std::string(20, ' ') + ": " + std::string(9, ' ') + "150"))
        << listing;
}

TEST(RecordHelpersTest, AmountAbsDropsOnlyAMinusSign) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case c :
         {Case{"-150", "150"}, Case{"0150", "0150"}, Case{"-0", "-0"}, Case{"150", "150"}})
        EXPECT_EQ(c.out, AmountAbs(c.in)) << c.in;
}

TEST_F(BatchScanTest, TheWholeAmountCopyAndTheEmptiedFile) {
    auto& g = G();
    ASSERT_TRUE(Step({"C1", "12.34"}));
    g.RecordWholeAmount = 15;
    Str name = root + "data/whole.txt";
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    ASSERT_EQ(0, status);
    WriteRecordWholeAmount(number);
    FileClose(number);
    EXPECT_NE(std::string::npos, Read("data/whole.txt").find("\" 15.00\""))
        << Read("data/whole.txt");
    EXPECT_EQ("12.34", g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)]);
    EXPECT_EQ(1u, Lines(Read("data/whole.txt")).size());
    CreateEmptyFile(name);
    EXPECT_EQ("", Read("data/whole.txt"));
}

}  // namespace
}  // namespace zov::testing
