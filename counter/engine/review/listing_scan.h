#pragma once
// The working state of one batch review listing and the steps that work on it: one record of a
// section (its code slot, context, match, count, detail line, settlement routing, letter and
// slot counts), the slot summary and end of a section, and the results of the listing. The frame
// that opens the files and walks card types, letters and monthly files is BatchListing.
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kListingSlots = 96, kLetterRows = 13, kLetterColumns = 4;
inline constexpr std::int32_t kMsgDamagedRecord = 36;

// The tables that outlive a call until the reset or the end of the next call clears them.
struct BatchListingState {
    std::array<std::array<std::int32_t, 3>, kListingSlots> slotTotals{};
    std::array<std::array<std::int32_t, kLetterColumns>, kLetterRows> letterCounts{};
    std::array<std::array<long long, kLetterRows>, kLetterColumns> letterAmounts{};
    std::array<Str, 16> savedRequestFields;
    std::array<Str, 3> workTexts;
};
BatchListingState& MakeListingTables();
// The tables, made on first use. Inline: a listing asks for them at every record.
inline BatchListingState& ListingTables() {
    auto& module = G().BatchListingModule;
    return module ? *module : MakeListingTables();
}
void ClearListingTables();

// A request field filter: the request's value (upper case) that the record's field must hold.
struct ListingFilter {
    Str code, value;
};

struct ListingScan {
    // The request and what it asks for.
    Str request;
    bool settlementCode = false, spReport = false, bdRequest = false, sxRequest = false,
         noPendingList = false, inquiry = false, fcRequest = false, monthReport = false,
         suRequest = false, edRequest = false, brRequest = false, boRequest = false,
         rcRequest = false, rdRequest = false, receipts = false, totalsOnly = false,
         dateSummary = false, sameName = false, settlementRun = false, allMatch = false,
         monthToDate = false;
    std::int32_t summaryMode = 0, amountColumns = 0;
    Str startKey, endKey, startTime, endTime;
    Str firstMonthKey;  // the start date's key, also when a whole first month counts
    std::vector<ListingFilter> filters;

    // Code slots.
    Str codes;
    std::int32_t allSlot = 0, settleSlot = 0;

    // Output.
    std::int32_t pageLength = 50, line = 99, width = 79, abort = 0, pageStarted = 0, page = 0,
                 force = 0, reportFile = 0;
    bool outputOpen = false, printed = false;
    Str device, title1, title2, batchNumberText, batchDate, heading;

    // The section.
    Str letter, file;
    std::int32_t cardSlot = 0, processor = 0, recordNumber = 0, itemCount = 0, batchLimit = 9998,
                 itemNumber = 0, rCount = 0, endFlag = 0;
    bool settling = false, firstPass = true, listing = false, summaryPrinted = false,
         sectionUsedSettleSlot = false, settleSlotUsed = false;
    long long rAmount = 0;
    bool rAmountSet = false;
    std::int32_t pendingFile = 0, settledFile = 0, keptFile = 0, extraFile = 0;
    Str pendingName, settledName, keptName, extraName;
    std::array<std::array<long long, kListingSlots>, 6> totals{};  // three pairs of amount lines
    std::array<std::array<bool, kListingSlots>, 6> totalsSet{};
    std::int32_t items = 0;  // the section's item total of the slot summary

    // The form set up last (by record code) and its tip field; whether the heading is fixed.
    Str formCode;
    std::int32_t tipIndex = -1;
    bool headingFixed = false;
    // The VAT field of the code list it was looked up in (-2: not yet looked up).
    Str vatCodeList;
    std::int32_t vatIndex = -2;
    // The record's account as the card type check takes it, kept to reuse its room.
    Str account;
    // The name of a card of no known host, and the message generation it was taken at.
    Str noHostName;
    std::uint64_t noHostGeneration = ~std::uint64_t{0};

    // The item list under the current transaction: its last item number, and whether its heading
    // row is still to be printed.
    std::int32_t itemNumberInList = 0;
    bool itemHeadingDue = true;

    // The record before the current one.
    bool previousMatched = true, previousBelonged = false, previousHeldCA = false;

    // Results: the records counted in settling sections (number7), and the slot totals of the
    // sections that give the results.
    std::int32_t counted = 0;
    std::array<std::array<std::int32_t, 3>, kListingSlots> resultSlots{};
    Str settledNameForReading;

    // Whether a record was taken (listed, or into the record output, summary or totals), and the
    // extension of the settlement totals file under review (".STT", then ".ST1" to ".ST9").
    bool tookRecord = false;
    Str statusExtension = "STT";

    // A data file named by the caller (no output); whether the closing asks the request to fail
    // with the message of a listing that took nothing.
    bool namedFile = false, failNothingTaken = false;
};

// The slot of a two-letter code in the code slot list, 0 when it has none.
std::int32_t ListingSlotOf(const ListingScan& scan, const Str& code);

// Works the record just read into the current record: false when the listing is abandoned (a
// damaged record or Esc).
bool ListingRecordStep(ListingScan& scan);

// The settlement totals record of an "SP" listing just read: its counts and amounts go to the
// slot of its code.
void ListingTotalsRecord(ListingScan& scan);

// Sums and prints the slot summary of the section; false when the listing was abandoned there.
bool ListingSlotSummary(ListingScan& scan);

// Ends the section: the status line, the rest of the data file to the pending file and the
// settlement output files closed and put in place.
void ListingSectionEnd(ListingScan& scan);

// The close of the last section: the message of a listing that took something or nothing, the
// last form feed of a printed listing, and for a clerk at the screen that message or, in a
// settlement, the question whether to go on (Esc abandons). lastSlot: the card type is the last
// one a listing over every card type reads.
void ListingClosing(ListingScan& s, bool lastSlot);

// The results after the last section. false (and a status line naming the group) when a count or
// amount is wider than its group of the totals text: a cut figure would be a wrong total.
bool ListingResults(ListingScan& scan, Str& text1, std::int32_t& number2, Str& text3,
                    std::int32_t& number4, std::int32_t& number5, Str& text6);

// The saved totals file of an "ED" request: one quoted line per code with carried counts.
void WriteSavedTotals(ListingScan& scan);

// Takes the next section letter off the letters: "Y" on card-type positions 1 to 4 becomes that
// card type's letter of "VMDA", which is then taken out of the rest of the letters.
Str TakeSectionLetter(Str& letters, std::int32_t position);

// The batch limit of a processor: the most items it takes in one batch.
std::int32_t ProcessorBatchLimit(char processor);

}  // namespace zov
