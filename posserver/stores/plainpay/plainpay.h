#pragma once
// Card payment for orders that are not SET payments, by files exchanged with an outside
// authorizer: a request record delivered into its transaction directory, an answer file read
// back from there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plainpay {

inline constexpr int kPaymentEvent = 120;
inline constexpr std::size_t kRequestSize = 153;
inline constexpr std::size_t kAnswerMaxRead = 251;

// The order values a request carries, as read from the order.
struct RequestFields {
    std::uint32_t number = 0;  // the transaction number drawn from the counter
    std::string card;          // cleaned: digits only
    std::string expiryYear;    // "_cc_expyear" as given (4 digits)
    std::int32_t expiryMonth = 0;
    std::int32_t total = 0;  // minor units
    std::string orderId;
    std::string merchantNumber;  // cleaned
    int hour = 0, minute = 0, day = 0, month = 0;
};

// The fixed-width request record (kRequestSize bytes, no line end).
std::string BuildRequestRecord(const RequestFields& fields);

// Removes the blanks and line-control characters a shopper may type between digits.
std::string CleanNumber(std::string_view typed);
bool AllDigits(std::string_view text);

// The counter after number: eight digits, wrapping to 00000000 after 99999999.
std::string NextCounter(std::uint32_t number);

// An answer file's contents, parsed. failedEvent is the event of a malformed answer.
struct Answer {
    int failedEvent = 0;
    int code = 0;
    std::string text;  // the response text, at most 40 characters
    bool approved() const { return failedEvent == 0 && code == 0; }
    // The authorization code in an approving text (from its 11th character).
    std::string authCode() const;
};
Answer ParseAnswer(std::string_view contents);

}  // namespace plainpay

// The component's entry point: registers it with the order-extension host as "plainpay".
extern "C" int initplainpay();
