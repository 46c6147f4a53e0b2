// The SET message wrapper: the header that names the transaction, around the message's
// [n] EXPLICIT body.
#include <openssl/asn1.h>

#include <cstring>

#include "asn1/asn1_coder.h"
#include "asn1/set_module.h"
#include "setkit/kit_internal.h"
#include "setkit/setkit.h"
#include "win32/clock.h"

namespace setkit {

namespace {

constexpr char kSoftware[] = "JLT 1.0";

void Take(const TVKLOctets& octets, bool present, SetId& id) {
    id = SetId{};
    if (!present || !octets.value) return;
    id.length = static_cast<std::uint16_t>(std::min<std::uint32_t>(octets.length, 20));
    std::memcpy(id.data, octets.value, id.length);
}

void Give(const SetId& id, TVKLOctets& octets) {
    octets.length = id.length;
    octets.value = const_cast<std::uint8_t*>(id.data);
}

}  // namespace

namespace internal {

bool MessageChoice(std::span<const std::uint8_t> tagged, int& choice,
                   std::span<const std::uint8_t>& body) {
    const unsigned char* p = tagged.data();
    long length = 0;
    int tag = 0, cls = 0;
    const int r = ASN1_get_object(&p, &length, &tag, &cls, static_cast<long>(tagged.size()));
    if ((r & 0x80) || r != V_ASN1_CONSTRUCTED || cls != V_ASN1_CONTEXT_SPECIFIC) return false;
    const std::size_t header = static_cast<std::size_t>(p - tagged.data());
    if (header + static_cast<std::size_t>(length) != tagged.size()) return false;
    choice = tag;
    body = tagged.subspan(header);
    return true;
}

TVKLTime SetDateNow() {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    return TVKLTime{static_cast<std::int16_t>(now.year),
                    static_cast<std::int16_t>(now.month),
                    static_cast<std::int16_t>(now.day),
                    static_cast<std::int16_t>(now.hour),
                    static_cast<std::int16_t>(now.minute),
                    static_cast<std::int16_t>(now.second),
                    0,
                    0,
                    1};
}

}  // namespace internal

int DecodeWrapper(Pool* pool, std::span<const std::uint8_t> message, int& kind,
                  WrapperHeader& header, std::span<const std::uint8_t>* body) {
    kind = 0;
    header = WrapperHeader{};
    if (message.empty() || message.size() > 0x7FFFFFFFu) return kWrapperNotDecoded;
    const unsigned long long size = CVKLASN1EncDecOSS::DecodeBufferSize(message.size());
    void* buffer = nullptr;
    if (size > 0xFFFFFFFFull || PoolAllocZero(pool, size, buffer) != kOk) return kWrapperNoMemory;
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK) return kWrapperNoMemory;
    int pdu = eVKLPdu_MessageWrapper;
    if (coder.Decode(&pdu, const_cast<unsigned char*>(message.data()),
                     static_cast<unsigned>(message.size()), &buffer, static_cast<unsigned>(size),
                     nullptr, nullptr) != eVKL_OK)
        return kWrapperNotDecoded;
    const auto& wrapper = *static_cast<const TVKLMessageWrapper*>(buffer);
    const TVKLMessageHeader& h = wrapper.messageHeader;
    if (h.version != 1 || ((h.bit_mask & TVKLMessageHeader::revision_present) && h.revision != 0))
        return kWrapperNotDecoded;
    int choice = 0;
    std::span<const std::uint8_t> inner;
    if (!internal::MessageChoice({wrapper.message.encoded, wrapper.message.length}, choice, inner))
        return kWrapperNotDecoded;
    if (choice > 31 && choice != 999) return kWrapperNotDecoded;
    const bool ids = h.bit_mask & TVKLMessageHeader::messageIDs_present;
    const std::uint32_t m = h.messageIDs.bit_mask;
    Take(h.messageIDs.lid_C, ids && (m & TVKLMessageIDs::lid_C_present), header.lid_c);
    Take(h.messageIDs.lid_M, ids && (m & TVKLMessageIDs::lid_M_present), header.lid_m);
    Take(h.messageIDs.xid, ids && (m & TVKLMessageIDs::xid_present), header.xid);
    Take(h.rrpid, h.bit_mask & TVKLMessageHeader::rrpid_present, header.rrpid);
    kind = choice + 1;
    if (body) *body = inner;
    return kWrapperDecoded;
}

bool EncodeWrapper(const WrapperHeader& header, int kind, std::span<const std::uint8_t> body,
                   std::vector<std::uint8_t>& out) {
    out.clear();
    if (kind < 1 || (kind > 32 && kind != kError)) return false;
    // The body under its choice's tag.
    std::vector<std::uint8_t> tagged(body.size() + 16);
    unsigned char* p = tagged.data();
    ASN1_put_object(&p, 1, static_cast<int>(body.size()), kind - 1, V_ASN1_CONTEXT_SPECIFIC);
    tagged.resize(static_cast<std::size_t>(p - tagged.data()));
    tagged.insert(tagged.end(), body.begin(), body.end());

    TVKLMessageWrapper wrapper{};
    TVKLMessageHeader& h = wrapper.messageHeader;
    h.version = 1;
    h.date = internal::SetDateNow();
    TVKLMessageIDs& ids = h.messageIDs;
    if (header.lid_c.length) ids.bit_mask |= TVKLMessageIDs::lid_C_present;
    if (header.lid_m.length) ids.bit_mask |= TVKLMessageIDs::lid_M_present;
    if (header.xid.length) ids.bit_mask |= TVKLMessageIDs::xid_present;
    Give(header.lid_c, ids.lid_C);
    Give(header.lid_m, ids.lid_M);
    Give(header.xid, ids.xid);
    if (ids.bit_mask) h.bit_mask |= TVKLMessageHeader::messageIDs_present;
    if (header.rrpid.length) h.bit_mask |= TVKLMessageHeader::rrpid_present;
    Give(header.rrpid, h.rrpid);
    h.swIdent.length = sizeof kSoftware - 1;
    h.swIdent.value = reinterpret_cast<unsigned char*>(const_cast<char*>(kSoftware));
    wrapper.message.length = static_cast<std::uint32_t>(tagged.size());
    wrapper.message.encoded = tagged.data();

    CVKLASN1EncDecOSS coder;
    CVKLItem encoded;
    if (coder.Init(nullptr) != eVKL_OK ||
        coder.Encode(eVKLPdu_MessageWrapper, &wrapper, &encoded, nullptr, nullptr) != eVKL_OK)
        return false;
    out.assign(encoded.GetBuffer(), encoded.GetBuffer() + encoded.GetLength());
    return true;
}

}  // namespace setkit
