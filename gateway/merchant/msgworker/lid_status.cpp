#include "lid_status.h"

#include <new>

#include "db/recordsets.h"
#include "jw_log.h"

namespace jlt {

namespace {

// The row's old status, or -1 after logging why there is no single row to change.
template <typename Set>
int SetStatus(Set& set, const char* table, short status, CalloutContext& context) {
    JwLog& log = *context.log;
    if (!set.Open() || set.IsEOF()) {
        log.eWrite(JwLog::kError, 2, 543, context.slot_name, table);
        return -1;
    }
    if (set.GetRecordCount() > 1) {
        log.eWrite(JwLog::kError, 3, 546, context.slot_name, table,
                   std::to_string(set.GetRecordCount()));
        return -1;
    }
    const short old = set.m_snJLTStatus;
    set.Edit();
    set.m_snJLTStatus = status;
    if (!set.Update()) return -1;
    log.eWrite(JwLog::kInformation, 2, 614, context.slot_name, table);
    return old;
}

template <typename Body>
int Guarded(CalloutContext& context, Body body) {
    try {
        return body();
    } catch (const gwodbc::CDBException& e) {
        context.log->eWrite(JwLog::kError, 2, 523, e.m_strError, context.slot_name);
    } catch (const std::bad_alloc&) {
        context.log->eWrite(JwLog::kError, 1, 541, context.slot_name);
    }
    return 2;
}

}  // namespace

int nSetTransStatus(short status, const gwodbc::CByteArray& lid_m, CalloutContext& context) {
    return Guarded(context, [&] {
        CTransJLTSet set(context.database);
        set.SelectByLidM(lid_m);
        const int old = SetStatus(set, "Trans_JLT", status, context);
        if (old < 0) return 2;
        context.log->eWrite(JwLog::kInformation, 4, 643, context.slot_name, "Trans_JLT",
                            std::to_string(old), std::to_string(status));
        return 0;
    });
}

int nSetOrderStatus(short status, const gwodbc::CByteArray& lid_m, CalloutContext& context) {
    return Guarded(context, [&] {
        COrderJLTSet set(context.database);
        set.SelectByLidM(lid_m);
        const int old = SetStatus(set, "Order_jlt", status, context);
        if (old < 0) return 2;
        context.log->eWrite(JwLog::kInformation, 5, 642, context.slot_name, "Order_jlt",
                            set.m_stOrderID, std::to_string(old), std::to_string(status));
        return 0;
    });
}

int nSetLidMStatus(short status, const gwodbc::CByteArray& lid_m, CalloutContext& context) {
    gwodbc::CDatabase& database = *context.database;
    if (!database.BeginTrans()) {
        context.log->eWrite(JwLog::kError, 1, 639, context.slot_name);
        return 2;
    }
    const auto roll_back = [&] {
        if (!database.Rollback()) context.log->eWrite(JwLog::kError, 1, 641, context.slot_name);
    };
    if (const int result = nSetTransStatus(status, lid_m, context); result != 0) {
        roll_back();
        return result;
    }
    if (nSetOrderStatus(status, lid_m, context) != 0) {
        roll_back();
        return 2;
    }
    if (!database.CommitTrans()) context.log->eWrite(JwLog::kError, 1, 640, context.slot_name);
    return 0;
}

}  // namespace jlt
