#pragma once
// The page window of a transaction type: the controls listed from the page's field
// definitions, how they are enabled, cleared, filtered while the clerk types, exchanged with the
// field values and scrolled. The wx page window shows what this holds.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/field_exchange.h"
#include "common/screen_templates.h"
#include "form/amounts.h"
#include "form/dlg_template_builder.h"

namespace station {

class TransactionFormView;
class CZOVgui32View;
struct CListTransaction;

inline constexpr const char* kShortAccountText =
    "ACCOUNT field should contain at least 6 characters !";
inline constexpr const char* kConvertedFrom = "Converted From : ";

inline constexpr unsigned kLineItemsCaption = 15050, kAccountCheckCaption = 15051,
                          kDateFormatMdy = 11399, kDateFormatYmd = 11400;
inline constexpr const char* kInvalidCharacters = "Invalid character(s) !";
inline constexpr int kScrollLine = 30, kExpiryMessageLength = 8, kAccountLabelShift = 20;
// Notification codes of the filter tables and their actions.
inline constexpr int kEnChange = 0x300, kCbnSelChange = 1, kCbnEditChange = 5,
                     kCbnSelEndCancel = 10;
inline constexpr int kActionEdit = 1, kActionCustomer = 2, kActionComboText = 3,
                     kActionCustomerCancel = 4;
// Exchange kinds.
inline constexpr int kExchangeNone = 0, kExchangeText = 1, kExchangeAmount = 3,
                     kExchangeAmountOrBlank = 5, kExchangeRate = 6;
// Vertical scroll codes.
inline constexpr int kSbLineUp = 0, kSbLineDown = 1, kSbPageUp = 2, kSbPageDown = 3,
                     kSbThumbPosition = 4, kSbThumbTrack = 5, kSbTop = 6, kSbBottom = 7;

// One control of the page window as the logic sees it.
struct PageControl : ui::CEditText {
    int id = 0;
    std::uint16_t classAtom = 0;
    std::string text;
    bool enabled = true, visible = true, checked = false;
    std::size_t limit = 0;  // the most characters the clerk can type; 0: no limit
    std::vector<std::string> entries;
    int selected = -1;
    int repaints = 0;
    std::size_t selectionStart = 0, selectionEnd = 0;
    std::string GetWindowText() const override { return text; }
    void SetWindowText(const std::string& value) override { text = value; }
    // What typing leaves in the control.
    void Type(const std::string& typed) {
        text += typed;
        if (limit && text.size() > limit) text.resize(limit);
    }
    void UpdateWindow() override { ++repaints; }
};

// The exchange of one field: its kind, value and filters, and its controls.
struct PageField {
    CFieldDef* def = nullptr;
    int labelId = 0, controlId = 0;
    int exchangeKind = kExchangeNone;
    std::string text;
    Cents amount = 0;
    std::vector<std::pair<int, int>> filters;
    std::string messageLabel;  // the label messages use
};

class CTransEntryDlg : public DlgItemSource {
  public:
    CTransEntryDlg(CTransactionDef& page, TransactionFormView* view);

    int BuildControlList(CDlgTemplateBuilder& builder) override;
    bool OnInitDialog();
    void ShowPage(bool show, CTransactionDef* page = nullptr);
    void ClearFields();
    void OnVScroll(int code, int position = 0);
    void DoVScroll(int code, int position = 0) { OnVScroll(code, position); }
    // A notification of a control; false when no filter of the field takes it.
    bool OnCommand(int controlId, int notification);
    // The data exchange; false when a field refused its value (the focus is on it).
    bool DoDataExchange(bool save);
    void FillClerkCombo();
    void FillVatCombo();
    void FillCustomerCombo();
    void FillCustomerDropDown(PageField& field);
    void ShowAddressFields(bool show);
    void OnShowCustomerId(int controlId);
    // The request text of the page with every check and question; false (after telling the
    // clerk) when it must not be sent.
    bool BuildRequest(std::string& request);
    static bool IsRequiredForCard(const std::string& cardName, const std::string& cardLetters,
                                  const std::string& restriction);
    bool SplitMicrLine();
    // Swipes, stored transactions, the account check and purchase-card amounts.
    void FillFromSwipe(int swipeType, int listKind);
    void LoadRecord(int mode, const CListTransaction& stored);
    void OnCheckAccount();
    void OnLineItems();
    void RecalcTotals();

    PageControl* Control(int id);
    PageField* FieldOfControl(int controlId);
    PageField* FieldByCode(const std::string& code);

    CTransactionDef* m_pPage;
    TransactionFormView* m_pView;
    int m_nContentBottom = 0, m_nContentHeight = 0, m_nScrollLimit = 0, m_nScrollPos = 0;
    bool m_bHasScrollBar = false;
    bool m_bAccountCheck = false, m_bLineItems = false, m_bVatTotal = false;
    int m_nAccountCheckId = 0, m_nAccountFieldId = 0, m_nLineItemId = 0;
    int m_nTotalLabelId = 0, m_nTotalId = 0;
    Cents m_total = 0;
    std::map<std::string, int> m_mapIdByCode;
    std::string m_strCustomerId, m_strRawTrack, m_strSwipedAccount, m_strDebitTrack;
    bool m_bConverted = false, m_bInitialised = false, m_bShared = false;
    bool m_bVisible = false, m_bEnabled = false;
    int focusedId = 0, beeps = 0;
    std::vector<PageField> fields;
    std::map<int, PageControl> controls;
    std::vector<ui::DialogItem> items;
    // The description the page window is created from.
    ui::DialogDescription description;
    // Pixels of a height in dialog units (the wx window sets the display's own conversion).
    std::function<int(int units)> dialogUnitsToPixelsY = [](int units) {
        return (units * 13 + 4) / 8;
    };
    // Message 1175 posted to this window.
    std::vector<int> postedCustomerIds;

  private:
    // The steps of BuildRequest; false when the request must not be sent.
    struct RequestBuild;
    bool FetchPinPadKeys(RequestBuild& b);
    // The request value of one field (the focus on it when it is refused).
    bool FieldValue(RequestBuild& b, const CFieldDef* def, PageField* field, PageControl* control,
                    std::string& value);
    bool FinishDebitRequest(RequestBuild& b, std::string& request);
    bool CheckCreditRequest(RequestBuild& b, const std::string& request);
    // The focus goes to the control; false.
    bool Refuse(int controlId);
    // The view as the shell's view (null without one).
    CZOVgui32View* BaseView() const;
    bool EnabledAsLabel(const PageField& field);
    bool EnabledByRule(const PageField& field, const std::string& cardLetters);
    void ApplyVatTotalRule();
    void ApplyPurchaseCardState(const std::string& account);
    int NextFieldId();
    void FilterText(PageControl& control);
    bool CheckNumber(PageField& field, PageControl& control);
    bool IsNumberField(const PageField& field) const;
};

}  // namespace station
