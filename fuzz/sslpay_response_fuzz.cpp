// Whatever the payment service answers: the order form gets the raw answer, and an authorization
// code exactly when the answer holds a status; a refusal is always "DENIED", and no pair of the
// answer overwrites the code decided.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "payment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    auto order = pipeline::NewOrderForm();
    auto context = pipeline::NewContext();
    sslpay::CMSCSOrderForm form(order.get(), context.get());
    std::string error, decided;
    const com::HRESULT hr = sslpay::ProcessResponse(form, answer, error, decided);
    std::string raw, code, status;
    form.ReadText("_payment_payment_response", raw);
    form.ReadText("_payment_auth_code", code);
    form.ReadText("_payment_pop.status", status);
    if (raw != answer) std::abort();
    if (com::Failed(hr) == error.empty()) std::abort();
    if (com::Succeeded(hr) && (code.empty() || status.empty() || code != decided)) std::abort();
    if (com::Succeeded(hr) && status != "success" && code != "DENIED") std::abort();
    return 0;
}
