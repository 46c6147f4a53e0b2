#include "payment_ccauth.h"

#include <cstring>

#include "blocks.h"
#include "calls.h"
#include "common/server_connections.h"
#include "common/store_logon_settings.h"
#include "yvclnt32.h"

namespace yvauth {
namespace {

using pipeline::IDictionary;

constexpr std::int32_t kStoreName = 1, kAuthorizeOnly = 2;
constexpr com::DispatchMember kMembers[] = {{kStoreName, "StoreName"},
                                            {kAuthorizeOnly, "AuthorizeOnly"}};

constexpr std::uint32_t kMaxNameBytes = 65536;

struct StatusName {
    std::int32_t status;
    StatusError error;
};
constexpr StatusName kStatusNames[] = {
    {6, {"yvr_err_posport", 1}},
    {7, {"yvr_err_posport", 1}},
    {8, {"yvr_err_posport", 1}},
    {11, {"yvr_err_tessaro", 1}},
    {37, {"yvr_err_addr_ver_fmt", 3}},
    {39, {"yvr_err_amount_fmt", 3}},
    {51, {"yvr_err_cc_num_fmt", 3}},
    {55, {"yvr_err_cc_num", 3}},
    {61, {"yvr_err_exp_date_fmt", 3}},
    {71, {"yvr_err_tax_amt", 3}},
    {100, {"yvr_err_purch_id", 3}},
    {109, {"yvr_err_posport_memory", 1}},
    {110, {"yvr_err_posport_memory", 1}},
    {113, {"yvr_err_amt_invalid", 3}},
    {135, {"yvr_err_visa_conn", 1}},
    {136, {"yvr_err_visa_to", 1}},
    {1000, {"yvr_err_service_need_tcb_priv", 1}},
    {1001, {"yvr_err_invalid_username_password", 1}},
    {1002, {"yvr_err_invalid_session_id", 1}},
    {1003, {"yvr_err_session_timeout", 1}},
    {1004, {"yvr_err_session_invalid_source_address", 1}},
    {1005, {"yvr_err_invalid_store", 1}},
    {1006, {"yvr_err_access_denied", 1}},
    {1007, {"yvr_err_create_session", 1}},
    {1008, {"yvr_err_amount_limit_reached", 1}},
    {1009, {"yvr_err_return_amount_limit_reached", 1}},
    {-10, {"yvr_err_winsock_startup", 1}},
    {-12, {"yvr_err_socket_create", 1}},
    {-13, {"yvr_err_connect", 1}},
    {-14, {"yvr_err_socket_write", 1}},
    {-15, {"yvr_err_socket_read", 1}},
    {-16, {"yvr_err_connect_refused", 1}},
    {-52, {"yvr_err_invalid_merchant_number", 1}},
    {-53, {"yvr_err_badstorename", 1}},
};

// Optional order keys and the fields they fill.
constexpr std::pair<const char*, fwd::WireField> kOptionalKeys[] = {
    {"_tessaro_purchase_id", fwd::WireField::kPurchaseIdentifier},
    {"_tessaro_user_defined_1", fwd::WireField::kUserDefined1},
    {"_tessaro_user_defined_2", fwd::WireField::kUserDefined2},
    {"_tessaro_user_sequence_number", fwd::WireField::kUserSequenceNumber},
    {"_tessaro_user_name", fwd::WireField::kUserName},
    {"_tessaro_sub_account_number", fwd::WireField::kSubAccountNumber},
};

// Written on approval after the status, the decision and the response code.
constexpr std::pair<const char*, fwd::WireField> kApprovedKeys[] = {
    {"_tessaro_approval_code", fwd::WireField::kApprovalCode},
    {"_tessaro_auth_message", fwd::WireField::kAuthorizationResponseMessage},
    {"_tessaro_transaction_date", fwd::WireField::kTransactionDate},
    {"_tessaro_transaction_time", fwd::WireField::kTransactionTime},
    {"_tessaro_account_data_source", fwd::WireField::kAccountDataSource},
    {"_tessaro_card_type", fwd::WireField::kCardType},
    {"_tessaro_address_verification_result_code", fwd::WireField::kAddressVerificationResultCode},
    {"_tessaro_retrieval_reference_number", fwd::WireField::kRetrievalReferenceNumber},
    {"_tessaro_transaction_id", fwd::WireField::kTransactionID},
    {"_tessaro_validation_code", fwd::WireField::kValidationCode},
    {"_tessaro_cardholder_name", fwd::WireField::kCardHolderName},
    {"_tessaro_sequence_number", fwd::WireField::kSequenceNumber},
    {"_tessaro_card_holder_id_code", fwd::WireField::kCardHolderIDCode},
    {"_tessaro_auth_source_code", fwd::WireField::kAuthorizationSourceCode},
};

void PutText(IDictionary* order, const char* key, const fwd::CTransactionMessage& m,
             fwd::WireField field) {
    order->PutValue(key, com::Variant(com::FromWindows1252(m.Text(field))));
}

template <std::size_t N>
void CopyInto(char (&to)[N], std::string_view from) {
    const std::size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

com::HRESULT ReadAll(com::IStream* s, void* buffer, std::uint32_t count) {
    std::uint32_t got = 0;
    const com::HRESULT hr = s->Read(buffer, count, &got);
    if (com::Failed(hr)) return hr;
    return got == count ? com::S_OK : com::STG_E_READFAULT;
}

com::HRESULT WriteAll(com::IStream* s, const void* buffer, std::uint32_t count) {
    std::uint32_t written = 0;
    const com::HRESULT hr = s->Write(buffer, count, &written);
    if (com::Failed(hr)) return hr;
    return written == count ? com::S_OK : com::STG_E_READFAULT;
}

void PutLittle(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

}  // namespace

StatusError ErrorOfStatus(std::int32_t status) {
    for (const StatusName& s : kStatusNames)
        if (s.status == status) return s.error;
    return {"pur_badpayment", 3};
}

CPaymentCCAuth::CPaymentCCAuth() = default;

void* CPaymentCCAuth::QueryInterface(const com::Guid& iid) {
    if (iid == com::IDispatch::kIid || iid == DIID_PaymentCCAuth)
        return static_cast<com::IDispatch*>(this);
    if (iid == pipeline::IPipelineComponent::kIid)
        return static_cast<pipeline::IPipelineComponent*>(this);
    if (iid == com::IPersistStreamInit::kIid) return static_cast<com::IPersistStreamInit*>(this);
    if (iid == com::ISpecifyPropertyPages::kIid)
        return static_cast<com::ISpecifyPropertyPages*>(this);
    return Object::QueryInterface(iid);
}

std::span<const com::DispatchMember> CPaymentCCAuth::Members() const { return kMembers; }

com::HRESULT CPaymentCCAuth::InvokeById(std::int32_t dispid, com::DispatchKind kind,
                                        std::vector<com::Variant>& args, com::Variant* result) {
    if (dispid != kStoreName && dispid != kAuthorizeOnly) return com::DISP_E_MEMBERNOTFOUND;
    if (kind == com::DispatchKind::kGet) {
        if (!result) return com::E_POINTER;
        *result = dispid == kStoreName ? com::Variant(store_name_) : com::Variant(authorize_only_);
        return com::S_OK;
    }
    if (kind != com::DispatchKind::kPut) return com::DISP_E_MEMBERNOTFOUND;
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    if (dispid == kStoreName) {
        std::string text;
        if (const com::HRESULT hr = com::ToText(args[0], text); com::Failed(hr)) return hr;
        store_name_ = std::move(text);
    } else if (const bool* b = std::get_if<bool>(&args[0].value)) {
        authorize_only_ = *b;
    } else {
        std::int32_t n = 0;
        if (const com::HRESULT hr = com::ToInt32(args[0], n); com::Failed(hr)) return hr;
        authorize_only_ = n != 0;
    }
    modified_ = true;
    return com::S_OK;
}

std::int32_t CPaymentCCAuth::LogOn(fwd::CStoreLogonSettings& logon,
                                   fwd::CTransactionMessage& message) {
    SessionInfo block{};
    block.APIVersion = 25;
    CopyInto(block.StoreName, com::ToWindows1252(store_name_));
    CopyInto(block.SessionUsername, com::ToWindows1252(logon.GetUsername()));
    CopyInto(block.SessionPassword, com::ToWindows1252(logon.GetPassword()));
    CopyInto(block.UserDefined1, message.GetUserDefined1());
    CopyInto(block.UserDefined2, message.GetUserDefined2());
    CopyInto(block.UserSequenceNumber, message.GetUserSequenceNumber());
    CopyInto(block.UserName, message.GetUserName());
    const std::int32_t status = yvclnt::BeginSession(&block);
    // The block held the password; it does not outlive the call.
    std::memset(block.SessionPassword, 0, sizeof block.SessionPassword);
    if (status != 0) return status;
    logon.SetSessionId(block.SessionId);
    logon.Save();
    message.SetSessionId(block.SessionId);
    return 0;
}

com::HRESULT CPaymentCCAuth::Execute(com::Object* orderForm, com::Object* context, std::int32_t,
                                     std::int32_t* errorLevel) {
    const auto level = [errorLevel](std::int32_t n) {
        if (errorLevel) *errorLevel = n;
    };
    if (!orderForm) return com::E_INVALIDARG;
    IDictionary* order = nullptr;
    if (const com::HRESULT hr = pipeline::QueryDictionary(orderForm, &order); com::Failed(hr)) {
        level(1);
        return hr;
    }
    com::Variant authorized;
    const com::HRESULT readHr = order->GetValue("_payment_auth_code", authorized);
    if (com::Succeeded(readHr) && !authorized.empty()) {
        level(1);
        return readHr;
    }
    std::string method, number, total;
    std::int32_t month = 0, year = 0;
    if (com::Failed(pipeline::GetDictionaryString(order, "_payment_method", method)) ||
        com::Failed(pipeline::GetDictionaryString(order, "_cc_number", number)) ||
        com::Failed(pipeline::GetDictionaryInteger(order, "_cc_expmonth", month)) ||
        com::Failed(pipeline::GetDictionaryInteger(order, "_cc_expyear", year)) ||
        com::Failed(pipeline::GetDictionaryString(order, "_total_total", total)) ||
        (method != "CREDITCARD" && method != "TESSARO")) {
        level(1);
        return readHr;
    }

    fwd::CTransactionMessage request;
    for (const auto& [key, field] : kOptionalKeys) {
        std::string text;
        if (com::Succeeded(pipeline::GetDictionaryString(order, key, text)))
            request.SetText(field, com::ToWindows1252(text));
    }
    std::string street, zip, address;
    if (com::Succeeded(pipeline::GetDictionaryString(order, "bill_to_street", street)))
        address = street;
    if (com::Succeeded(pipeline::GetDictionaryString(order, "bill_to_zip", zip)))
        address += " " + zip;
    if (!address.empty()) request.SetAddressVerificationField(com::ToWindows1252(address));
    char expiry[32];
    std::snprintf(expiry, sizeof expiry, "%02d%02d", month, year % 100);
    request.SetExpirationDate(expiry);
    request.SetAccountNumber(com::ToWindows1252(number));
    request.SetPurchaseAmount(com::ToWindows1252(total));
    request.SetTransactionCode(authorize_only_ ? 10 : 20);

    const std::string store = com::ToWindows1252(store_name_);
    fwd::CServerConnections connections;
    fwd::CStoreLogonSettings logon;
    logon.Load(store);
    std::int32_t status = 0;
    if (logon.GetAutomaticLogon()) {
        if (logon.GetSessionId() == -1)
            status = LogOn(logon, request);
        else
            request.SetSessionId(logon.GetSessionId());
    }
    fwd::CTransactionMessage reply;
    // One logon and one resend for a session the server no longer knows; a second refusal ends
    // the order with it rather than logging on for ever.
    for (bool resent = false; status == 0;) {
        reply = fwd::CTransactionMessage();
        status = connections.SendRequest(store, request);
        if (status == 0) status = connections.ReceiveReply(store, reply);
        if (status == 0) status = reply.GetReturnStatus();
        if ((status != 1002 && status != 1003) || resent) break;
        resent = true;
        status = LogOn(logon, request);
    }

    if (status == 0) {
        const std::string& code = reply.Text(fwd::WireField::kResponseCode);
        if (code == "00" || code == "85") {
            order->PutValue("_tessaro_return_status", com::Variant(std::int32_t{0}));
            order->PutValue("_payment_auth_code", com::Variant("APPROVED"));
            PutText(order, "_tessaro_response_code", reply, fwd::WireField::kResponseCode);
            for (const auto& [key, field] : kApprovedKeys) PutText(order, key, reply, field);
            level(1);
            return readHr;
        }
        const com::HRESULT hr =
            pipeline::AddOrderError(orderForm, "_Purchase_Errors", context, "pur_badpayment");
        order->PutValue("_tessaro_return_status", com::Variant(std::int32_t{0}));
        order->PutValue("_payment_auth_code", com::Variant("DENIED"));
        PutText(order, "_tessaro_response_code", reply, fwd::WireField::kResponseCode);
        PutText(order, "_tessaro_auth_message", reply, fwd::WireField::kAuthorizationResponseMessage);
        level(3);
        return hr;
    }
    order->PutValue("_tessaro_return_status", com::Variant(status));
    const StatusError error = ErrorOfStatus(status);
    pipeline::AddOrderError(orderForm, "_Purchase_Errors", context, error.name);
    level(error.level);
    return readHr;
}

com::HRESULT CPaymentCCAuth::GetClassID(com::Guid& clsid) {
    clsid = CLSID_PaymentCCAuth;
    return com::S_OK;
}

com::HRESULT CPaymentCCAuth::InitNew() {
    store_name_.clear();
    authorize_only_ = true;
    modified_ = false;
    return com::S_OK;
}

com::HRESULT CPaymentCCAuth::Load(com::Object* object) {
    auto* s = com::Query<com::IStream>(object);
    if (!s) return com::E_INVALIDARG;
    std::uint8_t word[4];
    if (const com::HRESULT hr = ReadAll(s, word, 4); com::Failed(hr)) return hr;
    const std::uint32_t bytes = word[0] | word[1] << 8 | word[2] << 16 | std::uint32_t{word[3]} << 24;
    // A length no name can have is a damaged stream, not an allocation to try.
    if (bytes % 2 != 0 || bytes > kMaxNameBytes) return com::STG_E_READFAULT;
    std::string raw(bytes, '\0');
    if (bytes)
        if (const com::HRESULT hr = ReadAll(s, raw.data(), bytes); com::Failed(hr)) return hr;
    if (const com::HRESULT hr = ReadAll(s, word, 4); com::Failed(hr)) return hr;
    std::u16string units;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto u = static_cast<char16_t>(static_cast<std::uint8_t>(raw[i]) |
                                             static_cast<std::uint8_t>(raw[i + 1]) << 8);
        if (u == 0) break;
        units += u;
    }
    store_name_ = com::FromUtf16(units);
    authorize_only_ = (word[0] | word[1] | word[2] | word[3]) != 0;
    modified_ = false;
    return com::S_OK;
}

com::HRESULT CPaymentCCAuth::Save(com::Object* object, bool clearDirty) {
    auto* s = com::Query<com::IStream>(object);
    if (!s) return com::E_INVALIDARG;
    const std::u16string units = com::ToUtf16(store_name_);
    std::string bytes;
    PutLittle(bytes, units.empty() ? 0 : static_cast<std::uint32_t>(2 * units.size() + 2));
    if (!units.empty()) {
        for (const char16_t u : units) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        bytes.append(2, '\0');
    }
    PutLittle(bytes, authorize_only_ ? 1 : 0);
    if (const com::HRESULT hr = WriteAll(s, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        com::Failed(hr))
        return hr;
    if (clearDirty) modified_ = false;
    return com::S_OK;
}

com::HRESULT CPaymentCCAuth::GetSizeMax(std::uint64_t* size) {
    if (!size) return com::E_INVALIDARG;
    *size = 4 + 2 * (com::ToUtf16(store_name_).size() + 1) + 4;
    return com::S_OK;
}

com::HRESULT CPaymentCCAuth::GetPages(std::vector<com::Guid>& pages) {
    pages = {CLSID_PaymentCCAuthPpg};
    return com::S_OK;
}

}  // namespace yvauth
