#include "teller_fields.h"

#include <array>
#include <cctype>

namespace teller {
namespace {

using K = Kind;
using F = KeyFilter;
using L = OnLeave;

constexpr InputField kInputs[] = {
    {In::MerchantName, 1019, 1021, "Merchant Name:", 0, nullptr, 40, K::Normal, F::None, L::None},
    {In::AccountNumber, 1010, 1022, "Account Number:", 0, nullptr, 28, K::Normal, F::Digits, L::None},
    {In::ExpirationDate, 1011, 1023, "Expiration Date:", 1053, "MMYY", 5, K::Normal, F::ExpirationDate, L::ExpirationDate},
    {In::Amount, 1012, 1024, "Amount:", 0, nullptr, 13, K::Normal, F::Amount, L::Amount},
    {In::PreviousAmount, 1013, 1065, "Previous Amount:", 0, nullptr, 13, K::Normal, F::Amount, L::PreviousAmount},
    {In::NewAmount, 1012, 1066, "New Amount:", 0, nullptr, 13, K::Normal, F::Amount, L::Amount},
    {In::AddressResultCode, 1020, 1025, "Address Result Code:", 0, nullptr, 0, K::Detail, F::None, L::None},
    {In::ApprovalCode, 1014, 1026, "Approval Code:", 1054, "Six digits", 6, K::Normal, F::Alnum, L::None},
    {In::TransactionDate, 1015, 1027, "Transaction Date:", 1055, "YYMMDD", 8, K::Normal, F::TransactionDate, L::None},
    {In::ParentSequenceNumber, 1016, 1028, "Parent Sequence Number:", 0, nullptr, 12, K::Detail, F::Digits, L::None},
    {In::AddressVerification, 1017, 1029, "Address Verification:", 0, nullptr, 29, K::Normal, F::None, L::None},
    {In::PurchaseIdentifier, 1018, 1030, "Purchase Identifier:", 0, nullptr, 16, K::Normal, F::None, L::PurchaseIdentifier},
    {In::RetrievalReference, 1063, 1062, "Retrieval Reference #:", 0, nullptr, 12, K::Detail, F::Digits, L::None},
    {In::TransactionId, 1064, 1061, "Transaction ID:", 0, nullptr, 15, K::Detail, F::None, L::None},
    {In::AccountDataSource, 1121, 1122, "Account Data Source:", 0, nullptr, 0, K::Detail, F::None, L::None},
    {In::TaxAmount, 1125, 1126, "Tax Amount:", 0, nullptr, 13, K::PurchasingCard, F::Amount, L::Amount},
    {In::PurchaseOrderNumber, 1127, 1128, "Purchase Order Number:", 0, nullptr, 16, K::PurchasingCard, F::None, L::None},
    {In::ValidationCode, 1135, 1134, "Validation Code:", 0, nullptr, 4, K::Detail, F::None, L::None},
    {In::ResponseCode, 1132, 1133, "Response Code:", 0, nullptr, 2, K::Detail, F::None, L::None},
    {In::CardHolderIdCode, 1129, 1130, "Card Holder ID Code:", 0, nullptr, 1, K::Detail, F::None, L::None},
    {In::AuthorizationSourceCode, 1131, 1136, "Authorization Source Code:", 0, nullptr, 1, K::Detail, F::None, L::None},
    {In::User1, 1109, 1110, "", 0, nullptr, 20, K::User, F::None, L::None},
    {In::User2, 1111, 1112, "", 0, nullptr, 20, K::User, F::None, L::None},
    {In::UserSequence, 1114, 1113, "", 0, nullptr, 20, K::User, F::None, L::None},
};
static_assert(std::size(kInputs) == kInputCount);

constexpr ResultField kResults[] = {
    {Out::ApprovalCode, 1037, 1045, "Approval Code:", K::Normal},
    {Out::AuthorizationMessage, 1038, 1046, "Authorization Message:", K::Normal},
    {Out::TransactionDate, 1039, 1047, "Transaction Date:", K::Normal},
    {Out::TransactionTime, 1040, 1048, "Transaction Time:", K::Normal},
    {Out::CardType, 1041, 1049, "Card Type:", K::Normal},
    {Out::SequenceNumber, 1042, 1050, "Sequence Number:", K::Normal},
    {Out::AddressResultCode, 1043, 1051, "Address Result Code:", K::Detail},
    {Out::RetrievalReference, 1060, 1059, "Retrieval Reference #:", K::Detail},
    {Out::TransactionId, 1058, 1057, "Transaction ID:", K::Detail},
    {Out::AccountDataSource, 1124, 1123, "Account Data Source:", K::Detail},
    {Out::ValidationCode, 1142, 1141, "Validation Code:", K::Detail},
    {Out::AuthSourceCode, 1140, 1139, "Auth Source Code:", K::Detail},
    {Out::CardHolderIdCode, 1137, 1138, "Card Holder ID Code:", K::Detail},
    {Out::TotalPurchaseAmount, 1143, 1144, "Total Purchase Amount:", K::Detail},
    {Out::ReturnMessage, 1044, 1052, "Return Message:", K::Normal},
};
static_assert(std::size(kResults) == kResultCount);

constexpr LayoutRow kAuthorizationRows[] = {
    {In::MerchantName, true}, {In::AccountNumber, true}, {In::PurchaseOrderNumber, false},
    {In::ExpirationDate, true}, {In::Amount, true}, {In::TaxAmount, false},
    {In::AddressVerification, false}, {In::PurchaseIdentifier, false}};
constexpr LayoutRow kOfflineRows[] = {
    {In::MerchantName, true}, {In::AccountNumber, true}, {In::PurchaseOrderNumber, false},
    {In::Amount, true}, {In::TaxAmount, false}, {In::AddressResultCode, false},
    {In::ApprovalCode, true}, {In::TransactionDate, true}, {In::AccountDataSource, false},
    {In::ParentSequenceNumber, false}, {In::PurchaseIdentifier, false},
    {In::RetrievalReference, false}, {In::TransactionId, false}, {In::CardHolderIdCode, false},
    {In::AuthorizationSourceCode, false}, {In::ResponseCode, false}, {In::ValidationCode, false}};
constexpr LayoutRow kReversalRows[] = {
    {In::MerchantName, true}, {In::AccountNumber, true}, {In::PurchaseOrderNumber, false},
    {In::ExpirationDate, false}, {In::PreviousAmount, true}, {In::NewAmount, true},
    {In::TaxAmount, false}, {In::ApprovalCode, true}, {In::TransactionDate, true},
    {In::AccountDataSource, false}, {In::ParentSequenceNumber, false},
    {In::AddressVerification, false}, {In::RetrievalReference, true}, {In::TransactionId, false},
    {In::CardHolderIdCode, false}};
constexpr LayoutRow kReturnRows[] = {{In::MerchantName, true}, {In::AccountNumber, true},
                                     {In::PurchaseOrderNumber, false}, {In::Amount, true},
                                     {In::TaxAmount, false}};

constexpr Out kAuthorizationResults[] = {
    Out::ApprovalCode, Out::AuthorizationMessage, Out::TransactionDate, Out::TransactionTime,
    Out::CardType, Out::SequenceNumber, Out::AddressResultCode, Out::RetrievalReference,
    Out::TransactionId, Out::AccountDataSource, Out::ValidationCode, Out::CardHolderIdCode,
    Out::AuthSourceCode, Out::ReturnMessage};
constexpr Out kOfflineResults[] = {Out::TransactionTime, Out::CardType, Out::SequenceNumber,
                                   Out::TotalPurchaseAmount, Out::ReturnMessage};
constexpr Out kReversalResults[] = {Out::ApprovalCode, Out::AuthorizationMessage,
                                    Out::TransactionDate, Out::ValidationCode,
                                    Out::AuthSourceCode, Out::ReturnMessage};
constexpr Out kReturnResults[] = {Out::CardType, Out::SequenceNumber, Out::TotalPurchaseAmount,
                                  Out::ReturnMessage};
constexpr Out kActiveResults[] = {
    Out::ApprovalCode, Out::AuthorizationMessage, Out::TransactionDate, Out::TransactionTime,
    Out::CardType, Out::SequenceNumber, Out::AddressResultCode, Out::ValidationCode,
    Out::CardHolderIdCode, Out::AuthSourceCode, Out::TotalPurchaseAmount, Out::ReturnMessage};

const TypeInfo kTypes[] = {
    {"Passive Authorization", 32776, 1001, "IDB_PASSIVE", kAuthorizationRows, kAuthorizationResults},
    {"Offline Purchase", 32778, 1002, "IDB_OFFLINE", kOfflineRows, kOfflineResults},
    {"Passive Reversal", 32779, 1004, "IDB_REVERSAL", kReversalRows, kReversalResults},
    {"Return", 32780, 1003, "IDB_RETURN", kReturnRows, kReturnResults},
    {"Active Purchase", 32773, 1000, "IDB_ACTIVE", kAuthorizationRows, kActiveResults},
};

constexpr const char* kAddressResultCodes[] = {
    "X - Exact Match, 9 digit zip", "Y - Exact Match, 5 digit zip", "A - Address match only",
    "W - Zip match, 9 digit zip",   "Z - Zip match, 5 digit zip",   "N - No address or zip match",
    "U - Address unavailable",      "R - Issuer system unavailable", "E - Ineligible",
    "S - Service not supported",    "0 - other"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const InputField& Input(In field) { return kInputs[static_cast<int>(field)]; }
const ResultField& Result(Out field) { return kResults[static_cast<int>(field)]; }
std::span<const InputField> Inputs() { return kInputs; }
std::span<const ResultField> Results() { return kResults; }
const TypeInfo& Type(TxType type) { return kTypes[static_cast<int>(type)]; }
std::span<const char* const> AddressResultCodes() { return kAddressResultCodes; }

std::vector<In> InputRows(TxType type, const ShowOptions& options) {
    std::vector<In> rows;
    for (const LayoutRow& row : Type(type).inputs) {
        const Kind kind = Input(row.field).kind;
        if ((options.details || kind != Kind::Detail || row.required) &&
            (options.purchasingCard || kind != Kind::PurchasingCard))
            rows.push_back(row.field);
    }
    const In users[] = {In::User1, In::User2, In::UserSequence};
    for (int i = 0; i < 3; ++i)
        if (options.user[i]) rows.push_back(users[i]);
    return rows;
}

std::vector<Out> ResultRows(TxType type, const ShowOptions& options) {
    std::vector<Out> rows;
    for (Out field : Type(type).results)
        if (options.details || Result(field).kind != Kind::Detail) rows.push_back(field);
    return rows;
}

bool AcceptKey(KeyFilter filter, std::string_view text, std::size_t caret, char c) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    switch (filter) {
        case KeyFilter::None:
            return true;
        case KeyFilter::Digits:
            return IsDigit(c);
        case KeyFilter::Amount: {
            if (!IsDigit(c)) return false;
            std::size_t digits = 0;
            for (char t : text) digits += IsDigit(t);
            return digits < 9;
        }
        case KeyFilter::Alnum:
            return std::isalnum(static_cast<unsigned char>(c)) != 0;
        case KeyFilter::ExpirationDate:
            switch (caret) {
                case 0: return c == '0' || c == '1';
                case 1:
                    if (at(0) == '0') return c >= '1' && c <= '9';
                    if (at(0) == '1') return c >= '0' && c <= '2';
                    return false;
                case 2: return c == '/' || IsDigit(c);
                case 3: return IsDigit(c);
                case 4: return IsDigit(c) && at(2) == '/';
                default: return false;
            }
        case KeyFilter::TransactionDate:
            switch (caret) {
                case 0: case 1: return IsDigit(c);
                case 2: return c == '0' || c == '1';
                case 3:
                    if (at(2) == '0') return c >= '1' && c <= '9';
                    if (at(2) == '1') return c >= '0' && c <= '2';
                    return false;
                case 4: return c >= '0' && c <= '3';
                case 5:
                    if (at(4) == '0') return c >= '1' && c <= '9';
                    if (at(4) == '3') return c == '0' || c == '1';
                    return IsDigit(c);
                default: return false;
            }
    }
    return false;
}

std::string ApplyMask(std::string_view input, std::string_view mask) {
    std::string out;
    std::size_t m = 0;
    for (char c : input) {
        if (m >= mask.size()) break;
        const unsigned char u = static_cast<unsigned char>(c);
        char kept = 0;
        switch (mask[m]) {
            case '#': kept = IsDigit(c) ? c : 0; break;
            case 'a': kept = std::isalnum(u) ? c : 0; break;
            case '*': kept = std::isspace(u) ? 0 : c; break;
            case 'x': kept = c; break;
            case '!': kept = static_cast<char>(std::toupper(u)); break;
            case '^': kept = static_cast<char>(std::tolower(u)); break;
            default: kept = mask[m]; break;
        }
        if (kept) {
            out += kept;
            ++m;
        }
    }
    return out;
}

std::string Digits(std::string_view text, std::size_t count) {
    return ApplyMask(text, std::string(count, '#'));
}

std::string FormatCents(std::uint64_t cents) {
    if (cents <= 9) return "$0.0" + std::to_string(cents);
    if (cents <= 99) return "$0." + std::to_string(cents);
    const std::string dollars = std::to_string(cents / 100);
    std::string grouped;
    for (std::size_t i = 0; i < dollars.size(); ++i) {
        if (i && (dollars.size() - i) % 3 == 0) grouped += ',';
        grouped += dollars[i];
    }
    const unsigned rest = static_cast<unsigned>(cents % 100);
    return "$" + grouped + "." + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string FormatExpirationDate(int month, int year, bool& truncated) {
    truncated = month == 0 || month > 12;
    month = month == 0 ? 1 : month > 12 ? 12 : month;
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return two(month) + "/" + two(year);
}

}  // namespace teller
