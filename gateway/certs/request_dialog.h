#pragma once
// The request dialogs of the certificate requests, key sets, merchant brands and the gateway
// certificate: each form's fields, the brand box filled from the wake-up message, the key set box
// that only a typed id needs, and the fields' memory, which never keeps a card number or an
// expiry date.
#include <functional>
#include <string>
#include <vector>

#include "certs/field_memory.h"
#include "certs/requests.h"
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

// A typed string as the kit takes it (19: PrintableString).
struct TypedText {
    int type = 19;
    std::string text;
};

// What a request form's OK hands to the kit, read from its fields.
struct CertificateRequest {
    int role = 0;
    long key_set_id = 0;
    bool add_key_set = false, key_set_only = false;
    TypedText brand;
    std::string language = "en ";
    // Cardholder: card number and expiry; merchant: merchant acquirer BIN, merchant BIN and
    // merchant ID; acquirer: acquirer BIN and business ID.
    std::string pan, expiry, merchant_acquirer_bin, merchant_bin, acquirer_bin, business_id;
    TypedText merchant_id;
    bool enveloping = false, signing = false;
};
CertificateRequest ReadCertificateRequest(const RequestDialog& dialog, int role_id);

class RoleContext;

// The role kit's operations the request forms call; each reports its own failures.
class RequestKit {
  public:
    virtual ~RequestKit() = default;
    // The new key set's id into `id`; 0 on success.
    virtual int AddKeySet(RoleContext& context, const CertificateRequest& request, long& id) = 0;
    virtual int AddMerchantBrand(int role_id, RoleContext& context, const TypedText& brand,
                                 const TypedText& merchant_id, const std::string& acquirer_bin,
                                 const std::string* comm_name) = 0;
};

// The calls on the context's started role kit.
class ToolkitRequests : public RequestKit {
  public:
    int AddKeySet(RoleContext& context, const CertificateRequest& request, long& id) override;
    int AddMerchantBrand(int role_id, RoleContext& context, const TypedText& brand,
                         const TypedText& merchant_id, const std::string& acquirer_bin,
                         const std::string* comm_name) override;
};

// The started role kit's certificate exchange for a prepared request: the role's first request
// (its key set, brand and identity from the form) and each reply processed by the kit, which
// sends the next request to the context's reply target.
CertificateExchange ToolkitExchange(const CertificateRequest& request);
// Form 164's gateway certificate request on the merchant's kit: the merchant ID (2045), the
// brand (2068) and the acquirer address (2046, empty: the wake-up message's).
std::function<int(RoleContext&)> ToolkitGatewayRequest(const RequestDialog& dialog);

// Logs "Generating a new key set..." and has the role's kit add one; other roles give 0.
int AddKeySetForRole(RequestKit& kit, RoleContext& context, const CertificateRequest& request,
                     long& id);
// Logs "Adding merchant brand..." and "Finished" around the kit's call; a merchant or an
// acquirer only, other roles give 0.
int AddMerchantBrandForRole(RequestKit& kit, int role_id, RoleContext& context,
                            const TypedText& brand, const TypedText& merchant_id,
                            const std::string& acquirer_bin, const std::string* comm_name);

// The OK of forms 138 to 143: adds the key set where asked (a merchant's also its brand with the
// communication name "acq") and gives the request to run; false when an addition failed and no
// exchange may start.
bool PrepareCertificateRequest(RequestKit& kit, RoleContext& context, const RequestDialog& dialog,
                               int role_id, CertificateRequest& request);

// The OK of forms 163 and 165: the merchant brand from the form's fields, with its
// communication name on 163. The kit's result.
int AddMerchantBrandFromForm(RequestKit& kit, RoleContext& context, const RequestDialog& dialog,
                             int role_id);

}  // namespace certs
