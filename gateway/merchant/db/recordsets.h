#pragma once
// The merchant service's recordsets: one member per column in the table's order, then the
// parameters their filters bind. Each is built on an open connection of its slot and must not
// outlive it. The Select helpers set the filter and its parameters for the look-ups the service
// makes; callers then Open.
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/merchant_db.h"

namespace jlt {

using gwodbc::CByteArray;
using gwodbc::CDBTime;

class CJltRecordset : public gwodbc::CRecordset {
  public:
    using CRecordset::CRecordset;
    std::string GetDefaultConnect() const override { return DefaultConnect(); }
};

// jlt_order: one row per web-store order attempt.
class COrderJLTSet : public CJltRecordset {
  public:
    explicit COrderJLTSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "jlt_order"; }

    void SetLidM(const std::uint8_t* bytes, std::size_t length) {
        m_abyLocalID_M.assign(bytes, bytes + length);
    }
    void SelectByLidM(const CByteArray& lid_m);
    // The rows of an order id in the given statuses (at most 4), for the abandon step.
    void SelectByOrderId(const std::string& order_id, std::initializer_list<int> statuses);
    // Nothing: a set opened only to add a row.
    void SelectNone();

    std::string m_stOrderID;
    CByteArray m_abyLocalID_M;
    std::string m_tOrderDesc;
    std::string m_nAmount;
    int m_nCurrency = 0;
    int m_nExponent = 0;
    std::string m_stMerchantID;
    std::string m_stTerminalID;
    std::string m_stLang;
    short m_snJLTStatus = 0;

    CByteArray m_stLidMParam;
    std::string m_stOrderIDParam;
    int m_nStatusParam[4] = {};
};

// jlt_batch: one row per batch; key (nuJLTBatchId, stMerchantID, nCurrency, szBrandID).
class CJLTBatchSet : public CJltRecordset {
  public:
    explicit CJLTBatchSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "jlt_batch"; }
    void SelectByKey(const std::string& batch_id, const std::string& merchant_id, int currency,
                     const std::string& brand_id);

    std::string m_nuJLTBatchId;
    std::string m_stMerchantID;
    int m_nCurrency = 0;
    std::string m_szBrandID;
    int m_nQVNBatchNo = 0;
    CDBTime m_dtCreateDate;
    int m_nStatus = 0;

    std::string m_nuJLTBatchIdParam, m_stMerchantIDParam, m_szBrandIDParam;
    int m_nCurrencyParam = 0;
};

// set_trans: one row per SET transaction.
class CTransJLTSet : public CJltRecordset {
  public:
    explicit CTransJLTSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "set_trans"; }
    void SelectByLidM(const CByteArray& lid_m);

    CByteArray m_abyXId;
    CDBTime m_dtCreateTimeLoc, m_dtCreateTimeUTC, m_dtUpdateTimeLoc, m_dtUpdateTimeUTC;
    std::string m_stMerchantId;
    std::string m_szPReqDate;
    CByteArray m_abyLocalID_C;
    CByteArray m_abyLocalID_M;
    std::string m_szPAN;        // the service writes "0"
    std::string m_szPANExpiry;  // the service writes "0"
    std::string m_szBrandID;
    short m_snCurrency = 0, m_snCurrencyExp10 = 0;
    std::string m_mPurchAmt;
    BOOL m_bCardholderCert = 0;
    std::string m_mNetAuthAmt, m_mNetCapAmt;
    short m_snComplCode = 0;
    short m_snJLTStatus = 0;

    CByteArray m_stLidMParam;
};

// set_trans_auth: one row per authorization.
class CTrAuthJLTSet : public CJltRecordset {
  public:
    explicit CTrAuthJLTSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "set_trans_auth"; }
    void SelectByRRPId(const CByteArray& rrpid);

    CByteArray m_abyAuthRRPId;
    CDBTime m_dtCreateTimeLoc, m_dtCreateTimeUTC, m_dtUpdateTimeLoc, m_dtUpdateTimeUTC;
    CByteArray m_abyXId;
    std::string m_mAuthReqAmt, m_mAuthAmt, m_szAuthRespCode, m_szAuthCode, m_szHostISORespCode;
    std::int32_t m_nResponseTimems = 0;
    std::string m_mNetCapAmt;

    CByteArray m_stRRPidParam;
};

// set_trans_cap_item: one row per capture request.
class CCapItemSet : public CJltRecordset {
  public:
    explicit CCapItemSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "set_trans_cap_item"; }
    void SelectByCapRRPId(const CByteArray& rrpid);

    CByteArray m_abyCapRRPId;
    std::int32_t m_nIdx = 0;
    CDBTime m_dtCreateTimeLoc, m_dtCreateTimeUTC, m_dtUpdateTimeLoc, m_dtUpdateTimeUTC;
    std::string m_mCapReqAmt, m_mCapAmt;
    std::int32_t m_nCapCode = 0;
    std::string m_stMerOrderNum;
    CByteArray m_abyAuthRRPID;
    std::int32_t m_nResponseTimems = 0;
    std::string m_nuSysBatchId;
    std::int32_t m_nTransNum = 0;

    CByteArray m_abyParam;
};

// jlt_idempotency: one row per SET request or response seen.
class CIdemSet : public CJltRecordset {
  public:
    explicit CIdemSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "jlt_idempotency"; }
    void SelectByRRPid(const CByteArray& rrpid);

    CByteArray m_abyRRPid;
    int m_nReplay = 0;
    int m_nSETMessageType = 0;
    CByteArray m_abySETMessage;
    CDBTime m_dtCreateDate;

    CByteArray m_abyRRPidParam;
};

// jlt_merchant_set: one row per SET merchant identity.
class CMerJLTSet : public CJltRecordset {
  public:
    explicit CMerJLTSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "jlt_merchant_set"; }
    void SelectBySETMerchantId(const std::string& set_merchant_id);
    // The SET merchant's row only when it belongs to the web-store merchant.
    void SelectBySETAndWebMerchant(const std::string& set_merchant_id,
                                   const std::string& merchant_id);

    std::string m_stSETMerchantId;
    std::string m_stLMerchantID;
    std::int32_t m_nAcquirerBin = 0, m_nAgentNum = 0, m_nChainNum = 0, m_nStoreNum = 0;
    BOOL m_bPANInfoFlag = 0, m_bAllowCertless = 0;
    std::string m_stTerminalID;

    std::string m_stSETMerchantIdParam, m_stLMerchantIDParam;
};

// The acquirer BIN of a SET transaction's merchant: set_trans to jlt_merchant_map by brand and
// merchant id, the map to jlt_merchant_set by SET merchant id. Read only.
class CAcqMerJoin : public CJltRecordset {
  public:
    explicit CAcqMerJoin(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override {
        return "set_trans, jlt_merchant_map, jlt_merchant_set";
    }
    void SelectByLidM(const CByteArray& lid_m);

    std::int32_t m_nAcquirerBin = 0;
    CByteArray m_abyLIDMParam;
};

// The SET merchant id serving an order for a brand: jlt_order to jlt_merchant_map by the web
// store's merchant id. Read only.
class OrderMerchJoinSET : public CJltRecordset {
  public:
    explicit OrderMerchJoinSET(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "jlt_merchant_map, jlt_order"; }
    void SelectByLidMAndBrand(const CByteArray& lid_m, const std::string& brand_id);

    std::string m_stSETMerchantId;
    CByteArray m_szLID_M_Param;
    std::string m_szBrandID_Param;
};

// set_brand: a brand's tolerances in per cent divisors. Read only.
class SETBrandRecSet : public CJltRecordset {
  public:
    explicit SETBrandRecSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "set_brand"; }

    std::string m_szBrandID;
    std::int32_t m_snAuthPurchPerCent = 0, m_snCapAuthPerCent = 0, m_snCapPurchPerCent = 0;
    std::int32_t m_nPIExpDays = 0, m_nAuthExpDays = 0;
};

// A transaction's authorizations: set_trans to set_trans_auth by XID. Read only.
class TransJoinAuthTransSet : public CJltRecordset {
  public:
    explicit TransJoinAuthTransSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "set_trans, set_trans_auth"; }

    std::string m_mAuthAmt;
    CByteArray m_abyLIDMParam;
    int m_nStatusParam[2] = {};
};

// jlt_batch_info: the last batch number given out per merchant, brand and currency.
class JLTBatchInfoSet : public CJltRecordset {
  public:
    explicit JLTBatchInfoSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "jlt_batch_info"; }
    void SelectByGroup(const std::string& merchant_id, int currency, const std::string& brand_id);

    std::string m_stMerchantID;
    std::string m_szBrandID;
    int m_nCurrency = 0;
    std::int32_t m_nuJLTBatchId = 0;
    CDBTime m_dtCreateDate;

    std::string m_stMerchantIDParam, m_szBrandIDParam;
    int m_nCurrencyParam = 0;
};

// jlt_acquirer: one row per acquirer; the service reads its batch mode.
class CAcquirerSet : public CJltRecordset {
  public:
    explicit CAcquirerSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "jlt_acquirer"; }
    void SelectById(int acquirer_id);

    std::int32_t m_nAcquirerID = 0;
    std::string m_szBankName, m_szFQDN, m_szIPAddress;
    int m_nPortNo = 0;
    BOOL m_bInterleavedMsgs = 0;
    std::int32_t m_nTransport = 0;
    std::string m_szHTTP_URL;
    int m_nBatchAdminFunc = 0;

    int m_nAcquirerIDParam = 0;
};

// jlt_merchant_map: the SET merchant serving a web-store merchant for a brand.
class CMerchantMapSet : public CJltRecordset {
  public:
    explicit CMerchantMapSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "jlt_merchant_map"; }
    void SelectByMerchantAndBrand(const std::string& merchant_id, const std::string& brand_id);

    std::string m_stMerchantID;
    std::string m_szBrandID;
    std::string m_stSETMerchantId;

    std::string m_stMerchantIDParam, m_szBrandIDParam;
};

// The orders in one status with their transaction's brand, sorted into the capture run's
// groups: merchant, brand, currency. Read only.
class TransSetOrderJoinSet : public CJltRecordset {
  public:
    explicit TransSetOrderJoinSet(gwodbc::CDatabase* database);
    std::string GetDefaultSQL() const override { return "jlt_order, set_trans"; }
    void SelectByStatus(int status);

    std::string m_stOrderID;
    CByteArray m_abyLocalID_M;
    std::string m_nAmount;
    int m_nCurrency = 0;
    std::string m_stMerchantID;
    std::string m_stTerminalID;
    short m_snJLTStatus = 0;
    std::string m_szBrandID;

    int m_nStatusParam = 0;
};

}  // namespace jlt
