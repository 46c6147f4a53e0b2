#include "db/recordsets.h"

namespace jlt {

COrderJLTSet::COrderJLTSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindText("stOrderID", &m_stOrderID);
    BindBinary("abyLocalID_M", &m_abyLocalID_M);
    BindText("tOrderDesc", &m_tOrderDesc, 9999);
    BindText("nAmount", &m_nAmount);
    BindInt("nCurrency", &m_nCurrency);
    BindInt("nExponent", &m_nExponent);
    BindText("stMerchantID", &m_stMerchantID);
    BindText("stTerminalID", &m_stTerminalID);
    BindText("stLang", &m_stLang);
    BindSmallInt("snJLTStatus", &m_snJLTStatus);
    BindBinaryParam(&m_stLidMParam);
    BindTextParam(&m_stOrderIDParam);
    for (int& status : m_nStatusParam) BindIntParam(&status);
}

void COrderJLTSet::SelectByLidM(const CByteArray& lid_m) {
    m_stLidMParam = lid_m;
    m_strFilter = "abyLocalID_M = ?";
    m_params = {&m_stLidMParam};
}

void COrderJLTSet::SelectByOrderId(const std::string& order_id,
                                   std::initializer_list<int> statuses) {
    m_stOrderIDParam = order_id;
    m_strFilter = "stOrderID = ?";
    m_params = {&m_stOrderIDParam};
    std::string any;
    int i = 0;
    for (int status : statuses) {
        if (i == 4) break;
        m_nStatusParam[i] = status;
        m_params.push_back(&m_nStatusParam[i++]);
        any += any.empty() ? "snJLTStatus = ?" : " OR snJLTStatus = ?";
    }
    if (!any.empty()) m_strFilter += " AND (" + any + ")";
}

void COrderJLTSet::SelectNone() {
    m_strFilter = "1=0";
    m_params.clear();
}

CJLTBatchSet::CJLTBatchSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindText("nuJLTBatchId", &m_nuJLTBatchId);
    BindText("stMerchantID", &m_stMerchantID);
    BindInt("nCurrency", &m_nCurrency);
    BindText("szBrandID", &m_szBrandID);
    BindInt("nQVNBatchNo", &m_nQVNBatchNo);
    BindDateTime("dtCreateDate", &m_dtCreateDate);
    BindInt("nStatus", &m_nStatus);
    BindTextParam(&m_nuJLTBatchIdParam);
    BindTextParam(&m_stMerchantIDParam);
    BindIntParam(&m_nCurrencyParam);
    BindTextParam(&m_szBrandIDParam);
}

void CJLTBatchSet::SelectByKey(const std::string& batch_id, const std::string& merchant_id,
                               int currency, const std::string& brand_id) {
    m_nuJLTBatchIdParam = batch_id;
    m_stMerchantIDParam = merchant_id;
    m_nCurrencyParam = currency;
    m_szBrandIDParam = brand_id;
    m_strFilter = "nuJLTBatchId = ? AND stMerchantID = ? AND nCurrency = ? AND szBrandID = ?";
    m_params.clear();
}

CTransJLTSet::CTransJLTSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindBinary("abyXId", &m_abyXId);
    BindDateTime("dtCreateTimeLoc", &m_dtCreateTimeLoc);
    BindDateTime("dtCreateTimeUTC", &m_dtCreateTimeUTC);
    BindDateTime("dtUpdateTimeLoc", &m_dtUpdateTimeLoc);
    BindDateTime("dtUpdateTimeUTC", &m_dtUpdateTimeUTC);
    BindText("stMerchantId", &m_stMerchantId);
    BindText("szPReqDate", &m_szPReqDate);
    BindBinary("abyLocalID_C", &m_abyLocalID_C);
    BindBinary("abyLocalID_M", &m_abyLocalID_M);
    BindText("szPAN", &m_szPAN);
    BindText("szPANExpiry", &m_szPANExpiry);
    BindText("szBrandID", &m_szBrandID);
    BindSmallInt("snCurrency", &m_snCurrency);
    BindSmallInt("snCurrencyExp10", &m_snCurrencyExp10);
    BindText("mPurchAmt", &m_mPurchAmt);
    BindBit("bCardholderCert", &m_bCardholderCert);
    BindText("mNetAuthAmt", &m_mNetAuthAmt);
    BindText("mNetCapAmt", &m_mNetCapAmt);
    BindSmallInt("snComplCode", &m_snComplCode);
    BindSmallInt("snJLTStatus", &m_snJLTStatus);
    BindBinaryParam(&m_stLidMParam);
}

void CTransJLTSet::SelectByLidM(const CByteArray& lid_m) {
    m_stLidMParam = lid_m;
    m_strFilter = "abyLocalID_M = ?";
}

CTrAuthJLTSet::CTrAuthJLTSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindBinary("abyAuthRRPId", &m_abyAuthRRPId);
    BindDateTime("dtCreateTimeLoc", &m_dtCreateTimeLoc);
    BindDateTime("dtCreateTimeUTC", &m_dtCreateTimeUTC);
    BindDateTime("dtUpdateTimeLoc", &m_dtUpdateTimeLoc);
    BindDateTime("dtUpdateTimeUTC", &m_dtUpdateTimeUTC);
    BindBinary("abyXId", &m_abyXId);
    BindText("mAuthReqAmt", &m_mAuthReqAmt);
    BindText("mAuthAmt", &m_mAuthAmt);
    BindText("szAuthRespCode", &m_szAuthRespCode);
    BindText("szAuthCode", &m_szAuthCode);
    BindText("szHostISORespCode", &m_szHostISORespCode);
    BindLong("nResponseTimems", &m_nResponseTimems);
    BindText("mNetCapAmt", &m_mNetCapAmt);
    BindBinaryParam(&m_stRRPidParam);
}

void CTrAuthJLTSet::SelectByRRPId(const CByteArray& rrpid) {
    m_stRRPidParam = rrpid;
    m_strFilter = "abyAuthRRPId = ?";
}

CCapItemSet::CCapItemSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindBinary("abyCapRRPId", &m_abyCapRRPId);
    BindLong("nIdx", &m_nIdx);
    BindDateTime("dtCreateTimeLoc", &m_dtCreateTimeLoc);
    BindDateTime("dtCreateTimeUTC", &m_dtCreateTimeUTC);
    BindDateTime("dtUpdateTimeLoc", &m_dtUpdateTimeLoc);
    BindDateTime("dtUpdateTimeUTC", &m_dtUpdateTimeUTC);
    BindText("mCapReqAmt", &m_mCapReqAmt);
    BindText("mCapAmt", &m_mCapAmt);
    BindLong("nCapCode", &m_nCapCode);
    BindText("stMerOrderNum", &m_stMerOrderNum);
    BindBinary("abyAuthRRPID", &m_abyAuthRRPID);
    BindLong("nResponseTimems", &m_nResponseTimems);
    BindText("nuSysBatchId", &m_nuSysBatchId);
    BindLong("nTransNum", &m_nTransNum);
    BindBinaryParam(&m_abyParam);
}

void CCapItemSet::SelectByCapRRPId(const CByteArray& rrpid) {
    m_abyParam = rrpid;
    m_strFilter = "abyCapRRPId = ?";
}

CIdemSet::CIdemSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindBinary("abyRRPid", &m_abyRRPid);
    BindInt("nReplay", &m_nReplay);
    BindInt("nSETMessageType", &m_nSETMessageType);
    BindLongBinary("abySETMessage", &m_abySETMessage);
    BindDateTime("dtCreateDate", &m_dtCreateDate);
    BindBinaryParam(&m_abyRRPidParam);
}

void CIdemSet::SelectByRRPid(const CByteArray& rrpid) {
    m_abyRRPidParam = rrpid;
    m_strFilter = "abyRRPid = ?";
}

CMerJLTSet::CMerJLTSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindText("stSETMerchantId", &m_stSETMerchantId);
    BindText("stLMerchantID", &m_stLMerchantID);
    BindLong("nAcquirerBin", &m_nAcquirerBin);
    BindLong("nAgentNum", &m_nAgentNum);
    BindLong("nChainNum", &m_nChainNum);
    BindLong("nStoreNum", &m_nStoreNum);
    BindBit("bPANInfoFlag", &m_bPANInfoFlag);
    BindBit("bAllowCertless", &m_bAllowCertless);
    BindText("stTerminalID", &m_stTerminalID);
    BindTextParam(&m_stSETMerchantIdParam);
    BindTextParam(&m_stLMerchantIDParam);
}

void CMerJLTSet::SelectBySETMerchantId(const std::string& set_merchant_id) {
    m_stSETMerchantIdParam = set_merchant_id;
    m_strFilter = "stSETMerchantId = ?";
}

void CMerJLTSet::SelectBySETAndWebMerchant(const std::string& set_merchant_id,
                                           const std::string& merchant_id) {
    m_stSETMerchantIdParam = set_merchant_id;
    m_stLMerchantIDParam = merchant_id;
    m_strFilter = "stSETMerchantId = ? AND stLMerchantID = ?";
    m_params.clear();
}

CAcqMerJoin::CAcqMerJoin(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindLong("jlt_merchant_set.nAcquirerBin", &m_nAcquirerBin);
    BindBinaryParam(&m_abyLIDMParam);
    SetReadOnly();
}

void CAcqMerJoin::SelectByLidM(const CByteArray& lid_m) {
    m_abyLIDMParam = lid_m;
    m_strFilter =
        "set_trans.abyLocalID_M = ? AND set_trans.szBrandID = jlt_merchant_map.szBrandID AND "
        "set_trans.stMerchantId = jlt_merchant_map.stMerchantID AND "
        "jlt_merchant_map.stSETMerchantId = jlt_merchant_set.stSETMerchantId";
}

OrderMerchJoinSET::OrderMerchJoinSET(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindText("jlt_merchant_map.stSETMerchantId", &m_stSETMerchantId);
    BindBinaryParam(&m_szLID_M_Param);
    BindTextParam(&m_szBrandID_Param);
    SetReadOnly();
}

void OrderMerchJoinSET::SelectByLidMAndBrand(const CByteArray& lid_m, const std::string& brand_id) {
    m_szLID_M_Param = lid_m;
    m_szBrandID_Param = brand_id;
    m_strFilter =
        "jlt_order.abyLocalID_M = ? AND jlt_merchant_map.szBrandID = ? AND "
        "jlt_order.stMerchantID = jlt_merchant_map.stMerchantID";
}

SETBrandRecSet::SETBrandRecSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindText("szBrandID", &m_szBrandID);
    BindLong("snAuthPurchPerCent", &m_snAuthPurchPerCent);
    BindLong("snCapAuthPerCent", &m_snCapAuthPerCent);
    BindLong("snCapPurchPerCent", &m_snCapPurchPerCent);
    BindLong("nPIExpDays", &m_nPIExpDays);
    BindLong("nAuthExpDays", &m_nAuthExpDays);
    SetReadOnly();
}

TransJoinAuthTransSet::TransJoinAuthTransSet(gwodbc::CDatabase* database)
    : CJltRecordset(database) {
    BindText("set_trans_auth.mAuthAmt", &m_mAuthAmt);
    BindBinaryParam(&m_abyLIDMParam);
    BindIntParam(&m_nStatusParam[0]);
    BindIntParam(&m_nStatusParam[1]);
    SetReadOnly();
}

JLTBatchInfoSet::JLTBatchInfoSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindText("stMerchantID", &m_stMerchantID);
    BindText("szBrandID", &m_szBrandID);
    BindInt("nCurrency", &m_nCurrency);
    BindLong("nuJLTBatchId", &m_nuJLTBatchId);
    BindDateTime("dtCreateDate", &m_dtCreateDate);
    BindTextParam(&m_stMerchantIDParam);
    BindIntParam(&m_nCurrencyParam);
    BindTextParam(&m_szBrandIDParam);
}

void JLTBatchInfoSet::SelectByGroup(const std::string& merchant_id, int currency,
                                    const std::string& brand_id) {
    m_stMerchantIDParam = merchant_id;
    m_nCurrencyParam = currency;
    m_szBrandIDParam = brand_id;
    m_strFilter = "stMerchantID = ? AND nCurrency = ? AND szBrandID = ?";
    m_params.clear();
}

CAcquirerSet::CAcquirerSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindLong("nAcquirerID", &m_nAcquirerID);
    BindText("szBankName", &m_szBankName);
    BindText("szFQDN", &m_szFQDN);
    BindText("szIPAddress", &m_szIPAddress);
    BindInt("nPortNo", &m_nPortNo);
    BindBit("bInterleavedMsgs", &m_bInterleavedMsgs);
    BindLong("nTransport", &m_nTransport);
    BindText("szHTTP_URL", &m_szHTTP_URL);
    BindInt("nBatchAdminFunc", &m_nBatchAdminFunc);
    BindIntParam(&m_nAcquirerIDParam);
}

void CAcquirerSet::SelectById(int acquirer_id) {
    m_nAcquirerIDParam = acquirer_id;
    m_strFilter = "nAcquirerID = ?";
    m_params.clear();
}

CMerchantMapSet::CMerchantMapSet(gwodbc::CDatabase* database) : CJltRecordset(database) {
    BindText("stMerchantID", &m_stMerchantID);
    BindText("szBrandID", &m_szBrandID);
    BindText("stSETMerchantId", &m_stSETMerchantId);
    BindTextParam(&m_stMerchantIDParam);
    BindTextParam(&m_szBrandIDParam);
}

void CMerchantMapSet::SelectByMerchantAndBrand(const std::string& merchant_id,
                                               const std::string& brand_id) {
    m_stMerchantIDParam = merchant_id;
    m_szBrandIDParam = brand_id;
    m_strFilter = "stMerchantID = ? AND szBrandID = ?";
    m_params.clear();
}

TransSetOrderJoinSet::TransSetOrderJoinSet(gwodbc::CDatabase* database)
    : CJltRecordset(database) {
    BindText("stOrderID", &m_stOrderID);
    BindBinary("jlt_order.abyLocalID_M", &m_abyLocalID_M);
    BindText("nAmount", &m_nAmount);
    BindInt("nCurrency", &m_nCurrency);
    BindText("jlt_order.stMerchantID", &m_stMerchantID);
    BindText("jlt_order.stTerminalID", &m_stTerminalID);
    BindSmallInt("jlt_order.snJLTStatus", &m_snJLTStatus);
    BindText("set_trans.szBrandID", &m_szBrandID);
    BindIntParam(&m_nStatusParam);
    SetReadOnly();
}

void TransSetOrderJoinSet::SelectByStatus(int status) {
    m_nStatusParam = status;
    m_strFilter = "jlt_order.snJLTStatus = ? AND jlt_order.abyLocalID_M = set_trans.abyLocalID_M";
    // Empty values read as NULL on some drivers: they sort first everywhere, as the walk's
    // initial group expects.
    m_strSort = "jlt_order.stMerchantID ASC NULLS FIRST, set_trans.szBrandID ASC NULLS FIRST, "
                "jlt_order.nCurrency ASC NULLS FIRST";
    m_params.clear();
}

}  // namespace jlt
