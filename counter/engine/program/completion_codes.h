#pragma once
// The transaction and reply code sets that the completion step tests. The engine keeps no table
// of codes: a code belongs to a set when its characters occur anywhere in the set's text, also
// across a separator or two neighbouring codes ("bD" is in "DbDKDf"). Case matters.
#include "runtime/engine_globals.h"

namespace zov {

// Request codes of the default entry.
inline constexpr const char kReportCodes[] = "MR LR RC RD RG RX SP SR BD Bd BO BR Br Fc IO IR";
inline constexpr const char kBatchCloseCodes[] = "Ba Bb Bc SX";
inline constexpr const char kBatchTypeCodes[] = "TR BA Ba Bb Bc BT Bt B? GS IA IT";
inline constexpr const char kStoreCheckCodes[] =
    "RE RR RP SP ST St SF SX Cp BD Bd BO BR Br Fc IO IR";
inline constexpr const char kAskBeforeStoreCodes[] = "RE RP RR ST St SF SX";
inline constexpr const char kHandedOnCodes[] = "RR RE FT FR";
inline constexpr const char kSettlementCodes[] = "ST St SX SF";

// Request initials.
inline constexpr const char kReceiptInitials[] = "CDG";
inline constexpr const char kEmptyAnswerInitials[] = "BRS";
inline constexpr const char kNoOkInitials[] = "FI";

// Reply status codes after a host session.
inline constexpr const char kNoReceiptReplies[] = "DbDKDf";
inline constexpr const char kPrintedReplies[] = "Cr Cs Ct Cu";
inline constexpr const char kShortApprovalEnds[] = "278R";

// Whether code (one or more characters) occurs in the set text; an empty code is in no set.
inline bool CodeInSet(const Str& code, const char* set) {
    return !code.empty() && Str(set).find(code) != Str::npos;
}

// The character of code at the 0-based position, or 0 when the code is shorter.
inline unsigned char CodeChar(const Str& code, std::size_t at) {
    return at < code.size() ? static_cast<unsigned char>(code[at]) : 0;
}

// The second character of the code is lower case (above "`").
inline bool SecondIsLower(const Str& code) { return CodeChar(code, 1) > '`'; }

}  // namespace zov
