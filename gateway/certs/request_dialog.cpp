#include "certs/request_dialog.h"

#include <algorithm>
#include <charconv>

namespace certs {

const RequestFormLayout* RequestForm(int form) {
    static const RequestFormLayout kForms[] = {
        {139, "Request New Certificate", "Cardholder Information",
         {kKeySetBox, kAddNewKeySet, kBrandBox, kPanBox, kExpiryBox}},
        {142, "Add Keyset", "Cardholder Information", {kBrandBox, kPanBox, kExpiryBox}},
        {140, "Request New Certificate", "Merchant Information",
         {kKeySetBox, kAddNewKeySet, kBrandBox, kMerchantAcquirerBin, kMerchantBin, kMerchantIdBox,
          kEnveloping, kSigning}},
        {143, "Add Keyset", "Merchant Information", {kBrandBox, kMerchantAcquirerBin, kMerchantIdBox}},
        {138, "Request New Certificate", "Acquirer Information",
         {kKeySetBox, kAddNewKeySet, kBrandBox, kAcquirerBin, kAcquirerBusinessId, kEnveloping,
          kSigning}},
        {141, "Add Keyset", "Acquirer Information", {kBrandBox, kAcquirerBin, kAcquirerBusinessId}},
        {163, "Add Merchant Brand to Merchant", "Merchant/Acquirer Information",
         {kBrandBox, kAcquirerBin, kBrandMerchantId, kCommName}},
        {165, "Add Merchant Brand to Acquirer", "Merchant/Acquirer Information",
         {kBrandBox, kAcquirerBin, kBrandMerchantId}},
        {164, "Request Gateway", "Merchant Information", {kBrandBox, kBrandMerchantId, kAcquirerAddress}},
    };
    for (const RequestFormLayout& f : kForms)
        if (f.form == form) return &f;
    return nullptr;
}

const char* FieldLabel(int id) {
    switch (id) {
        case kKeySetBox: return "&New KeySet ID:";
        case kAddNewKeySet: return "Add New Keyset";
        case kBrandBox: return "&Brand ID";
        case kPanBox: return "&Primary account number:";
        case kExpiryBox: return "&Expiry date (yyyymm):";
        case kMerchantAcquirerBin: return "&Merchant acquirer BIN";
        case kMerchantBin: return "&Merchant BIN";
        case kMerchantIdBox: return "Merchant &ID";
        case kAcquirerBin: return "&Acquirer BIN";
        case kAcquirerBusinessId: return "Acquirer &business ID";
        case kEnveloping: return "&Enveloping Certificate";
        case kSigning: return "&Signing Certificate";
        case kBrandMerchantId: return "&Merchant ID";
        case kCommName: return "&Comm Name";
        case kAcquirerAddress: return "&URL for Acquirer";
        default: return "";
    }
}

RequestDialog::RequestDialog(int form, const WakeupMessage& wakeup) : form_(form), wakeup_(wakeup) {
    const RequestFormLayout* layout = RequestForm(form);
    if (!layout) return;
    for (const int id : layout->fields) {
        const bool button = id == kAddNewKeySet || id == kEnveloping || id == kSigning;
        controls_.push_back(
            {button ? DialogControl::kButton : DialogControl::kDropDownCombo, id, "", {}, 0});
    }
}

std::vector<DialogControl> RequestDialog::Remembered() const {
    // A profile is no place for card data.
    std::vector<DialogControl> kept;
    for (const DialogControl& c : controls_)
        if (c.id != kPanBox && c.id != kExpiryBox) kept.push_back(c);
    return kept;
}

void RequestDialog::TakeRemembered(const std::vector<DialogControl>& remembered) {
    for (const DialogControl& r : remembered)
        if (DialogControl* c = Control(r.id)) *c = r;
}

void RequestDialog::Open(const registry::Profile& profile) {
    std::vector<DialogControl> remembered = Remembered();
    RestoreDialogControls(profile, form_, remembered);
    TakeRemembered(remembered);
    if (DialogControl* brand = Control(kBrandBox)) {
        brand->entries = wakeup_.brands;
        std::sort(brand->entries.begin(), brand->entries.end());
        brand->text = brand->entries.empty() ? std::string() : brand->entries.front();
    }
    if (Has(kKeySetBox)) SetAddNewKeySet(Check(kAddNewKeySet) != 0);
}

void RequestDialog::SetAddNewKeySet(bool on) {
    if (DialogControl* box = Control(kAddNewKeySet)) box->check = on ? 1 : 0;
    key_set_enabled_ = !on;
    if (on)
        if (DialogControl* key_set = Control(kKeySetBox)) key_set->text.clear();
}

void RequestDialog::Ok(registry::Profile& profile) {
    std::vector<DialogControl> remembered = Remembered();
    SaveDialogControls(profile, form_, remembered);
    TakeRemembered(remembered);
}

bool RequestDialog::Has(int id) const {
    return std::any_of(controls_.begin(), controls_.end(),
                       [&](const DialogControl& c) { return c.id == id; });
}

DialogControl* RequestDialog::Control(int id) {
    for (DialogControl& c : controls_)
        if (c.id == id) return &c;
    return nullptr;
}

std::string RequestDialog::Text(int id) const {
    for (const DialogControl& c : controls_)
        if (c.id == id) return c.text;
    return {};
}

int RequestDialog::Check(int id) const {
    for (const DialogControl& c : controls_)
        if (c.id == id) return c.check;
    return 0;
}

long RequestDialog::Number(int id) const {
    const std::string text = Text(id);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace certs
