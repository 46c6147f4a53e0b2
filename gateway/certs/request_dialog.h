#pragma once
// The request dialogs of the certificate requests, key sets, merchant brands and the gateway
// certificate: each form's fields, the brand box filled from the wake-up message, the key set box
// that only a typed id needs, and the fields' memory, which never keeps a card number or an
// expiry date.
#include <string>
#include <vector>

#include "certs/field_memory.h"
#include "certs/wakeup_message.h"
#include "registry/profile.h"

namespace certs {

// Control ids of the request forms.
inline constexpr int kKeySetBox = 2020, kAddNewKeySet = 2083, kBrandBox = 2068, kPanBox = 2071,
                     kExpiryBox = 2072, kMerchantAcquirerBin = 2080, kMerchantBin = 2082,
                     kMerchantIdBox = 2081, kAcquirerBin = 2084, kAcquirerBusinessId = 2085,
                     kEnveloping = 2017, kSigning = 2027, kBrandMerchantId = 2045,
                     kCommName = 2014, kAcquirerAddress = 2046;

struct RequestFormLayout {
    int form;
    const char* caption;
    const char* group;
    std::vector<int> fields;  // from the top
};
// The layout of forms 138 to 143 and 163 to 165; null for any other.
const RequestFormLayout* RequestForm(int form);
// The label beside a field or the text of a check box.
const char* FieldLabel(int id);

class RequestDialog {
  public:
    RequestDialog(int form, const WakeupMessage& wakeup);

    // Restores the fields, offers the wake-up message's brands sorted with the first selected,
    // and applies the key set rule.
    void Open(const registry::Profile& profile);
    // "Add New Keyset" clicked: the key set box is enabled only while it is off, and turning it
    // on empties the box.
    void SetAddNewKeySet(bool on);
    // OK: saves the fields (never the card number and the expiry date).
    void Ok(registry::Profile& profile);

    bool Has(int id) const;
    DialogControl* Control(int id);
    // A control's text ("" when the form lacks it), check state, or decimal number (0 when
    // missing or not a number).
    std::string Text(int id) const;
    int Check(int id) const;
    long Number(int id) const;
    bool key_set_enabled() const { return key_set_enabled_; }
    int form() const { return form_; }

  private:
    std::vector<DialogControl> Remembered() const;
    void TakeRemembered(const std::vector<DialogControl>& remembered);
    int form_;
    const WakeupMessage& wakeup_;
    std::vector<DialogControl> controls_;
    bool key_set_enabled_ = true;
};

}  // namespace certs
