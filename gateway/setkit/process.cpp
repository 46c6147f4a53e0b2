// The merchant's processing of SET messages: the body is decoded, the service's callouts are
// asked, the kit's records are kept, and whatever went wrong is reported through the hook once
// at the end of the call.
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "asn1/asn1_coder.h"
#include "asn1/der_engine.h"
#include "asn1/set_module.h"
#include "setkit/kit_internal.h"
#include "setkit/setkit.h"
#include "svc/base64.h"
#include "win32/clock.h"

namespace setkit {

namespace {

using namespace internal;

// The error stack of one call.
class Errors {
  public:
    Errors(ToolkitAppContext& context, int type) : context_(context), type_(type) {}
    ~Errors() { Report(); }
    Errors(const Errors&) = delete;
    Errors& operator=(const Errors&) = delete;

    int Push(int code, std::string context) {
        codes_.push_back(code);
        texts_.push_back(std::move(context));
        return code;
    }
    void SetState(int state) { state_ = state; }
    void SetLocalId(const SetId& id) { local_id_ = id; }

  private:
    void Report() {
        if (codes_.empty() || !context_.error_hook) return;
        std::vector<ErrorEntry> entries(codes_.size());
        for (std::size_t i = 0; i < codes_.size(); ++i)
            entries[i] = ErrorEntry{codes_[i], texts_[i].c_str()};
        ErrorInfo info;
        info.transaction_type = type_;
        info.transaction_state = state_;
        info.local_id_length = local_id_.length;
        info.local_id = local_id_.data;
        info.toolkit_state = kNormal;
        info.error_count = static_cast<int>(entries.size());
        info.errors = entries.data();
        context_.error_hook(context_, info);
    }

    ToolkitAppContext& context_;
    int type_;
    int state_ = kProcessingRequest;
    SetId local_id_;
    std::vector<int> codes_;
    std::vector<std::string> texts_;
};

// Hands a message the kit produced to the service's send-message callout.
int Send(ToolkitAppContext& context, const std::vector<std::uint8_t>& message, Errors& errors,
         const std::string& name) {
    if (context.callouts && context.callouts->send_message &&
        context.callouts->send_message(context, nullptr, message.data(),
                                       static_cast<std::uint32_t>(message.size())) != kOk)
        return errors.Push(2460, name);  // SE_SendMessage
    return kOk;
}

int TypeOfKind(int kind) {
    switch (kind) {
        case kPInitReq:
        case kPInitRes:
            return kPurchaseInit;
        case kPReq:
        case kPRes:
            return kPurchase;
        case kInqReq:
        case kInqRes:
            return kInquiry;
        case kAuthReq:
        case kAuthRes:
            return kAuthorization;
        case kCapReq:
        case kCapRes:
            return kCapture;
        case kBatchAdminReq:
        case kBatchAdminRes:
            return kBatchAdministration;
        case kError:
            return kErrorMessage;
        default:
            return 99;
    }
}

const char* KindName(int kind) {
    static const char* const kNames[] = {
        "PInitReq",      "PInitRes",      "PReq",         "PRes",         "InqReq",
        "InqRes",        "AuthReq",       "AuthRes",      "AuthRevReq",   "AuthRevRes",
        "CapReq",        "CapRes",        "CapRevReq",    "CapRevRes",    "CredReq",
        "CredRes",       "CredRevReq",    "CredRevRes",   "PCertReq",     "PCertRes",
        "BatchAdminReq", "BatchAdminRes", "CardCInitReq", "CardCInitRes", "Me-AqCInitReq",
        "Me-AqCInitRes", "RegFormReq",    "RegFormRes",   "CertReq",      "CertRes",
        "CertInqReq",    "CertInqRes"};
    if (kind >= 1 && kind <= 32) return kNames[kind - 1];
    return kind == kError ? "Error" : "unknown message";
}

std::string Text(const char* chars, std::size_t length) {
    return chars ? std::string(chars, length) : std::string();
}


std::string Now() {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}

int ProcessPInitReq(ToolkitAppContext& context, const Toolkit* handle, Pool* pool,
                    const WrapperHeader& header, std::span<const std::uint8_t> body,
                    Errors& errors) {
    PInitReqData data;
    if (const int decoded = DecodePInitReq(pool, body, data); decoded != kOk)
        return errors.Push(decoded, "PInitReq");
    if (data.lid_m.length == 0) data.lid_m = header.lid_m;
    errors.SetLocalId(data.lid_m);
    if (data.lid_m.length == 0) return errors.Push(SE_InputData, "PInitReq without LID-M");
    if (header.rrpid.length && (header.rrpid.length != data.rrpid.length ||
                                std::memcmp(header.rrpid.data, data.rrpid.data, 20) != 0))
        return errors.Push(2428, "PInitReq");  // SE_RRPIDMismatch
    PInitResData response;
    if (context.callouts && context.callouts->pinit_req &&
        context.callouts->pinit_req(context, pool, data, response) != kOk)
        return errors.Push(SE_BusinessRule, "SXM_ProcessPInitReq");
    if (!response.merchant_id.present || response.acquirer_bin_length == 0)
        return errors.Push(SE_BusinessRule, "SXM_ProcessPInitReq: no merchant");

    // The merchant signs with its certificate for the acquirer and merchant id the service
    // named: the cardholder reads them there.
    std::string certified_bin, certified_id;
    if (const int r = MerchantIdentity(*handle, certified_bin, certified_id); r != kOk)
        return errors.Push(r, "PInitRes: no merchant signature certificate");
    if (certified_bin != std::string(response.acquirer_bin, response.acquirer_bin_length))
        return errors.Push(
            2436, "PInitRes: acquirer BIN " + certified_bin + " certified");  // SE_BINMismatch
    if (certified_id != Text(response.merchant_id.text,
                             static_cast<std::size_t>(std::max(0, response.merchant_id.length))))
        return errors.Push(
            2432, "PInitRes: merchant id " + certified_id + " certified");  // SE_MerchantIDMismatch

    // The transaction's own identifiers, kept with what the cardholder sent.
    SetId xid, chall_m;
    if (NewIdentifier(context, handle, xid) != kOk ||
        NewIdentifier(context, handle, chall_m) != kOk)
        return errors.Push(SE_Startup, "new identifier");
    errors.SetState(kGeneratingResponse);
    const std::string now = std::to_string(std::time(nullptr));
    const std::vector<Param> row = {
        now,
        now,
        IdText(data.lid_m),
        IdText(xid),
        IdText(data.lid_c),
        Text(data.language, data.language_length),
        Now(),
        IdText(data.chall_c),
        IdText(data.rrpid),
        Text(data.brand_id.text, static_cast<std::size_t>(data.brand_id.length)),
        Text(data.bin, std::strlen(data.bin)),
        IdText(chall_m),
        Text(response.acquirer_bin, response.acquirer_bin_length),
        Text(response.merchant_id.text, static_cast<std::size_t>(response.merchant_id.length)),
        Text(response.language, response.language_length)};
    // A wallet that initiates the purchase again starts it anew: the LID-M's earlier record
    // (of a PInitRes the wallet did not use) makes room for this one.
    if (!Execute(context.hdbc, "DELETE FROM MerchPayTrans1 WHERE lidm = ?", {{IdText(data.lid_m)}}))
        return errors.Push(SE_DatabaseError, "MerchPayTrans1");
    if (!Execute(context.hdbc,
                 "INSERT INTO MerchPayTrans1 (creationdate, lastupdatedate, lidm, xid, lidc, "
                 "language, preqdate, chall_c, pinitrrpid, brandidtype, brandid, pinitreqbin, "
                 "chall_m, meracquirerbin, merchantidtype, merchantid, merchlanguage) VALUES "
                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 1, ?, ?)",
                 row))
        return errors.Push(SE_DatabaseError, "MerchPayTrans1");
    // The response the merchant signs: the transaction's identifiers, both challenges and the
    // thumb of the gateway certificate the cardholder is to envelope for.
    std::vector<std::uint8_t> pe_thumb, content, signed_data, message;
    if (const int r = GatewayThumb(*handle, pe_thumb); r != kOk)
        return errors.Push(r, "PInitRes: no payment gateway certificate");
    TVKLPInitResData res{};
    res.transIDs.bit_mask = TVKLTransIDs::localID_M_present;
    res.transIDs.localID_C = Octets(data.lid_c);
    res.transIDs.localID_M = Octets(data.lid_m);
    res.transIDs.xID = Octets(xid);
    res.transIDs.pReqDate = SetDateNow();
    res.transIDs.language =
        TVKLOctets{response.language_length, reinterpret_cast<unsigned char*>(response.language)};
    if (response.language_length == 0)
        res.transIDs.language =
            TVKLOctets{data.language_length, reinterpret_cast<unsigned char*>(data.language)};
    res.rrpid = Octets(data.rrpid);
    res.chall_C = Octets(data.chall_c);
    res.chall_M = Octets(chall_m);
    res.peThumb.length = static_cast<std::uint32_t>(pe_thumb.size());
    res.peThumb.encoded = pe_thumb.data();
    CVKLASN1EncDecOSS coder;
    CVKLItem encoded;
    if (coder.Init(nullptr) != eVKL_OK ||
        coder.Encode(eVKLPdu_PInitResData, &res, &encoded, nullptr, nullptr) != eVKL_OK)
        return errors.Push(SE_ASN1Encoding, "PInitResData");
    content.assign(encoded.GetBuffer(), encoded.GetBuffer() + encoded.GetLength());
    if (const int r =
            SignAsMerchant(*handle, VKLASN_id_set_content_PInitResData, content, signed_data);
        r != kOk)
        return errors.Push(r, "PInitRes");
    WrapperHeader out;
    out.lid_c = data.lid_c;
    out.lid_m = data.lid_m;
    out.xid = xid;
    out.rrpid = data.rrpid;
    if (!EncodeWrapper(out, kPInitRes, signed_data, message))
        return errors.Push(SE_ASN1Encoding, "PInitRes");
    return Send(context, message, errors, "PInitRes");
}

// A PReq's body and the order information in it; `preq` is set once the body decodes.
int DecodePReqBody(Pool* pool, std::span<const std::uint8_t> body, TVKLPReqDualSigned*& preq,
                   TVKLOIData*& oi) {
    oi = nullptr;
    if (const int r = DecodeInto(pool, VKLMessageBodyType(2), body, preq); r != kOk) return r;
    return DecodeInto(pool, VKLPduType(eVKLPdu_OIData), Span(preq->oiDualSigned.oiData), oi);
}

// The merchant's side of a PReq: the order information must continue the merchant's PInitRes
// and commit to the service's order, and the cardholder's dual signature must cover it; the
// payment instruction goes on to the gateway unopened, in the AuthReq the merchant signs and
// envelopes for it.
int ProcessPReq(ToolkitAppContext& context, const Toolkit* handle, Pool* pool,
                const WrapperHeader& header, std::span<const std::uint8_t> body,
                Errors& errors) {
    TVKLPReqDualSigned* preq = nullptr;
    TVKLOIData* oi = nullptr;
    if (const int r = DecodePReqBody(pool, body, preq, oi); r != kOk)
        return errors.Push(r, preq ? "OIData" : "PReq");
    const std::span<const std::uint8_t> oi_der = Span(preq->oiDualSigned.oiData);
    PurchaseData purchase;
    CopyId(oi->transIDs.localID_C, purchase.lid_c);
    CopyId(oi->transIDs.localID_M, purchase.lid_m);
    CopyId(oi->transIDs.xID, purchase.xid);
    errors.SetLocalId(purchase.lid_m);
    if (header.lid_m.length && !SameId(header.lid_m, purchase.lid_m))
        return errors.Push(2426, "PReq");  // SE_LIDMMismatch
    if (header.xid.length && !SameId(header.xid, purchase.xid))
        return errors.Push(2429, "PReq");  // SE_XIDMismatch

    // The transaction the merchant's PInitRes began.
    PaymentRecord* record = nullptr;
    int not_found = 0;
    SetId chall_m;
    if (GetPaymentRecordByLidM(context, pool, purchase.lid_m, record, not_found) != kOk ||
        (!not_found && PaymentChallenge(context.hdbc, purchase.lid_m, chall_m, not_found) != kOk))
        return errors.Push(SE_DatabaseError, "MerchPayTrans1");
    if (not_found) return errors.Push(SE_RecordNotFound, "MerchPayTrans1");
    if (!SameId(record->xid, purchase.xid)) return errors.Push(2429, "OIData");
    if (!SameId(record->lid_c, purchase.lid_c)) return errors.Push(2425, "OIData");
    SetId chall;
    CopyId(oi->chall_M, chall);
    if (!(oi->bit_mask & TVKLOIData::chall_M_present) || !SameId(chall, chall_m))
        return errors.Push(SE_DataIntegrity, "OIData: merchant's challenge");
    const std::size_t brand_length = static_cast<std::size_t>(record->brand_id.length);
    if (brand_length != oi->brandID.value.length ||
        std::memcmp(record->brand_id.text, oi->brandID.value.value, brand_length) != 0)
        return errors.Push(2430, "OIData");  // SE_BrandIDMismatch

    const TVKLTime& date = oi->transIDs.pReqDate;
    purchase.preq_date = SetDate{date.year, date.month, date.day, date.hour, date.minute,
                                 date.second};
    purchase.brand_id = record->brand_id;
    if (NewIdentifier(context, handle, purchase.auth_rrpid) != kOk)
        return errors.Push(SE_Startup, "new identifier");
    PurchaseInfo* info = nullptr;
    if (context.callouts && context.callouts->get_purchase_info &&
        context.callouts->get_purchase_info(context, pool, purchase, info) != kOk)
        return errors.Push(SE_BusinessRule, "SXM_GetPurchaseInfo");
    if (!info) return errors.Push(SE_BusinessRule, "SXM_GetPurchaseInfo: no order");

    // The cardholder committed to this description and amount.
    TVKLHODInput hod_input{};
    hod_input.od = TVKLOctets{static_cast<std::uint32_t>(std::max(0, info->description.length)),
                              reinterpret_cast<unsigned char*>(
                                  const_cast<char*>(info->description.text))};
    hod_input.purchAmt = {info->currency, static_cast<std::int32_t>(info->amount),
                          info->exponent};
    hod_input.odSalt = oi->odSalt;
    std::vector<std::uint8_t> hod_der;
    if (!vklasn::Encode(VKLPduType(eVKLPdu_HODInput), &hod_input, hod_der, nullptr))
        return errors.Push(SE_ASN1Encoding, "HODInput");
    if (!Same(DigestedData(VKLASN_id_set_content_HODInput, hod_der), Span(oi->hod)))
        return errors.Push(2437, "OIData: order description");  // SE_DigestMismatch

    // The dual signature covers this order information and the instruction the gateway gets.
    std::vector<std::uint8_t> tbs_der;
    if (const int r = VerifySignedData(*handle, Span(preq->piDualSigned.piSignature),
                                       VKLASN_id_set_content_PI_TBS, tbs_der);
        r != kOk)
        return errors.Push(r, "PISignature");
    TVKLPI_TBS* tbs = nullptr;
    if (const int r = DecodeInto(pool, VKLPduType(eVKLPdu_PI_TBS), tbs_der, tbs); r != kOk)
        return errors.Push(r, "PI-TBS");
    if (!Same(DigestedData(VKLASN_id_set_content_OIData, oi_der), Span(tbs->hOIData)))
        return errors.Push(2437, "PI-TBS: order information");
    if (!Same(Span(tbs->hPIData), Span(preq->oiDualSigned.hPIData)))
        return errors.Push(2437, "PI-TBS: payment instruction");

    purchase.currency = info->currency;
    purchase.exponent = info->exponent;
    purchase.amount = purchase.auth_req_amount = info->amount;
    if (info->terminal_id.text)
        std::memcpy(purchase.merchant_terminal, info->terminal_id.text,
                    std::min<std::size_t>(static_cast<std::size_t>(std::max(0, info->terminal_id.length)),
                                          sizeof purchase.merchant_terminal - 1));
    ResultBlock result;
    if (context.callouts && context.callouts->process_preq &&
        context.callouts->process_preq(context, pool, purchase, result) != kOk)
        return errors.Push(SE_BusinessRule, "SXM_ProcessPReq");

    // The AuthReq: what the merchant asks, signed and enveloped for the gateway, and the
    // cardholder's payment instruction as it came.
    errors.SetState(kGeneratingResponse);
    TVKLAuthReqData data{};
    data.authRRPID = Octets(purchase.auth_rrpid);
    data.transIDs = oi->transIDs;
    data.authReqAmt = {info->currency, static_cast<std::int32_t>(info->amount), info->exponent};
    data.hPIData = preq->oiDualSigned.hPIData;
    std::vector<std::uint8_t> data_der, signed_data, enveloped, pi_der, auth_req, message;
    if (!vklasn::Encode(VKLPduType(eVKLPdu_AuthReqData), &data, data_der, nullptr) ||
        !vklasn::Encode(VKLPduType(eVKLPdu_PIDualSigned), &preq->piDualSigned, pi_der, nullptr))
        return errors.Push(SE_ASN1Encoding, "AuthReqData");
    if (const int r = SignAsMerchant(*handle, VKLASN_id_set_content_AuthReqTBS, data_der,
                                     signed_data);
        r != kOk)
        return errors.Push(r, "AuthReq");
    if (const int r = Envelope(handle->gateway_certificate, signed_data,
                               VKLASN_id_set_content_AuthReqTBS, enveloped);
        r != kOk)
        return errors.Push(r, "AuthReq: no payment gateway certificate");
    TVKLAuthReq request{0, Open(enveloped), Open(pi_der)};
    if (!vklasn::Encode(VKLMessageBodyType(6), &request, auth_req, nullptr))
        return errors.Push(SE_ASN1Encoding, "AuthReq");
    AuthRecord auth;
    auth.xid = purchase.xid;
    auth.auth_rrpid = purchase.auth_rrpid;
    auth.lid_m = purchase.lid_m;
    auth.auth_req_amount = purchase.auth_req_amount;
    if (StoreAuthRecord(context, auth) != kOk ||
        StorePurchase(context.hdbc, purchase, [&] {
            SetId rrpid;
            CopyId(oi->rrpid, rrpid);
            return rrpid;
        }()) != kOk)
        return errors.Push(SE_DatabaseError, "MerchAuthTrans1");
    WrapperHeader out;
    out.lid_m = purchase.lid_m;
    out.xid = purchase.xid;
    out.rrpid = purchase.auth_rrpid;
    if (!EncodeWrapper(out, kAuthReq, auth_req, message))
        return errors.Push(SE_ASN1Encoding, "AuthReq");
    return Send(context, message, errors, "AuthReq");
}

// The merchant's side of an AuthRes: the gateway's signed answer to an authorization the merchant
// asked, opened with the merchant's key-exchange key, goes to the service's callout; the PRes
// the merchant signs tells the cardholder the outcome.
int ProcessAuthRes(ToolkitAppContext& context, const Toolkit* handle, Pool* pool,
                   const WrapperHeader& header, std::span<const std::uint8_t> body,
                   Errors& errors) {
    errors.SetState(kProcessingResponse);
    TVKLAuthRes* res = nullptr;
    if (const int r = DecodeInto(pool, VKLMessageBodyType(7), body, res); r != kOk)
        return errors.Push(r, "AuthRes");
    std::vector<std::uint8_t> signed_data, data_der;
    if (const int r = OpenEnvelope(handle->exchange_key, handle->exchange_certificate,
                                   Span(res->authResTBE), VKLASN_id_set_content_AuthResTBS,
                                   signed_data);
        r != kOk)
        return errors.Push(r, "AuthRes: merchant's key exchange");
    // Only the gateway the merchant envelopes for answers its authorizations.
    if (const int r = VerifySignedData(*handle, signed_data, VKLASN_id_set_content_AuthResTBS,
                                       data_der, handle->gateway_certificate);
        r != kOk)
        return errors.Push(r, "AuthResTBS");
    TVKLAuthResData* data = nullptr;
    if (const int r = DecodeInto(pool, VKLPduType(eVKLPdu_AuthResData), data_der, data); r != kOk)
        return errors.Push(r, "AuthResData");
    AuthResData response;
    CopyId(data->authRRPID, response.auth_rrpid);
    if (header.rrpid.length && !SameId(header.rrpid, response.auth_rrpid))
        return errors.Push(2428, "AuthRes");  // SE_RRPIDMismatch
    SetId xid, lid_m;
    CopyId(data->transIDs.xID, xid);
    CopyId(data->transIDs.localID_M, lid_m);
    errors.SetLocalId(lid_m);
    AuthRecord* auth = nullptr;
    int not_found = 0;
    if (GetAuthRecord(context, pool, response.auth_rrpid, auth, not_found) != kOk)
        return errors.Push(SE_DatabaseError, "MerchAuthTrans1");
    if (not_found) return errors.Push(SE_RecordNotFound, "MerchAuthTrans1");
    if (!SameId(auth->xid, xid)) return errors.Push(2429, "AuthResData");  // SE_XIDMismatch
    response.result_code = data->authCode;
    response.authorized_amount = static_cast<std::uint32_t>(std::max(0, data->authAmt.amount));
    if (data->bit_mask & TVKLAuthResData::approvalCode_present) {
        response.approval_code.present = 1;
        response.approval_code.length = static_cast<std::int32_t>(data->approvalCode.length);
        response.approval_code.text = reinterpret_cast<const char*>(data->approvalCode.value);
    }
    ResultBlock result;
    if (context.callouts && context.callouts->auth_res &&
        context.callouts->auth_res(context, pool, response, result) != kOk)
        return errors.Push(SE_BusinessRule, "SXM_ProcessAuthRes");

    // The PRes answers the cardholder's PReq with the authorization's outcome.
    errors.SetState(kGeneratingResponse);
    SetId preq_rrpid, chall_c;
    if (CompletePurchase(context.hdbc, xid, data->authCode, preq_rrpid, chall_c, not_found) !=
        kOk)
        return errors.Push(SE_DatabaseError, "MerchPayTrans2");
    if (not_found) return errors.Push(SE_RecordNotFound, "MerchPayTrans2");
    TVKLPResData pres{};
    pres.transIDs = data->transIDs;
    pres.rrpid = Octets(preq_rrpid);
    pres.chall_C = Octets(chall_c);
    pres.completionCode = data->authCode;
    std::vector<std::uint8_t> pres_der, pres_signed, message;
    if (!vklasn::Encode(VKLPduType(eVKLPdu_PResData), &pres, pres_der, nullptr))
        return errors.Push(SE_ASN1Encoding, "PResData");
    if (const int r =
            SignAsMerchant(*handle, VKLASN_id_set_content_PResData, pres_der, pres_signed);
        r != kOk)
        return errors.Push(r, "PRes");
    WrapperHeader out;
    CopyId(data->transIDs.localID_C, out.lid_c);
    out.lid_m = lid_m;
    out.xid = xid;
    out.rrpid = preq_rrpid;
    if (!EncodeWrapper(out, kPRes, pres_signed, message))
        return errors.Push(SE_ASN1Encoding, "PRes");
    return Send(context, message, errors, "PRes");
}

// The merchant's side of an InqReq: the cardholder asks how its purchase stands; the merchant
// signs the purchase's completion back under the inquiry's RRPID and challenge.
int ProcessInqReq(ToolkitAppContext& context, const Toolkit* handle, Pool* pool,
                  const WrapperHeader& header, std::span<const std::uint8_t> body,
                  Errors& errors) {
    TVKLInqReqData* data = nullptr;
    if (const int r = DecodeInto(pool, VKLMessageBodyType(4), body, data); r != kOk)
        return errors.Push(r, "InqReq");
    InqReqData request;
    CopyId(data->transIDs.localID_C, request.lid_c);
    CopyId(data->transIDs.localID_M, request.lid_m);
    CopyId(data->transIDs.xID, request.xid);
    CopyId(data->rrpid, request.rrpid);
    errors.SetLocalId(request.lid_m);
    if (header.rrpid.length && !SameId(header.rrpid, request.rrpid))
        return errors.Push(2428, "InqReq");  // SE_RRPIDMismatch
    if (header.xid.length && !SameId(header.xid, request.xid))
        return errors.Push(2429, "InqReq");  // SE_XIDMismatch
    PaymentRecord* record = nullptr;
    int not_found = 0;
    if (GetPaymentRecordByXid(context, pool, request.xid, record, not_found) != kOk)
        return errors.Push(SE_DatabaseError, "MerchPayTrans1");
    if (not_found) return errors.Push(SE_RecordNotFound, "MerchPayTrans1");
    if (!SameId(record->lid_m, request.lid_m)) return errors.Push(2426, "InqReq");
    if (!SameId(record->lid_c, request.lid_c)) return errors.Push(2425, "InqReq");
    // Until the gateway has answered there is no completion to report.
    if (!record->completion_code_present)
        return errors.Push(SE_MsgState, "InqReq: purchase not completed");
    if (context.callouts && context.callouts->inq_req &&
        context.callouts->inq_req(context, pool, request) != kOk)
        return errors.Push(SE_BusinessRule, "SXM_ProcessInqReq");

    errors.SetState(kGeneratingResponse);
    TVKLPResData res{};
    res.transIDs = data->transIDs;
    res.rrpid = data->rrpid;
    res.chall_C = data->chall_C2;
    res.completionCode = record->completion_code;
    std::vector<std::uint8_t> res_der, res_signed, message;
    if (!vklasn::Encode(VKLPduType(eVKLPdu_PResData), &res, res_der, nullptr))
        return errors.Push(SE_ASN1Encoding, "InqResData");
    if (const int r = SignAsMerchant(*handle, VKLASN_id_set_content_PResData, res_der, res_signed);
        r != kOk)
        return errors.Push(r, "InqRes");
    WrapperHeader out;
    out.lid_c = request.lid_c;
    out.lid_m = request.lid_m;
    out.xid = request.xid;
    out.rrpid = request.rrpid;
    if (!EncodeWrapper(out, kInqRes, res_signed, message))
        return errors.Push(SE_ASN1Encoding, "InqRes");
    return Send(context, message, errors, "InqRes");
}

// A peer's Error: what it refused is reported; nothing is answered.
int ProcessError(Pool* pool, std::span<const std::uint8_t> body, Errors& errors) {
    TVKLErrorTBS* error = nullptr;
    if (const int r = DecodeInto(pool, VKLMessageBodyType(999), body, error); r != kOk)
        return errors.Push(r, "Error");
    return errors.Push(SE_ErrorMessage, "Error " + std::to_string(error->errorCode));
}

// The gateway's signed data in a sealed body of `choice`, opened with the merchant's key-exchange
// key; only the gateway the merchant envelopes for may have signed it.
template <typename T>
int OpenFromGateway(const Toolkit* handle, Pool* pool, std::span<const std::uint8_t> body,
                    int choice, const TVKLOID& content_type, EVKLPdu pdu, T*& data,
                    Errors& errors, const char* name) {
    data = nullptr;
    TVKLSealedBody* sealed = nullptr;
    if (const int r = DecodeInto(pool, VKLMessageBodyType(choice), body, sealed); r != kOk)
        return errors.Push(r, name);
    std::vector<std::uint8_t> signed_data, data_der;
    if (const int r = OpenEnvelope(handle->exchange_key, handle->exchange_certificate,
                                   Span(sealed->tbe), content_type, signed_data);
        r != kOk)
        return errors.Push(r, std::string(name) + ": merchant's key exchange");
    if (const int r = VerifySignedData(*handle, signed_data, content_type, data_der,
                                       handle->gateway_certificate);
        r != kOk)
        return errors.Push(r, name);
    if (const int r = DecodeInto(pool, VKLPduType(pdu), data_der, data); r != kOk)
        return errors.Push(r, name);
    return kOk;
}

// The merchant's side of a CapRes: the gateway's answer to a capture of an authorization the
// kit requested goes to the service's callout.
int ProcessCapRes(ToolkitAppContext& context, const Toolkit* handle, Pool* pool,
                  const WrapperHeader& header, std::span<const std::uint8_t> body,
                  Errors& errors) {
    errors.SetState(kProcessingResponse);
    TVKLCapResData* data = nullptr;
    if (const int r = OpenFromGateway(handle, pool, body, 11, VKLASN_id_set_content_CapResData,
                                      eVKLPdu_CapResData, data, errors, "CapResData");
        r != kOk)
        return r;
    CapResData response;
    CopyId(data->capRRPID, response.cap_rrpid);
    CopyId(data->authRRPID, response.auth_rrpid);
    CopyId(data->transIDs.xID, response.xid);
    CopyId(data->transIDs.localID_M, response.lid_m);
    errors.SetLocalId(response.lid_m);
    if (header.rrpid.length && !SameId(header.rrpid, response.cap_rrpid))
        return errors.Push(2428, "CapRes");  // SE_RRPIDMismatch
    AuthRecord* auth = nullptr;
    int not_found = 0;
    if (GetAuthRecord(context, pool, response.auth_rrpid, auth, not_found) != kOk)
        return errors.Push(SE_DatabaseError, "MerchAuthTrans1");
    if (not_found) return errors.Push(SE_RecordNotFound, "MerchAuthTrans1");
    if (!SameId(auth->xid, response.xid) || !SameId(auth->lid_m, response.lid_m))
        return errors.Push(2429, "CapResData");  // SE_XIDMismatch
    response.capture_code = data->capCode;
    response.captured_amount = static_cast<std::uint32_t>(std::max(0, data->capAmt.amount));
    response.currency = static_cast<std::uint16_t>(data->capAmt.currency);
    response.exponent = static_cast<std::int16_t>(data->capAmt.amtExp10);
    if (data->bit_mask & TVKLCapResData::batchID_present) {
        response.batch_number_present = 1;
        response.batch_number = data->batchID;
    }
    ResultBlock result;
    if (context.callouts && context.callouts->cap_res &&
        context.callouts->cap_res(context, pool, response, result) != kOk)
        return errors.Push(SE_BusinessRule, "SXM_ProcessCapRes");
    return kOk;
}

int ProcessBatchAdminRes(ToolkitAppContext& context, const Toolkit* handle, Pool* pool,
                         const WrapperHeader& header, std::span<const std::uint8_t> body,
                         Errors& errors) {
    errors.SetState(kProcessingResponse);
    TVKLBatchAdminResData* data = nullptr;
    if (const int r = OpenFromGateway(handle, pool, body, 21,
                                      VKLASN_id_set_content_BatchAdminResData,
                                      eVKLPdu_BatchAdminResData, data, errors,
                                      "BatchAdminResData");
        r != kOk)
        return r;
    BatchAdminResData response;
    CopyId(data->batchAdminRRPID, response.rrpid);
    if (header.rrpid.length && !SameId(header.rrpid, response.rrpid))
        return errors.Push(2428, "BatchAdminRes");  // SE_RRPIDMismatch
    response.batch_id = data->batchID;
    response.error_code = data->errorCode;
    if (context.callouts && context.callouts->batch_admin_res &&
        context.callouts->batch_admin_res(context, pool, response) != kOk)
        return errors.Push(SE_BusinessRule, "SXM_ProcessBatchAdminRes");
    return kOk;
}

TVKLOctets TextOctets(const TextItem& item) {
    return TVKLOctets{static_cast<std::uint32_t>(item.text ? std::max(0, item.length) : 0),
                      reinterpret_cast<unsigned char*>(const_cast<char*>(item.text))};
}

bool HasText(const TextItem& item) { return item.present && item.text && item.length > 0; }

// `data_der` signed by the merchant and enveloped for the gateway, wrapped as `kind` and handed
// to the send-message callout.
int SealAndSend(ToolkitAppContext& context, const Toolkit* handle, const TVKLOID& content_type,
                const std::vector<std::uint8_t>& data_der, int kind, const WrapperHeader& out,
                Errors& errors, const char* name) {
    std::vector<std::uint8_t> signed_data, enveloped, sealed_der, message;
    if (const int r = SignAsMerchant(*handle, content_type, data_der, signed_data); r != kOk)
        return errors.Push(r, name);
    if (const int r = Envelope(handle->gateway_certificate, signed_data, content_type, enveloped);
        r != kOk)
        return errors.Push(r, std::string(name) + ": no payment gateway certificate");
    TVKLSealedBody sealed{0, Open(enveloped)};
    if (!vklasn::Encode(VKLMessageBodyType(kind - 1), &sealed, sealed_der, nullptr) ||
        !EncodeWrapper(out, kind, sealed_der, message))
        return errors.Push(SE_ASN1Encoding, name);
    return Send(context, message, errors, name);
}

}  // namespace

int DecodeMerchantBody(Pool* pool, int kind, std::span<const std::uint8_t> body) {
    switch (kind) {
        case kPInitReq: {
            PInitReqData request;
            return DecodePInitReq(pool, body, request);
        }
        case kPReq: {
            TVKLPReqDualSigned* preq = nullptr;
            TVKLOIData* oi = nullptr;
            return DecodePReqBody(pool, body, preq, oi);
        }
        case kInqReq: {
            TVKLInqReqData* data = nullptr;
            return DecodeInto(pool, VKLMessageBodyType(4), body, data);
        }
        case kError: {
            TVKLErrorTBS* error = nullptr;
            return DecodeInto(pool, VKLMessageBodyType(999), body, error);
        }
        case kAuthRes: {
            TVKLAuthRes* res = nullptr;
            return DecodeInto(pool, VKLMessageBodyType(7), body, res);
        }
        case kCapRes:
        case kBatchAdminRes: {
            TVKLSealedBody* sealed = nullptr;
            return DecodeInto(pool, VKLMessageBodyType(kind - 1), body, sealed);
        }
        default:
            return SE_Unimplemented;
    }
}

std::string IdText(const SetId& id) {
    CVKLItem in(id.data, id.length), out;
    if (id.length == 0 || CVKLBase64::Encode(&out, &in) != eVKL_OK) return std::string();
    return std::string(reinterpret_cast<const char*>(out.GetBuffer()), out.GetLength());
}

int DeletePaymentRecords(const ToolkitAppContext& context, const SetId& lid_m) {
    if (context.hdbc == SQL_NULL_HDBC || lid_m.length == 0) return SE_Interface;
    const std::string lid = IdText(lid_m);
    SQLLEN first = 0, second = 0;
    if (!Execute(context.hdbc, "DELETE FROM MerchPayTrans1 WHERE lidm = ?", {{lid}}, &first) ||
        !Execute(context.hdbc, "DELETE FROM MerchPayTrans2 WHERE lidm = ?", {{lid}}, &second))
        return SE_DatabaseError;
    return first + second > 0 ? kOk : SE_RecordNotFound;
}

int ProcessMessage(ToolkitAppContext& context, const Toolkit* handle,
                   std::span<const std::uint8_t> message, ProcessStatus& status) {
    status = ProcessStatus{};
    if (!handle) return SE_Interface;
    ScopedPool scoped;
    if (scoped.Create() != kOk) return SE_Memory;
    Pool* pool = scoped.pool;

    int kind = 0;
    WrapperHeader header;
    std::span<const std::uint8_t> body;
    const int decoded = DecodeWrapper(pool, message, kind, header, &body);
    if (decoded != kWrapperDecoded) {
        Errors errors(context, 99);
        return errors.Push(decoded == kWrapperNoMemory ? SE_Memory : SE_ASN1Decoding,
                           "MessageWrapper");
    }
    status.kind = kind;
    Errors errors(context, TypeOfKind(kind));
    errors.SetLocalId(header.lid_m);
    switch (kind) {
        case kPInitReq:
            return ProcessPInitReq(context, handle, pool, header, body, errors);
        case kPReq:
            return ProcessPReq(context, handle, pool, header, body, errors);
        case kInqReq:
            return ProcessInqReq(context, handle, pool, header, body, errors);
        case kError:
            return ProcessError(pool, body, errors);
        case kAuthRes:
            return ProcessAuthRes(context, handle, pool, header, body, errors);
        case kCapRes:
            return ProcessCapRes(context, handle, pool, header, body, errors);
        case kBatchAdminRes:
            return ProcessBatchAdminRes(context, handle, pool, header, body, errors);
        default:
            return errors.Push(SE_Unimplemented, KindName(kind));
    }
}

int CaptureRequest(ToolkitAppContext& context, const Toolkit* handle,
                   const CaptureRequestData& request) {
    if (!handle) return SE_Interface;
    Errors errors(context, kCapture);
    errors.SetLocalId(request.lid_m);
    errors.SetState(kGeneratingResponse);
    if (request.lid_m.length == 0 || request.xid.length == 0 || request.auth_rrpid.length == 0 ||
        !HasText(request.language) || request.language.length > 35 ||
        !HasText(request.merchant_id))
        return errors.Push(SE_InputData, "CapReq");
    ScopedPool scoped;
    if (scoped.Create() != kOk) return errors.Push(SE_Memory, "CapReq");
    Pool* pool = scoped.pool;
    // Only an authorization this kit asked for, of this transaction, is captured.
    AuthRecord* auth = nullptr;
    int not_found = 0;
    if (GetAuthRecord(context, pool, request.auth_rrpid, auth, not_found) != kOk)
        return errors.Push(SE_DatabaseError, "MerchAuthTrans1");
    if (not_found) return errors.Push(SE_RecordNotFound, "MerchAuthTrans1");
    if (!SameId(auth->xid, request.xid) || !SameId(auth->lid_m, request.lid_m))
        return errors.Push(2429, "CapReq");  // SE_XIDMismatch

    SetId cap_rrpid;
    if (NewIdentifier(context, handle, cap_rrpid) != kOk)
        return errors.Push(SE_Startup, "new identifier");
    TVKLCapReqData data{};
    data.capRRPID = Octets(cap_rrpid);
    if (request.lid_c.length) data.transIDs.localID_C = Octets(request.lid_c);
    data.transIDs.bit_mask |= TVKLTransIDs::localID_M_present;
    data.transIDs.localID_M = Octets(request.lid_m);
    data.transIDs.xID = Octets(request.xid);
    data.transIDs.pReqDate = SetDateNow();
    data.transIDs.language = TextOctets(request.language);
    data.authRRPID = Octets(request.auth_rrpid);
    data.capReqAmt = {request.currency, static_cast<std::int32_t>(request.amount),
                      request.exponent};
    data.merchantID = TextOctets(request.merchant_id);
    data.terminalID = TextOctets(request.terminal_id);
    if (request.batch_id_present) {
        data.bit_mask |= TVKLCapReqData::batchID_present;
        data.batchID = request.batch_id;
    }
    std::vector<std::uint8_t> data_der;
    if (!vklasn::Encode(VKLPduType(eVKLPdu_CapReqData), &data, data_der, nullptr))
        return errors.Push(SE_ASN1Encoding, "CapReqData");
    WrapperHeader out;
    out.lid_c = request.lid_c;
    out.lid_m = request.lid_m;
    out.xid = request.xid;
    out.rrpid = cap_rrpid;
    return SealAndSend(context, handle, VKLASN_id_set_content_CapReqTBS, data_der, kCapReq, out,
                       errors, "CapReq");
}

int BatchAdminRequest(ToolkitAppContext& context, const Toolkit* handle,
                      const BatchAdminRequestData& request) {
    if (!handle) return SE_Interface;
    Errors errors(context, kBatchAdministration);
    errors.SetState(kGeneratingResponse);
    // The BIN travels as six digits, as the service's "%d" text of it with leading zeros.
    std::string bin = HasText(request.acquirer_bin)
                          ? std::string(request.acquirer_bin.text,
                                        static_cast<std::size_t>(request.acquirer_bin.length))
                          : std::string();
    if (bin.size() < 6) bin.insert(0, 6 - bin.size(), '0');
    if ((request.operation != kBatchOpen && request.operation != kBatchClose) ||
        !HasText(request.brand_id) || !HasText(request.merchant_id) || bin.size() != 6 ||
        !std::all_of(bin.begin(), bin.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return errors.Push(SE_InputData, "BatchAdminReq");
    SetId rrpid;
    if (NewIdentifier(context, handle, rrpid) != kOk)
        return errors.Push(SE_Startup, "new identifier");
    TVKLBatchAdminReqData data{};
    data.batchAdminRRPID = Octets(rrpid);
    data.batchOperation = request.operation;
    data.batchID = request.batch_id;
    data.brandID.choice = eVKLSETString_visible;
    data.brandID.value = TextOctets(request.brand_id);
    data.bin = TVKLOctets{6, reinterpret_cast<unsigned char*>(bin.data())};
    data.merchantID = TextOctets(request.merchant_id);
    data.terminalID = TextOctets(request.terminal_id);
    std::vector<std::uint8_t> data_der;
    if (!vklasn::Encode(VKLPduType(eVKLPdu_BatchAdminReqData), &data, data_der, nullptr))
        return errors.Push(SE_ASN1Encoding, "BatchAdminReqData");
    WrapperHeader out;
    out.rrpid = rrpid;
    return SealAndSend(context, handle, VKLASN_id_set_content_BatchAdminReqData, data_der,
                       kBatchAdminReq, out, errors, "BatchAdminReq");
}

}  // namespace setkit

namespace setkit::internal {

int DecodeValue(Pool* pool, const vklasn::Type* type, std::span<const std::uint8_t> bytes,
                void*& value) {
    value = nullptr;
    const unsigned long long size = CVKLASN1EncDecOSS::DecodeBufferSize(bytes.size());
    void *buffer = nullptr, *memory = nullptr;
    if (PoolAllocZero(pool, size, buffer) != kOk || PoolAllocZero(pool, type->size, memory) != kOk)
        return SE_Memory;
    vklasn::Arena arena(static_cast<unsigned char*>(buffer), size);
    if (!vklasn::Decode(type, bytes.data(), bytes.size(), memory, arena, nullptr))
        return SE_ASN1Decoding;
    value = memory;
    return kOk;
}

std::span<const std::uint8_t> Span(const TVKLOpenType& open) { return {open.encoded, open.length}; }

bool Same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool SameId(const SetId& a, const SetId& b) {
    return a.length == b.length && std::memcmp(a.data, b.data, a.length) == 0;
}

}  // namespace setkit::internal
