#pragma once
// The transaction entry form without a toolkit: its entry fields in tab order, the two lists,
// the buttons and texts, and what happens at every keystroke. The wx view creates a control for
// each of these and mirrors them; tests drive the model directly.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "printer/page_device.h"
#include "ui/drawing.h"
#include "ui/print_setup.h"
#include "ui/window_model.h"

namespace orlen {

class CAuthDoc;
class CTransaction;

namespace entry {

// Control numbers. Some buttons share a number with an entry field: a look-up by number finds
// the field, the click comes from the button.
enum : int {
    kCardNumber = 1001, kExpiry = 1017, kAuthCode = 1019, kInitials = 1100, kDepartment = 1012,
    kDescription1 = 1005, kDescription2 = 1014, kDescription3 = 1015, kDescription4 = 1016,
    kAmount1 = 1033, kAmount2 = 1034, kAmount3 = 1035, kAmount4 = 1036, kSubtotal = 1042,
    kTax = 1037, kTip = 1038, kTotal = 1041, kInvoice = 1213, kCustomerCode = 1214,
    kAddress = 1218, kZip = 1219, kDriverState = 1220, kCheckNumber = 1222,
    kCategoryList = 1010, kTypeList = 1044, kAgencyText = 1215, kMerchantText = 1216,
    kStatusText = 1217,
};
// The buttons.
enum class Button { kTake, kSend, kEntryMode, kForceDuplicate, kVoid, kAuthorize, kRecord, kTaxBox };
inline constexpr int kButtonIds[] = {1013, 1012, 1014, 1015, 1081, 1017, 1018, 1019};

inline constexpr int kSlots = 21;

// An edit that knows its maximum length and which characters it takes: kinds 0 and 1 take
// anything, 2 to 4 only digits, "." and backspace, above 4 anything without a length check.
struct LimitEdit {
    int id = 0;
    int limit = 0;
    int kind = 1;
    bool readOnly = false;
    std::string text;
    std::size_t selStart = 0, selEnd = 0;  // the caret where they meet

    void SelectAll() {
        selStart = 0;
        selEnd = text.size();
    }
    void Replace(const std::string& with);
};

// A drop-down list of card categories (kind 0) or transaction types (kind 1).
struct FieldCombo {
    int kind = 0;
    bool enabled = true;
    std::vector<std::pair<std::string, int>> items;  // text, item data
    int selection = -1;

    int SelectedData() const { return selection < 0 ? 0 : items[std::size_t(selection)].second; }
    void Fill();
    bool SelectByData(int value);
    void RemoveByData(int value, bool keep);
    void Setup(int listKind, const CTransaction* transaction);
};

// One print or preview request as the print command prepares it.
struct PrintInfo {
    bool direct = false;  // printed without asking, whatever the settings say
    bool preview = false;
    bool showDialog = false;
    ui::PrintSetup setup;
};

struct ButtonState {
    bool enabled = true, checked = false, visible = true;
};

// What the model asks of its window.
class TrxViewHost {
  public:
    virtual ~TrxViewHost() = default;
    virtual void Repaint() {}
    virtual void FieldsChanged() {}  // controls made or destroyed
    virtual void CloseFrame() {}
    // The print dialog on the setup; false on Cancel.
    virtual bool AskPrint(ui::PrintSetup& /*setup*/) { return true; }
    virtual void ShowPreview(ui::PrintPreview /*preview*/) {}
    // OK (true) or Cancel.
    virtual bool Confirm(const std::string& /*text*/) { return true; }
};

}  // namespace entry

class CTrxView {
  public:
    explicit CTrxView(CAuthDoc* document = nullptr, entry::TrxViewHost* host = nullptr);
    ~CTrxView();
    CTrxView(const CTrxView&) = delete;
    CTrxView& operator=(const CTrxView&) = delete;

    // Owned from here on.
    void SetTransaction(CTransaction* transaction);
    CTransaction* Transaction() const { return transaction_.get(); }
    CAuthDoc* Document() const { return document_; }
    void SetHost(entry::TrxViewHost* host) { host_ = host; }

    void UpdateFields();
    // False when an amount was malformed: reported, the focus on that field.
    bool UpdateTransaction();
    std::int16_t UpdateStatus();
    void EnableControls(std::int16_t code);
    void RecalcDisplay();
    void UpdateTitle();
    bool ForceAuthOnly();
    void OnFieldChanged();
    void FocusFirstField();
    void FocusNextField();
    void FocusPreviousField();
    void FocusAmountCycle();  // Ctrl+Space
    void CloseFrame();

    // Commands. Authorize runs the agency's script over a new hub line; the reply fills the form.
    void OnAuthorize();
    void OnVoid();
    void OnTax();
    // Stores the transaction: a new one is added and the form starts the next, a stored one is
    // updated and its window closes.
    void OnRecord();

    // Receipt printing: the Print and Print Preview commands. A standard printer prints one page
    // per copy; a serial receipt printer prints every copy at once and no page job starts.
    void OnFilePrint(bool preview = false, bool direct = false);
    // False when no page job follows (a serial printer printed, or the dialog was cancelled).
    bool OnPreparePrinting(entry::PrintInfo& info);
    void OnPrint(printer::PageDevice& device, int page);

    // The form behind the controls for line height h in a client area of the size given.
    ui::Drawing Paint(int h, int width, int height);
    // The address and zip fields and box: a card not present whose agency asks for them.
    bool NeedsAddressVerification() const;

    // Keystrokes. PreTranslateChar first (true: consumed by the swipe capture); then the focused
    // control's handler, which forwards what it takes to the view's OnChar.
    bool PreTranslateChar(unsigned char c);
    void KeyChar(unsigned char c);
    void OnChar(unsigned char c);
    // The field lost the focus: an amount is rewritten with two decimals.
    void AmountLostFocus(int id);
    // A selection change in the category or type list.
    void OnListChanged(int listId, int index);
    // The clipboard's Paste on the focused field; false when it did not fit.
    bool Paste(const std::string& text);

    // State for the window and tests.
    entry::LimitEdit* Field(int id);
    const entry::LimitEdit* Field(int id) const;
    bool HasField(int id) const { return Field(id) != nullptr; }
    // The id in each tab slot (0 while the slot is empty).
    std::array<int, entry::kSlots> Slots() const;
    entry::FieldCombo& Categories() { return categories_; }
    entry::FieldCombo& Types() { return types_; }
    entry::ButtonState& ButtonOf(entry::Button b) { return buttons_[std::size_t(b)]; }
    const std::string& StatusText() const { return statusText_; }
    const std::string& AgencyText() const { return agencyText_; }
    const std::string& MerchantText() const { return merchantText_; }
    const std::string& Title() const { return title_; }
    int Focus() const { return focus_; }  // a field's id, a list's id, or 0
    void SetFocus(int id);
    bool modified = false;  // unrecorded changes

  private:
    bool Editable() const;
    bool AutomaticReceipt() const;
    void FieldChar(entry::LimitEdit& field, unsigned char c);
    void ApplyCapturedSwipe();
    void AfterSwipe();
    void MakeField(int id, int limit, int kind);
    void DestroyField(int id);
    void SetFieldText(int id, const std::string& text);

    CAuthDoc* document_;
    entry::TrxViewHost* host_;
    std::unique_ptr<CTransaction> transaction_;
    std::map<int, entry::LimitEdit> fields_;
    bool expiryInTabOrder_ = true;
    entry::FieldCombo categories_, types_;
    std::array<entry::ButtonState, 8> buttons_{};
    std::string statusText_, agencyText_, merchantText_, title_;
    int focus_ = 0;
};

// Where a new transaction frame goes: its rectangle, unless its lower right corner falls outside
// the main window's, then (4, 4)-(616, 364); 22 lines of the font high.
ui::Rect PlaceTransactionFrame(ui::Rect frame, ui::Rect main, int fontHeight);

}  // namespace orlen
