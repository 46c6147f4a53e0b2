// A SET message as a merchant may send it to the payment gateway: the gateway role answers it
// or leaves it unanswered, and what it answers is one of its own answers or an Error in a
// wrapper that decodes; the bodies the gateway reads (AuthReq with its payment instruction,
// CapReq, BatchAdminReq) decode or are refused; a payment instruction that reads is written
// again and reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "gateway_link.h"
#include "setkit/gateway_role.h"
#include "setkit/setkit.h"

namespace {

struct PoolOf {
    setkit::Pool* pool = nullptr;
    PoolOf() {
        if (setkit::CreatePool(pool) != setkit::kOk) std::abort();
    }
    ~PoolOf() { setkit::DestroyPool(pool); }
};

const setkit::GatewayIdentity& Identity() {
    static const setkit::GatewayIdentity identity = [] {
        setkit::GatewayIdentity loaded;
        std::string error;
        if (!setgateway::LoadIdentity(SETPKI_DIR, loaded, error)) std::abort();
        return loaded;
    }();
    return identity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);

    setkit::CardInstruction pi, again;
    if (setkit::ReadPaymentInstruction(input, pi)) {
        const std::vector<std::uint8_t> der =
            setkit::PaymentInstruction(pi.pan, pi.expiry, pi.currency, pi.amount, pi.exponent);
        if (!setkit::ReadPaymentInstruction(der, again) || again.pan != pi.pan ||
            again.expiry != pi.expiry || again.currency != pi.currency ||
            again.amount != pi.amount || again.exponent != pi.exponent)
            std::abort();
    }

    PoolOf pool;
    int kind = 0;
    setkit::WrapperHeader header;
    std::span<const std::uint8_t> body;
    if (setkit::DecodeWrapper(pool.pool, input, kind, header, &body) == setkit::kWrapperDecoded) {
        const int r = setkit::DecodeGatewayBody(pool.pool, kind, body);
        const bool read = kind == setkit::kAuthReq || kind == setkit::kCapReq ||
                          kind == setkit::kBatchAdminReq;
        if (read ? r != setkit::kOk && r != setkit::SE_ASN1Decoding : r != setkit::SE_Unimplemented)
            std::abort();
    }

    setkit::MemoryGatewayBook book;
    setkit::GatewayRole role(Identity(), book);
    std::vector<std::uint8_t> answer;
    setkit::GatewayOutcome outcome;
    if (!role.Answer(input, answer, {}, &outcome)) {
        if (!answer.empty() || outcome.answer_kind != 0) std::abort();
        return 0;
    }
    PoolOf second;
    int answer_kind = 0;
    setkit::WrapperHeader answer_header;
    if (setkit::DecodeWrapper(second.pool, answer, answer_kind, answer_header) !=
            setkit::kWrapperDecoded ||
        answer_kind != outcome.answer_kind)
        std::abort();
    const int expected = kind == setkit::kAuthReq        ? setkit::kAuthRes
                         : kind == setkit::kCapReq       ? setkit::kCapRes
                         : kind == setkit::kBatchAdminReq ? setkit::kBatchAdminRes
                                                          : setkit::kError;
    if (answer_kind != expected && answer_kind != setkit::kError) std::abort();
    return 0;
}
