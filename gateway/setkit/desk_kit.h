#pragma once
// The role kits of the certificate manager (cardholder, merchant, acquirer) in their own table
// layout, beside the merchant service's: start-up through the caller's connect callout with the
// PIN unlocking the key store, shut-down, installation with a PIN, a random seed and a root
// certificate, certificate loading and the browser's deletes. Every failure goes to the
// caller's error notice before its code is returned; no routine throws.
#include <sql.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace setkit::desk {

enum class Role { kCardholder, kMerchant, kAcquirer };

inline constexpr int kOk = 0;
inline constexpr int SE_IncompleteWrapper = 2401;
inline constexpr int SE_InconsistentMessage = 2404;
inline constexpr int SE_SignatureInvalid = 2409;
inline constexpr int SE_Asn1Encoding = 2418;
inline constexpr int SE_Asn1Decoding = 2419;
inline constexpr int SE_UnknownMessage = 2420;
inline constexpr int SE_RecordNotFound = 2407;
inline constexpr int SE_CalloutError = 2430;
inline constexpr int SE_CertificateInvalid = 2437;
inline constexpr int SE_CertificateMissing = 2439;
inline constexpr int SE_Reinstall = 2441;
inline constexpr int SE_Unimplemented = 2446;
inline constexpr int SE_InvalidPin = 2453;
inline constexpr int SE_KeySetNotFound = 2455;
inline constexpr int SE_Database = 2460;
inline constexpr int SE_InvalidArgument = 2462;
inline constexpr int SE_SendFailed = 2463;
inline constexpr int SE_MerchantBrand = 2468;
inline constexpr int SE_RandomNumber = 2473;
inline constexpr int SE_InternalRoutine = 2482;
inline constexpr int SE_InvalidRoot = 2483;

inline constexpr std::size_t kSeedSize = 256;

// Certificate status of a Cert row.
inline constexpr int kInvalid = 0, kUnverified = 1, kVerified = 2;

// One parameter of a reported error, by type: 0 none, 1 integer, 2 bit string, 3 octet string,
// 4 text, 5 any, 6 directory string (its string type in `number`).
struct ErrorParameter {
    int type = 0;
    long number = 0;
    std::vector<std::uint8_t> bytes;
    bool null = false;  // a null pointer where bytes were expected
};

struct ErrorEntry {
    int code = 0;
    ErrorParameter first, second;
};

struct ErrorReport {
    int transaction_type = 0;
    int transaction_state = 0;
    std::vector<std::uint8_t> local_id;
    int toolkit_state = 1;
    int severity = 1;
    std::vector<ErrorEntry> errors;
};

// A directory string as the kit hands it over: 30 BMPString, 19 PrintableString.
struct DirectoryText {
    int type = 0;
    std::vector<std::uint8_t> data;
};

// What a certificate response tells of the new certificate: validity periods (seconds since
// 1970), country, organization, brand and policy.
struct CertificateInfo {
    bool present = false;
    std::uint32_t public_start = 0, public_end = 0, private_start = 0, private_end = 0;
    std::vector<std::uint8_t> country;
    DirectoryText organization, brand, policy;
};

// One field of a registration form: its name and its value with the value's string type.
struct RegistrationField {
    std::string name;
    int value_type = 0;
    std::string value;
};

// A SET message event of a role that the kit tells the program about, with what it carries.
struct MessageEvent {
    enum Kind {
        kCardCInitRes, kCardRegFormRes, kCardCertRes, kCardCertInqRes, kCardPInitRes, kCardPRes,
        kCardInqRes, kMerchantCInitRes, kMerchantCertRes, kMerchantPInitReq, kMerchantPReq,
        kMerchantAuthRes, kMerchantCapRes, kMerchantInqReq, kAcquirerCInitRes, kAcquirerAuthReq,
        kAcquirerCapReq
    };
    Kind kind = kCardInqRes;
    const CertificateInfo* info = nullptr;
    const DirectoryText* ca_message = nullptr;
    std::vector<RegistrationField>* form = nullptr;  // filled in by the program
};

// What the program supplies. Connect opens the context's data source (its name, user and
// password are the program's) into `connection`: 0, or its error after its own report.
class Callouts {
  public:
    virtual ~Callouts() = default;
    virtual int Connect(SQLHDBC& connection) = 0;
    virtual void Disconnect() = 0;
    // A failed statement (or SQL_NULL_HSTMT for the connection): 2407 for no data, else 2460.
    virtual int SqlError(SQLRETURN code, SQLHSTMT statement) = 0;
    virtual void ErrorNotice(const ErrorReport& report) = 0;
    // 0 lets the kit go on with the message as it stands.
    virtual int Message(const MessageEvent&) { return 0; }
    // A SET message for `target`: empty for the wake-up message's SET address, "-1" for the
    // program's reply buffer. 0 when it was sent and its reply is waiting, else 1.
    virtual int Send(const std::string&, std::span<const std::uint8_t>) { return 1; }
};

// A started role kit; its master key is wiped at shut-down.
struct Kit;

int Startup(Role role, Callouts& callouts, std::span<const std::uint8_t> pin, Kit*& handle);
// Disconnects and clears `handle`; 0 also for a null handle.
int Shutdown(Kit*& handle);

struct InstallOptions {
    unsigned iterations = 600000;  // PBKDF2 rounds the Config row records
};

// Drops and creates the role's tables, seals a master key drawn from the PIN and the seed and
// stores the root certificate as verified. On 0 `handle` is a started kit.
int Install(Role role, Callouts& callouts, std::span<const std::uint8_t> pin,
            std::span<const std::uint8_t> seed, std::span<const std::uint8_t> root, Kit*& handle,
            const InstallOptions& options = {});

struct CertificateFile {
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
};

// What a Cert row holds of a certificate: its DER, the base64 SHA-1 thumbprint, the names in
// the class libraries' text form, the serial in hexadecimal, the type bits and the key usage
// bits one place below their first DER byte. False for bytes that are not a certificate.
struct CertRow {
    std::vector<std::uint8_t> der, public_key;
    std::string thumbprint, subject, issuer, serial;
    long type = 0, key_usage = 0;
};
bool DescribeCertificate(std::span<const std::uint8_t> der, CertRow& row);

// Stores each certificate (a thumbprint already present is replaced), then sets the status of
// every stored one against its issuer's. The first certificate that cannot be decoded is
// reported (2437) and ends the load; those before it stay.
int LoadCertificates(Kit* kit, std::span<const CertificateFile> files);

// The browser's deletes, by the key columns of each table.
int DeleteCertificate(Kit* kit, const std::string& issuer, const std::string& serial);
int DeleteCertificateTransfer(Kit* kit, const std::string& lidee);
int DeleteKeySet(Kit* kit, long key_set_id);
int DeleteMerchantBrand(Kit* kit, long merchant_id_type, const std::string& merchant_id,
                        long brand_id_type, const std::string& brand_id);

// Key sets and merchant brands. A new key set has a random 31-bit id, freshly generated RSA
// keys (a signature key; a merchant's and an acquirer's also a key-exchange key) sealed under
// the master key, and `is_current` in its row; the id comes back in `key_set_id`. A card's row
// names its entity by a keyed digest of the card number, which is kept only sealed.
// Refused with 2462: a card number of 20 or more characters, a merchant ID that is neither a
// PrintableString (19) nor a BMPString (30), an acquirer BIN whose length is not 6.
int SC_AddKeySet(Kit* kit, const DirectoryText& brand, std::span<const std::uint8_t> pan,
                 std::span<const std::uint8_t> expiry, int is_current,
                 std::span<const std::uint8_t> card_nonce, long& key_set_id);
// The merchant's acquirer BIN is not kept.
int SM_AddKeySet(Kit* kit, const DirectoryText& brand, std::span<const std::uint8_t> acquirer_bin,
                 const DirectoryText& merchant_id, int is_current, long& key_set_id);
int SA_AddKeySet(Kit* kit, const DirectoryText& brand, std::span<const std::uint8_t> acquirer_bin,
                 int is_current, long& key_set_id);
// A MerchBrand row of the merchant and brand (2468 when it cannot be written, one already
// there included); the merchant's names the key set it holds for the brand, when there is one,
// and the acquirer's communication name.
int SM_AddMerchantBrand(Kit* kit, const DirectoryText& brand, const DirectoryText& merchant_id,
                        std::span<const std::uint8_t> acquirer_bin, std::string_view comm_name);
int SA_AddMerchantBrand(Kit* kit, const DirectoryText& brand, const DirectoryText& merchant_id,
                        std::span<const std::uint8_t> acquirer_bin);

// What a certificate request asks for: the key set whose keys get certificates, the brand and,
// for a merchant, its BIN and merchant ID, for an acquirer its BIN and business ID; a merchant's
// and an acquirer's flags choose the signature and the key-exchange certificate (neither: both).
struct CertificateParameters {
    long key_set_id = 0;
    DirectoryText brand;
    std::string language = "en ";
    std::string bin, business_id;
    DirectoryText merchant_id;
    bool enveloping = false, signing = false;
};

// The first message of a certificate exchange (a cardholder's CardCInitReq, a merchant's or an
// acquirer's Me-AqCInitReq) sent through the send callout to the wake-up message's address.
// 0 once sent; 2455 without the key set, 2463 when the send failed.
int SC_StartCertRequest(Kit* kit, const CertificateParameters& parameters);
int SM_StartCertRequest(Kit* kit, const CertificateParameters& parameters);
int SA_StartCertRequest(Kit* kit, const CertificateParameters& parameters);

// The merchant's PCertReq, signed with its certificate for the brand, to the acquirer address
// (empty: the wake-up message's). 0 once sent; 2455 without a key set for the merchant and
// brand, 2439 without its certificate.
int SM_RequestGatewayCertificate(Kit* kit, const DirectoryText& merchant_id, int flag,
                                 const DirectoryText& brand, const std::string& acquirer_address);

// The SET message type a message wrapper carries (0 to 32), -1 when it is not one.
int DecodeWrapper(std::span<const std::uint8_t> message);

// A SET message waiting for the role: its wrapper decoded and the message handled, replies
// going to `reply_target` (empty: the wake-up message's URL). The certificate exchange's
// answers are checked against the stored roots and the request they answer; each leads to the
// next request or, for CertRes and PCertRes, stores the certificates they carry. An acquirer
// answers a merchant's PCertReq with its certified signature key. A message that is no wrapper
// is reported (2401), one the role does not take 2446.
int ProcessMessage(Kit* kit, std::span<const std::uint8_t> message, const std::string& reply_target);

// The kit's connection, for the browser's reads; null without a kit.
SQLHDBC Connection(const Kit* kit);

// Table layouts, with the placeholders " **BlobValue**"-style and "*****" still in them.
struct DeskTable {
    const char* name;
    const char* create;
    const char* const* indexes;
};
// The role's tables in creation order.
std::vector<const DeskTable*> RoleTables(Role role);
// `text` with every "**BlobValue**" overwritten by `long_type` cut or blank-padded to its 13
// characters and every "*****" by the role's capture-sequence prefix.
std::string PrepareStatement(std::string text, const std::string& long_type, Role role);

}  // namespace setkit::desk
