#pragma once
// What both of the kit's layouts share: the sealing of key material under a PIN, statement
// handles of the caller's connection and whole-column reads.
#include <openssl/crypto.h>
#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "asn1/der_types.h"
#include "setkit/setkit.h"

namespace setkit {

// A started kit: the master key and, once loaded, the merchant's signature key (PKCS #8 DER),
// its certificate, the chain above it and the payment gateway's encryption certificate. The
// keys are wiped at shutdown.
struct Toolkit {
    std::uint8_t master_key[32] = {};
    std::vector<std::uint8_t> signature_key;
    std::vector<std::uint8_t> signature_certificate, gateway_certificate;
    std::vector<std::vector<std::uint8_t>> chain;
    // The key-exchange key and certificate the gateway envelopes its answers for.
    std::vector<std::uint8_t> exchange_key, exchange_certificate;
    ~Toolkit() {
        OPENSSL_cleanse(master_key, sizeof master_key);
        if (!signature_key.empty()) OPENSSL_cleanse(signature_key.data(), signature_key.size());
        if (!exchange_key.empty()) OPENSSL_cleanse(exchange_key.data(), exchange_key.size());
    }
};

}  // namespace setkit

namespace setkit::internal {

inline constexpr std::size_t kKeySize = 32, kSaltSize = 16, kNonceSize = 12, kTagSize = 16;

// Wipes a secret however its scope is left.
struct Secret {
    std::uint8_t bytes[kKeySize] = {};
    ~Secret() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// A statement handle of the caller's connection, freed at scope end.
struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    explicit Statement(SQLHDBC connection) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle)))
            handle = SQL_NULL_HSTMT;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        if (handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
};

SQLCHAR* Chars(const std::string& text);
std::string Reasons(SQLHSTMT statement, SQLHDBC connection);
// The salt text: the rounds and the salt bytes in hexadecimal, bound into the sealed data.
std::string SaltText(unsigned iterations, const std::uint8_t* salt);
bool ParseSalt(const std::string& text, unsigned& iterations, std::vector<std::uint8_t>& salt);
bool DeriveKey(std::span<const std::uint8_t> pin, const std::vector<std::uint8_t>& salt,
               unsigned iterations, Secret& key);
// nonce | cipher text | tag of the plain bytes under `key`, the salt text as associated data.
bool Seal(const Secret& key, const std::string& salt_text, const std::uint8_t* plain,
          std::size_t size, std::vector<std::uint8_t>& sealed);
// False when the tag does not verify: another PIN, or a changed row.
bool Open(const Secret& key, const std::string& salt_text, const std::vector<std::uint8_t>& sealed,
          std::uint8_t* plain, std::size_t size);
// A column read whole; false on a driver failure. NULL reads empty.
bool ReadColumn(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT type,
                std::vector<std::uint8_t>& bytes);
// The first type name the driver gives for `sql_type`, empty when it names none.
std::string TypeName(SQLHDBC connection, SQLSMALLINT sql_type);
std::string LongBinaryType(SQLHDBC connection);
bool Run(SQLHDBC connection, const std::string& sql, std::string* error);
// Opens the sealed data of a Config row with the key the PIN derives under the row's salt text
// into `size` bytes: 0, SE_Config for a salt text the kit did not write, SE_Memory, SE_Startup
// when it does not open (another PIN, a changed row).
int OpenConfigRow(std::span<const std::uint8_t> pin, const std::string& salt_text,
                  const std::vector<std::uint8_t>& sealed, std::uint8_t* plain, std::size_t size);
// The Config row: a new master key, and `more` after it, sealed under a key derived from the PIN
// in `iterations` rounds. 0, SE_Startup without random bytes, SE_Memory, SE_DatabaseError.
int WriteConfigRow(SQLHDBC connection, std::span<const std::uint8_t> pin, unsigned iterations,
                   std::string* error, std::span<const std::uint8_t> more = {});
// Reads what LoadMerchantCertificates stored; a kit without them starts all the same. 0 or
// SE_DatabaseError, SE_LoadKeySet when the sealed key does not open.
int ReadMerchantCertificates(SQLHDBC connection, Toolkit& kit);
// The content signed by the merchant: the DER of a SignedData. SE_MissingCert without the
// merchant's certificates, SE_P7EncDecError (2458) when signing fails.
int SignAsMerchant(const Toolkit& kit, const TVKLOID& content_type,
                   std::span<const std::uint8_t> content, std::vector<std::uint8_t>& signed_data);
// The acquirer BIN and merchant id of the merchant's signature certificate; SE_MissingCert
// without one, SE_LoadCertificate when it carries no merchant data.
int MerchantIdentity(const Toolkit& kit, std::string& acquirer_bin, std::string& merchant_id);
// The SET thumb (SHA-1 algorithm and digest) of the gateway's encryption certificate as DER.
int GatewayThumb(const Toolkit& kit, std::vector<std::uint8_t>& thumb);
// The content of a SET signed data (a bare SignedData) of `content_type` whose signer chains up
// to a root of the merchant's chain, and, when `signer_like` (DER) is given, whose subject is
// that certificate's: 0, SE_ASN1Decoding, SE_ObjectIDMismatch (2433), SE_InvalidSignature (2502).
int VerifySignedData(const Toolkit& kit, std::span<const std::uint8_t> signed_data,
                     const TVKLOID& content_type, std::vector<std::uint8_t>& content,
                     std::span<const std::uint8_t> signer_like = {});
// `content` as a bare EnvelopedData of `content_type` for the key-exchange certificate
// `recipient` (DER): 0, SE_MissingCert, SE_EnvelopeInvalid (2504).
int Envelope(std::span<const std::uint8_t> recipient, std::span<const std::uint8_t> content,
             const TVKLOID& content_type, std::vector<std::uint8_t>& enveloped);
// The content of a bare EnvelopedData of `content_type` opened with the PKCS #8 `key` of the
// recipient certificate: 0, SE_MissingCert without them, SE_EnvelopeInvalid (2504).
int OpenEnvelope(std::span<const std::uint8_t> key, std::span<const std::uint8_t> recipient,
                 std::span<const std::uint8_t> enveloped, const TVKLOID& content_type,
                 std::vector<std::uint8_t>& content);
// A bare SignedData of `content` by the PKCS #8 `key` of the first certificate, all of them
// carried: 0, SE_LoadKeySet, SE_LoadCertificate, SE_P7EncDecError (2458).
int SignWith(std::span<const std::uint8_t> key,
             const std::vector<std::span<const std::uint8_t>>& certificates,
             const TVKLOID& content_type, std::span<const std::uint8_t> content,
             std::vector<std::uint8_t>& signed_data);
// The certificates a bare SignedData carries, as DER; none for bytes that are not one.
std::vector<std::vector<std::uint8_t>> CarriedCertificates(std::span<const std::uint8_t> signed_data);
// The DER of a SHA-1 DigestedData of `content` (its ContentInfo naming the type, no content).
std::vector<std::uint8_t> DigestedData(const TVKLOID& content_type,
                                       std::span<const std::uint8_t> content);
// The content octets of an object identifier.
std::vector<std::uint8_t> OidBytes(const TVKLOID& oid);
// The merchant's challenge of the LID-M's PInitRes: 0 (`not_found` 1 without a record),
// SE_DatabaseError.
int PaymentChallenge(SQLHDBC connection, const SetId& lid_m, SetId& chall_m, int& not_found);
// The kit's record of a PReq it passed on (MerchPayTrans2): 0, SE_DatabaseError.
int StorePurchase(SQLHDBC connection, const PurchaseData& purchase, const SetId& preq_rrpid);
// Sets the completion of the XID's purchase and reads what its PRes answers: the PReq's RRPID
// and the cardholder's challenge. 0 (`not_found` 1 without the records), SE_DatabaseError.
int CompletePurchase(SQLHDBC connection, const SetId& xid, int completion_code, SetId& preq_rrpid,
                     SetId& chall_c, int& not_found);
// A SET identifier of up to 20 bytes from its octets, and back; an encoded value as an open type
// (the bytes stay the caller's).
void CopyId(const TVKLOctets& octets, SetId& id);
TVKLOctets Octets(const SetId& id);
TVKLOpenType Open(const std::vector<std::uint8_t>& der);
// The platform clock's now as a SET date (GeneralizedTime, "Z").
TVKLTime SetDateNow();
// A statement with text and binary parameters in order on the caller's connection.
struct Param {
    Param(std::string text, bool is_binary = false) : bytes(std::move(text)), binary(is_binary) {}
    std::string bytes;
    bool binary;
};
bool Execute(SQLHDBC connection, const std::string& sql, const std::vector<Param>& params,
             SQLLEN* rows = nullptr);

// A pool destroyed at scope end.
struct ScopedPool {
    Pool* pool = nullptr;
    int Create() { return CreatePool(pool); }
    ScopedPool() = default;
    ScopedPool(const ScopedPool&) = delete;
    ScopedPool& operator=(const ScopedPool&) = delete;
    ~ScopedPool() { DestroyPool(pool); }
};

// Decodes `bytes` as `type` into the pool: 0, SE_Memory, SE_ASN1Decoding.
int DecodeValue(Pool* pool, const vklasn::Type* type, std::span<const std::uint8_t> bytes,
                void*& value);
template <typename T>
int DecodeInto(Pool* pool, const vklasn::Type* type, std::span<const std::uint8_t> bytes,
               T*& value) {
    void* memory = nullptr;
    const int r = DecodeValue(pool, type, bytes, memory);
    value = static_cast<T*>(memory);
    return r;
}
// The encoded bytes of an open type, and byte and identifier equality.
std::span<const std::uint8_t> Span(const TVKLOpenType& open);
bool Same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
bool SameId(const SetId& a, const SetId& b);
// The content of a SET signed data as VerifySignedData reads it, judged against the CAs of
// `trust` instead of the merchant's chain; the signer's certificate (DER) in `signer` when asked.
int VerifySignedDataTo(std::span<const std::vector<std::uint8_t>> trust,
                       std::span<const std::uint8_t> signed_data, const TVKLOID& content_type,
                       std::vector<std::uint8_t>& content,
                       std::span<const std::uint8_t> signer_like = {},
                       std::vector<std::uint8_t>* signer = nullptr);

// Whether two DER certificates name the same subject; false when either does not parse.
bool SameSubject(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// The choice number and body of a message's [n] EXPLICIT value; false when it is not one whole
// context-tagged value.
bool MessageChoice(std::span<const std::uint8_t> tagged, int& choice,
                   std::span<const std::uint8_t>& body);

}  // namespace setkit::internal
