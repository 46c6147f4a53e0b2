#include "form/transaction_screens.h"

#include <algorithm>

#include "form/mnemonics.h"
#include "shell/main_frame.h"
#include "shell/station_strings.h"

namespace station {
namespace {

constexpr std::size_t kMenuTransmit = 3, kMenuTools = 5, kTransmitPosition = 9,
                      kToolsPosition = 11, kToolsFullCount = 13;

bool IsSeparatorAt(const FormMenu& menu, std::size_t at) {
    return at < menu.size() && menu[at].separator;
}

void RemoveCommand(FormMenu& menu, int id) {
    std::erase_if(menu, [id](const FormMenuItem& item) { return !item.separator && item.id == id; });
}

void InsertAt(FormMenu& menu, std::size_t at, FormMenuItem item) {
    menu.insert(menu.begin() + static_cast<std::ptrdiff_t>(std::min(at, menu.size())),
                std::move(item));
}

FormMenuItem Separator() {
    FormMenuItem item;
    item.separator = true;
    return item;
}

int ControlClassOfRow(const FieldTemplate& f) {
    switch (f.controlKind) {
        case 2:
        case 5:
            return CFieldDef::kClassNumberButton;
        case 3:
            return CFieldDef::kClassNumberCombo;
        case 4:
            return CFieldDef::kClassNumberStatic;
        default:
            return f.code == "CMc" || f.code == "VA2" || f.code == "E07"
                       ? CFieldDef::kClassNumberCombo
                       : CFieldDef::kClassNumberEdit;
    }
}

}  // namespace

TemplateQuery TemplateQueryFor(int listKind, const ScreenKeys& keys) {
    const char industry = keys[0];
    if (listKind == 1) return {'D', keys[2], 'R', 9};
    if (listKind == 2) return {'G', keys[3], 'R', 9};
    const bool level = industry >= '0' && industry <= '4';
    const bool purchase = level || industry == 'D' || industry == 'E' || industry == 'Q';
    return {'C', keys[1], purchase ? 'P' : industry, level ? industry - '0' : 9};
}

std::unique_ptr<CFieldDef> BuildFieldDef(const FieldTemplate& row, int listKind,
                                         const ScreenKeys& keys, bool taxInclusive) {
    auto f = std::make_unique<CFieldDef>();
    const std::string& code = row.code;
    f->m_strCode = code;
    f->m_nMaxLength = row.maxLength;
    if (code == "EXP") {
        f->m_strLabel = S(kExpiryLabel);
        f->m_nMaxLength = static_cast<short>(row.maxLength + 1);
    } else if (code == "AMT" && listKind == 0 && keys[0] == '2' && taxInclusive) {
        f->m_strLabel = "Total";
    } else {
        f->m_strLabel = row.label;
        FormatLabelText(f->m_strLabel);
        if (code == "VA2" || code == "Va2") f->m_strLabel += "%";
    }
    f->m_nValueKind = code == "004" ? 5 : row.valueKind;
    f->m_bRequired = row.required;
    f->m_nMinLength = row.minLength;
    f->m_strRestriction = row.restriction;
    bool display = row.display;
    if (listKind == 1 && code.rfind("00", 0) == 0 && code != "004") display = false;
    if (listKind == 2 && (code == "003" || code == "008" || code == "009")) display = false;
    f->m_bDisplay = display;
    f->m_nFieldIndex = row.fieldIndex;
    f->m_nControlClass = ControlClassOfRow(row);
    f->m_nValueHolderKind = f->m_nValueKind == 5 ? 1 : 0;
    f->m_nLabelX = row.labelX, f->m_nLabelY = row.labelY;
    f->m_nLabelWidth = row.labelWidth, f->m_nLabelHeight = row.labelHeight;
    f->m_nControlX = row.controlX, f->m_nControlY = row.controlY;
    f->m_nControlWidth = row.controlWidth, f->m_nControlHeight = row.controlHeight;
    auto shift = [&](int labelX, int labelWidth, int controlX, int controlWidth) {
        f->m_nLabelX += labelX, f->m_nLabelWidth += labelWidth;
        f->m_nControlX += controlX, f->m_nControlWidth += controlWidth;
    };
    if (code == "E07") {
        shift(-30, 0, -30, 120);
    } else if (code == "VA2") {
        shift(-20, 0, -20, 20);
    } else if (code == "EXP") {
        shift(-5, 10, 5, -5);
    } else if ((code == "CMO" || code == "Cmo" || code == "CMt") && listKind == 0 &&
               row.fieldIndex == 1) {
        shift(-5, 60, 55, -20);
        f->m_strLabel = code == "CMt" ? "Merch Order#/Purchase Id" : "Customer Order#";
    }
    return f;
}

void BuildScreenPageSet(CPageSet& set, int listKind, const ScreenKeys& keys, bool taxInclusive,
                        const std::vector<TransactionTemplate>& templates,
                        const std::map<std::string, std::string>& tabTexts, FormTabControl& tabs) {
    const TemplateQuery query = TemplateQueryFor(listKind, keys);
    set.m_arrTransactions.clear();
    set.m_cPaymentKind = query.paymentKind;
    set.m_cProcessorKey = query.processorKey;
    set.m_pTabCtrl = &tabs;
    std::vector<CTransactionDef*> shownPages;
    for (const TransactionTemplate& t : templates) {
        if (!t.display && t.code != "CE" && t.code != "BE") continue;
        auto page = std::make_unique<CTransactionDef>(&set);
        page->m_strName = t.name;
        FormatLabelText(page->m_strName);
        page->m_strCode = t.code;
        page->m_nFieldCount = t.fieldCount;
        page->m_strLayoutKey = t.layoutKey;
        page->m_bDisplay = t.display;
        page->m_bFollowUp = t.code == "CO" || t.code == "C2" || t.code == "CR" ||
                            t.code == "C5" || t.code == "CX";
        std::size_t nextFree = static_cast<std::size_t>(std::max(0, t.fieldCount));
        for (const FieldTemplate& row : t.fields) {
            const bool column = row.fieldIndex == kAppendFieldIndex;
            if (column && !t.display) continue;
            std::size_t at = row.fieldIndex;
            if (column) {
                while (nextFree < page->m_arrFields.size() && page->m_arrFields[nextFree])
                    ++nextFree;
                at = nextFree++;
            }
            if (page->m_arrFields.size() <= at) page->m_arrFields.resize(at + 1);
            page->m_arrFields[at] = BuildFieldDef(row, listKind, keys, taxInclusive);
        }
        if (t.display) {
            bool shared = false;
            for (CTransactionDef* earlier : shownPages)
                if (earlier->m_strLayoutKey == page->m_strLayoutKey) {
                    shared = page->SharePageOf(earlier);
                    break;
                }
            if (!shared) page->CreatePage();
            shownPages.push_back(page.get());
            page->m_nTabIndex = static_cast<int>(tabs.tabs.size());
            const auto text = tabTexts.find(t.name);
            tabs.tabs.emplace_back(text == tabTexts.end() ? t.name : text->second, page.get());
        }
        set.m_arrTransactions.push_back(std::move(page));
    }
    set.BuildColumnMaps();
}

void UpdateMenusForScreenKeys(std::vector<FormMenu>& menus, const ScreenKeys& keys,
                              std::vector<FormMenuItem>& popupMenu) {
    if (menus.size() > kMenuTransmit) {
        FormMenu& menu = menus[kMenuTransmit];
        if (keys[1] == 'A' || keys[1] == '9') {
            if (IsSeparatorAt(menu, kTransmitPosition)) {
                InsertAt(menu, kTransmitPosition,
                         {cmd::kRetrieveResponses, S(kRetrieveResponsesText), false, {}});
                InsertAt(menu, kTransmitPosition,
                         {cmd::kTransmitGroup, S(kTransmitGroupText), false, {}});
            }
        } else if (kTransmitPosition < menu.size() && !IsSeparatorAt(menu, kTransmitPosition)) {
            RemoveCommand(menu, cmd::kTransmitGroup);
            RemoveCommand(menu, cmd::kRetrieveResponses);
        }
    }
    if (menus.size() <= kMenuTools) return;
    FormMenu& menu = menus[kMenuTools];
    if (menu.size() > kToolsPosition) {
        menu.erase(menu.begin() + kToolsPosition);
        if (menu.size() > kToolsPosition) menu.erase(menu.begin() + kToolsPosition);
    }
    if (keys[1] == '4' && (keys[0] == 'P' || keys[0] == 'Q')) {
        if (menu.size() < kToolsFullCount) {
            InsertAt(menu, kToolsPosition, {cmd::kInventory, S(kInventoryText), false, {}});
            InsertAt(menu, kToolsPosition, Separator());
        }
    } else if (keys[1] == 'v' && keys[0] == '3') {
        if (popupMenu.empty())
            popupMenu = {{cmd::kInventory, S(kInventoryPopupText), false, {}},
                         {cmd::kCustomers, S(kCustomersText), false, {}}};
        std::string title = S(kInventoryText);
        while (!title.empty() && title.back() == '.') title.pop_back();
        InsertAt(menu, kToolsPosition, {0, title, false, popupMenu});
        InsertAt(menu, kToolsPosition, Separator());
    } else if (keys[1] == 'v' && keys[0] == '2') {
        InsertAt(menu, kToolsPosition, {cmd::kRateTable, S(kRateTableText), false, {}});
        InsertAt(menu, kToolsPosition, Separator());
    }
}

}  // namespace station
