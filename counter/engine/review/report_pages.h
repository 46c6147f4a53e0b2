#pragma once
// The pages of the batch review listing: the page and section header with its title, date and
// time line and its column headings, a message placed to end before a column, and the pending
// listing line printed and blanked. Lines go out through PrintReportLine (screen or printer);
// an Esc at a screen page pause or a printer that fails leaves the abort state 27.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kAbortListing = 27;

// Prints nothing while force is 0 and at least four lines are left (pageLength > line + 3).
// A forced header on a page that is not full starts a new section block (the pending heading
// line, the titles); a full page (or the first) pauses on the screen or feeds a form on paper
// before the title line. Then the column headings: the slot summary form (summaryForm nonzero)
// or the detail listing form. line and abort come back updated; force comes back 0.
void ReportPageHeader(std::int32_t& pageLength, std::int32_t& line, std::int32_t& width,
                      std::int32_t& abort, std::int32_t& pageStarted, Str& title1,
                      Str& batchNumberText, std::int32_t& columnFlag, std::int32_t& page,
                      Str& title2, std::int32_t& force, std::int32_t& noPendingList,
                      std::int32_t& inquiry, std::int32_t& monthReport, Str& requestCode,
                      Str& sectionLetter, std::int32_t& summaryForm, std::int32_t& settlementCode,
                      std::int32_t& amountColumns, Str& batchDate, std::int32_t& lastFlag);

// Whether ReportPageHeader would print anything: a forced header, the first page, or fewer than
// four lines left. A listed record asks this before every line it prints.
inline bool PageHeaderDue(std::int32_t pageLength, std::int32_t line, std::int32_t pageStarted,
                          std::int32_t force) {
    return force != 0 || pageLength <= line + 3 || pageStarted == 0;
}

// Overwrites target from position column - length of the message text so that the text ends in
// column - 1; target keeps its length.
void PlaceMessageRight(std::int32_t& messageNumber, std::int32_t& column, Str& target);

// Prints the pending line when it holds more than blanks, then makes it width blanks; out
// becomes 10 when flag is 0, else 1.
void FlushReportLine(std::int32_t& unused, Str& pending, std::int32_t& line, std::int32_t& width,
                     std::int32_t& abort, std::int32_t& flag, std::int32_t& out);

// One listing line out (cut to width); a printer failure sets abort to 27.
void PrintListingLine(Str text, std::int32_t& line, std::int32_t width, std::int32_t& abort);

// The same for a line the caller keeps: it comes back empty, with the room it had.
void PrintListingLineInPlace(Str& text, std::int32_t& line, std::int32_t width,
                             std::int32_t& abort);

}  // namespace zov
