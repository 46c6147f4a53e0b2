#pragma once
// The teller form's fields as data: every input and result field with its controls, limit, kind
// and key filter; one layout per transaction type; the visibility rule; and the text rules the
// form applies as fields are typed and left.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace teller {

enum class TxType : int { PassiveAuthorization, OfflinePurchase, PassiveReversal, Return, ActivePurchase };
inline constexpr int kTypeCount = 5;

enum class Kind : int { Normal = 0, Detail = 1, PurchasingCard = 2, User = 3 };
enum class KeyFilter : int { None, Digits, Amount, Alnum, ExpirationDate, TransactionDate };
enum class OnLeave : int { None, Amount, PreviousAmount, ExpirationDate, PurchaseIdentifier };

enum class In : int {
    MerchantName, AccountNumber, ExpirationDate, Amount, PreviousAmount, NewAmount,
    AddressResultCode, ApprovalCode, TransactionDate, ParentSequenceNumber, AddressVerification,
    PurchaseIdentifier, RetrievalReference, TransactionId, AccountDataSource, TaxAmount,
    PurchaseOrderNumber, ValidationCode, ResponseCode, CardHolderIdCode, AuthorizationSourceCode,
    User1, User2, UserSequence,
    Count
};
enum class Out : int {
    ApprovalCode, AuthorizationMessage, TransactionDate, TransactionTime, CardType,
    SequenceNumber, AddressResultCode, RetrievalReference, TransactionId, AccountDataSource,
    ValidationCode, AuthSourceCode, CardHolderIdCode, TotalPurchaseAmount, ReturnMessage,
    Count
};
inline constexpr int kInputCount = static_cast<int>(In::Count);
inline constexpr int kResultCount = static_cast<int>(Out::Count);

struct InputField {
    In field;
    int control, label;
    const char* labelText;
    int hint;
    const char* hintText;
    int max;  // 0: no limit (lists)
    Kind kind;
    KeyFilter filter;
    OnLeave leave;
};
struct ResultField {
    Out field;
    int control, label;
    const char* labelText;
    Kind kind;
};

const InputField& Input(In field);
const ResultField& Result(Out field);
std::span<const InputField> Inputs();
std::span<const ResultField> Results();

struct LayoutRow {
    In field;
    bool required;
};
struct TypeInfo {
    const char* name;
    int command, button;
    const char* bitmap;
    std::span<const LayoutRow> inputs;
    std::span<const Out> results;
};
const TypeInfo& Type(TxType type);

// What decides which optional fields a layout shows.
struct ShowOptions {
    bool details = false, purchasingCard = false;
    bool user[3] = {false, false, false};  // user field 1, 2, sequence number
};

// The input rows of a type in order (the type's shown fields, then the shown user fields).
std::vector<In> InputRows(TxType type, const ShowOptions& options);
std::vector<Out> ResultRows(TxType type, const ShowOptions& options);

// The lines of the Address Result Code list, in order.
std::span<const char* const> AddressResultCodes();
inline constexpr const char* kAccountDataSources[] = {"X", "T", "@", "D", "H"};

// Whether a typed character enters a box that holds `text` with the caret at `caret`.
bool AcceptKey(KeyFilter filter, std::string_view text, std::size_t caret, char c);

// The input offered character by character to the mask: "#" a digit, "a" a letter or digit,
// "*" anything but white space, "x" anything, "!" upper-cased, "^" lower-cased, other mask
// characters written in place of the input character.
std::string ApplyMask(std::string_view input, std::string_view mask);
std::string Digits(std::string_view text, std::size_t count = 20);

std::string FormatCents(std::uint64_t cents);
// Month as two digits (0 taken as 1, above 12 as 12), "/", the year; truncated tells whether the
// month was out of range.
std::string FormatExpirationDate(int month, int year, bool& truncated);

}  // namespace teller
