// A SET message as a wallet or gateway may send it to the merchant: the wrapper decodes or is
// refused, never read past its end; what decodes is written again and reads the same; a
// PInitReq body that decodes survives the same round trip; the bodies the merchant reads (PReq
// with its order information, InqReq, AuthRes, CapRes, BatchAdminRes, Error) decode or are
// refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "setkit/setkit.h"

namespace {

bool Same(const setkit::SetId& a, const setkit::SetId& b) {
    return a.length == b.length && std::memcmp(a.data, b.data, a.length) == 0;
}

bool Same(const setkit::PInitReqData& a, const setkit::PInitReqData& b) {
    return Same(a.rrpid, b.rrpid) && Same(a.lid_c, b.lid_c) && Same(a.lid_m, b.lid_m) &&
           Same(a.chall_c, b.chall_c) && a.brand_id.length == b.brand_id.length &&
           std::memcmp(a.brand_id.text, b.brand_id.text,
                       static_cast<std::size_t>(a.brand_id.length)) == 0 &&
           std::memcmp(a.bin, b.bin, sizeof a.bin) == 0 && a.language_length == b.language_length &&
           std::memcmp(a.language, b.language, a.language_length) == 0;
}

struct PoolOf {
    setkit::Pool* pool = nullptr;
    PoolOf() {
        if (setkit::CreatePool(pool) != setkit::kOk) std::abort();
    }
    ~PoolOf() { setkit::DestroyPool(pool); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PoolOf pool;
    int kind = 0;
    setkit::WrapperHeader header;
    std::span<const std::uint8_t> body;
    const int r = setkit::DecodeWrapper(pool.pool, {data, size}, kind, header, &body);
    if (r != setkit::kWrapperDecoded) {
        if (kind != 0 || header.rrpid.length != 0) std::abort();
        return 0;
    }
    if (kind < 1 || (kind > 32 && kind != setkit::kError)) std::abort();

    std::vector<std::uint8_t> again;
    if (!setkit::EncodeWrapper(header, kind, body, again)) std::abort();
    PoolOf second;
    int kind2 = 0;
    setkit::WrapperHeader header2;
    std::span<const std::uint8_t> body2;
    if (setkit::DecodeWrapper(second.pool, again, kind2, header2, &body2) !=
            setkit::kWrapperDecoded ||
        kind2 != kind || !Same(header.lid_c, header2.lid_c) || !Same(header.lid_m, header2.lid_m) ||
        !Same(header.xid, header2.xid) || !Same(header.rrpid, header2.rrpid) ||
        body.size() != body2.size() || !std::equal(body.begin(), body.end(), body2.begin()))
        std::abort();

    const int decoded = setkit::DecodeMerchantBody(pool.pool, kind, body);
    if (decoded != setkit::kOk && decoded != setkit::SE_ASN1Decoding &&
        decoded != setkit::SE_Memory && decoded != setkit::SE_Unimplemented)
        std::abort();

    if (kind == setkit::kPInitReq) {
        setkit::PInitReqData request;
        if (setkit::DecodePInitReq(pool.pool, body, request) != setkit::kOk) return 0;
        std::vector<std::uint8_t> written;
        setkit::PInitReqData back;
        // A field the writer bounds more tightly than the reader (a BIN with a NUL) is not written.
        if (!setkit::EncodePInitReq(request, written)) return 0;
        if (setkit::DecodePInitReq(pool.pool, written, back) != setkit::kOk || !Same(request, back))
            std::abort();
    }
    return 0;
}
