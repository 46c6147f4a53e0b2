#include "purchase/inventory_sheet.h"

#include <strings.h>

#include <cctype>

#include "purchase/grid_model.h"
#include "purchase/line_items.h"
#include "purchase/purchase_database.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

std::string Cut32(const std::string& text) { return text.substr(0, 32); }

template <typename Check>
bool All(const std::string& text, Check check) {
    for (unsigned char c : text)
        if (!check(c)) return false;
    return true;
}

}  // namespace

int ComboBox::FindStringExact(const std::string& entry) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (strcasecmp(entries[i].c_str(), entry.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

bool ComboBox::SelectString(const std::string& entry) {
    selection = FindStringExact(entry);
    if (selection >= 0) text = entries[static_cast<std::size_t>(selection)];
    return selection >= 0;
}

std::string ComboBox::Selected() const {
    return selection >= 0 && selection < static_cast<int>(entries.size())
               ? entries[static_cast<std::size_t>(selection)]
               : std::string();
}

CPurchaseDatabase& PurchasePage::Database() const {
    CPurchaseDatabase* db = view ? view->PurchaseDatabase() : nullptr;
    return db ? *db : UnopenedPurchaseDatabase();
}

void PurchasePage::SetListsChanged() const {
    if (view && view->LineItems()) view->LineItems()->purchaseListsChanged = true;
}

bool PurchasePage::TakeListsChanged() const {
    LineItemList* list = view ? view->LineItems() : nullptr;
    if (!list || !list->purchaseListsChanged) return false;
    list->purchaseListsChanged = false;
    return true;
}

void PurchasePage::DisableSheetCancel() const {
    if (sheet) sheet->cancelEnabled = false;
}

// The inventory page.

void CVisaInventory::BuildCommodityList() {
    m_strCommodityList.clear();
    CPurchaseDatabase& db = Database();
    const int count = db.GetRecordCount(kCommodityRows);
    std::string row;
    for (int n = 1; n <= count && db.GetRecord(n, row, kCommodityRows); ++n)
        m_strCommodityList += GetRecordField(row, 0) + " " + GetRecordField(row, 1) + "\n";
    commodityBox.ResetContent();
    commodityBox.entries = ChoiceEntries(m_strCommodityList);
}

namespace {

void Fill(ComboBox& box, const std::string& list, int count) {
    box.ResetContent();
    for (const std::string& entry : ChoiceEntries(list)) {
        if (count >= 0 && static_cast<int>(box.entries.size()) >= count) break;
        box.entries.push_back(Cut32(entry));
    }
}

}  // namespace

void CVisaInventory::OnInitDialog() {
    unitBox.ResetContent(), descriptionBox.ResetContent(), commodityBox.ResetContent();
    productCodeBox.ResetContent();
    itemTypeBox.entries = {"Goods", "Services"};
    itemTypeBox.SelectString("Goods");
    if (m_nInventoryCount != 0) {
        BuildCommodityList();
        Fill(descriptionBox, m_strDescriptions, m_nInventoryCount);
        Fill(productCodeBox, m_strProductCodes, m_nInventoryCount);
        Fill(unitBox, m_strUnitNames, m_nUnitCount);
        return;
    }
    LoadListsFromDatabase();
}

void CVisaInventory::LoadListsFromDatabase() {
    commodityBox.text.clear(), productCodeBox.text.clear(), descriptionBox.text.clear();
    unitBox.text.clear(), unitCost.clear();
    itemTypeBox.SelectString("Goods");
    unitBox.ResetContent(), descriptionBox.ResetContent(), productCodeBox.ResetContent();
    m_strProductCodes.clear(), m_strDescriptions.clear(), m_strUnitNames.clear();
    m_nInventoryCount = ReadInventoryLists(Database(), m_strProductCodes, m_strDescriptions);
    Fill(productCodeBox, m_strProductCodes, -1);
    Fill(descriptionBox, m_strDescriptions, -1);
    m_nUnitCount = ReadUnitNames(Database(), m_strUnitNames);
    Fill(unitBox, m_strUnitNames, -1);
    BuildCommodityList();
}

void CVisaInventory::OnSetActive() {
    if (!TakeListsChanged()) return;
    unitBox.ResetContent(), commodityBox.ResetContent();
    itemTypeBox.SelectString("Goods");
    BuildCommodityList();
    m_nUnitCount = ReadUnitNames(Database(), m_strUnitNames);
    Fill(unitBox, m_strUnitNames, -1);
}

void CVisaInventory::FillFromRow(const std::string& row, bool byDescription) {
    if (byDescription) {
        if (!productCodeBox.SelectString(GetRecordField(row, 0))) return;
    } else if (!descriptionBox.SelectString(GetRecordField(row, 1))) {
        return;
    }
    if (!unitBox.SelectString(GetRecordField(row, 2))) return;
    unitCost = GetRecordField(row, 4).substr(0, 32);
    commodityBox.text = GetRecordField(row, 6).substr(0, 4);
    itemTypeBox.SelectString(GetRecordField(row, 5) == "Goods" ? "Goods" : "Services");
}

void CVisaInventory::OnSelectProductCode() {
    const std::string code = productCodeBox.Selected();
    if (code.empty() || productCodeBox.FindStringExact(code) < 0) return;
    std::string row;
    if (Database().FindRecord(code, row, kInventoryRows, 1)) FillFromRow(row, false);
}

void CVisaInventory::OnSelectDescription() {
    const std::string description = descriptionBox.Selected();
    if (description.empty() || descriptionBox.FindStringExact(description) < 0) return;
    std::string row;
    if (Database().FindRecord(description, row, kInventoryRows, 2)) FillFromRow(row, true);
}

bool CVisaInventory::CheckUnitCost() {
    const char* message = nullptr;
    int digitsAfter = -1;
    bool nonZero = false;
    for (char c : unitCost) {
        if ((c < '0' || c > '9') && c != '.') {
            message = "This field must be numeric only!";
            break;
        }
    }
    if (!message) {
        int points = 0;
        for (char c : unitCost) {
            if (c == '.') {
                ++points;
                digitsAfter = 0;
            } else {
                nonZero = nonZero || c != '0';
                if (digitsAfter >= 0) ++digitsAfter;
            }
        }
        if (points > 1)
            message = "This field can only have ONE decimal!";
        else if (!nonZero)
            message = "This field must have an amount greater than zero!";
        else if (digitsAfter > 4)
            message = "This field can only have up to 4 numbers after the decimal!";
    }
    if (!message) return true;
    StationMessageBox(message);
    unitCostFocused = true;
    return false;
}

void CVisaInventory::AfterChange() {
    DisableSheetCancel();
    commodityBox.text.clear(), productCodeBox.text.clear(), descriptionBox.text.clear();
    unitBox.text.clear(), unitCost.clear();
    itemTypeBox.SelectString("Goods");
    descriptionBox.ResetContent(), productCodeBox.ResetContent();
    m_strProductCodes.clear(), m_strDescriptions.clear();
    m_nInventoryCount = ReadInventoryLists(Database(), m_strProductCodes, m_strDescriptions);
    Fill(productCodeBox, m_strProductCodes, -1);
    Fill(descriptionBox, m_strDescriptions, -1);
}

void CVisaInventory::OnSave() {
    const std::string commodity = commodityBox.text.substr(0, 4);
    const std::string description = descriptionBox.text, unit = unitBox.text;
    const std::string code = productCodeBox.text;
    const std::string itemType = itemTypeBox.text.empty() ? "Goods" : itemTypeBox.text;
    if (commodity.empty() || description.empty() || unit.empty() || unitCost.empty() ||
        code.empty())
        return;
    if (!CheckUnitCost()) return;
    const std::string row = code + "\n" + description + "\n" + unit + "\nUOM\n" + unitCost + "\n" +
                            itemType + "\n" + commodity;
    const int position = productCodeBox.FindStringExact(code);
    CPurchaseDatabase& db = Database();
    std::string found;
    const bool byCode = db.FindRecord(code, found, kInventoryRows, 1);
    const bool byDescription = db.FindRecord(description, found, kInventoryRows, 2);
    bool ok;
    if (!byCode && !byDescription)
        ok = db.AddRecord(row, kInventoryRows);
    else
        ok = position >= 0 && db.EditRecord(position + 1, row, kInventoryRows);
    if (ok) AfterChange();
}

void CVisaInventory::OnDelete() {
    const int position = productCodeBox.FindStringExact(productCodeBox.text.substr(0, 32));
    if (position < 0) return;
    if (Database().DeleteRecord(position + 1, kInventoryRows)) AfterChange();
}

void CVisaInventory::OnClear() {
    unitBox.text.clear(), descriptionBox.text.clear(), commodityBox.text.clear();
    unitCost.clear(), productCodeBox.text.clear();
    itemTypeBox.SelectString("Goods");
}

// The unit-of-measure page.

void CUnitOfMeasure::OnInitDialog() {
    unitBox.ResetContent();
    if (m_nUnitCount == 0) {
        ReloadUnits();
        return;
    }
    for (int i = 0; i < m_nUnitCount; ++i)
        unitBox.entries.push_back(Cut32(GetRecordField(m_strUnitNames, i)));
}

void CUnitOfMeasure::FillList() {
    unitBox.ResetContent();
    m_nUnitCount = ReadUnitNames(Database(), m_strUnitNames);
    for (const std::string& name : ChoiceEntries(m_strUnitNames))
        unitBox.entries.push_back(Cut32(name));
}

void CUnitOfMeasure::ReloadUnits() {
    unitBox.text.clear(), alphaCode.clear(), numericCode.clear();
    FillList();
}

void CUnitOfMeasure::OnSelectUnit() {
    const std::string name = Cut32(unitBox.Selected());
    std::string row;
    if (name.empty() || !Database().FindRecord(name, row, kUnitRows)) return;
    alphaCode = GetRecordField(row, 1);
    numericCode = GetRecordField(row, 2);
}

void CUnitOfMeasure::OnClear() { unitBox.text.clear(), alphaCode.clear(), numericCode.clear(); }

void CUnitOfMeasure::AfterChange() {
    SetListsChanged();
    DisableSheetCancel();
    unitBox.text.clear(), alphaCode.clear(), numericCode.clear();
    FillList();
}

void CUnitOfMeasure::OnSave() {
    const std::string name = unitBox.text;
    if (name.empty() || alphaCode.size() != 3 || numericCode.size() != 3 ||
        !All(alphaCode, [](unsigned char c) { return std::isalpha(c) != 0; }) ||
        !All(numericCode, [](unsigned char c) { return std::isdigit(c) != 0; }))
        return;
    const std::string row = name + "\n" + alphaCode + "\n" + numericCode + "\n";
    const int entry = unitBox.FindStringExact(Cut32(name));
    std::string found;
    const bool inTable = Database().FindRecord(Cut32(name), found, kUnitRows);
    bool ok = false;
    if (!inTable && entry < 0)
        ok = Database().AddRecord(row, kUnitRows);
    else if (inTable && entry >= 0)
        ok = Database().EditRecord((unitBox.selection >= 0 ? unitBox.selection : entry) + 1, row,
                                   kUnitRows);
    if (ok) AfterChange();
}

void CUnitOfMeasure::OnDelete() {
    if (unitBox.selection < 0) return;
    deleteEnabled = false;
    if (Database().DeleteRecord(unitBox.selection + 1, kUnitRows)) AfterChange();
    deleteEnabled = true;
}

// The commodity-code page.

void CCommodityCode::FillList() {
    codeBox.ResetContent();
    CPurchaseDatabase& db = Database();
    const int count = db.GetRecordCount(kCommodityRows);
    std::string row;
    for (int n = 1; n <= count && db.GetRecord(n, row, kCommodityRows); ++n)
        codeBox.entries.push_back(Cut32(GetRecordField(row, 0)));
}

void CCommodityCode::OnInitDialog() {
    name.clear(), codeBox.text.clear();
    FillList();
    if (!codeBox.entries.empty()) codeBox.selection = 0, codeBox.text = codeBox.entries[0];
}

void CCommodityCode::OnSelectCode() {
    const std::string code = codeBox.Selected();
    std::string row;
    if (code.empty() || !Database().FindRecord(code, row, kCommodityRows)) return;
    name = GetRecordField(row, 1);
}

void CCommodityCode::OnClear() { name.clear(), codeBox.text.clear(); }

void CCommodityCode::AfterChange() {
    SetListsChanged();
    DisableSheetCancel();
    codeBox.text.clear(), name.clear();
    FillList();
}

void CCommodityCode::OnSave() {
    const std::string code = codeBox.text.substr(0, 4);
    if (code.empty() || name.empty()) return;
    const std::string row = code + "\n" + name;
    const int position = codeBox.FindStringExact(code);
    std::string found;
    const bool inTable = Database().FindRecord(code, found, kCommodityRows);
    bool ok = false;
    if (!inTable && position < 0)
        ok = Database().AddRecord(row, kCommodityRows);
    else if (inTable && position >= 0)
        ok = Database().EditRecord(position + 1, row, kCommodityRows);
    if (ok) AfterChange();
}

void CCommodityCode::OnDelete() {
    if (codeBox.selection < 0) return;
    codeBoxEnabled = false;
    if (Database().DeleteRecord(codeBox.selection + 1, kCommodityRows)) AfterChange();
    codeBoxEnabled = true;
}

InventorySheet::InventorySheet(CZOVgui32View* view, const std::string& productCodes,
                               const std::string& descriptions, const std::string& unitNames,
                               int inventoryCount, int unitCount) {
    inventory.m_strProductCodes = productCodes;
    inventory.m_strDescriptions = descriptions;
    inventory.m_strUnitNames = unitNames;
    inventory.m_nInventoryCount = inventoryCount;
    inventory.m_nUnitCount = unitCount;
    units.m_strUnitNames = unitNames;
    units.m_nUnitCount = unitCount;
    for (PurchasePage* page :
         {static_cast<PurchasePage*>(&inventory), static_cast<PurchasePage*>(&units),
          static_cast<PurchasePage*>(&codes)}) {
        page->view = view;
        page->sheet = this;
    }
}

}  // namespace station
