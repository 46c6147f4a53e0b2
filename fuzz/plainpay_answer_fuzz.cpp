// An authorizer's answer file: parsed as read, the text never passes 40 characters and the
// authorization code never 30, and a well-formed answer names no failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plainpay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data),
                                    size < plainpay::kAnswerMaxRead ? size
                                                                    : plainpay::kAnswerMaxRead);
    const plainpay::Answer answer = plainpay::ParseAnswer(contents);
    if (answer.text.size() > 40 || answer.authCode().size() > 30) std::abort();
    if (answer.failedEvent == 0 && (answer.code < 0 || answer.code > 99)) std::abort();
    if (answer.failedEvent != 0 && answer.approved()) std::abort();
    return 0;
}
