-- The merchant service's own tables, for a PostgreSQL data source: the SQLite script's tables,
-- columns and keys, with PostgreSQL's types. The SET kit makes its tables itself
-- (setkit_install). Amounts are decimal digits in text columns; SET identifiers are 20-byte
-- binaries (bytea); flags are 0 or 1 in smallint columns, which take a bound integer as they are.

CREATE TABLE jlt_order (
  stOrderID varchar(255),
  abyLocalID_M bytea NOT NULL,
  tOrderDesc varchar(9999),
  nAmount varchar(255),
  nCurrency integer,
  nExponent integer,
  stMerchantID varchar(255),
  stTerminalID varchar(255),
  stLang varchar(255),
  snJLTStatus smallint,
  PRIMARY KEY (abyLocalID_M));
CREATE INDEX jlt_order_order_id ON jlt_order (stOrderID);

CREATE TABLE set_trans (
  abyXId bytea,
  dtCreateTimeLoc timestamp,
  dtCreateTimeUTC timestamp,
  dtUpdateTimeLoc timestamp,
  dtUpdateTimeUTC timestamp,
  stMerchantId varchar(255),
  szPReqDate varchar(255),
  abyLocalID_C bytea,
  abyLocalID_M bytea,
  szPAN varchar(255),
  szPANExpiry varchar(255),
  szBrandID varchar(255),
  snCurrency smallint,
  snCurrencyExp10 smallint,
  mPurchAmt varchar(255),
  bCardholderCert smallint,
  mNetAuthAmt varchar(255),
  mNetCapAmt varchar(255),
  snComplCode smallint,
  snJLTStatus smallint);
CREATE INDEX set_trans_lid_m ON set_trans (abyLocalID_M);
CREATE INDEX set_trans_xid ON set_trans (abyXId);

CREATE TABLE set_trans_auth (
  abyAuthRRPId bytea NOT NULL,
  dtCreateTimeLoc timestamp,
  dtCreateTimeUTC timestamp,
  dtUpdateTimeLoc timestamp,
  dtUpdateTimeUTC timestamp,
  abyXId bytea,
  mAuthReqAmt varchar(255),
  mAuthAmt varchar(255),
  szAuthRespCode varchar(255),
  szAuthCode varchar(255),
  szHostISORespCode varchar(255),
  nResponseTimems integer,
  mNetCapAmt varchar(255),
  PRIMARY KEY (abyAuthRRPId));
CREATE INDEX set_trans_auth_xid ON set_trans_auth (abyXId);

CREATE TABLE set_trans_cap_item (
  abyCapRRPId bytea NOT NULL,
  nIdx integer,
  dtCreateTimeLoc timestamp,
  dtCreateTimeUTC timestamp,
  dtUpdateTimeLoc timestamp,
  dtUpdateTimeUTC timestamp,
  mCapReqAmt varchar(255),
  mCapAmt varchar(255),
  nCapCode integer,
  stMerOrderNum varchar(255),
  abyAuthRRPID bytea,
  nResponseTimems integer,
  nuSysBatchId varchar(255),
  nTransNum integer);
CREATE INDEX set_trans_cap_item_rrpid ON set_trans_cap_item (abyCapRRPId);

CREATE TABLE jlt_idempotency (
  abyRRPid bytea NOT NULL,
  nReplay integer,
  nSETMessageType integer,
  abySETMessage bytea,
  dtCreateDate timestamp);
-- One row per RRPID: of two workers handling the same PReq only the first inserts it.
CREATE UNIQUE INDEX jlt_idempotency_rrpid ON jlt_idempotency (abyRRPid);

CREATE TABLE jlt_batch (
  nuJLTBatchId varchar(255) NOT NULL,
  stMerchantID varchar(255) NOT NULL,
  nCurrency integer NOT NULL,
  szBrandID varchar(255) NOT NULL,
  nQVNBatchNo integer,
  dtCreateDate timestamp,
  nStatus integer,
  PRIMARY KEY (nuJLTBatchId, stMerchantID, nCurrency, szBrandID));

CREATE TABLE jlt_batch_info (
  stMerchantID varchar(255) NOT NULL,
  szBrandID varchar(255) NOT NULL,
  nCurrency integer NOT NULL,
  nuJLTBatchId integer,
  dtCreateDate timestamp,
  PRIMARY KEY (stMerchantID, nCurrency, szBrandID));

CREATE TABLE jlt_acquirer (
  nAcquirerID integer NOT NULL,
  szBankName varchar(255),
  szFQDN varchar(255),
  szIPAddress varchar(255),
  nPortNo integer,
  bInterleavedMsgs smallint,
  nTransport integer,
  szHTTP_URL varchar(255),
  nBatchAdminFunc integer,
  PRIMARY KEY (nAcquirerID));

CREATE TABLE jlt_merchant_set (
  stSETMerchantId varchar(255) NOT NULL,
  stLMerchantID varchar(255),
  nAcquirerBin integer,
  nAgentNum integer,
  nChainNum integer,
  nStoreNum integer,
  bPANInfoFlag smallint,
  bAllowCertless smallint,
  stTerminalID varchar(255),
  PRIMARY KEY (stSETMerchantId));

CREATE TABLE jlt_merchant_map (
  stMerchantID varchar(255) NOT NULL,
  szBrandID varchar(255) NOT NULL,
  stSETMerchantId varchar(255),
  PRIMARY KEY (stMerchantID, szBrandID));

CREATE TABLE set_brand (
  szBrandID varchar(255) NOT NULL,
  snAuthPurchPerCent integer,
  snCapAuthPerCent integer,
  snCapPurchPerCent integer,
  nPIExpDays integer,
  nAuthExpDays integer,
  PRIMARY KEY (szBrandID));
