#include "toolkit_error.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "jw_log.h"
#include "merchant_fsm.h"

namespace jlt {

namespace {

constexpr std::size_t kBlock = 1024;

constexpr const char* kHeader =
    "*** S/PAY Error ***\r\nTransaction type : %s\r\nTransaction state: %s\r\n"
    "Local ID         : %s\r\nToolkit state    : %s\r\nErrors on stack  : %i\r\n";
constexpr const char* kEntry = "Error            : %d (0x%04x): %s\r\nContext      : %s\r\n";

template <std::size_t N>
const char* Pick(const char* const (&names)[N], int code) {
    return code >= 0 && static_cast<std::size_t>(code) < N ? names[code] : "Unknown";
}

struct CodeName {
    int code;
    const char* name;
};
constexpr CodeName kErrorNames[] = {
    {2401, "SE_BusinessRule"},
    {2402, "SE_CertAccess"},
    {2403, "SE_Config"},
    {2404, "SE_InputData"},
    {2405, "SE_Install"},
    {2406, "SE_Interface"},
    {2407, "SE_LoadCertificate"},
    {2408, "SE_LoadKeySet"},
    {2409, "SE_LoadMerchBrand"},
    {2410, "SE_Memory"},
    {2411, "SE_MissingCert"},
    {2412, "SE_MsgState"},
    {2413, "SE_Mutex"},
    {2414, "SE_Startup"},
    {2415, "SE_DuplicateSETMsg"},
    {2416, "SE_DataIntegrity"},
    {2425, "SE_LIDCMismatch"},
    {2426, "SE_LIDMMismatch"},
    {2427, "SE_LIDEEMismatch"},
    {2428, "SE_RRPIDMismatch"},
    {2429, "SE_XIDMismatch"},
    {2430, "SE_BrandIDMismatch"},
    {2431, "SE_LanguageMismatch"},
    {2432, "SE_MerchantIDMismatch"},
    {2433, "SE_ObjectIDMismatch"},
    {2434, "SE_KeyTypeMismatch"},
    {2435, "SE_KeyPairMismatch"},
    {2436, "SE_BINMismatch"},
    {2437, "SE_DigestMismatch"},
    {2438, "SE_MerTermIDsMismatch"},
    {2439, "SE_DateMismatch"},
    {2440, "SE_GatewayIDMismatch"},
    {2450, "SE_KeySetAccess"},
    {2451, "SE_MerchBrandAccess"},
    {2452, "SE_CertTransAccess"},
    {2454, "SE_CertExtAccess"},
    {2455, "SE_CertVerification"},
    {2456, "SE_CertContextError"},
    {2457, "SE_CertExtError"},
    {2458, "SE_P7EncDecError"},
    {2459, "SE_CATunnelingAlgorithm"},
    {2460, "SE_SendMessage"},
    {2461, "SE_OAEPTypeMismatchError"},
    {2475, "SE_CertNameAVAError"},
    {2500, "SE_RecordNotFound"},
    {2501, "SE_DatabaseError"},
    {2502, "SE_InvalidSignature"},
    {2503, "SE_ToolkitShutdown"},
    {2504, "SE_EnvelopeInvalid"},
    {2505, "SE_ASN1Encoding"},
    {2506, "SE_ASN1Decoding"},
    {2507, "SE_UnexpectedOAEPDataType"},
    {2508, "SE_OAEPHashMismatch"},
    {2509, "SE_UnexpectedKeyNameType"},
    {2510, "SE_CRLInvalid"},
    {2511, "SE_InvalidMonth"},
    {2512, "SE_CertTypeInvalid"},
    {2513, "SE_Unimplemented"},
    {2514, "SE_InvalidShutdown"},
    {2515, "SE_DuplicateResponse"},
    {2516, "SE_InvalidArgumentData"},
    {2517, "SE_EntityType"},
    {2518, "SE_CertRequestType"},
    {2519, "SE_CertFieldError"},
    {2520, "SE_CertFieldMissing"},
    {2521, "SE_CertPublicKeyMismatch"},
    {2522, "SE_ErrorMessage"},
    {2523, "SE_CertConstraintKeyUsage"},
    {2524, "SE_OIDDecodeTag"},
    {2525, "SE_OIDDecodeValue"},
    {2526, "SE_MissingContentType"},
    {2527, "SE_RegTemplateNotPresent"},
    {2528, "SE_ReferralDataNotPresent"},
    {2529, "SE_RegFieldSeqNotPresent"},
    {2530, "SE_DecodeBoolean"},
    {2531, "SE_DecodeCertificateTypeSyntax"},
    {2532, "SE_UniqueCardholderID"},
};
static_assert(sizeof kErrorNames / sizeof kErrorNames[0] == 77);

}  // namespace

const char* TransactionTypeText(int type) {
    static const char* const kNames[] = {"Toolkit installation",
                                         "Purchase Init",
                                         "Purchase",
                                         "Inquiry",
                                         "Certificate Init",
                                         "Certificate Reg Form",
                                         "Card Certificate Inititialisation",
                                         "Merchant Acquirer Certificate Inititialisation",
                                         "Certificate",
                                         "Certificate Inquiry",
                                         "Authorization",
                                         "Authorization Reversal",
                                         "Capture",
                                         "Capture Reversal",
                                         "Credit",
                                         "Credit Reversal",
                                         "Batch Administration",
                                         "Payment Gateway Certificate",
                                         "Error",
                                         "Account Initialization",
                                         "Balance",
                                         "Transfer Confirm",
                                         "Record Refer",
                                         "Transfer",
                                         "Transfer Cancel",
                                         "Transfer Inquiry",
                                         "Change PIN"};
    return Pick(kNames, type);
}

const char* TransactionStateText(int state) {
    static const char* const kNames[] = {
        "Initializing",      "Processing Request", "Generating Request",  "Request Complete",
        "Request Error",     "Pending Response",   "Processing Response", "Generating Response",
        "Response Complete", "Response Error",     "Processing Error"};
    return Pick(kNames, state);
}

const char* ToolkitStateText(int state) {
    static const char* const kNames[] = {"Uninitialized", "Normal", "Shutdown Requested",
                                         "Shutting Down"};
    return Pick(kNames, state);
}

const char* ToolkitErrorName(int code) {
    for (const CodeName& entry : kErrorNames)
        if (entry.code == code) return entry.name;
    return "Unknown";
}

std::string ToolkitErrorText(const setkit::ErrorInfo& info) {
    std::string local_id;
    for (std::uint16_t i = 0; info.local_id && i < info.local_id_length; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", info.local_id[i]);
        local_id += hex;
    }
    char block[kBlock];
    std::snprintf(block, sizeof block, kHeader, TransactionTypeText(info.transaction_type),
                  TransactionStateText(info.transaction_state), local_id.c_str(),
                  ToolkitStateText(info.toolkit_state), info.error_count);
    std::string text = block;
    for (int i = 0; info.errors && i < info.error_count; ++i) {
        const setkit::ErrorEntry& entry = info.errors[i];
        std::string context = entry.context ? entry.context : "";
        // A long context is cut so that the block keeps its line ends.
        const int needed = std::snprintf(nullptr, 0, kEntry, entry.code, entry.code,
                                         ToolkitErrorName(entry.code), context.c_str());
        if (needed >= static_cast<int>(kBlock))
            context.resize(context.size() -
                           std::min<std::size_t>(context.size(),
                                                 static_cast<std::size_t>(needed) - kBlock + 1));
        std::snprintf(block, sizeof block, kEntry, entry.code, entry.code,
                      ToolkitErrorName(entry.code), context.c_str());
        text += block;
    }
    return text;
}

int vReportToolkitError(setkit::ToolkitAppContext& context, const setkit::ErrorInfo& info) {
    try {
        auto* callouts = static_cast<CalloutContext*>(context.callout_context);
        if (!callouts || !callouts->log) return 0;
        callouts->log->eWrite(JwLog::kError, 1, 650, ToolkitErrorText(info));
    } catch (...) {
    }
    return 0;
}

}  // namespace jlt
