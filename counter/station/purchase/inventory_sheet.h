#pragma once
// The "Inventory Control" property sheet: the inventory, unit-of-measure and commodity-code
// pages over the view's purchase database. Every change is written at once; after the first the
// sheet's Cancel button is disabled.
#include <string>
#include <vector>

namespace station {

class CZOVgui32View;
class CPurchaseDatabase;
struct LineItemList;

inline constexpr const char* kInventorySheetCaption = "Inventory Control";

// A combo box's list and entry text.
struct ComboBox {
    std::vector<std::string> entries;
    int selection = -1;
    std::string text;
    // Exact match, case-insensitive as list boxes compare; -1 when none.
    int FindStringExact(const std::string& entry) const;
    void ResetContent() { entries.clear(), selection = -1; }
    // Selects the entry equal to the text; false (nothing selected) when none is.
    bool SelectString(const std::string& entry);
    std::string Selected() const;
};

class InventorySheet;

// What every page reaches through the view.
class PurchasePage {
  public:
    virtual ~PurchasePage() = default;
    CZOVgui32View* view = nullptr;
    InventorySheet* sheet = nullptr;

  protected:
    CPurchaseDatabase& Database() const;
    // The view's purchase-lists-changed flag (a view without a line-item list has none).
    void SetListsChanged() const;
    bool TakeListsChanged() const;
    void DisableSheetCancel() const;
};

class CVisaInventory : public PurchasePage {
  public:
    // Handed in by the opener (an inventory count of 0: the page reads every list itself).
    std::string m_strProductCodes, m_strDescriptions, m_strUnitNames;
    int m_nUnitCount = 0, m_nInventoryCount = 0;
    std::string m_strCommodityList;

    ComboBox unitBox, descriptionBox, commodityBox, productCodeBox, itemTypeBox;
    std::string unitCost;

    void OnInitDialog();
    void OnSetActive();
    void LoadListsFromDatabase();
    void OnSelectProductCode();
    void OnSelectDescription();
    void OnSave();
    void OnDelete();
    void OnClear();
    // False after its message; the window then focuses the unit-cost edit.
    bool CheckUnitCost();
    bool unitCostFocused = false;

  private:
    void BuildCommodityList();
    void FillFromRow(const std::string& row, bool byDescription);
    void AfterChange();
};

class CUnitOfMeasure : public PurchasePage {
  public:
    int m_nUnitCount = 0;
    std::string m_strUnitNames;
    ComboBox unitBox;
    std::string alphaCode, numericCode;
    bool deleteEnabled = true;

    void OnInitDialog();
    void ReloadUnits();
    void OnSelectUnit();
    void OnSave();
    void OnClear();
    void OnDelete();

  private:
    void FillList();
    void AfterChange();
};

class CCommodityCode : public PurchasePage {
  public:
    ComboBox codeBox;
    std::string name;
    bool codeBoxEnabled = true;

    void OnInitDialog();
    void OnSelectCode();
    void OnClear();
    void OnSave();
    void OnDelete();

  private:
    void FillList();
    void AfterChange();
};

class InventorySheet {
  public:
    // The pages in their order; the opener hands the lists and counts to the first two.
    InventorySheet(CZOVgui32View* view, const std::string& productCodes,
                   const std::string& descriptions, const std::string& unitNames,
                   int inventoryCount, int unitCount);
    CVisaInventory inventory;
    CUnitOfMeasure units;
    CCommodityCode codes;
    bool cancelEnabled = true;
};

}  // namespace station
