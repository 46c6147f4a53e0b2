#pragma once
// What the batch review and the settled-transaction search share: where a field of a record lies
// by the page set's column keys, the stored (scrambled) values, and the criteria both apply.
#include <string>
#include <string_view>
#include <vector>

namespace station {

class CPageSet;

// Each scrambled ("eE") field unscrambles from its field index plus the record's key number;
// a plain value comes back as it is.
std::string UnscrambleStoredField(const std::string& value, int fieldIndex, long keyNumber);

// The column index n of a field code in the records of a transaction code (the record's field
// n + 1; 99 none); -1 when the label, its column keys or the entry is missing.
int FieldIndexIn(const CPageSet& set, const std::string& fieldCode, const std::string& code);
// Whether the field code's label has column keys at all.
bool HasColumns(const CPageSet& set, const std::string& fieldCode);

// A criterion with a '*' at k matches values whose first k characters are its own; without one
// the value must equal it.
bool PrefixMatches(const std::string& value, const std::string& criterion, bool ignoreCase);
// The cardholder name of a stored swipe (the text after the expiry's four characters).
std::string SwipeName(const std::string& swipe);
// Approval and reference columns are listed 0 wide.
bool IsHiddenColumnCode(const std::string& fieldCode);
std::string MaskLastFour(const std::string& account);
std::string LowerText(std::string text);
// Field n of a record line split into its fields; empty past the last.
std::string RecordField(const std::vector<std::string>& fields, int n);
std::string RecordField(const std::vector<std::string_view>& fields, int n);
// Whether part, when not empty, stands in text.
bool ContainsText(const std::string& text, const std::string& part);

// The engine's look-up of a stored transaction ("UI","23"); false when the request failed.
bool LookUpStoredTransaction(const std::string& account, const std::string& key,
                             std::string& answer);

struct MatchCriteria {
    std::string clerk, comment, account, expiry, amount, name;
    // Card types: "4", "5", "37", "6", "38", other.
    bool card4 = true, card5 = true, card37 = true, card6 = true, card38 = true, cardOther = true;
    std::string clerkCode = "CMc", commentCode = "CMM", accountCode = "ACT", expiryCode = "EXP",
                amountCode = "AMT", nameCode = "005";
    // Where each criterion's field lies for a transaction code, worked out once per code of a
    // search (-2: the field code has no columns, -1: the code has no entry).
    struct CodePlan {
        std::string code;
        int account, expiry, clerk, comment, amount, name;
    };
    mutable std::vector<CodePlan> plans;
};

// The six field codes back to their defaults, then adjusted to the page set's editing
// transaction ("CE" or "BE"), with the labels of the clerk and comment criteria (" :" appended).
void ResetFieldCodes(const CPageSet& set, MatchCriteria& codes, std::string& clerkLabel,
                     std::string& commentLabel);

// The field criteria of one record (account, card type, expiry, swipe name, clerk, comment,
// amount, name), in the order both searches apply them. fields are the record line's fields;
// account receives the account in clear.
bool MatchRecordFields(const CPageSet& set, const MatchCriteria& c, const std::string& code,
                       const std::vector<std::string_view>& fields, long keyNumber,
                       std::string& account);

}  // namespace station
