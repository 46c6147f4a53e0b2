#pragma once
// The purchase-card line-item database "purchase.mdb": the merchant's inventory, units of
// measure and commodity codes, each kept open as a sorted dynaset. Rows travel as record texts:
// the columns in table order, each followed by a line feed.
#include <memory>
#include <string>
#include <vector>

namespace jet {
class Database;
class Dynaset;
}  // namespace jet

namespace station {

inline constexpr const char* kPurchaseDatabaseName = "purchase.mdb";
// Row kinds (table selectors).
inline constexpr int kInventoryRows = 1, kUnitRows = 2, kCommodityRows = 3;
// Every column is exchanged as text of at most this many characters.
inline constexpr std::size_t kPurchaseColumnWidth = 255;

// Field index of a record text (or of a line-feed list): index 0 is cut to 32 characters; past
// the last field, empty.
std::string GetRecordField(const std::string& text, int index);

// The purchase database beside the program.
std::string PurchaseDatabasePath();

class CPurchaseDatabase;

// A recordset of one table: one string member per column, in exchange order, loaded from the
// current row and stored by Update.
class CPurchaseRecordset {
  public:
    explicit CPurchaseRecordset(CPurchaseDatabase& db);
    CPurchaseRecordset(const CPurchaseRecordset&) = delete;
    CPurchaseRecordset& operator=(const CPurchaseRecordset&) = delete;
    virtual ~CPurchaseRecordset();

    virtual std::string GetDefaultSQL() const = 0;
    std::string GetDefaultDBName() const { return "\\zovwin20\\purchase.mdb"; }
    int FieldCount() { return static_cast<int>(Fields().size()); }
    // The field exchange: the bracketed column names and their members, in column order.
    virtual std::vector<std::pair<std::string, std::string*>> Fields() = 0;
    // Fields(), taken once.
    const std::vector<std::pair<std::string, std::string*>>& FieldList();

    std::string m_strSort;
    // Open and requery apply the sort and the filter (the column equal to the bound value).
    bool Open(std::string* error = nullptr);
    bool IsOpen() const;
    void Close();
    bool Requery(std::string* error = nullptr);
    void SetFilter(const std::string& column, const std::string& value);
    void ClearFilter();
    bool IsEOF() const;
    bool IsBOF() const;
    void MoveFirst();
    void MoveNext();
    void Move(long rows);
    // Loads the members from the current row; false with none or on an engine error.
    bool Load(std::string* error = nullptr);
    // AddNew or Edit, the members set, then Update stores them.
    void AddNew();
    void Edit();
    bool Update(std::string* error = nullptr);
    bool Delete(std::string* error = nullptr);

  private:
    std::string Table() const;
    CPurchaseDatabase& db_;
    std::unique_ptr<jet::Dynaset> set_;
    std::string filterColumn_, filterValue_;
    enum class Mode { None, Add, Edit } mode_ = Mode::None;
    std::vector<std::pair<std::string, std::string*>> fields_;
};

class CIVRecordSet : public CPurchaseRecordset {
  public:
    using CPurchaseRecordset::CPurchaseRecordset;
    std::string GetDefaultSQL() const override { return "[InventoryTable]"; }
    std::vector<std::pair<std::string, std::string*>> Fields() override;
    std::string m_ProductCode, m_Description, m_UnitOfMeasure, m_UOMCode, m_UnitCost, m_ItemType,
        m_CommodityCode;
};

class CUMRecordSet : public CPurchaseRecordset {
  public:
    using CPurchaseRecordset::CPurchaseRecordset;
    std::string GetDefaultSQL() const override { return "[UnitOfMeasure]"; }
    std::vector<std::pair<std::string, std::string*>> Fields() override;
    std::string m_NameofUnitMeasure, m_AlphaCode, m_NumericCode;
};

class CCMRecordSet : public CPurchaseRecordset {
  public:
    using CPurchaseRecordset::CPurchaseRecordset;
    std::string GetDefaultSQL() const override { return "[CommodityCode]"; }
    std::vector<std::pair<std::string, std::string*>> Fields() override;
    std::string m_CommodityCode, m_NameofCommodityCode;
};

// Positional access to the three tables (rows n from 1, in sort order) and a keyed search. No
// operation shows a message; a database that did not open counts -1 and changes nothing.
class CPurchaseDatabase {
  public:
    CPurchaseDatabase();
    CPurchaseDatabase(const CPurchaseDatabase&) = delete;
    CPurchaseDatabase& operator=(const CPurchaseDatabase&) = delete;
    ~CPurchaseDatabase();

    // 0 opened; -1 the database is not open; -3 a recordset did not open.
    int Open(const std::string& path);
    bool IsOpen() const { return db_ != nullptr; }
    void Close();
    jet::Database* Database() const { return db_.get(); }

    int GetRecordCount(int table);
    bool GetRecord(int n, std::string& text, int table);
    bool AddRecord(const std::string& text, int table);
    bool EditRecord(int n, const std::string& text, int table);
    bool DeleteRecord(int n, int table);
    // Inventory by product code (by 1) or description (any other by); the key is a bound value.
    // Not found: false, the text unchanged.
    bool FindRecord(const std::string& key, std::string& text, int table, int by = 1);
    // Field i of the text (between line feeds) into column i; missing fields leave columns empty.
    void SetRecordFields(const std::string& text, int table);

  private:
    CPurchaseRecordset* Set(int table) const;
    int& Position(int table);
    int& Count(int table);
    bool MoveTo(int n, int table);
    void RecordText(int table, std::string& text);
    void Rewind(int table);

    int m_nIVPosition = 0, m_nUMPosition = 0, m_nCMPosition = 0;
    int m_nIVCount = -1, m_nUMCount = -1, m_nCMCount = -1;
    std::unique_ptr<jet::Database> db_;
    std::unique_ptr<CUMRecordSet> m_pUMSet;
    std::unique_ptr<CIVRecordSet> m_pIVSet;
    std::unique_ptr<CCMRecordSet> m_pCMSet;
};

// Line-feed lists in sort order, read up to the first row that fails: every item's product code
// and description, every unit's name. The table's count (-1: the database is not open).
int ReadInventoryLists(CPurchaseDatabase& db, std::string& productCodes, std::string& descriptions);
int ReadUnitNames(CPurchaseDatabase& db, std::string& unitNames);

// A database that never opened: what a view without one hands out.
CPurchaseDatabase& UnopenedPurchaseDatabase();

}  // namespace station
