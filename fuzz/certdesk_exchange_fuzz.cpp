// The certificate authority's answers (and the requests it reads) through the role kits'
// decoders: the message wrapper, the signed body's carried certificates and its content as each
// answer. A decoded content encodes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "setkit/cert_messages.h"
#include "setkit/desk_kit.h"

namespace m = setkit::certmsg;

namespace {

template <class T>
void RoundTrip(const std::vector<std::uint8_t>& der, const T& value) {
    std::vector<std::uint8_t> again;
    if (!m::Encode(value, again) || again != der) std::abort();
}

void Content(const std::vector<std::uint8_t>& der) {
    m::InitAnswer init;
    if (m::Decode(der, init)) RoundTrip(der, init);
    m::FormAnswer form;
    // Both forms' contents share their layout; the encoder writes the RegFormRes one.
    if (m::Decode(der, form, false)) RoundTrip(der, form);
    m::Decode(der, form, true);
    m::CertAnswer cert;
    // An empty CA message is written as none.
    if (m::Decode(der, cert) && !cert.ca_message.empty()) RoundTrip(der, cert);
    m::GatewayAnswer gateway;
    if (m::Decode(der, gateway)) RoundTrip(der, gateway);
    m::GatewayRequest pcert;
    if (m::Decode(der, pcert)) RoundTrip(der, pcert);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> input(data, data + size);
    int kind = 0;
    std::vector<std::uint8_t> body;
    if (m::Unwrap(input, kind, body)) {
        if (setkit::desk::DecodeWrapper(input) + 1 != kind) std::abort();
        // No root is trusted here: nothing may verify.
        std::vector<std::uint8_t> content;
        std::vector<std::vector<std::uint8_t>> carried;
        if (m::Verify(kind, body, {}, content, carried) == 0) std::abort();
        for (const auto& certificate : m::Carried(body))
            if (certificate.empty() || certificate.size() > body.size()) std::abort();
        m::InitRequest init;
        m::DecodeCardInit(body, init);
        m::DecodeMeAqInit(body, init);
        m::RegFormRequest regform;
        m::Decode(body, regform);
        m::CertRequest cert;
        m::Decode(body, cert);
        Content(body);
    }
    // The bytes as a signed content on their own.
    Content(input);
    return 0;
}
