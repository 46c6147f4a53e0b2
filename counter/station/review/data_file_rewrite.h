#pragma once
// The one way the station changes an engine data file: a whole new copy written beside it and
// renamed over it, with the picked record marked deleted or restored, or replaced.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace station {

enum class RewriteMode { kMarkDeleted = 0, kMarkRestored = 1, kReplace = 2 };

struct DataFileRewrite {
    std::string fileName;
    long recordPosition = 0;  // byte position of the record line in the file
    RewriteMode mode = RewriteMode::kMarkDeleted;
    std::string newRecord;  // the replacing record text (replace only)
    bool offLine = false;   // the file has no status lines
    bool pickedHasLineItems = false;
    // The view's line-item records, written after a replacing record (empty ones skipped).
    std::vector<std::string> lineItems;
    // Status fields 0, 1 and 5 of the picked transaction, for the line items' status lines.
    std::string status0, status1, status5;
    // Whether a transaction code is one of the page set's (a record line).
    std::function<bool(std::string_view code)> isRecordCode;
};

// False (the file untouched, no temporary file left) when the record is not at its position,
// the file cannot be read or written, or it changed while it was copied. An empty file name
// has nothing to do.
bool RewriteDataFile(const DataFileRewrite& request);

// The temporary file's name: the data file's less its last three characters, then "tmp".
std::string RewriteTemporaryName(const std::string& fileName);

// The state letter (first character inside status field 3) becomes letter; 'N', 'R' and 'V' stay,
// and 'C' changes only to 'D'. A line with fewer than three commas stays as it is.
void SetStatusLetter(std::string& statusLine, char letter);

// Fields 0 to 21 of a record text (missing ones empty), quoted, joined by commas, ending in LF.
std::string BuildRecordLine(std::string_view recordText);

}  // namespace station
