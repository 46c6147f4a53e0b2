#include "yvr_payment.h"

#include "common/server_connections.h"
#include "reply_fields.h"
#include "status_texts.h"

namespace yvr {
namespace {

enum class Type { kText, kDate, kLong, kCurrency, kMethod };

struct Member {
    com::DispatchMember member;
    Type type;
    std::int32_t wire;  // a text's wire id, -1 for none
};

constexpr std::int32_t kStoreName = 1, kTransactionDate = 5, kExpirationMonth = 9,
                       kExpirationYear = 10, kPurchaseAmount = 16;

// In dispatch id order, which is also the interface's.
constexpr Member kMembers[] = {
    {{1, "StoreName"}, Type::kText, -1},
    {{2, "ResponseCode"}, Type::kText, 0},
    {{3, "ApprovalCode"}, Type::kText, 1},
    {{4, "AuthorizationResponseMessage"}, Type::kText, 2},
    {{5, "TransactionDate"}, Type::kDate, 3},
    {{6, "TransactionTime"}, Type::kDate, 4},
    {{7, "CardHolderIDCode"}, Type::kText, 17},
    {{8, "AccountNumber"}, Type::kText, 30},
    {{9, "ExpirationMonth"}, Type::kLong, 31},
    {{10, "ExpirationYear"}, Type::kLong, 31},
    {{11, "Track1Data"}, Type::kText, 32},
    {{12, "Track2Data"}, Type::kText, 33},
    {{13, "AccountDataSource"}, Type::kText, 34},
    {{14, "CardType"}, Type::kText, 37},
    {{15, "AuthorizationSourceCode"}, Type::kText, 39},
    {{16, "PurchaseAmount"}, Type::kCurrency, 40},
    {{17, "TotalPurchaseAmount"}, Type::kCurrency, 44},
    {{18, "OptionalAmount"}, Type::kCurrency, 45},
    {{19, "GroupID"}, Type::kText, 51},
    {{20, "DraftID"}, Type::kText, 65},
    {{21, "AddressVerificationField"}, Type::kText, 72},
    {{22, "AddressVerificationResultCode"}, Type::kText, 75},
    {{23, "RetrievalReferenceNumber"}, Type::kText, 79},
    {{24, "TransactionID"}, Type::kText, 80},
    {{25, "ValidationCode"}, Type::kText, 81},
    {{26, "CardHolderName"}, Type::kText, 82},
    {{27, "SubAccountNumber"}, Type::kText, 88},
    {{28, "MultipleClearingSequenceNumber"}, Type::kText, 90},
    {{29, "MultipleClearingSequenceCount"}, Type::kText, 91},
    {{30, "PurchaseIdentifier"}, Type::kText, 111},
    {{31, "UserDefined1"}, Type::kText, 1000},
    {{32, "UserDefined2"}, Type::kText, 1001},
    {{33, "UserSequenceNumber"}, Type::kText, 1002},
    {{34, "YVSequenceNumber"}, Type::kText, 1003},
    {{35, "ParentSequenceNumber"}, Type::kText, 1004},
    {{36, "UserName"}, Type::kText, 2000},
    {{37, "ExecutePassiveAuthorization"}, Type::kMethod, 10},
    {{38, "ExecutePassiveReversal"}, Type::kMethod, 13},
    {{39, "ExecuteOfflinePurchase"}, Type::kMethod, 25},
    {{40, "ExecuteOfflineReturn"}, Type::kMethod, 26},
    {{41, "ExecuteActivePurchase"}, Type::kMethod, 20},
    {{42, "ExecuteActiveReversal"}, Type::kMethod, 23},
    {{43, "ExecuteAdjustDraft"}, Type::kMethod, 45},
    {{44, "ExecutePredial"}, Type::kMethod, 86},
    {{45, "ExecuteManualAuthorization"}, Type::kMethod, 10000},
    {{46, "ExecuteLookUp"}, Type::kMethod, 10001},
    {{47, "YVGetReturnStatusMessage"}, Type::kMethod, -1},
    {{48, "ResetValues"}, Type::kMethod, -1},
    {{49, "SessionUsername"}, Type::kText, 2501},
    {{50, "SessionPassword"}, Type::kText, 2502},
    {{51, "SessionId"}, Type::kLong, -1},
    {{52, "BeginSession"}, Type::kMethod, 11000},
    {{53, "EndSession"}, Type::kMethod, 11001},
};

const Member* Find(std::int32_t dispid) {
    return dispid >= 1 && dispid <= 53 ? &kMembers[dispid - 1] : nullptr;
}

}  // namespace

std::int32_t TransactionCodeOf(std::int32_t dispid) {
    const Member* m = Find(dispid);
    return m && m->member.id != kGetReturnStatusMessage && m->member.id != kResetValues &&
                   m->type == Type::kMethod
               ? m->wire
               : -1;
}

CYVRPayment::CYVRPayment() = default;

void* CYVRPayment::QueryInterface(const com::Guid& iid) {
    if (iid == com::IDispatch::kIid || iid == IID_IYVRPayment)
        return static_cast<com::IDispatch*>(this);
    return Object::QueryInterface(iid);
}

std::span<const com::DispatchMember> CYVRPayment::Members() const {
    static const auto table = [] {
        std::array<com::DispatchMember, std::size(kMembers)> t{};
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = kMembers[i].member;
        return t;
    }();
    return table;
}

void CYVRPayment::ResetValues() {
    for (auto& t : texts_) t.reset();
    date_.reset();
    time_.reset();
    month_ = year_ = session_ = -1;
    amounts_ = {};
}

com::HRESULT CYVRPayment::Get(std::int32_t dispid, com::Variant& out) const {
    const Member* m = Find(dispid);
    switch (m->type) {
        case Type::kText: {
            const auto& t = texts_[static_cast<std::size_t>(dispid)];
            out = t ? com::Variant(*t) : com::Variant();
            break;
        }
        case Type::kDate: {
            const auto& d = dispid == kTransactionDate ? date_ : time_;
            out = d ? com::Variant(*d) : com::Variant();
            break;
        }
        case Type::kLong:
            out = dispid == kExpirationMonth  ? month_
                  : dispid == kExpirationYear ? year_
                                              : session_;
            break;
        case Type::kCurrency:
            out = amounts_[static_cast<std::size_t>(dispid - kPurchaseAmount)];
            break;
        case Type::kMethod:
            return com::DISP_E_MEMBERNOTFOUND;
    }
    return com::S_OK;
}

com::HRESULT CYVRPayment::Put(std::int32_t dispid, const com::Variant& value) {
    const Member* m = Find(dispid);
    switch (m->type) {
        case Type::kText: {
            // An empty variant stands for the null string, which is refused.
            if (value.empty()) return com::E_POINTER;
            std::string text;
            if (const com::HRESULT hr = com::ToText(value, text); com::Failed(hr)) return hr;
            texts_[static_cast<std::size_t>(dispid)] = std::move(text);
            return com::S_OK;
        }
        case Type::kDate: {
            com::Date d;
            if (const com::HRESULT hr = com::ToDate(value, d); com::Failed(hr)) return hr;
            if (d.days == 0.0) return com::E_POINTER;
            (dispid == kTransactionDate ? date_ : time_) = d;
            return com::S_OK;
        }
        case Type::kLong: {
            std::int32_t n = 0;
            if (const com::HRESULT hr = com::ToInt32(value, n); com::Failed(hr)) return hr;
            (dispid == kExpirationMonth  ? month_
             : dispid == kExpirationYear ? year_
                                         : session_) = n;
            return com::S_OK;
        }
        case Type::kCurrency: {
            com::Currency c;
            if (const com::HRESULT hr = com::ToCurrency(value, c); com::Failed(hr)) return hr;
            amounts_[static_cast<std::size_t>(dispid - kPurchaseAmount)] = c;
            return com::S_OK;
        }
        case Type::kMethod:
            break;
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

com::HRESULT CYVRPayment::InvokeById(std::int32_t dispid, com::DispatchKind kind,
                                     std::vector<com::Variant>& args, com::Variant* result) {
    const Member* m = Find(dispid);
    if (!m) return com::DISP_E_MEMBERNOTFOUND;
    if (m->type != Type::kMethod) {
        if (kind == com::DispatchKind::kPut) {
            if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
            return Put(dispid, args[0]);
        }
        if (!result) return com::E_POINTER;
        return Get(dispid, *result);
    }
    if (kind == com::DispatchKind::kPut) return com::DISP_E_MEMBERNOTFOUND;
    if (dispid == kResetValues) {
        ResetValues();
        return com::S_OK;
    }
    if (!result) return com::E_POINTER;
    if (dispid == kGetReturnStatusMessage) {
        if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
        std::int32_t status = 0;
        if (const com::HRESULT hr = com::ToInt32(args[0], status); com::Failed(hr)) return hr;
        *result = com::Variant(yvclnt::FullStatusText(status));
        return com::S_OK;
    }
    *result = Execute(m->wire);
    return com::S_OK;
}

std::int32_t CYVRPayment::Execute(std::int32_t code) {
    fwd::CTransactionMessage request;
    if (month_ != -1 && year_ != -1)
        request.SetExpirationDate(ExpirationText(month_, year_));
    for (const Member& m : kMembers)
        if (m.type == Type::kText && m.wire >= 0) {
            const auto& t = texts_[static_cast<std::size_t>(m.member.id)];
            if (t && !t->empty())
                request.SetText(fwd::TextFieldIndexOfId(m.wire), com::ToWindows1252(*t));
        }
    if (date_)
        if (const auto text = FormatDate(*date_)) request.SetTransactionDate(*text);
    if (time_)
        if (const auto text = FormatTime(*time_)) request.SetTransactionTime(*text);
    request.SetPurchaseAmount(Cents(amounts_[0]));
    request.SetTotalPurchaseAmount(Cents(amounts_[1]));
    request.SetOptionalAmount(Cents(amounts_[2]));
    if (session_ >= 0) request.SetSessionId(session_);
    request.SetTransactionCode(code);

    const std::string store = com::ToWindows1252(texts_[kStoreName].value_or(""));
    fwd::CServerConnections connections;
    if (const int status = connections.SendRequest(store, request); status != 0) return status;
    fwd::CTransactionMessage reply;
    if (const int status = connections.ReceiveReply(store, reply); status != 0) return status;
    if (reply.GetReturnStatus() != 0) return reply.GetReturnStatus();

    for (const Member& m : kMembers)
        if (m.type == Type::kText && m.wire >= 0)
            texts_[static_cast<std::size_t>(m.member.id)] =
                com::FromWindows1252(reply.Text(fwd::TextFieldIndexOfId(m.wire)));
    session_ = reply.GetSessionId();
    if (!reply.Text(fwd::WireField::kTransactionDate).empty())
        if (const auto d = ParseDate(reply.GetTransactionDate())) date_ = d;
    if (!reply.Text(fwd::WireField::kTransactionTime).empty())
        if (const auto t = ParseTime(reply.GetTransactionTime())) time_ = t;
    if (!reply.Text(fwd::WireField::kExpirationDate).empty())
        std::tie(month_, year_) = ParseExpiration(reply.GetExpirationDate());
    const fwd::WireField amounts[] = {fwd::WireField::kPurchaseAmount,
                                      fwd::WireField::kTotalPurchaseAmount,
                                      fwd::WireField::kOptionalAmount};
    for (std::size_t i = 0; i < 3; ++i)
        if (!reply.Text(amounts[i]).empty())
            if (const auto c = ParseCents(reply.Text(amounts[i]))) amounts_[i] = *c;
    return 0;
}

}  // namespace yvr
