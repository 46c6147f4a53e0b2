#include "callouts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "db/recordsets.h"
#include "jw_log.h"
#include "lid_status.h"
#include "merchant_fsm.h"

namespace jlt {

namespace {

CalloutContext& Context(setkit::ToolkitAppContext& context) {
    return *static_cast<CalloutContext*>(context.callout_context);
}

bool DatabaseOpen(CalloutContext& c) {
    if (c.database && c.database->m_hdbc != SQL_NULL_HDBC) return true;
    c.log->eWrite(JwLog::kError, 1, 519, c.slot_name);
    return false;
}

// Runs a step; a database or memory exception is logged and fails it.
template <typename Step>
bool Guarded(CalloutContext& c, Step step) {
    try {
        return step();
    } catch (const gwodbc::CDBException& e) {
        c.log->eWrite(JwLog::kError, 2, 523, e.m_strError, c.slot_name);
    } catch (const std::bad_alloc&) {
        c.log->eWrite(JwLog::kError, 1, 541, c.slot_name);
    }
    return false;
}

CByteArray Bytes(const setkit::SetId& id) {
    CByteArray bytes;
    vSetByteArrayFromId(bytes, id);
    return bytes;
}

// A text handed to the kit, its characters in the request's pool.
bool PoolText(CalloutContext& c, setkit::Pool* pool, const std::string& text,
              setkit::TextItem& item, int log_id) {
    void* memory = nullptr;
    if (setkit::PoolAllocZero(pool, text.size() + 1, memory) != setkit::kOk) {
        c.log->eWrite(JwLog::kError, 1, log_id, c.slot_name);
        return false;
    }
    std::memcpy(memory, text.data(), text.size());
    item.present = 1;
    item.length = static_cast<std::int32_t>(text.size());
    item.text = static_cast<const char*>(memory);
    return true;
}

bool nFindSetMerchantId(CalloutContext& c, setkit::Pool* pool, const CByteArray& lid_m,
                        const std::string& brand_id, setkit::TextItem& merchant_id) {
    return Guarded(c, [&] {
        OrderMerchJoinSET set(c.database);
        set.SelectByLidMAndBrand(lid_m, brand_id);
        if (set.Open() && !set.IsEOF())
            return PoolText(c, pool, set.m_stSETMerchantId, merchant_id, 526);
        c.log->eWrite(JwLog::kError, 2, 661, c.slot_name, brand_id);
        return false;
    });
}

bool nLookupMerchantSet(CalloutContext& c, const std::string& set_merchant_id,
                        std::int32_t& acquirer_bin) {
    return Guarded(c, [&] {
        CMerJLTSet set(c.database);
        set.SelectBySETMerchantId(set_merchant_id);
        if (!set.Open() || set.IsEOF()) {
            c.log->eWrite(JwLog::kError, 3, 546, c.slot_name, "jlt_merchant_set", "0");
            return false;
        }
        acquirer_bin = set.m_nAcquirerBin;
        return true;
    });
}

std::string Unsigned(std::uint64_t value) { return std::to_string(value); }

// A pool for one step, destroyed with it.
struct StepPool {
    setkit::Pool* pool = nullptr;
    int status = setkit::CreatePool(pool);
    ~StepPool() { setkit::DestroyPool(pool); }
};

bool nRecordPurchase(CalloutContext& c, const setkit::PurchaseData& purchase) {
    StepPool step;
    if (step.status != setkit::kOk) {
        c.log->eWrite(JwLog::kError, 2, 530, c.slot_name, std::to_string(step.status));
        return false;
    }
    setkit::PaymentRecord* record = nullptr;
    int not_found = 0;
    if (setkit::GetPaymentRecordByXid(setkit::ToolkitAppContext{c.database->m_hdbc}, step.pool,
                                      purchase.xid, record, not_found) != setkit::kOk ||
        !record) {
        c.log->eWrite(JwLog::kError, 2, 543, c.slot_name, "RSA MerchPayTrans");
        return false;
    }
    return Guarded(c, [&] {
        COrderJLTSet order(c.database);
        order.SelectByLidM(Bytes(purchase.lid_m));
        if (!order.Open() || order.IsEOF()) {
            c.log->eWrite(JwLog::kError, 3, 546, c.slot_name, "Order_jlt", "0");
            return false;
        }
        CDBTime local, utc;
        vNowLocal(local);
        vNowUtc(utc);
        CTransJLTSet trans(c.database);
        trans.m_strFilter = "(1 = 0)";
        trans.Open();
        trans.AddNew();
        trans.m_abyXId = Bytes(purchase.xid);
        trans.m_dtCreateTimeLoc = trans.m_dtUpdateTimeLoc = local;
        trans.m_dtCreateTimeUTC = trans.m_dtUpdateTimeUTC = utc;
        trans.m_stMerchantId = order.m_stMerchantID;
        char date[48];
        const setkit::SetDate& d = purchase.preq_date;
        std::snprintf(date, sizeof date, "%4d%02d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour,
                      d.minute, d.second);
        trans.m_szPReqDate = date;
        trans.m_abyLocalID_C = Bytes(purchase.lid_c);
        trans.m_abyLocalID_M = Bytes(purchase.lid_m);
        // No card number reaches the merchant's tables.
        trans.m_szPAN = "0";
        trans.m_szPANExpiry = "0";
        trans.m_szBrandID.assign(purchase.brand_id.text ? purchase.brand_id.text : "",
                                 static_cast<std::size_t>(std::max(0, purchase.brand_id.length)));
        trans.m_snCurrency = static_cast<short>(purchase.currency);
        trans.m_snCurrencyExp10 = purchase.exponent;
        trans.m_mPurchAmt = Unsigned(purchase.amount);
        trans.m_bCardholderCert = 1;
        trans.m_mNetAuthAmt = "0";
        trans.m_mNetCapAmt = "0";
        trans.m_snComplCode = 0;
        trans.m_snJLTStatus = 0;
        if (!trans.Update()) {
            c.log->eWrite(JwLog::kError, 2, 545, c.slot_name, "Trans_JLT");
            return false;
        }
        c.log->eWrite(JwLog::kInformation, 2, 596, c.slot_name, "Trans_JLT");
        CTrAuthJLTSet auth(c.database);
        auth.m_strFilter = "(1 = 0)";
        auth.Open();
        auth.AddNew();
        auth.m_abyAuthRRPId = Bytes(purchase.auth_rrpid);
        auth.m_abyXId = Bytes(purchase.xid);
        auth.m_dtCreateTimeLoc = auth.m_dtUpdateTimeLoc = local;
        auth.m_dtCreateTimeUTC = auth.m_dtUpdateTimeUTC = utc;
        auth.m_mAuthReqAmt = Unsigned(purchase.auth_req_amount);
        auth.m_mAuthAmt = "0";
        auth.m_szAuthRespCode = "999";
        auth.m_szAuthCode = "";
        auth.m_mNetCapAmt = "0";
        auth.m_nResponseTimems = 0;
        if (!auth.Update()) {
            c.log->eWrite(JwLog::kError, 2, 615, c.slot_name, "Trans_Auth_JLT");
            return false;
        }
        c.log->eWrite(JwLog::kInformation, 2, 614, c.slot_name, "Trans_Auth_JLT");
        return true;
    });
}

// The authorization's parameters as the kit takes them back.
struct AuthParameters {
    std::uint32_t present;
    std::uint32_t flags, amount, auth_req_amount;
    std::uint16_t xid_length;
    std::uint8_t xid[20];
    char merchant_terminal[36];
    std::uint16_t auth_rrpid_length;
    std::uint8_t auth_rrpid[20];
};
static_assert(sizeof(AuthParameters) <= 256);

bool nUpdateTransForAuthRes(CalloutContext& c, const CByteArray& lid_m,
                            const setkit::PaymentRecord& record,
                            const setkit::AuthResData& response, short status) {
    return Guarded(c, [&] {
        CTransJLTSet trans(c.database);
        trans.SelectByLidM(lid_m);
        if (!trans.Open() || trans.IsEOF()) {
            c.log->eWrite(JwLog::kError, 3, 546, c.slot_name, "Trans_JLT", "0");
            return false;
        }
        if (trans.m_snJLTStatus == 6) {
            c.log->eWrite(JwLog::kError, 1, 638, c.slot_name);
            return false;
        }
        trans.Edit();
        vNowLocal(trans.m_dtUpdateTimeLoc);
        vNowUtc(trans.m_dtUpdateTimeUTC);
        trans.m_mNetAuthAmt = Unsigned(std::strtoull(trans.m_mNetAuthAmt.c_str(), nullptr, 10) +
                                       response.authorized_amount);
        trans.m_snComplCode =
            record.completion_code_present ? static_cast<short>(record.completion_code) : 0;
        trans.m_snJLTStatus = status;
        if (!trans.Update()) {
            c.log->eWrite(JwLog::kError, 2, 615, c.slot_name, "Trans_JLT");
            return false;
        }
        c.log->eWrite(JwLog::kInformation, 2, 614, c.slot_name, "Trans_JLT");
        return true;
    });
}

bool nSetAuthOutcome(CalloutContext& c, const setkit::AuthResData& response) {
    std::memcpy(c.approval_code, "      ", 7);
    c.auth_flag = response.result_code == 0 ? "0" : "1";
    if (response.result_code != 0) return true;
    if (!response.approval_code.present || !response.approval_code.text) {
        c.log->eWrite(JwLog::kError, 1, 637, c.slot_name);
        return true;
    }
    const std::string code(response.approval_code.text,
                           static_cast<std::size_t>(std::max(0, response.approval_code.length)));
    if (code.size() > 6) {
        c.log->eWrite(JwLog::kError, 2, 636, c.slot_name, code);
        return false;
    }
    std::memcpy(c.approval_code, code.data(), code.size());
    return true;
}

bool nUpdateTransAuthForAuthRes(CalloutContext& c, const setkit::AuthResData& response) {
    return Guarded(c, [&] {
        CTrAuthJLTSet auth(c.database);
        auth.SelectByRRPId(Bytes(response.auth_rrpid));
        if (!auth.Open() || auth.IsEOF()) {
            c.log->eWrite(JwLog::kError, 3, 546, c.slot_name, "Trans_Auth_JLT", "0");
            return false;
        }
        auth.Edit();
        vNowLocal(auth.m_dtUpdateTimeLoc);
        vNowUtc(auth.m_dtUpdateTimeUTC);
        auth.m_mAuthAmt = Unsigned(response.authorized_amount);
        auth.m_szAuthCode.assign(
            response.approval_code.text ? response.approval_code.text : "",
            response.approval_code.text
                ? static_cast<std::size_t>(std::max(0, response.approval_code.length))
                : 0);
        auth.m_szAuthRespCode = std::to_string(response.result_code);
        if (!auth.Update()) {
            c.log->eWrite(JwLog::kError, 2, 615, c.slot_name, "Trans_Auth_JLT");
            return false;
        }
        c.log->eWrite(JwLog::kInformation, 2, 614, c.slot_name, "Trans_Auth_JLT");
        return true;
    });
}

}  // namespace

namespace {

void CopyText(char* to, std::size_t room, const std::string& text) {
    const std::size_t n = std::min(text.size(), room - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

setkit::TextItem Item(const char* text) {
    setkit::TextItem item;
    item.present = 1;
    item.length = static_cast<std::int32_t>(std::strlen(text));
    item.text = text;
    return item;
}

bool nLoadPurchaseOrder(CalloutContext& c, setkit::Pool* pool, const setkit::SetId& lid_m,
                        setkit::OrderData& order, setkit::TextItem& set_merchant_id) {
    setkit::PaymentRecord* record = nullptr;
    int not_found = 0;
    if (setkit::GetPaymentRecordByLidM(setkit::ToolkitAppContext{c.database->m_hdbc}, pool, lid_m,
                                       record, not_found) != setkit::kOk ||
        !record) {
        c.log->eWrite(JwLog::kError, 2, 551, c.slot_name, "RSA MerchPayTrans");
        return false;
    }
    const std::string brand(record->brand_id.text,
                            static_cast<std::size_t>(record->brand_id.length));
    if (!nFindSetMerchantId(c, pool, Bytes(lid_m), brand, set_merchant_id)) return false;
    return Guarded(c, [&] {
        COrderJLTSet set(c.database);
        set.SelectByLidM(Bytes(lid_m));
        if (!set.Open() || set.IsEOF()) {
            c.log->eWrite(JwLog::kError, 3, 546, c.slot_name, "Order_jlt", "0");
            return false;
        }
        CopyText(order.order_id, sizeof order.order_id, set.m_stOrderID);
        CopyText(order.description, sizeof order.description, set.m_tOrderDesc);
        CopyText(order.amount, sizeof order.amount, set.m_nAmount);
        order.currency = set.m_nCurrency;
        order.exponent = set.m_nExponent;
        CopyText(order.merchant_id, sizeof order.merchant_id, set.m_stMerchantID);
        CopyText(order.terminal_id, sizeof order.terminal_id, set.m_stTerminalID);
        CopyText(order.language, sizeof order.language, set.m_stLang);
        return true;
    });
}

}  // namespace

int nCalloutGetPurchaseInfo(setkit::ToolkitAppContext& context, setkit::Pool* pool,
                            const setkit::PurchaseData& purchase, setkit::PurchaseInfo*& info) {
    CalloutContext& c = Context(context);
    info = nullptr;
    if (!DatabaseOpen(c)) return setkit::SE_BusinessRule;
    void* memory = nullptr;
    if (setkit::PoolAllocZero(pool, sizeof(setkit::OrderData), memory) != setkit::kOk) {
        c.log->eWrite(JwLog::kError, 1, 527, c.slot_name);
        return setkit::SE_BusinessRule;
    }
    auto* order = static_cast<setkit::OrderData*>(memory);
    setkit::TextItem set_merchant_id;
    if (!nLoadPurchaseOrder(c, pool, purchase.lid_m, *order, set_merchant_id))
        return setkit::SE_BusinessRule;
    if (setkit::PoolAllocZero(pool, sizeof(setkit::PurchaseInfo), memory) != setkit::kOk) {
        c.log->eWrite(JwLog::kError, 1, 527, c.slot_name);
        return setkit::SE_BusinessRule;
    }
    auto* filled = new (memory) setkit::PurchaseInfo;
    const std::string set_id(set_merchant_id.text,
                             static_cast<std::size_t>(set_merchant_id.length));
    CMerJLTSet* merchant = nullptr;
    std::unique_ptr<CMerJLTSet> owner;
    if (!Guarded(c, [&] {
            owner = std::make_unique<CMerJLTSet>(c.database);
            owner->SelectBySETMerchantId(set_id);
            if (!owner->Open() || owner->IsEOF()) {
                c.log->eWrite(JwLog::kError, 3, 546, c.slot_name, "jlt_merchant_set", "0");
                return false;
            }
            merchant = owner.get();
            return true;
        }))
        return setkit::SE_BusinessRule;
    char bin[16];
    std::snprintf(bin, sizeof bin, "%d", merchant->m_nAcquirerBin);
    setkit::TextItem bin_item;
    if (!PoolText(c, pool, bin, bin_item, 527)) return setkit::SE_BusinessRule;
    filled->acquirer_bin = bin_item;
    filled->merchant_id = filled->set_merchant_id = set_merchant_id;
    filled->currency = static_cast<std::uint16_t>(order->currency);
    filled->amount = static_cast<std::uint32_t>(std::strtoul(order->amount, nullptr, 10));
    filled->exponent = static_cast<std::int16_t>(order->exponent);
    filled->description = Item(order->description);
    filled->lid_m = purchase.lid_m;
    filled->terminal_id = Item(order->terminal_id);
    filled->agent_number = merchant->m_nAgentNum;
    filled->chain_number = merchant->m_nChainNum;
    filled->store_number = merchant->m_nStoreNum;
    filled->order = order;
    filled->present = setkit::PurchaseInfo::kAcquirerBin | setkit::PurchaseInfo::kMerchantId |
                      setkit::PurchaseInfo::kAmount | setkit::PurchaseInfo::kDescription |
                      setkit::PurchaseInfo::kTerminalId | setkit::PurchaseInfo::kMerchantNumbers;
    c.set_merchant_id.present = set_merchant_id.present;
    c.set_merchant_id.length = set_merchant_id.length;
    c.set_merchant_id.text = set_merchant_id.text;
    info = filled;
    return 0;
}

int nCalloutInqReq(setkit::ToolkitAppContext& context) {
    Context(context).log->eWrite(JwLog::kError, 1, 650, "Processed InqReq.");
    return 0;
}

int nCalloutProcessPReq(setkit::ToolkitAppContext& context, setkit::Pool* pool,
                        const setkit::PurchaseData& purchase, setkit::ResultBlock& result) {
    CalloutContext& c = Context(context);
    if (!DatabaseOpen(c) || !nRecordPurchase(c, purchase)) return setkit::SE_BusinessRule;
    void* memory = nullptr;
    if (setkit::PoolAllocZero(pool, 256, memory) != setkit::kOk) {
        c.log->eWrite(JwLog::kError, 1, 527, c.slot_name);
        return setkit::SE_BusinessRule;
    }
    auto* parameters = static_cast<AuthParameters*>(memory);
    parameters->present = 0xFu;
    parameters->flags = purchase.flags;
    parameters->amount = purchase.amount;
    parameters->auth_req_amount = purchase.auth_req_amount;
    parameters->xid_length = purchase.xid.length;
    std::memcpy(parameters->xid, purchase.xid.data, sizeof parameters->xid);
    std::memcpy(parameters->merchant_terminal, purchase.merchant_terminal,
                sizeof parameters->merchant_terminal);
    parameters->auth_rrpid_length = purchase.auth_rrpid.length;
    std::memcpy(parameters->auth_rrpid, purchase.auth_rrpid.data, sizeof parameters->auth_rrpid);
    result.status = 2;
    result.flags |= 0x10;
    result.block = memory;
    c.work = 0;
    return 0;
}

int nCalloutAuthRes(setkit::ToolkitAppContext& context, setkit::Pool*,
                    const setkit::AuthResData& response, setkit::ResultBlock& result) {
    CalloutContext& c = Context(context);
    result = setkit::ResultBlock{};
    StepPool step;
    if (step.status != setkit::kOk) {
        c.log->eWrite(JwLog::kError, 2, 530, c.slot_name, std::to_string(step.status));
        return setkit::SE_BusinessRule;
    }
    if (!DatabaseOpen(c)) return setkit::SE_BusinessRule;
    const setkit::ToolkitAppContext kit{c.database->m_hdbc};
    setkit::AuthRecord* auth = nullptr;
    setkit::PaymentRecord* payment = nullptr;
    int not_found = 0;
    if (setkit::GetAuthRecord(kit, step.pool, response.auth_rrpid, auth, not_found) !=
            setkit::kOk ||
        !auth) {
        c.log->eWrite(JwLog::kError, 2, 543, c.slot_name, "RSA MerchAuthTrans");
        return setkit::SE_BusinessRule;
    }
    if (setkit::GetPaymentRecordByLidM(kit, step.pool, auth->lid_m, payment, not_found) !=
            setkit::kOk ||
        !payment) {
        c.log->eWrite(JwLog::kError, 2, 543, c.slot_name, "RSA MerchPayTrans");
        return setkit::SE_BusinessRule;
    }
    const CByteArray lid_m = Bytes(auth->lid_m);
    const short status = response.result_code == 0 ? 1 : 2;
    if (!nUpdateTransForAuthRes(c, lid_m, *payment, response, status)) {
        c.log->eWrite(JwLog::kError, 2, 551, c.slot_name, "Trans_JLT");
        return setkit::SE_BusinessRule;
    }
    if (nSetOrderStatus(status, lid_m, c) != 0 || !nSetAuthOutcome(c, response) ||
        !nUpdateTransAuthForAuthRes(c, response))
        return setkit::SE_BusinessRule;
    result.status = 2;
    return 0;
}

namespace {

// The kit's payment record of the LID-M in the step's pool; 530 with the kit's status (or the
// not-found flag) when there is none.
setkit::PaymentRecord* PaymentOf(CalloutContext& c, StepPool& step, const setkit::SetId& lid_m) {
    if (step.status != setkit::kOk) {
        c.log->eWrite(JwLog::kError, 2, 530, c.slot_name, std::to_string(step.status));
        return nullptr;
    }
    setkit::PaymentRecord* record = nullptr;
    int not_found = 0;
    const int r = setkit::GetPaymentRecordByLidM(setkit::ToolkitAppContext{c.database->m_hdbc},
                                                 step.pool, lid_m, record, not_found);
    if (r != setkit::kOk || !record) {
        c.log->eWrite(JwLog::kError, 2, 530, c.slot_name,
                      std::to_string(r != setkit::kOk ? r : not_found));
        return nullptr;
    }
    return record;
}

std::string Text(const setkit::TextItem& item) {
    return item.text ? std::string(item.text, static_cast<std::size_t>(std::max(0, item.length)))
                     : std::string();
}

// The open batch of the running capture takes the gateway's batch number.
bool nUpdateBatch(CalloutContext& c, const setkit::CapResData& response,
                  const std::string& brand_id) {
    const CaptureBatch none;
    const CaptureBatch& batch = c.capture_fsm ? *c.capture_fsm : none;
    CJLTBatchSet set(c.database);
    set.SelectByKey(batch.batch_number, batch.merchant_id, response.currency, brand_id);
    set.m_strFilter += " AND nStatus = 1";
    const std::string filter = set.m_strFilter;
    try {
        if (!c.capture_fsm || !set.Open() || set.IsEOF()) {
            c.log->eWrite(JwLog::kError, 3, 721, filter, "JLT_Batch", c.slot_name);
            return false;
        }
        if (response.batch_number_present && set.m_nQVNBatchNo != response.batch_number) {
            set.Edit();
            set.m_nQVNBatchNo = response.batch_number;
            if (set.Update())
                c.log->eWrite(JwLog::kInformation, 3, 722, filter, "JLT_Batch", c.slot_name);
            else
                c.log->eWrite(JwLog::kError, 3, 719, filter, "JLT_Batch", c.slot_name);
        }
        return true;
    } catch (const gwodbc::CDBException& e) {
        c.log->eWrite(JwLog::kError, 3, 720, e.m_strError, "JLT_Batch", c.slot_name);
    } catch (const std::bad_alloc&) {
        c.log->eWrite(JwLog::kError, 1, 541, c.slot_name);
    }
    return false;
}

bool nUpdateBatchAndCapItem(CalloutContext& c, const setkit::CapResData& response) {
    StepPool step;
    const setkit::PaymentRecord* record = PaymentOf(c, step, response.lid_m);
    if (!record || !nUpdateBatch(c, response, Text(record->brand_id))) return false;
    const bool updated = Guarded(c, [&] {
        CCapItemSet item(c.database);
        item.SelectByCapRRPId(Bytes(c.capture_rrpid));
        if (!item.Open() || item.IsEOF()) {
            c.log->eWrite(JwLog::kError, 2, 543, c.slot_name, "Set_Trans_Cap_Item");
            return false;
        }
        item.Edit();
        item.m_mCapAmt = Unsigned(response.captured_amount);
        item.m_nCapCode = response.capture_code;
        item.m_nuSysBatchId.clear();
        vNowLocal(item.m_dtUpdateTimeLoc);
        vNowUtc(item.m_dtUpdateTimeUTC);
        return item.Update();
    });
    c.log->eWrite(updated ? JwLog::kInformation : JwLog::kError, 2, updated ? 614 : 615,
                  c.slot_name, "Set_Trans_Cap_Item");
    return updated;
}

// The captured amount adds to what the transaction and its authorization had captured.
bool nRecordCapture(CalloutContext& c, const setkit::CapResData& response, short status) {
    StepPool step;
    const setkit::PaymentRecord* record = PaymentOf(c, step, response.lid_m);
    if (!record) return false;
    const CByteArray lid_m = Bytes(response.lid_m);
    const bool trans_done = Guarded(c, [&] {
        CTransJLTSet trans(c.database);
        trans.SelectByLidM(lid_m);
        if (!trans.Open() || trans.IsEOF()) {
            c.log->eWrite(JwLog::kError, 2, 543, c.slot_name, "Trans_JLT");
            return false;
        }
        trans.Edit();
        trans.m_mNetCapAmt = Unsigned(std::strtoull(trans.m_mNetCapAmt.c_str(), nullptr, 10) +
                                      response.captured_amount);
        trans.m_snComplCode =
            record->completion_code_present ? static_cast<short>(record->completion_code) : 0;
        trans.m_snJLTStatus = status;
        vNowLocal(trans.m_dtUpdateTimeLoc);
        vNowUtc(trans.m_dtUpdateTimeUTC);
        if (!trans.Update()) {
            c.log->eWrite(JwLog::kError, 2, 545, c.slot_name, "Trans_JLT");
            return false;
        }
        c.log->eWrite(JwLog::kInformation, 2, 614, c.slot_name, "Trans_JLT");
        return true;
    });
    if (!trans_done) return false;
    const bool auth_done = Guarded(c, [&] {
        CTrAuthJLTSet auth(c.database);
        auth.SelectByRRPId(Bytes(response.auth_rrpid));
        if (!auth.Open() || auth.IsEOF()) {
            c.log->eWrite(JwLog::kError, 2, 543, c.slot_name, "Trans_Auth_JLT");
            return false;
        }
        auth.Edit();
        auth.m_mNetCapAmt = Unsigned(std::strtoull(auth.m_mNetCapAmt.c_str(), nullptr, 10) +
                                     response.captured_amount);
        vNowLocal(auth.m_dtUpdateTimeLoc);
        vNowUtc(auth.m_dtUpdateTimeUTC);
        if (!auth.Update()) {
            c.log->eWrite(JwLog::kError, 2, 615, c.slot_name, "Trans_Auth_JLT");
            return false;
        }
        c.log->eWrite(JwLog::kInformation, 2, 614, c.slot_name, "Trans_Auth_JLT");
        return true;
    });
    return auth_done && nSetOrderStatus(status, lid_m, c) == 0;
}

}  // namespace

int nCalloutCapRes(setkit::ToolkitAppContext& context, setkit::Pool*,
                   const setkit::CapResData& response, setkit::ResultBlock& result) {
    CalloutContext& c = Context(context);
    result = setkit::ResultBlock{};
    if (!DatabaseOpen(c)) return setkit::SE_BusinessRule;
    c.captured_amount = static_cast<std::int32_t>(response.captured_amount);
    c.result_flag = response.capture_code != 0 ? 1 : 0;
    // The capture is recorded on the transaction even when its batch row is not found: the
    // gateway has captured it.
    const bool batch_done = nUpdateBatchAndCapItem(c, response);
    const bool recorded = nRecordCapture(c, response, response.capture_code != 0 ? 5 : 4);
    if (batch_done && recorded) {
        result.status = 1;
        c.log->eWrite(JwLog::kInformation, 1, 589, c.slot_name);
        return 0;
    }
    c.log->eWrite(JwLog::kError, 1, 588, c.slot_name);
    return setkit::SE_BusinessRule;
}

int nCalloutBatchAdminRes(setkit::ToolkitAppContext& context, setkit::Pool*,
                          const setkit::BatchAdminResData& response) {
    if (response.error_code == 0) Context(context).result_flag = 1;
    return 0;
}

int nCalloutSendMessage(setkit::ToolkitAppContext& context, void*, const std::uint8_t* bytes,
                        std::uint32_t length) {
    CalloutContext& c = Context(context);
    delete[] c.outgoing;
    c.outgoing = nullptr;
    c.outgoing_length = 0;
    if (length == 0 || !bytes) return 0;
    c.outgoing = new (std::nothrow) std::uint8_t[length];
    if (!c.outgoing) return 0;
    std::memcpy(c.outgoing, bytes, length);
    c.outgoing_length = length;
    return 0;
}

int nCalloutPInitReq(setkit::ToolkitAppContext& context, setkit::Pool* pool,
                     const setkit::PInitReqData& request, setkit::PInitResData& response) {
    CalloutContext& c = Context(context);
    if (!DatabaseOpen(c)) return setkit::SE_BusinessRule;
    const std::string brand_id(request.brand_id.text ? request.brand_id.text : "",
                               static_cast<std::size_t>(std::max(0, request.brand_id.length)));
    if (!nFindSetMerchantId(c, pool, Bytes(request.lid_m), brand_id, response.merchant_id)) {
        c.log->eWrite(JwLog::kError, 1, 695, c.slot_name);
        return setkit::SE_BusinessRule;
    }
    c.log->eWrite(JwLog::kInformation, 1, 697, c.slot_name);
    std::int32_t bin = 0;
    const std::string set_merchant_id(response.merchant_id.text,
                                      static_cast<std::size_t>(response.merchant_id.length));
    if (!nLookupMerchantSet(c, set_merchant_id, bin)) {
        c.log->eWrite(JwLog::kError, 1, 696, c.slot_name);
        return setkit::SE_BusinessRule;
    }
    c.log->eWrite(JwLog::kInformation, 1, 698, c.slot_name);
    // Six digits with leading zeros; a BIN of more digits keeps its first six.
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", 6, bin);
    std::memcpy(response.acquirer_bin, text, 6);
    response.acquirer_bin[6] = '\0';
    response.acquirer_bin_length = 6;
    response.language_length = std::min<std::uint16_t>(request.language_length, 35);
    std::memcpy(response.language, request.language, response.language_length);
    return 0;
}

const setkit::Callouts& MerchantCallouts() {
    static const setkit::Callouts callouts = [] {
        setkit::Callouts table;
        table.send_message = nCalloutSendMessage;
        table.pinit_req = nCalloutPInitReq;
        table.get_purchase_info = nCalloutGetPurchaseInfo;
        table.process_preq = nCalloutProcessPReq;
        table.auth_res = nCalloutAuthRes;
        table.inq_req = [](setkit::ToolkitAppContext& context, setkit::Pool*,
                           const setkit::InqReqData&) { return nCalloutInqReq(context); };
        table.cap_res = nCalloutCapRes;
        table.batch_admin_res = nCalloutBatchAdminRes;
        return table;
    }();
    return callouts;
}

}  // namespace jlt
