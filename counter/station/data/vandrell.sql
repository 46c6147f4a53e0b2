-- The station's screen templates: the transactions offered for each key group (payment kind,
-- processor key, industry type, industry level) and the fields of each transaction's page.
-- The build makes the database file vandrell.mdb from this text.
CREATE TABLE "ValidTransaction" (
  "PaymentType" INTEGER,
  "ProcessorCode" INTEGER,
  "IndustryType" INTEGER,
  "IndustryLevel" INTEGER,
  "TransactionNumber" INTEGER,
  "TransactionCode" TEXT,
  "TransactionName" TEXT,
  "DisplayFlag" INTEGER,
  "FieldString" TEXT,
  "FieldNumber" INTEGER,
  "Field1" TEXT,
  "Field2" TEXT,
  "Field3" TEXT,
  "Field4" TEXT,
  "Field5" TEXT,
  "Field6" TEXT,
  "Field7" TEXT,
  "Field8" TEXT,
  "Field9" TEXT,
  "Field10" TEXT,
  "Field11" TEXT,
  "Field12" TEXT,
  "Field13" TEXT,
  "Field14" TEXT,
  "Field15" TEXT,
  "Field16" TEXT,
  "Field17" TEXT,
  "Field18" TEXT,
  "Field19" TEXT,
  "Field20" TEXT,
  "Field21" TEXT,
  "Field22" TEXT,
  "Field23" TEXT,
  "Field24" TEXT,
  "Field25" TEXT,
  "Field26" TEXT,
  "Field27" TEXT,
  "Field28" TEXT,
  "Field29" TEXT,
  "Field30" TEXT
);
CREATE INDEX "ValidTransTableIndex" ON "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber");
CREATE TABLE "DisplayTable" (
  "PaymentType" INTEGER,
  "ProcessorCode" INTEGER,
  "IndustryType" INTEGER,
  "IndustryLevel" INTEGER,
  "TransactionNumber" INTEGER,
  "TransactionCode" TEXT,
  "FieldIndex" INTEGER,
  "FieldCode" TEXT,
  "LabelName" TEXT,
  "FieldType" INTEGER,
  "MiniumLength" INTEGER,
  "MaxiumLength" INTEGER,
  "Restriction" TEXT,
  "ControlX" INTEGER,
  "ControlY" INTEGER,
  "ControlWidth" INTEGER,
  "ControlHeight" INTEGER,
  "ControlType" INTEGER,
  "Required" INTEGER,
  "LabelX" INTEGER,
  "LabelY" INTEGER,
  "LabelWidth" INTEGER,
  "LabelHeight" INTEGER,
  "DisplayFlag" INTEGER
);
CREATE INDEX "DisplayTableIndex" ON "DisplayTable" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber");
CREATE TABLE "TransactionDetail" (
  "PaymentType" INTEGER,
  "ProcessorCode" INTEGER,
  "IndustryType" INTEGER,
  "IndustryLevel" INTEGER,
  "TransactionNumber" INTEGER,
  "TransactionCode" TEXT,
  "FieldCode" TEXT,
  "LabelName" TEXT,
  "FieldType" INTEGER,
  "MiniumLength" INTEGER,
  "MaxiumLength" INTEGER,
  "Restriction" TEXT,
  "ControlX" INTEGER,
  "ControlY" INTEGER,
  "ControlWidth" INTEGER,
  "ControlHeight" INTEGER,
  "ControlType" INTEGER,
  "Required" INTEGER,
  "LabelX" INTEGER,
  "LabelY" INTEGER,
  "LabelWidth" INTEGER,
  "LabelHeight" INTEGER,
  "DisplayFlag" INTEGER,
  "FieldIndex" INTEGER
);
CREATE INDEX "ValidDetailTableIndex" ON "TransactionDetail" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber");

INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 1, 'C1', 'Sale', 1, 'ACT,EXP,AMT,CMc,CMM,APV,REF,CMz,CMx', 9);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 2, 'AMT', 'Amount', 5, 1, 10, 'AMT', 80, 42, 90, 12, 0, 1, 10, 44, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 99, '005', 'Cardholder', 1, 0, 80, '', 80, 58, 90, 12, 4, 0, 10, 60, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 3, 'CMc', 'Commodity', 1, 0, 12, '', 80, 74, 90, 12, 0, 0, 10, 76, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 4, 'CMM', 'Customer Code', 1, 0, 17, '', 80, 90, 90, 12, 0, 0, 10, 92, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 5, 'APV', 'Approval', 1, 0, 6, '', 80, 106, 90, 12, 0, 0, 10, 108, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 6, 'REF', 'Reference', 1, 0, 12, '', 80, 122, 90, 12, 0, 0, 10, 124, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 7, 'CMz', 'Line Items', 5, 0, 3, 'NUM', 80, 138, 90, 12, 4, 0, 10, 140, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 1, 'C1', 8, 'CMx', 'Tip', 5, 0, 10, 'AMT', 80, 154, 90, 12, 0, 0, 10, 156, 65, 10, 1);
INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 2, 'C4', 'Pre-Auth', 1, 'ACT,EXP,AMT,CMc,CMM,APV,REF,CMz,CMx', 9);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 2, 'AMT', 'Amount', 5, 1, 10, 'AMT', 80, 42, 90, 12, 0, 1, 10, 44, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 99, '005', 'Cardholder', 1, 0, 80, '', 80, 58, 90, 12, 4, 0, 10, 60, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 3, 'CMc', 'Commodity', 1, 0, 12, '', 80, 74, 90, 12, 0, 0, 10, 76, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 4, 'CMM', 'Customer Code', 1, 0, 17, '', 80, 90, 90, 12, 0, 0, 10, 92, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 5, 'APV', 'Approval', 1, 0, 6, '', 80, 106, 90, 12, 0, 0, 10, 108, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 6, 'REF', 'Reference', 1, 0, 12, '', 80, 122, 90, 12, 0, 0, 10, 124, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 7, 'CMz', 'Line Items', 5, 0, 3, 'NUM', 80, 138, 90, 12, 4, 0, 10, 140, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 2, 'C4', 8, 'CMx', 'Tip', 5, 0, 10, 'AMT', 80, 154, 90, 12, 0, 0, 10, 156, 65, 10, 1);
INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 3, 'C2', 'Force', 1, 'FOLLOW', 5);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 3, 'C2', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 3, 'C2', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 3, 'C2', 2, 'AMT', 'Amount', 5, 1, 10, 'AMT', 80, 42, 90, 12, 0, 1, 10, 44, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 3, 'C2', 5, 'APV', 'Approval', 1, 0, 6, '', 80, 58, 90, 12, 0, 0, 10, 60, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 3, 'C2', 6, 'REF', 'Reference', 1, 0, 12, '', 80, 74, 90, 12, 0, 0, 10, 76, 65, 10, 1);
INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 4, 'C3', 'Return', 1, 'FOLLOW', 5);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 4, 'C3', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 4, 'C3', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 4, 'C3', 2, 'AMT', 'Amount', 5, 1, 10, 'AMT', 80, 42, 90, 12, 0, 1, 10, 44, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 4, 'C3', 5, 'APV', 'Approval', 1, 0, 6, '', 80, 58, 90, 12, 0, 0, 10, 60, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 4, 'C3', 6, 'REF', 'Reference', 1, 0, 12, '', 80, 74, 90, 12, 0, 0, 10, 76, 65, 10, 1);
INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 5, 'C5', 'Void', 1, 'FOLLOW', 5);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 5, 'C5', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 5, 'C5', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 5, 'C5', 2, 'AMT', 'Amount', 5, 1, 10, 'AMT', 80, 42, 90, 12, 0, 1, 10, 44, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 5, 'C5', 5, 'APV', 'Approval', 1, 0, 6, '', 80, 58, 90, 12, 0, 0, 10, 60, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 5, 'C5', 6, 'REF', 'Reference', 1, 0, 12, '', 80, 74, 90, 12, 0, 0, 10, 76, 65, 10, 1);
INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 6, 'C6', 'Card Check', 1, 'CHECK', 2);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 6, 'C6', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 6, 'C6', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 7, 'CO', 'Check-Out', 1, 'FOLLOW', 5);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 7, 'CO', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 7, 'CO', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 7, 'CO', 2, 'AMT', 'Amount', 5, 1, 10, 'AMT', 80, 42, 90, 12, 0, 1, 10, 44, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 7, 'CO', 5, 'APV', 'Approval', 1, 0, 6, '', 80, 58, 90, 12, 0, 0, 10, 60, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 7, 'CO', 6, 'REF', 'Reference', 1, 0, 12, '', 80, 74, 90, 12, 0, 0, 10, 76, 65, 10, 1);
INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 8, 'CR', 'Void Return', 1, 'FOLLOW', 5);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 8, 'CR', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 8, 'CR', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 8, 'CR', 2, 'AMT', 'Amount', 5, 1, 10, 'AMT', 80, 42, 90, 12, 0, 1, 10, 44, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 8, 'CR', 5, 'APV', 'Approval', 1, 0, 6, '', 80, 58, 90, 12, 0, 0, 10, 60, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 8, 'CR', 6, 'REF', 'Reference', 1, 0, 12, '', 80, 74, 90, 12, 0, 0, 10, 76, 65, 10, 1);
INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 9, 'CX', 'Cancel', 1, 'FOLLOW', 5);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 9, 'CX', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 9, 'CX', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 9, 'CX', 2, 'AMT', 'Amount', 5, 1, 10, 'AMT', 80, 42, 90, 12, 0, 1, 10, 44, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 9, 'CX', 5, 'APV', 'Approval', 1, 0, 6, '', 80, 58, 90, 12, 0, 0, 10, 60, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 9, 'CX', 6, 'REF', 'Reference', 1, 0, 12, '', 80, 74, 90, 12, 0, 0, 10, 76, 65, 10, 1);
INSERT INTO "ValidTransaction" ("PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel", "TransactionNumber", "TransactionCode", "TransactionName", "DisplayFlag", "FieldString", "FieldNumber") VALUES (67, 86, 1, 9, 10, 'CE', 'Edit', 0, 'ACT,EXP,AMT,CMc,CMM,APV,REF,CMz,CMx', 9);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 0, 'ACT', 'Account', 0, 13, 19, 'NUM', 80, 10, 90, 12, 0, 1, 10, 12, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 1, 'EXP', 'Expiry', 0, 4, 5, 'EXP', 80, 26, 90, 12, 0, 1, 10, 28, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 2, 'AMT', 'Amount', 5, 1, 10, 'AMT', 80, 42, 90, 12, 0, 1, 10, 44, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 99, '005', 'Cardholder', 1, 0, 80, '', 80, 58, 90, 12, 4, 0, 10, 60, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 3, 'CMc', 'Commodity', 1, 0, 12, '', 80, 74, 90, 12, 0, 0, 10, 76, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 4, 'CMM', 'Customer Code', 1, 0, 17, '', 80, 90, 90, 12, 0, 0, 10, 92, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 5, 'APV', 'Approval', 1, 0, 6, '', 80, 106, 90, 12, 0, 0, 10, 108, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 6, 'REF', 'Reference', 1, 0, 12, '', 80, 122, 90, 12, 0, 0, 10, 124, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 7, 'CMz', 'Line Items', 5, 0, 3, 'NUM', 80, 138, 90, 12, 4, 0, 10, 140, 65, 10, 1);
INSERT INTO "DisplayTable" VALUES (67, 86, 1, 9, 10, 'CE', 8, 'CMx', 'Tip', 5, 0, 10, 'AMT', 80, 154, 90, 12, 0, 0, 10, 156, 65, 10, 1);
