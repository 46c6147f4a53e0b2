#pragma once
// The certificate management messages of both sides: what a cardholder, a merchant or an
// acquirer sends to a certificate authority (CardCInitReq, Me-AqCInitReq, RegFormReq, CertReq)
// and the payment gateway (PCertReq), and what comes back (CardCInitRes, Me-AqCInitRes,
// RegFormRes, CertRes, PCertRes). The answers are the authority's or the gateway's signed data,
// carrying its certificates and those it issued. Card numbers never travel: a cardholder is
// named by the keyed digest its key set holds.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace setkit::certmsg {

// Message kinds as the wrapper gives them (choice + 1).
enum Kind : int {
    kPCertReq = 19,
    kPCertRes = 20,
    kCardCInitReq = 23,
    kCardCInitRes = 24,
    kMeAqCInitReq = 25,
    kMeAqCInitRes = 26,
    kRegFormReq = 27,
    kRegFormRes = 28,
    kCertReq = 29,
    kCertRes = 30,
};

using Bytes = std::vector<std::uint8_t>;

// The exchange's identifiers; the answers repeat the requester's.
struct Ids {
    Bytes rrpid, lid_ee, chall_ee, lid_ca, chall_ca;
};

struct Field {
    std::string name, value;
};

// Request types of a merchant's or an acquirer's certificates.
inline constexpr int kSignature = 1, kExchange = 2, kBoth = 3;

// Who asks, in a Me-AqCInitReq.
inline constexpr int kMerchantEntity = 2, kAcquirerEntity = 3;

// The end entity's requests.
struct InitRequest {
    Ids ids;
    int entity = kMerchantEntity;
    int request_type = kSignature;
    std::string id_data, bin, brand, language = "en ";
};
struct RegFormRequest {
    Ids ids;
    int request_type = kSignature;
    std::string language = "en ";
};
struct CertRequest {
    Ids ids;
    int request_type = kSignature;
    std::string id_data, brand;
    int form_id = 0;
    std::vector<Field> form;
    Bytes public_s, public_e;  // SubjectPublicKeyInfo DER; public_e empty when not asked for
};
struct GatewayRequest {
    Ids ids;
    std::string merchant_id, brand;
};

// The answers' signed contents.
struct InitAnswer {
    Ids ids;
};
struct FormAnswer {
    Ids ids;
    int request_type = kSignature;
    int form_id = 0;
    std::vector<Field> fields;
};
struct CertAnswer {
    Ids ids;
    int status = 0;  // 0 issued
    std::string ca_message;
};
struct GatewayAnswer {
    Ids ids;
    int code = 0;
};

// A message: its wrapper around the body; Unwrap gives the kind and the body, false for bytes
// that are no message.
bool Wrap(int kind, std::span<const std::uint8_t> body, Bytes& message);
bool Unwrap(std::span<const std::uint8_t> message, int& kind, Bytes& body);

// The unsigned requests' bodies.
bool Encode(const InitRequest& request, bool cardholder, Bytes& body);
bool DecodeCardInit(std::span<const std::uint8_t> body, InitRequest& request);
bool DecodeMeAqInit(std::span<const std::uint8_t> body, InitRequest& request);
bool Encode(const RegFormRequest& request, Bytes& body);
bool Decode(std::span<const std::uint8_t> body, RegFormRequest& request);

// CertReq: the data signed by the new signature key (PKCS #8 DER). Decode checks that signature
// with the request's own key; false when it does not hold.
bool Encode(const CertRequest& request, std::span<const std::uint8_t> key, Bytes& body);
bool Decode(std::span<const std::uint8_t> body, CertRequest& request);

// The contents that the authority and the gateway sign (and the merchant for PCertReq), as DER,
// and their content types' dotted text.
bool Encode(const InitAnswer& answer, Bytes& der);
bool Encode(const FormAnswer& answer, Bytes& der);
bool Encode(const CertAnswer& answer, Bytes& der);
bool Encode(const GatewayRequest& request, Bytes& der);
bool Encode(const GatewayAnswer& answer, Bytes& der);
bool Decode(std::span<const std::uint8_t> der, InitAnswer& answer);
// `merchant`: a Me-AqCInitRes's content, else a RegFormRes's.
bool Decode(std::span<const std::uint8_t> der, FormAnswer& answer, bool merchant);
bool Decode(std::span<const std::uint8_t> der, CertAnswer& answer);
bool Decode(std::span<const std::uint8_t> der, GatewayRequest& request);
bool Decode(std::span<const std::uint8_t> der, GatewayAnswer& answer);

// The signed body of a message kind: `content` signed by the PKCS #8 `key` of the first of
// `certificates`, all of them carried. False when it cannot be made.
bool Sign(int kind, std::span<const std::uint8_t> key,
          const std::vector<std::span<const std::uint8_t>>& certificates,
          std::span<const std::uint8_t> content, Bytes& body);
// The content of a signed body of that kind whose signer chains up to one of `roots` (DER),
// and every certificate the body carries. 0, or the kit's error (2419 not decoded, 2409 the
// signature or the chain does not hold).
int Verify(int kind, std::span<const std::uint8_t> body, const std::vector<Bytes>& roots,
           Bytes& content, std::vector<Bytes>& certificates);
// Certificates a signed body carries, without judging it.
std::vector<Bytes> Carried(std::span<const std::uint8_t> body);

// Random bytes for identifiers and challenges; empty when none can be had.
Bytes Random(std::size_t size);
// The SubjectPublicKeyInfo DER of a PKCS #8 key; empty for bytes that are no key.
Bytes PublicKeyOf(std::span<const std::uint8_t> key);

}  // namespace setkit::certmsg
