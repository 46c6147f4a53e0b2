// Message bodies the kit writes in the roles of its test peers.
#include <cstring>

#include "asn1/der_engine.h"
#include "asn1/set_module.h"
#include "setkit/setkit.h"

namespace setkit {

namespace {

TVKLOctets Octets(const void* bytes, std::size_t length) {
    return TVKLOctets{static_cast<std::uint32_t>(length),
                      static_cast<unsigned char*>(const_cast<void*>(bytes))};
}

}  // namespace

bool EncodePInitReq(const PInitReqData& request, std::vector<std::uint8_t>& body) {
    body.clear();
    TVKLPInitReq value{};
    value.rrpid = Octets(request.rrpid.data, request.rrpid.length);
    value.language = Octets(request.language, request.language_length);
    value.localID_C = Octets(request.lid_c.data, request.lid_c.length);
    if (request.lid_m.length) {
        value.bit_mask |= TVKLPInitReq::localID_M_present;
        value.localID_M = Octets(request.lid_m.data, request.lid_m.length);
    }
    value.chall_C = Octets(request.chall_c.data, request.chall_c.length);
    value.brandID.choice = eVKLSETString_visible;
    value.brandID.value = Octets(request.brand_id.text,
                                 static_cast<std::size_t>(std::max(0, request.brand_id.length)));
    value.bin = Octets(request.bin, std::strlen(request.bin));
    return vklasn::Encode(VKLMessageBodyType(0), &value, body, nullptr);
}

}  // namespace setkit
