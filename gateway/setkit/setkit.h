#pragma once
// The merchant side of our SET kit: start-up with the merchant's PIN, shutdown, memory pools and
// new identifiers, and the installation that makes the kit's tables in the service database.
// The kit reaches the database only through the ODBC connection handle of the application
// context it is given; it never opens one of its own. Results are the kit's codes: 0 success,
// 600 out of memory (pools), 2401-2532 its errors. No routine throws.
#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace setkit {

inline constexpr int kOk = 0;
inline constexpr int kNoMemory = 600;
inline constexpr int SE_Config = 2403;
inline constexpr int SE_Install = 2405;    // no kit tables or no Config row
inline constexpr int SE_Interface = 2406;  // an argument the call cannot take
inline constexpr int SE_Memory = 2410;
inline constexpr int SE_Startup = 2414;       // the PIN was not accepted
inline constexpr int SE_BusinessRule = 2401;  // a callout refused
inline constexpr int SE_InputData = 2404;
inline constexpr int SE_LoadCertificate = 2407;
inline constexpr int SE_LoadKeySet = 2408;
inline constexpr int SE_MissingCert = 2411;
inline constexpr int SE_MsgState = 2412;
inline constexpr int SE_DataIntegrity = 2416;
inline constexpr int SE_RecordNotFound = 2500;
inline constexpr int SE_DatabaseError = 2501;
inline constexpr int SE_ASN1Encoding = 2505;
inline constexpr int SE_ASN1Decoding = 2506;
inline constexpr int SE_Unimplemented = 2513;
inline constexpr int SE_ErrorMessage = 2522;  // a peer answered with an Error

// A SET identifier (LID-M, XID, RRPID): its length and up to 20 bytes.
struct SetId {
    std::uint16_t length = 0;
    std::uint8_t data[20] = {};
};

struct ToolkitAppContext;
struct Pool;

// What the kit's error stack holds when a call ends with errors: the transaction's type, state
// and local id, the kit's state, and the errors, newest last.
struct ErrorEntry {
    std::int32_t code = 0;
    const char* context = "";  // NUL-terminated
};
struct ErrorInfo {
    int transaction_type = 0;
    int transaction_state = 0;
    std::uint16_t local_id_length = 0;
    const std::uint8_t* local_id = nullptr;
    int toolkit_state = 0;
    int error_count = 0;
    const ErrorEntry* errors = nullptr;
};
// Called once at the end of a call that left errors; what it returns is not looked at.
using ErrorHook = int (*)(ToolkitAppContext& context, const ErrorInfo& info);

// Transaction types and states, and kit states, as the error report numbers them.
enum TransactionType : int {
    kPurchaseInit = 1,
    kPurchase = 2,
    kInquiry = 3,
    kAuthorization = 10,
    kCapture = 12,
    kBatchAdministration = 16,
    kErrorMessage = 18
};
enum TransactionState : int {
    kProcessingRequest = 1,
    kGeneratingResponse = 7,
    kProcessingResponse = 6
};
enum KitState : int { kNormal = 1 };

// A text handed to the kit: present flag 1, its length and the characters (in the request's
// pool, or the caller's for the call's length).
struct TextItem {
    std::int32_t present = 0;
    std::int32_t length = 0;
    const char* text = nullptr;
};

// What the kit read of a purchase-initiation request, for the service's callout.
struct PInitReqData {
    SetId rrpid, lid_c, lid_m, chall_c;
    TextItem brand_id;
    char bin[7] = {};  // the cardholder's BIN, six digits
    std::uint16_t language_length = 0;
    char language[35] = {};
};
// What the callout supplies for the purchase-initiation response.
struct PInitResData {
    TextItem merchant_id;
    std::uint16_t acquirer_bin_length = 0;
    char acquirer_bin[7] = {};
    std::uint16_t language_length = 0;
    char language[35] = {};
};

// What the kit read of a PReq, for the purchase callouts.
struct SetDate {
    std::int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
struct PurchaseData {
    SetId lid_c, lid_m, xid, auth_rrpid;
    SetDate preq_date;
    TextItem brand_id;
    std::uint16_t currency = 0;
    std::int16_t exponent = 0;
    std::uint32_t amount = 0;           // the purchase amount
    std::uint32_t auth_req_amount = 0;  // the amount to authorize
    std::uint32_t flags = 0;
    char merchant_terminal[36] = {};
};
// The order as the service holds it, for the kit to compare with what the PReq commits to.
// Each text has room for its longest value and its NUL.
struct OrderData {
    char order_id[68];
    char description[10000];
    char amount[13];
    std::int32_t currency;
    std::int32_t exponent;
    char merchant_id[37];
    char terminal_id[256];
    char language[37];
};
// The purchase information the service gives for a PReq.
struct PurchaseInfo {
    enum : std::uint32_t {
        kAcquirerBin = 0x1,
        kMerchantId = 0x2,
        kAmount = 0x4,
        kDescription = 0x8,
        kTerminalId = 0x10,
        kMerchantNumbers = 0x20,
    };
    std::uint32_t present = 0;
    TextItem acquirer_bin;
    TextItem merchant_id, set_merchant_id;
    std::uint16_t currency = 0;
    std::uint32_t amount = 0;
    std::int16_t exponent = 0;
    TextItem description;
    SetId lid_m;
    TextItem terminal_id;
    std::int32_t agent_number = 0, chain_number = 0, store_number = 0;
    const OrderData* order = nullptr;
};

// What a purchase callout hands back: a status, flags, and a block from the pool.
struct ResultBlock {
    std::int32_t status = 0;
    std::int32_t flags = 0;
    void* block = nullptr;
};
// What the kit read of an AuthRes.
struct AuthResData {
    SetId auth_rrpid;
    std::int32_t result_code = 0;  // 0 approved
    std::uint32_t authorized_amount = 0;
    TextItem approval_code;
};

// What the kit read of a CapRes: the capture answered, its outcome (0 captured), the amount
// captured and the gateway's batch number.
struct CapResData {
    SetId lid_m, xid, auth_rrpid, cap_rrpid;
    std::int32_t capture_code = 0;
    std::uint32_t captured_amount = 0;
    std::uint16_t currency = 0;
    std::int16_t exponent = 0;
    std::int32_t batch_number_present = 0;
    std::int32_t batch_number = 0;
};
// What the kit read of a BatchAdminRes: 0 in `error_code` when the gateway did what was asked.
struct BatchAdminResData {
    SetId rrpid;
    std::int32_t batch_id = 0;
    std::int32_t error_code = 0;
};

// What the kit read of an InqReq: the transaction asked about and the inquiry's RRPID.
struct InqReqData {
    SetId lid_c, lid_m, xid, rrpid;
};

// The service's callouts; each returns 0, or SE_BusinessRule to make the kit refuse the message.
// A null entry answers 0.
struct Callouts {
    // Every SET message the kit produces, for the service to send; the bytes are the kit's for
    // the call's length.
    int (*send_message)(ToolkitAppContext& context, void* unused, const std::uint8_t* bytes,
                        std::uint32_t length) = nullptr;
    int (*pinit_req)(ToolkitAppContext& context, Pool* pool, const PInitReqData& request,
                     PInitResData& response) = nullptr;
    int (*get_purchase_info)(ToolkitAppContext& context, Pool* pool, const PurchaseData& purchase,
                             PurchaseInfo*& info) = nullptr;
    int (*process_preq)(ToolkitAppContext& context, Pool* pool, const PurchaseData& purchase,
                        ResultBlock& result) = nullptr;
    int (*auth_res)(ToolkitAppContext& context, Pool* pool, const AuthResData& response,
                    ResultBlock& result) = nullptr;
    int (*inq_req)(ToolkitAppContext& context, Pool* pool, const InqReqData& request) = nullptr;
    int (*cap_res)(ToolkitAppContext& context, Pool* pool, const CapResData& response,
                   ResultBlock& result) = nullptr;
    int (*batch_admin_res)(ToolkitAppContext& context, Pool* pool,
                           const BatchAdminResData& response) = nullptr;
};

// What the service hands to every kit call: the ODBC connection of the calling thread's
// database (not owned, open for the call's length), its own per-request context, which the
// kit passes back to the service's callouts untouched, the callouts and the error hook.
struct ToolkitAppContext {
    SQLHDBC hdbc = SQL_NULL_HDBC;
    void* callout_context = nullptr;
    const Callouts* callouts = nullptr;
    ErrorHook error_hook = nullptr;
};

// A started kit. One serves every thread at once; it holds the merchant's key material, wiped
// at shutdown.
struct Toolkit;

// Checks the PIN against the Config row: the key derived from it must open the row's sealed
// key material. 0 and `handle` set when it does; SE_Startup for a wrong PIN, SE_Install when the
// kit is not installed, SE_Config for a row the kit did not write, SE_DatabaseError. The caller
// wipes its PIN; the kit keeps no copy.
int Startup(const ToolkitAppContext& context, std::span<const std::uint8_t> pin, Toolkit*& handle);
// Ends the kit and sets `handle` null; 0, or SE_Interface for a null handle.
int Shutdown(const ToolkitAppContext& context, Toolkit*& handle);

// 20 bytes from the system's random source (the last never 0). 0, SE_Interface without a
// started kit, SE_Startup when no random bytes can be had.
int NewIdentifier(const ToolkitAppContext& context, const Toolkit* handle, SetId& id);

// What the merchant signs with and the gateway it envelopes for: the signature key (PKCS #8
// DER), its certificate, the certificates above it up to the root, and the payment gateway's
// encryption certificate. Stored in the kit's tables (the key sealed under the master key) and
// kept by the started kit. 0, SE_Interface, SE_LoadCertificate or SE_LoadKeySet for bytes the
// kit cannot take, SE_DatabaseError.
struct MerchantCertificates {
    std::span<const std::uint8_t> key;
    std::span<const std::uint8_t> signature;
    std::vector<std::span<const std::uint8_t>> chain;
    std::span<const std::uint8_t> gateway;
    // The key-exchange key (PKCS #8 DER) and certificate the gateway envelopes its answers
    // for; without them no AuthRes opens.
    std::span<const std::uint8_t> key_exchange_key, key_exchange;
};
int LoadMerchantCertificates(const ToolkitAppContext& context, Toolkit* handle,
                             const MerchantCertificates& certificates);

// Memory pools: every allocation lives until its pool is destroyed. 0, or 600 when out of
// memory.
int CreatePool(Pool*& pool);
int PoolAlloc(Pool* pool, std::size_t size, void*& memory);
int PoolAllocZero(Pool* pool, std::size_t size, void*& memory);
void DestroyPool(Pool*& pool);

// The message wrapper's identifiers; a length of 0 for one it does not carry.
struct WrapperHeader {
    SetId lid_c, lid_m, xid, rrpid;
};
inline constexpr int kWrapperDecoded = 0, kWrapperNotDecoded = 1, kWrapperNoMemory = 2;
// Kind = the message's choice number + 1 (1 PInitReq, 2 PInitRes, 3 PReq ... 1000 Error).
enum MessageKind : int {
    kPInitReq = 1,
    kPInitRes = 2,
    kPReq = 3,
    kPRes = 4,
    kInqReq = 5,
    kInqRes = 6,
    kAuthReq = 7,
    kAuthRes = 8,
    kCapReq = 11,
    kCapRes = 12,
    kBatchAdminReq = 21,
    kBatchAdminRes = 22,
    kError = 1000
};
// Decodes the wrapper of a SET message: kWrapperDecoded with `kind` and `header` set; the
// message body's bytes (its [n] value) are left in `body` when asked for, in the pool.
int DecodeWrapper(Pool* pool, std::span<const std::uint8_t> message, int& kind,
                  WrapperHeader& header, std::span<const std::uint8_t>* body = nullptr);
// A wrapper around an encoded body of the kind, dated now; false when it cannot be encoded.
bool EncodeWrapper(const WrapperHeader& header, int kind, std::span<const std::uint8_t> body,
                   std::vector<std::uint8_t>& out);

// Processes one SET message for the merchant: calls the callouts, hands what it produces to
// the send-message callout, and reports its errors through the hook. 0, or the kit's error.
struct ProcessStatus {
    int kind = 0;  // the message's kind, 0 when its wrapper did not decode
};
int ProcessMessage(ToolkitAppContext& context, const Toolkit* handle,
                   std::span<const std::uint8_t> message, ProcessStatus& status);

// Decodes the body of a message the merchant reads (PInitReq, PReq with its order information,
// InqReq, AuthRes, CapRes, BatchAdminRes, Error) as ProcessMessage does, before any check: 0, SE_ASN1Decoding,
// SE_Memory, or SE_Unimplemented for another kind.
int DecodeMerchantBody(Pool* pool, int kind, std::span<const std::uint8_t> body);

// The body of a PInitReq as the merchant reads it; its texts point into the pool. 0,
// SE_ASN1Decoding, or SE_Memory.
int DecodePInitReq(Pool* pool, std::span<const std::uint8_t> body, PInitReqData& request);
// The cardholder's side, for the kit's test peers: the body of a PInitReq (wrap it with
// EncodeWrapper and kPInitReq). False when a field is out of its bounds.
bool EncodePInitReq(const PInitReqData& request, std::vector<std::uint8_t>& body);

// The cardholder's side of a PReq, for the kit's test peers: the order information names the
// transaction of the merchant's PInitRes and commits to the order's description and amount;
// the payment instruction (`pi_data`, what only the gateway reads) goes enveloped for the
// gateway's certificate; the cardholder's key (PKCS #8 DER) dual-signs both, its certificate
// first in `certificates`, the CAs above it after.
struct CardholderPurchase {
    SetId lid_c, lid_m, xid, rrpid, chall_c, chall_m, od_salt;
    std::string language, brand_id, bin;
    std::string description;
    std::uint16_t currency = 0;
    std::uint32_t amount = 0;
    std::int16_t exponent = 0;
    std::span<const std::uint8_t> pi_data, key, gateway;
    std::vector<std::span<const std::uint8_t>> certificates;
};
// The body of the PReq (wrap it with EncodeWrapper and kPReq); false when it cannot be made.
bool EncodePReq(const CardholderPurchase& purchase, std::vector<std::uint8_t>& body);

// The cardholder's reading of the merchant's signed answers, for the kit's test peers: the
// signature must chain to one of the self-signed roots in `trust` (DER) and the answer must be
// the one to what the cardholder sent. A PInitRes (to `sent`) gives the transaction the
// merchant opened, its challenge, and the acquirer BIN and merchant id of its signing
// certificate; a PRes or an InqRes (`kind`, to the request of `rrpid` and `chall_c` in the
// transaction `xid`) the completion of the purchase, 0 authorized. 0, SE_ASN1Decoding,
// SE_InputData for a message of another kind, 2433 or 2502 (SE_InvalidSignature) when the
// signature does not bear it out, 2428 (RRPID), 2429 (XID), 2426 (LID-M) or SE_DataIntegrity
// (challenge) when it answers something else.
struct MerchantInitiation {
    SetId lid_c, lid_m, xid, rrpid, chall_c, chall_m;
    std::string acquirer_bin, merchant_id;
};
int ReadPInitRes(std::span<const std::uint8_t> message, const PInitReqData& sent,
                 std::span<const std::vector<std::uint8_t>> trust,
                 MerchantInitiation& initiation);
struct MerchantCompletion {
    SetId lid_c, lid_m, xid, rrpid, chall_c;
    std::int32_t completion_code = 0;
};
int ReadPRes(std::span<const std::uint8_t> message, int kind, const SetId& rrpid,
             const SetId& xid, const SetId& chall_c,
             std::span<const std::vector<std::uint8_t>> trust, MerchantCompletion& completion);

// The cardholder's side of an InqReq, for the kit's test peers: asks about the purchase of
// `lid_c`, `lid_m`, `xid` under the inquiry's own `rrpid` and challenge. Wrap it with
// EncodeWrapper and kInqReq; false when it cannot be made.
struct CardholderInquiry {
    SetId lid_c, lid_m, xid, rrpid, chall_c2;
    std::string language;
};
bool EncodeInqReq(const CardholderInquiry& inquiry, std::vector<std::uint8_t>& body);

// An Error message's body: the peer's error code, a nonce and the header of the message it
// refused (`refused`, a wrapper's encoded MessageHeader; may be empty). Wrap it with
// EncodeWrapper and kError; false when it cannot be made.
bool EncodeError(std::int32_t code, std::span<const std::uint8_t> refused,
                 std::vector<std::uint8_t>& body);

// The gateway's side of an AuthRes, for the kit's test peers: the outcome of the AuthReq
// (`auth_rrpid`, the transaction of `lid_c`, `lid_m`, `xid`), 0 approved, signed with the
// gateway's key (its certificate first in `certificates`) and enveloped for the merchant's
// key-exchange certificate.
struct GatewayAuthorization {
    SetId lid_c, lid_m, xid, auth_rrpid;
    std::string language;
    std::int32_t auth_code = 0;
    std::uint16_t currency = 0;
    std::uint32_t amount = 0;
    std::int16_t exponent = 0;
    std::string approval_code;  // left out when empty
    std::span<const std::uint8_t> key, merchant;
    std::vector<std::span<const std::uint8_t>> certificates;
};
// The body of the AuthRes (wrap it with EncodeWrapper and kAuthRes); false when it cannot be
// made.
bool EncodeAuthRes(const GatewayAuthorization& authorization, std::vector<std::uint8_t>& body);

// A capture of an authorization the kit requested, for the gateway: the transaction, the
// amount, the merchant's id and terminal, and the merchant's batch when `batch_id_present`.
struct CaptureRequestData {
    SetId lid_c, lid_m, xid, auth_rrpid;
    TextItem language, merchant_id, terminal_id;
    std::uint16_t currency = 0;
    std::uint32_t amount = 0;
    std::int16_t exponent = 0;
    std::int32_t batch_id_present = 0;
    std::int32_t batch_id = 0;
};
// Builds the CapReq (a new RRPID, the merchant's signed CapReqData enveloped for the gateway)
// and hands it to the send-message callout. 0, SE_RecordNotFound for an authorization the kit
// did not request, SE_InputData, or the signing and enveloping errors.
int CaptureRequest(ToolkitAppContext& context, const Toolkit* handle,
                   const CaptureRequestData& request);

// A batch request for the gateway: open or close batch `batch_id` of the merchant for a brand.
inline constexpr std::int32_t kBatchOpen = 1, kBatchClose = 2;
struct BatchAdminRequestData {
    std::int32_t operation = kBatchOpen;
    std::int32_t batch_id = 0;
    TextItem merchant_id, terminal_id, brand_id, acquirer_bin;
};
// Builds the BatchAdminReq (a new RRPID, signed and enveloped for the gateway) and hands it to
// the send-message callout. 0, SE_InputData, or the signing and enveloping errors.
int BatchAdminRequest(ToolkitAppContext& context, const Toolkit* handle,
                      const BatchAdminRequestData& request);

// The gateway's side of a CapRes and a BatchAdminRes, for the kit's test peers: signed with the
// gateway's key (its certificate first in `certificates`) and enveloped for the merchant's
// key-exchange certificate. Wrap them with EncodeWrapper and kCapRes or kBatchAdminRes.
struct GatewayCapture {
    SetId lid_c, lid_m, xid, auth_rrpid, cap_rrpid;
    std::string language;
    std::int32_t capture_code = 0;
    std::uint16_t currency = 0;
    std::uint32_t amount = 0;
    std::int16_t exponent = 0;
    std::int32_t batch_number = 0;  // left out when 0
    std::span<const std::uint8_t> key, merchant;
    std::vector<std::span<const std::uint8_t>> certificates;
};
bool EncodeCapRes(const GatewayCapture& capture, std::vector<std::uint8_t>& body);
struct GatewayBatchAdmin {
    SetId rrpid;
    std::int32_t batch_id = 0;
    std::int32_t error_code = 0;
    std::span<const std::uint8_t> key, merchant;
    std::vector<std::span<const std::uint8_t>> certificates;
};
bool EncodeBatchAdminRes(const GatewayBatchAdmin& answer, std::vector<std::uint8_t>& body);

// The kit's records of a transaction, read into the pool: 0 with `record` set, or 0 with
// `not_found` 1 when there is none; SE_DatabaseError, SE_Memory.
struct PaymentRecord {
    SetId lid_c, lid_m, xid;
    TextItem brand_id, merchant_id;
    std::int32_t completion_code = 0;
    std::int32_t completion_code_present = 0;
};
struct AuthRecord {
    SetId xid, auth_rrpid, lid_m;
    std::uint32_t auth_req_amount = 0;
};
int GetPaymentRecordByLidM(const ToolkitAppContext& context, Pool* pool, const SetId& lid_m,
                           PaymentRecord*& record, int& not_found);
int GetPaymentRecordByXid(const ToolkitAppContext& context, Pool* pool, const SetId& xid,
                          PaymentRecord*& record, int& not_found);
int GetAuthRecord(const ToolkitAppContext& context, Pool* pool, const SetId& auth_rrpid,
                  AuthRecord*& record, int& not_found);
// The kit's record of an authorization it requested, for its own use and tests.
int StoreAuthRecord(const ToolkitAppContext& context, const AuthRecord& record);

// Deletes the payment records of the LID-M from both tables: 0, SE_RecordNotFound when
// neither held one, SE_DatabaseError.
int DeletePaymentRecords(const ToolkitAppContext& context, const SetId& lid_m);

// How the kit's tables hold a 20-byte identifier: 28 characters of Base64.
std::string IdText(const SetId& id);

struct InstallOptions {
    // PBKDF2 rounds the Config row records; start-up uses the row's own.
    unsigned iterations = 600000;
};

// Makes the kit's 14 tables anew (any table of the same name is dropped first, with its rows),
// their indexes, and the Config row sealed under the PIN. 0, SE_Interface for an empty PIN,
// SE_DatabaseError (with the driver's reasons in `error`) when a statement fails.
int Install(const ToolkitAppContext& context, std::span<const std::uint8_t> pin,
            const InstallOptions& options = {}, std::string* error = nullptr);

// The kit's table statements, the long-binary marker already replaced by `long_binary_type`;
// for the installation and for tests that compare the tables made.
struct TableDefinition {
    const char* name;
    const char* create;  // with the marker " **BlobValue**"
    const char* const* indexes;
};
std::span<const TableDefinition> Tables();
std::string CreateStatement(const TableDefinition& table, const std::string& long_binary_type);

}  // namespace setkit
