// The kit's transaction records: payment records (MerchPayTrans1/2) by LID-M or XID and
// authorization records (MerchAuthTrans1) by the authorization's RRPID.
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "setkit/kit_internal.h"
#include "setkit/setkit.h"
#include "svc/base64.h"

namespace setkit {

namespace {

using namespace internal;

SetId IdOf(const std::vector<std::uint8_t>& text) {
    SetId id;
    CVKLItem in(text.data(), static_cast<unsigned>(text.size())), out;
    if (text.empty() || CVKLBase64::Decode(&out, &in) != eVKL_OK) return id;
    id.length = static_cast<std::uint16_t>(std::min<unsigned>(out.GetLength(), 20));
    std::memcpy(id.data, out.GetBuffer(), id.length);
    return id;
}

bool PoolText(Pool* pool, const std::vector<std::uint8_t>& text, TextItem& item) {
    void* memory = nullptr;
    if (PoolAllocZero(pool, text.size() + 1, memory) != kOk) return false;
    if (!text.empty()) std::memcpy(memory, text.data(), text.size());
    item.present = 1;
    item.length = static_cast<std::int32_t>(text.size());
    item.text = static_cast<const char*>(memory);
    return true;
}

// Runs a query with one text parameter; `row` reads each column of the first row.
template <typename Row>
int QueryOne(SQLHDBC connection, const std::string& sql, const std::string& value, int& not_found,
             Row row) {
    not_found = 0;
    Statement statement(connection);
    if (statement.handle == SQL_NULL_HSTMT) return SE_DatabaseError;
    SQLLEN length = static_cast<SQLLEN>(value.size());
    if (!SQL_SUCCEEDED(SQLBindParameter(statement.handle, 1, SQL_PARAM_INPUT, SQL_C_CHAR,
                                        SQL_VARCHAR, std::max<SQLULEN>(value.size(), 1), 0,
                                        Chars(value), length, &length)) ||
        !SQL_SUCCEEDED(SQLExecDirect(statement.handle, Chars(sql), SQL_NTS)))
        return SE_DatabaseError;
    const SQLRETURN r = SQLFetch(statement.handle);
    if (r == SQL_NO_DATA) {
        not_found = 1;
        return kOk;
    }
    if (!SQL_SUCCEEDED(r)) return SE_DatabaseError;
    return row(statement.handle);
}

int PaymentRecordBy(const ToolkitAppContext& context, Pool* pool, const char* column,
                    const SetId& id, PaymentRecord*& record, int& not_found) {
    record = nullptr;
    if (context.hdbc == SQL_NULL_HDBC) return SE_Interface;
    void* memory = nullptr;
    if (PoolAllocZero(pool, sizeof(PaymentRecord), memory) != kOk) return SE_Memory;
    auto* found = new (memory) PaymentRecord;
    const int r = QueryOne(
        context.hdbc,
        std::string("SELECT lidm, xid, lidc, brandid, merchantid FROM MerchPayTrans1 WHERE ") +
            column + " = ?",
        IdText(id), not_found, [&](SQLHSTMT statement) {
            std::vector<std::uint8_t> lidm, xid, lidc, brand, merchant;
            if (!ReadColumn(statement, 1, SQL_C_CHAR, lidm) ||
                !ReadColumn(statement, 2, SQL_C_CHAR, xid) ||
                !ReadColumn(statement, 3, SQL_C_CHAR, lidc) ||
                !ReadColumn(statement, 4, SQL_C_CHAR, brand) ||
                !ReadColumn(statement, 5, SQL_C_CHAR, merchant))
                return SE_DatabaseError;
            found->lid_m = IdOf(lidm);
            found->xid = IdOf(xid);
            found->lid_c = IdOf(lidc);
            if (!PoolText(pool, brand, found->brand_id) ||
                !PoolText(pool, merchant, found->merchant_id))
                return SE_Memory;
            return kOk;
        });
    if (r != kOk || not_found) return r;
    // The completion code comes with the purchase's second record, when there is one.
    int none = 0;
    const int second = QueryOne(
        context.hdbc, "SELECT completioncode FROM MerchPayTrans2 WHERE xid = ?", IdText(found->xid),
        none, [&](SQLHSTMT statement) {
            SQLINTEGER code = 0;
            SQLLEN indicator = 0;
            if (!SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_SLONG, &code, 0, &indicator)))
                return SE_DatabaseError;
            if (indicator != SQL_NULL_DATA) {
                found->completion_code = code;
                found->completion_code_present = 1;
            }
            return kOk;
        });
    if (second != kOk) return second;
    record = found;
    return kOk;
}

}  // namespace

int GetPaymentRecordByLidM(const ToolkitAppContext& context, Pool* pool, const SetId& lid_m,
                           PaymentRecord*& record, int& not_found) {
    return PaymentRecordBy(context, pool, "lidm", lid_m, record, not_found);
}

int GetPaymentRecordByXid(const ToolkitAppContext& context, Pool* pool, const SetId& xid,
                          PaymentRecord*& record, int& not_found) {
    return PaymentRecordBy(context, pool, "xid", xid, record, not_found);
}

int GetAuthRecord(const ToolkitAppContext& context, Pool* pool, const SetId& auth_rrpid,
                  AuthRecord*& record, int& not_found) {
    record = nullptr;
    if (context.hdbc == SQL_NULL_HDBC) return SE_Interface;
    void* memory = nullptr;
    if (PoolAllocZero(pool, sizeof(AuthRecord), memory) != kOk) return SE_Memory;
    auto* found = new (memory) AuthRecord;
    const int r = QueryOne(
        context.hdbc,
        "SELECT xid, authrrpid, lid_m, authreqamtamt FROM MerchAuthTrans1 WHERE authrrpid = ?",
        IdText(auth_rrpid), not_found, [&](SQLHSTMT statement) {
            std::vector<std::uint8_t> xid, rrpid, lidm;
            double amount = 0;
            SQLLEN indicator = 0;
            if (!ReadColumn(statement, 1, SQL_C_CHAR, xid) ||
                !ReadColumn(statement, 2, SQL_C_CHAR, rrpid) ||
                !ReadColumn(statement, 3, SQL_C_CHAR, lidm) ||
                !SQL_SUCCEEDED(SQLGetData(statement, 4, SQL_C_DOUBLE, &amount, 0, &indicator)))
                return SE_DatabaseError;
            found->xid = IdOf(xid);
            found->auth_rrpid = IdOf(rrpid);
            found->lid_m = IdOf(lidm);
            found->auth_req_amount =
                indicator == SQL_NULL_DATA ? 0 : static_cast<std::uint32_t>(amount);
            return kOk;
        });
    if (r == kOk && !not_found) record = found;
    return r;
}

namespace internal {

int PaymentChallenge(SQLHDBC connection, const SetId& lid_m, SetId& chall_m, int& not_found) {
    chall_m = SetId{};
    return QueryOne(connection, "SELECT chall_m FROM MerchPayTrans1 WHERE lidm = ?", IdText(lid_m),
                    not_found, [&](SQLHSTMT statement) {
                        std::vector<std::uint8_t> text;
                        if (!ReadColumn(statement, 1, SQL_C_CHAR, text)) return SE_DatabaseError;
                        chall_m = IdOf(text);
                        return kOk;
                    });
}

int StorePurchase(SQLHDBC connection, const PurchaseData& purchase, const SetId& preq_rrpid) {
    return Execute(connection, "DELETE FROM MerchPayTrans2 WHERE xid = ?",
                   {{IdText(purchase.xid)}}) &&
                   Execute(connection,
                           "INSERT INTO MerchPayTrans2 (lidm, xid, preqrrpid, purchAmtcur, "
                           "purchAmtamt, purchAmtexp) VALUES (?, ?, ?, ?, ?, ?)",
                           {{IdText(purchase.lid_m)},
                            {IdText(purchase.xid)},
                            {IdText(preq_rrpid)},
                            {std::to_string(purchase.currency)},
                            {std::to_string(purchase.amount)},
                            {std::to_string(purchase.exponent)}})
               ? kOk
               : SE_DatabaseError;
}

int CompletePurchase(SQLHDBC connection, const SetId& xid, int completion_code,
                     SetId& preq_rrpid, SetId& chall_c, int& not_found) {
    preq_rrpid = chall_c = SetId{};
    const int r = QueryOne(
        connection,
        "SELECT MerchPayTrans2.preqrrpid, MerchPayTrans1.chall_c FROM MerchPayTrans2 JOIN "
        "MerchPayTrans1 ON MerchPayTrans1.xid = MerchPayTrans2.xid WHERE MerchPayTrans2.xid = ?",
        IdText(xid), not_found, [&](SQLHSTMT statement) {
            std::vector<std::uint8_t> rrpid, chall;
            if (!ReadColumn(statement, 1, SQL_C_CHAR, rrpid) ||
                !ReadColumn(statement, 2, SQL_C_CHAR, chall))
                return SE_DatabaseError;
            preq_rrpid = IdOf(rrpid);
            chall_c = IdOf(chall);
            return kOk;
        });
    if (r != kOk || not_found) return r;
    return Execute(connection, "UPDATE MerchPayTrans2 SET completioncode = ? WHERE xid = ?",
                   {{std::to_string(completion_code)}, {IdText(xid)}})
               ? kOk
               : SE_DatabaseError;
}

}  // namespace internal

int StoreAuthRecord(const ToolkitAppContext& context, const AuthRecord& record) {
    if (context.hdbc == SQL_NULL_HDBC) return SE_Interface;
    const std::string now = std::to_string(std::time(nullptr));
    return Execute(context.hdbc,
                   "INSERT INTO MerchAuthTrans1 (creationdate, lastupdatedate, xid, authrrpid, "
                   "lid_m, authreqamtamt) VALUES (?, ?, ?, ?, ?, ?)",
                   {{now},
                    {now},
                    {IdText(record.xid)},
                    {IdText(record.auth_rrpid)},
                    {IdText(record.lid_m)},
                    {std::to_string(record.auth_req_amount)}})
               ? kOk
               : SE_DatabaseError;
}

}  // namespace setkit
