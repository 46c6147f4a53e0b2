#pragma once
// The form's screens built from the four screen keys: page sets from the template database,
// one field definition per template row under the station's fixed field rules, the tab
// controls and the menu commands that depend on the keys.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/screen_templates.h"
#include "shell/station_view.h"

namespace station {

inline constexpr unsigned kExpiryLabel = 15052, kTransmitGroupText = 15011,
                          kRetrieveResponsesText = 15012, kInventoryText = 15063,
                          kInventoryPopupText = 15064, kCustomersText = 15065,
                          kRateTableText = 15073;
inline constexpr int kTabCredit = 6405, kTabDebit = 6406, kTabCheck = 6407,
                     kTabInstallments = 6408;

// A tab control of the form: one tab per shown page.
struct FormTabControl {
    int id = 0;
    std::vector<std::pair<std::string, CTransactionDef*>> tabs;
    int selected = -1;
    bool visible = false, enabled = false;
    static FormTabControl WithId(int id) {
        FormTabControl tabs;
        tabs.id = id;
        return tabs;
    }
};

// The menus of the frame's menu bar as the form changes them.
struct FormMenuItem {
    int id = 0;
    std::string text;
    bool separator = false;
    std::vector<FormMenuItem> popup;
};
using FormMenu = std::vector<FormMenuItem>;

// The template query of a list kind (0 credit, 1 debit, 2 check guarantee) for the keys.
struct TemplateQuery {
    char paymentKind, processorKey, industryKey;
    int level;
};
TemplateQuery TemplateQueryFor(int listKind, const ScreenKeys& keys);

// One template row under the field rules; taxInclusive is the set file's tax-inclusive mode.
std::unique_ptr<CFieldDef> BuildFieldDef(const FieldTemplate& row, int listKind,
                                         const ScreenKeys& keys, bool taxInclusive);

// The page set of a list kind: shown templates become tabbed pages, hidden "CE" and "BE"
// templates hidden pages, other hidden ones nothing. tabTexts maps template names to tab texts.
void BuildScreenPageSet(CPageSet& set, int listKind, const ScreenKeys& keys, bool taxInclusive,
                        const std::vector<TransactionTemplate>& templates,
                        const std::map<std::string, std::string>& tabTexts, FormTabControl& tabs);

// Menus 3 and 5 of the bar; popupMenu is the frame's inventory popup, made once.
void UpdateMenusForScreenKeys(std::vector<FormMenu>& menus, const ScreenKeys& keys,
                              std::vector<FormMenuItem>& popupMenu);

}  // namespace station
