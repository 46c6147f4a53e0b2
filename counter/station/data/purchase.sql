-- The purchase-card line-item database: the merchant's inventory, units of measure and
-- commodity codes. Text compares and sorts without regard to case.
CREATE TABLE InventoryTable (
  ProductCode TEXT COLLATE NOCASE,
  Description TEXT COLLATE NOCASE,
  UnitOfMeasure TEXT COLLATE NOCASE,
  UOMCode TEXT COLLATE NOCASE,
  UnitCost TEXT COLLATE NOCASE,
  ItemType TEXT COLLATE NOCASE,
  CommodityCode TEXT COLLATE NOCASE
);
CREATE INDEX InventoryProductCode ON InventoryTable (ProductCode);
CREATE INDEX InventoryDescription ON InventoryTable (Description);

CREATE TABLE UnitOfMeasure (
  NameofUnitMeasure TEXT COLLATE NOCASE,
  AlphaCode TEXT COLLATE NOCASE,
  NumericCode TEXT COLLATE NOCASE
);
CREATE INDEX UnitOfMeasureName ON UnitOfMeasure (NameofUnitMeasure);

CREATE TABLE CommodityCode (
  CommodityCode TEXT COLLATE NOCASE,
  NameofCommodityCode TEXT COLLATE NOCASE
);
CREATE INDEX CommodityCodeCode ON CommodityCode (CommodityCode);
