#include "entry/trx_view.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "agency/agency.h"
#include "base/platform.h"
#include "client_batch.h"
#include "client_strings.h"
#include "hub_line_connection.h"
#include "net/ui_loop.h"
#include "shared/hub_socket.h"
#include "entry/auth_doc.h"
#include "packet/items.h"
#include "setup/batch.h"
#include "setup/workstation.h"
#include "shared/field_exchange.h"
#include "shared/program_strings.h"
#include "shared/swipe_capture.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "win32/program_folder.h"

namespace orlen {

using namespace entry;

namespace {

constexpr std::size_t kSerTaxRate = 460, kMerName = 9, kMerNameSlot = 31, kMerCity = 101,
                      kMerCitySlot = 26, kMerState = 127, kMerStateSlot = 3, kMerZip = 130,
                      kMerZipSlot = 10;
constexpr std::size_t kSerConfirmVoid = 37;
constexpr std::uint16_t kNotPresentNeedsData = 0x0080;
constexpr std::size_t kIssuerVoidOption = 20;

// Tab slots: the fixed fields and the four that come and go.
constexpr std::array<int, kSlots> kSlotIds = {
    kCardNumber, kDriverState, kCheckNumber, kExpiry, kAuthCode, kInitials, kDepartment,
    kInvoice, kCustomerCode, kDescription1, kAmount1, kDescription2, kAmount2, kDescription3,
    kAmount3, kDescription4, kAmount4, kTax, kTip, kAddress, kZip};

constexpr int kAmountIds[] = {kAmount1, kAmount2, kAmount3, kAmount4};
constexpr int kDescriptionIds[] = {kDescription1, kDescription2, kDescription3, kDescription4};

void RefuseBeep() { win32::tone_beep(200, 200); }

std::string Text(const CTransaction& t, std::size_t offset, std::size_t slot) {
    return std::string(reinterpret_cast<const char*>(t.record + offset + 1),
                       t.TextLength(offset, slot));
}

void StoreText(CTransaction& t, std::size_t offset, std::size_t slot, const std::string& text,
               std::size_t width) {
    const std::string cut = text.substr(0, width);
    t.SetText(offset, slot, cut.data(), cut.size());
}

std::string Money(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The longest leading decimal number of at most 32 characters; 0 for none.
double LeadingNumber(const std::string& text) {
    const std::string cut = text.substr(0, 32);
    return std::strtod(cut.c_str(), nullptr);
}

// A transaction item's text as the scripts see it.
std::string ItemOf(const CTransaction& t, std::uint16_t item) {
    const ItemDescriptor* d = FindItemDescriptor(item);
    if (d == nullptr) return {};
    ItemRef ref{d, const_cast<Byte*>(t.record) + d->offset};
    ItemText text;
    FormatItemValue(ref, 0, text);
    return std::string(text.chars, text.length);
}
constexpr std::uint16_t kAvsTextItem = 0x0805, kAvsCodeItem = 0x0812;

std::string PString(const Byte* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// The form's own exchange over the model's fields.
class ViewExchange : public FieldExchange {
  public:
    explicit ViewExchange(CTrxView& view) : view_(view) {}
    bool Saving() const override { return true; }
    std::string ControlText(int control) override {
        const LimitEdit* f = view_.Field(control);
        return f ? f->text : std::string();
    }
    void SetControlText(int control, const std::string& text) override {
        if (LimitEdit* f = view_.Field(control)) f->text = text;
    }
    void Fail(int control) override {
        view_.SetFocus(control);
        if (LimitEdit* f = view_.Field(control)) f->SelectAll();
    }

  private:
    CTrxView& view_;
};

}  // namespace

void LimitEdit::Replace(const std::string& with) {
    const std::size_t a = std::min(selStart, selEnd), b = std::min(std::max(selStart, selEnd), text.size());
    text.replace(std::min(a, text.size()), b - std::min(a, text.size()), with);
    selStart = selEnd = std::min(a, text.size()) + with.size();
}

void FieldCombo::Fill() {
    items.clear();
    selection = -1;
    const unsigned first = kind == 0 ? 2101 : 2201;
    const int count = kind == 0 ? 6 : 5;
    for (int i = 0; i < count; ++i) items.emplace_back(ClientString(first + unsigned(i)), i + 1);
}

bool FieldCombo::SelectByData(int value) {
    for (int i = int(items.size()) - 1; i >= 0; --i)
        if (items[std::size_t(i)].second == value) {
            selection = i;
            return true;
        }
    return false;
}

void FieldCombo::RemoveByData(int value, bool keep) {
    if (keep) return;
    for (int i = int(items.size()) - 1; i >= 0; --i)
        if (items[std::size_t(i)].second == value) {
            if (selection == i) selection = -1;
            else if (selection > i) --selection;
            items.erase(items.begin() + i);
            return;
        }
}

void FieldCombo::Setup(int listKind, const CTransaction* transaction) {
    kind = listKind;
    const int remembered = SelectedData();
    Fill();
    if (kind == 0) {
        const CAgency* primary = PrimaryAgency();
        auto offers = [&](std::size_t issuerWord) { return primary && primary->Word(issuerWord) != 0; };
        RemoveByData(kCategoryDebit, offers(kAgencyDebitIssuer));
        RemoveByData(kCategoryLicense, offers(kAgencyLicenseIssuer));
        RemoveByData(kCategoryMicr, offers(kAgencyMicrIssuer));
    } else {
        const Byte* services =
            transaction && transaction->workStation ? transaction->workStation->ServicesRecord() : nullptr;
        for (std::int16_t t = 1; t <= 5; ++t)
            RemoveByData(t, !transaction || CTransaction::IsTypeAllowed(transaction, t, services));
    }
    SelectByData(remembered);
}

CTrxView::CTrxView(CAuthDoc* document, TrxViewHost* host) : document_(document), host_(host) {
    // The fields created with the view, in tab order, then the two totals.
    MakeField(kCardNumber, 30, 3);
    MakeField(kExpiry, 6, 3);
    MakeField(kAuthCode, 6, 1);
    MakeField(kInitials, 3, 1);
    MakeField(kDepartment, 5, 1);
    MakeField(kInvoice, 12, 1);
    MakeField(kCustomerCode, 17, 1);
    for (int i = 0; i < 4; ++i) {
        MakeField(kDescriptionIds[i], 31, 1);
        MakeField(kAmountIds[i], 12, 4);
    }
    MakeField(kTax, 12, 4);
    MakeField(kTip, 12, 4);
    MakeField(kSubtotal, 0, 1);
    MakeField(kTotal, 0, 1);
    fields_[kSubtotal].readOnly = fields_[kTotal].readOnly = true;
    categories_.Setup(0, nullptr);
    types_.Setup(1, nullptr);
    ButtonOf(Button::kRecord).visible = false;
    ButtonOf(Button::kTaxBox).checked = true;
    agencyText_ = "Agency";
    if (document_) document_->AddView(this);
}

CTrxView::~CTrxView() {
    if (document_) document_->RemoveView(this);
}

void CTrxView::SetTransaction(CTransaction* transaction) {
    transaction_.reset(transaction);
    merchantText_.clear();
    if (transaction && transaction->workStation) {
        if (const Byte* m = transaction->workStation->MerchantRecord()) {
            auto field = [&](std::size_t offset, std::size_t slot) {
                const Byte n = m[offset] < slot ? m[offset] : Byte(slot - 1);
                return std::string(reinterpret_cast<const char*>(m + offset + 1), n);
            };
            merchantText_ = field(kMerName, kMerNameSlot) + "\n" + field(kMerCity, kMerCitySlot) +
                            ",  " + field(kMerState, kMerStateSlot) + "  " +
                            field(kMerZip, kMerZipSlot);
        }
    }
}

LimitEdit* CTrxView::Field(int id) {
    auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : &it->second;
}
const LimitEdit* CTrxView::Field(int id) const {
    auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : &it->second;
}

std::array<int, kSlots> CTrxView::Slots() const {
    std::array<int, kSlots> slots{};
    for (int i = 0; i < kSlots; ++i) {
        const int id = kSlotIds[std::size_t(i)];
        if (HasField(id) && (id != kExpiry || expiryInTabOrder_)) slots[std::size_t(i)] = id;
    }
    return slots;
}

void CTrxView::SetFocus(int id) { focus_ = id; }

void CTrxView::MakeField(int id, int limit, int kind) {
    if (HasField(id)) return;
    LimitEdit& f = fields_[id];
    f.id = id;
    f.limit = limit;
    f.kind = kind;
}

void CTrxView::DestroyField(int id) {
    if (fields_.erase(id) && focus_ == id) focus_ = 0;
}

void CTrxView::SetFieldText(int id, const std::string& text) {
    if (LimitEdit* f = Field(id)) {
        f->text = text;
        f->selStart = f->selEnd = text.size();
    }
}

bool CTrxView::Editable() const { return transaction_ && transaction_->IsEditable(); }

void CTrxView::UpdateFields() {
    if (!transaction_) return;
    CTransaction& t = *transaction_;
    SetFieldText(kCardNumber, Text(t, txn::kAccount, txn::kAccountSlot));
    SetFieldText(kExpiry, Text(t, txn::kExpiry, txn::kExpirySlot));
    SetFieldText(kAuthCode, Text(t, txn::kApprovalCode, txn::kApprovalCodeSlot));
    categories_.SelectByData(t.Field16(txn::kCategory));
    types_.Setup(1, &t);
    types_.SelectByData(t.Field16(txn::kType));
    SetFieldText(kInitials, Text(t, txn::kClerk, txn::kClerkSlot));
    SetFieldText(kDepartment, Text(t, txn::kDepartment, txn::kDepartmentSlot));
    for (int i = 0; i < 4; ++i) {
        const std::size_t line = txn::kLineStride * std::size_t(i);
        SetFieldText(kDescriptionIds[i], Text(t, txn::kLineDescription + line, txn::kLineDescriptionSlot));
        SetFieldText(kAmountIds[i], Money(t.Amount(txn::kLineAmount + line)));
    }
    SetFieldText(kInvoice, Text(t, txn::kInvoice, txn::kInvoiceSlot));
    SetFieldText(kCustomerCode, Text(t, txn::kCustomerCode, txn::kCustomerCodeSlot));
    SetFieldText(kTip, Money(t.Amount(txn::kTip)));
    SetFieldText(kTax, Money(t.Amount(txn::kTax)));
    SetFieldText(kAddress, Text(t, txn::kStreet, txn::kStreetSlot));
    SetFieldText(kZip, Text(t, txn::kZip, txn::kZipSlot));
    SetFieldText(kDriverState, Text(t, txn::kState, txn::kStateSlot));
    SetFieldText(kCheckNumber, std::to_string(t.value));
    ButtonOf(Button::kTaxBox).checked = (t.record[txn::kFlags] & txn::kFlagApplyTax) != 0;
    EnableControls(UpdateStatus());
    RecalcDisplay();
    UpdateTitle();
}

bool CTrxView::UpdateTransaction() {
    if (!transaction_) return true;
    CTransaction& t = *transaction_;
    auto text = [&](int id) {
        const LimitEdit* f = Field(id);
        return f ? f->text : std::string();
    };
    StoreText(t, txn::kAccount, txn::kAccountSlot, text(kCardNumber), 30);
    StoreText(t, txn::kExpiry, txn::kExpirySlot, text(kExpiry), 6);
    StoreText(t, txn::kApprovalCode, txn::kApprovalCodeSlot, text(kAuthCode), 6);
    StoreText(t, txn::kClerk, txn::kClerkSlot, text(kInitials), 3);
    StoreText(t, txn::kDepartment, txn::kDepartmentSlot, text(kDepartment), 5);
    for (int i = 0; i < 4; ++i)
        StoreText(t, txn::kLineDescription + txn::kLineStride * std::size_t(i),
                  txn::kLineDescriptionSlot, text(kDescriptionIds[i]), 24);
    StoreText(t, txn::kInvoice, txn::kInvoiceSlot, text(kInvoice), 12);
    StoreText(t, txn::kCustomerCode, txn::kCustomerCodeSlot, text(kCustomerCode), 17);
    if (HasField(kAddress)) StoreText(t, txn::kStreet, txn::kStreetSlot, text(kAddress), 20);
    if (HasField(kZip)) StoreText(t, txn::kZip, txn::kZipSlot, text(kZip), 9);
    if (HasField(kDriverState)) StoreText(t, txn::kState, txn::kStateSlot, text(kDriverState), 2);
    if (HasField(kCheckNumber)) t.value = std::uint32_t(std::strtoul(text(kCheckNumber).c_str(), nullptr, 10));
    if (categories_.selection >= 0) t.SetField16(txn::kCategory, std::int16_t(categories_.SelectedData()));
    if (types_.selection >= 0) t.SetField16(txn::kType, std::int16_t(types_.SelectedData()));
    ViewExchange dx(*this);
    for (int i = 0; i < 4; ++i) {
        double v = 0;
        if (!DDX_DollarAmount(dx, kAmountIds[i], v)) return false;
        t.SetAmount(txn::kLineAmount + txn::kLineStride * std::size_t(i), v);
    }
    for (auto [id, offset] : {std::pair{kTip, txn::kTip}, {kTax, txn::kTax}, {kTotal, txn::kTotal}}) {
        double v = 0;
        if (!DDX_DollarAmount(dx, id, v)) return false;
        t.SetAmount(offset, v);
    }
    t.record[txn::kDuplicate + 1] = ButtonOf(Button::kForceDuplicate).checked ? 1 : 0;
    if (ButtonOf(Button::kSend).checked) t.record[txn::kPresence] = 2;
    if (ButtonOf(Button::kTake).checked) t.record[txn::kPresence] = 1;
    if (ButtonOf(Button::kTaxBox).checked) t.record[txn::kFlags] |= txn::kFlagApplyTax;
    else t.record[txn::kFlags] &= Byte(~txn::kFlagApplyTax);
    return true;
}

std::int16_t CTrxView::UpdateStatus() {
    if (!transaction_) return 0;
    CTransaction& t = *transaction_;
    std::int16_t code = 0;
    std::string text;
    const std::int16_t status = t.Field16(txn::kStatus);
    if (status == kStatusPending || status == kStatusError) {
        code = std::int16_t(t.Validate());
        if (code != 0) {
            Byte message[256];
            LoadIndexedString(message, 402, code);
            text = PString(message);
        } else {
            text = Text(t, txn::kResponse, txn::kResponseSlot);
        }
    } else {
        if (t.IsApproved() && (t.record[txn::kStreet] || t.record[txn::kZip])) {
            const std::string avsCode = ItemOf(t, kAvsCodeItem);
            std::string avs = ItemOf(t, kAvsTextItem);
            if (avs.empty() && avsCode.find_first_not_of(' ') != std::string::npos)
                avs = "AVS Response-" + avsCode;
            if (!avs.empty()) text = avs + "\r\n";
        }
        text += Text(t, txn::kResponse, txn::kResponseSlot);
    }
    statusText_ = text.substr(0, 255);
    t.ResolveIssuer();
    agencyText_.clear();
    if (t.agency) {
        Byte name[256];
        t.agency->GetName(name);
        agencyText_ = PString(name);
    }
    return code;
}

bool CTrxView::NeedsAddressVerification() const {
    const CTransaction* t = transaction_.get();
    return t && t->record[txn::kPresence] == 2 && t->agency &&
           (t->agency->Options() & kNotPresentNeedsData);
}

void CTrxView::EnableControls(std::int16_t code) {
    if (!transaction_) return;
    CTransaction& t = *transaction_;
    const bool e = t.IsEditable();
    const bool w = e && t.Field16(txn::kType) != kTypeVoid;
    const bool a = e && code == 0;
    const std::int16_t category = t.Field16(txn::kCategory);
    const Byte* services = t.workStation ? t.workStation->ServicesRecord() : nullptr;
    double taxRate = 0;
    if (services) std::memcpy(&taxRate, services + kSerTaxRate, sizeof taxRate);

    bool changed = false;
    // Rule 10: the address box while the agency asks for it of a card not present.
    const bool needsAvs = NeedsAddressVerification();
    if (needsAvs) {
        changed |= !HasField(kAddress) || !HasField(kZip);
        MakeField(kAddress, 20, 0);
        MakeField(kZip, 9, 0);
    } else {
        changed |= HasField(kAddress) || HasField(kZip);
        DestroyField(kAddress);
        DestroyField(kZip);
    }
    // Rule 11: the check categories.
    fields_[kCardNumber].kind = 3;
    fields_[kExpiry].limit = 6;
    fields_[kExpiry].kind = 3;
    expiryInTabOrder_ = true;
    if (category == kCategoryMicr || category == kCategoryLicense) {
        fields_[kCardNumber].kind = 0;
        changed |= !HasField(kCheckNumber);
        MakeField(kCheckNumber, 6, 0);
        if (category == kCategoryMicr) {
            changed |= HasField(kDriverState);
            DestroyField(kDriverState);
            expiryInTabOrder_ = false;
        } else {
            changed |= !HasField(kDriverState);
            MakeField(kDriverState, 2, 0);
        }
    } else {
        changed |= HasField(kCheckNumber) || HasField(kDriverState);
        DestroyField(kCheckNumber);
        DestroyField(kDriverState);
    }
    // Rule 1.
    for (auto& [id, f] : fields_)
        f.readOnly = !w || id == kSubtotal || id == kTotal || (id == kAuthCode && t.Field16(txn::kType) != kTypePost);
    categories_.enabled = w;
    types_.enabled = t.IsEditableOrOpenAuth();
    ButtonOf(Button::kEntryMode).enabled = t.record[txn::kTrack] == 0;
    ButtonOf(Button::kTaxBox).enabled = w && taxRate != 0;
    ButtonOf(Button::kRecord).enabled = a && category != kCategoryDebit;
    ButtonOf(Button::kAuthorize).enabled = a && t.CanAuthorize();
    ButtonOf(Button::kVoid).enabled = t.IsVoidable() && t.IssuerValue(kIssuerVoidOption, 1) != 0;
    ButtonOf(Button::kForceDuplicate).checked = t.record[txn::kDuplicate + 1] != 0;
    ButtonOf(Button::kForceDuplicate).enabled = t.record[txn::kDuplicate] != 0;
    ButtonOf(Button::kSend).checked = t.record[txn::kPresence] == 2;
    ButtonOf(Button::kTake).checked = t.record[txn::kPresence] == 1;
    if (changed && host_) host_->FieldsChanged();
}

void CTrxView::RecalcDisplay() {
    double subtotal = 0;
    for (int id : kAmountIds) subtotal += LeadingNumber(Field(id)->text);
    if (Editable() && (transaction_->record[txn::kFlags] & txn::kFlagApplyTax)) {
        double rate = 0;
        const Byte* services = transaction_->workStation ? transaction_->workStation->ServicesRecord() : nullptr;
        if (services) std::memcpy(&rate, services + kSerTaxRate, sizeof rate);
        SetFieldText(kTax, Money(subtotal * rate));
    }
    const double tax = LeadingNumber(Field(kTax)->text);
    const double total = subtotal + LeadingNumber(Field(kTip)->text) + tax;
    SetFieldText(kSubtotal, Money(subtotal));
    SetFieldText(kTotal, Money(total));
}

void CTrxView::UpdateTitle() {
    if (!transaction_) return;
    const std::int16_t batch = transaction_->Field16(txn::kBatchNumber);
    const std::int16_t item = transaction_->Field16(txn::kItemNumber);
    title_ = ClientString(146) + (batch ? std::to_string(batch) : ClientString(149)) +
             ClientString(148) + (item ? std::to_string(item) : ClientString(149));
}

bool CTrxView::ForceAuthOnly() {
    CTransaction& t = *transaction_;
    if (t.TextLength(txn::kAccount, txn::kAccountSlot) >= 6 && !t.IsDepositCard() &&
        t.Field16(txn::kType) != kTypeAuthOnly) {
        t.SetField16(txn::kType, kTypeAuthOnly);
        return true;
    }
    return false;
}

void CTrxView::OnFieldChanged() {
    if (!transaction_) return;
    CTransaction& t = *transaction_;
    if (focus_ == kCardNumber) {
        const Byte* issuer = t.issuer;
        const CAgency* agency = t.agency;
        t.ResetEntryMode();
        t.ResolveIssuer();
        if (ForceAuthOnly()) {
            RefuseBeep();
            types_.SelectByData(kTypeAuthOnly);
        }
        if ((issuer != t.issuer || agency != t.agency) && host_) host_->Repaint();
    }
    if (t.IsEditable()) {
        t.SetField16(txn::kStatus, kStatusPending);
        modified = true;
    }
    EnableControls(UpdateStatus());
}

void CTrxView::FocusFirstField() {
    const int id = transaction_ && transaction_->record[txn::kAccount] ? kAmount1 : kCardNumber;
    SetFocus(id);
    Field(id)->SelectAll();
}

void CTrxView::FocusNextField() {
    const std::array<int, kSlots> slots = Slots();
    int at = -1;
    for (int i = 0; i < kSlots; ++i)
        if (slots[std::size_t(i)] == focus_ && focus_ != 0) at = i;
    int next = kCardNumber;
    for (int i = at + 1; i < kSlots; ++i) {
        const int id = slots[std::size_t(i)];
        if (id && !Field(id)->readOnly) {
            next = id;
            break;
        }
    }
    SetFocus(next);
    Field(next)->SelectAll();
}

void CTrxView::FocusPreviousField() {
    const std::array<int, kSlots> slots = Slots();
    int at = kSlots;
    for (int i = 0; i < kSlots; ++i)
        if (slots[std::size_t(i)] == focus_ && focus_ != 0) at = i;
    auto writable = [&](int i) {
        const int id = slots[std::size_t(i)];
        return id && !Field(id)->readOnly;
    };
    int previous = 0;
    for (int i = at - 1; i >= 0 && !previous; --i)
        if (writable(i)) previous = slots[std::size_t(i)];
    for (int i = kSlots - 1; i >= 0 && !previous; --i)
        if (writable(i)) previous = slots[std::size_t(i)];
    if (!previous) previous = kCardNumber;
    SetFocus(previous);
    Field(previous)->SelectAll();
}

void CTrxView::FocusAmountCycle() {
    int next = kAmount1;
    const int order[] = {kAmount1, kAmount2, kAmount3, kAmount4, kTax, kTip};
    for (int i = 0; i < 5; ++i)
        if (focus_ == order[i]) next = order[i + 1];
    SetFocus(next);
    Field(next)->SelectAll();
}

void CTrxView::CloseFrame() {
    if (host_) host_->CloseFrame();
}

void CTrxView::AfterSwipe() {
    SetFocus(kAmount1);
    OnFieldChanged();
    UpdateFields();
    Field(kAmount1)->SelectAll();
    if (host_) host_->Repaint();
}

void CTrxView::ApplyCapturedSwipe() {
    if (transaction_) ApplySwipe(transaction_.get(), document_);
}

bool CTrxView::PreTranslateChar(unsigned char c) {
    const int r = FeedSwipeChar(c);
    if (r == 0) return false;
    if (r == 2 && Editable()) {
        ApplyCapturedSwipe();
        AfterSwipe();
    }
    return true;
}

void CTrxView::KeyChar(unsigned char c) {
    if (PreTranslateChar(c)) return;
    if (LimitEdit* f = Field(focus_)) {
        FieldChar(*f, c);
    } else if (focus_ == kCategoryList || focus_ == kTypeList) {
        if (c == '\t') OnChar(c);
    } else {
        OnChar(c);
    }
}

void CTrxView::FieldChar(LimitEdit& field, unsigned char c) {
    const bool editable = Editable();
    if (c == '\b' || c == '.') {
        if (!editable) {
            RefuseBeep();
            return;
        }
        if (c == '.') field.Replace(".");
        else if (field.selStart != field.selEnd) field.Replace("");
        else if (field.selStart > 0) {
            field.text.erase(field.selStart - 1, 1);
            field.selStart = field.selEnd = field.selStart - 1;
        }
        OnChar(c);
        return;
    }
    if (c == '\t' || c == '\r') {
        OnChar(c);
        return;
    }
    if (!editable || field.readOnly) {
        RefuseBeep();
        return;
    }
    if (field.kind >= 2 && field.kind <= 4 && !(c >= '0' && c <= '9')) return;
    if (field.kind <= 4 && int(field.text.size()) >= field.limit) {
        RefuseBeep();
        return;
    }
    field.Replace(std::string(1, char(c)));
    OnChar(c);
}

void CTrxView::OnChar(unsigned char c) {
    if (!transaction_) return;
    if (c == ';' && Editable()) {
        AfterSwipe();
        return;
    }
    if (!UpdateTransaction()) return;
    if (c == '\t') {
        if (win32::is_key_down(win32::kVkShift)) FocusPreviousField();
        else FocusNextField();
        return;
    }
    if (c == '\r') {
        win32::tone_beep(100, 100);
        return;
    }
    if (c == ';') return;
    if (!Editable()) {
        RefuseBeep();
        return;
    }
    OnFieldChanged();
    RecalcDisplay();
}

void CTrxView::AmountLostFocus(int id) {
    for (int amount : {kAmount1, kAmount2, kAmount3, kAmount4, kTax, kTip})
        if (id == amount) SetFieldText(id, Money(LeadingNumber(Field(id)->text)));
}

void CTrxView::OnListChanged(int listId, int index) {
    if (!transaction_) return;
    FieldCombo& list = listId == kCategoryList ? categories_ : types_;
    if (index >= -1 && index < int(list.items.size())) list.selection = index;
    CTransaction& t = *transaction_;
    const std::int16_t type = t.Field16(txn::kType), category = t.Field16(txn::kCategory);
    if (!UpdateTransaction()) return;
    if (type == t.Field16(txn::kType) && category == t.Field16(txn::kCategory)) return;
    modified = true;
    t.SetField16(txn::kStatus, kStatusPending);
    UpdateFields();
    EnableControls(UpdateStatus());
    if (host_) host_->Repaint();
}

bool CTrxView::Paste(const std::string& clip) {
    LimitEdit* f = Field(focus_);
    if (!f || !Editable() || f->readOnly) return false;
    const std::size_t selection = std::max(f->selStart, f->selEnd) - std::min(f->selStart, f->selEnd);
    if (std::size_t(f->limit) < f->text.size() - selection + clip.size()) return false;
    f->Replace(clip);
    OnChar(0);
    return true;
}

void CTrxView::OnAuthorize() {
    if (!transaction_ || !UpdateTransaction()) return;
    CTransaction& t = *transaction_;
    if (!t.CompleteEntry()) return;
    t.MakeCurrent();
    HubSocketHost& host = document_ && document_->HubLineHost() ? *document_->HubLineHost()
                                                                 : GetHubSocketHost();
    const HubAddress address = document_ ? document_->HubLineAddress() : HubAddress{};
    bool authorized = false;
    {
        CHubLineConnection line(address, host, net::UiLoop::Main());
        authorized = line.AuthorizeTransaction(&t);
    }
    if (authorized && t.IsApproved() && AutomaticReceipt()) OnFilePrint();
    UpdateFields();
    EnableControls(std::int16_t(t.Validate()));
    categories_.Setup(0, &t);
    categories_.SelectByData(t.Field16(txn::kCategory));
    types_.Setup(1, &t);
    types_.SelectByData(t.Field16(txn::kType));
    if (host_) host_->Repaint();
}

void CTrxView::OnVoid() {
    if (!transaction_ || !UpdateTransaction()) return;
    CTransaction& t = *transaction_;
    const Byte* services = t.workStation ? t.workStation->ServicesRecord() : nullptr;
    if (services && services[kSerConfirmVoid] && host_ && !host_->Confirm(ClientString(604))) return;
    const bool voided = t.Void() != nullptr;
    UpdateFields();
    types_.Setup(1, &t);
    types_.SelectByData(t.Field16(txn::kType));
    OnAuthorize();
    // The batch's header from the hub, on a connection of its own; the view is not refreshed.
    StartClientDownload(true);
    if (voided && t.IssuerValue(kIssuerVoidOption, 1) != 1) {
        CloseFrame();
        return;
    }
    UpdateFields();
    EnableControls(0);
    if (host_) host_->Repaint();
}

void CTrxView::OnTax() {
    if (!Editable()) return;
    CTransaction& t = *transaction_;
    ButtonState& box = ButtonOf(Button::kTaxBox);
    box.checked = !box.checked;
    if (box.checked) t.record[txn::kFlags] |= txn::kFlagApplyTax;
    else t.record[txn::kFlags] &= Byte(~txn::kFlagApplyTax);
    const double before = t.Amount(txn::kTax);
    if (t.RecalcTotal() && box.checked && t.Amount(txn::kTax) != before) {
        UpdateFields();
        RecalcDisplay();
    }
}

void CTrxView::OnRecord() {
    if (!transaction_ || !UpdateTransaction()) return;
    CTransaction& t = *transaction_;
    if (!t.CompleteEntry()) return;
    if (t.recordNumber < 0) {
        if (!t.Add()) return;
        modified = false;
        t.Reset();
        UpdateFields();
        SetFocus(kCardNumber);
        Field(kCardNumber)->SelectAll();
        EnableControls(std::int16_t(t.Validate()));
        if (host_) host_->Repaint();
        return;
    }
    if (t.Update()) {
        modified = false;
        CloseFrame();
    }
}

ui::Rect PlaceTransactionFrame(ui::Rect frame, ui::Rect main, int fontHeight) {
    const bool inside = frame.right >= main.left && frame.right <= main.right &&
                        frame.bottom >= main.top && frame.bottom <= main.bottom;
    if (!inside) frame = {4, 4, 616, 364};
    frame.bottom = frame.top + 22 * fontHeight;
    return frame;
}

}  // namespace orlen
