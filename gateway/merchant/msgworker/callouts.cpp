#include "callouts.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "db/recordsets.h"
#include "jw_log.h"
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
    return CByteArray(id.data, id.data + std::min<std::size_t>(id.length, sizeof id.data));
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

}  // namespace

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
        return table;
    }();
    return callouts;
}

}  // namespace jlt
