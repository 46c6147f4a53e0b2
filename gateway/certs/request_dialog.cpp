#include "certs/request_dialog.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>

#include "certs/document.h"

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

CertificateRequest ReadCertificateRequest(const RequestDialog& dialog, int role_id) {
    CertificateRequest r;
    r.role = role_id;
    r.key_set_id = dialog.Number(kKeySetBox);
    r.add_key_set = dialog.Check(kAddNewKeySet) != 0;
    const int form = dialog.form();
    r.key_set_only = form == 141 || form == 142 || form == 143;
    r.brand.text = dialog.Text(kBrandBox);
    r.enveloping = dialog.Check(kEnveloping) != 0;
    r.signing = dialog.Check(kSigning) != 0;
    if (role_id == kCardholder) {
        r.pan = dialog.Text(kPanBox);
        r.expiry = dialog.Text(kExpiryBox);
    } else if (role_id == kMerchant) {
        r.merchant_acquirer_bin = dialog.Text(kMerchantAcquirerBin);
        r.merchant_bin = dialog.Text(kMerchantBin);
        r.merchant_id.text = dialog.Text(kMerchantIdBox);
    } else if (role_id == kAcquirer) {
        r.acquirer_bin = dialog.Text(kAcquirerBin);
        r.business_id = dialog.Text(kAcquirerBusinessId);
    }
    return r;
}

int AddKeySetForRole(RequestKit& kit, RoleContext& context, const CertificateRequest& request,
                     long& id) {
    if (request.role != kCardholder && request.role != kMerchant && request.role != kAcquirer)
        return 0;
    context.LogText("Generating a new key set...");
    return kit.AddKeySet(context, request, id);
}

int AddMerchantBrandForRole(RequestKit& kit, int role_id, RoleContext& context,
                            const TypedText& brand, const TypedText& merchant_id,
                            const std::string& acquirer_bin, const std::string* comm_name) {
    if (role_id != kMerchant && role_id != kAcquirer) return 0;
    context.LogText("Adding merchant brand...");
    const int result = kit.AddMerchantBrand(role_id, context, brand, merchant_id, acquirer_bin,
                                            role_id == kMerchant ? comm_name : nullptr);
    context.LogText("Finished");
    return result;
}

bool PrepareCertificateRequest(RequestKit& kit, RoleContext& context, const RequestDialog& dialog,
                               int role_id, CertificateRequest& request) {
    request = ReadCertificateRequest(dialog, role_id);
    if (!request.add_key_set && !request.key_set_only) return true;
    long id = 0;
    int result = AddKeySetForRole(kit, context, request, id);
    // The key set has the card data now; the request does not carry it.
    OPENSSL_cleanse(request.pan.data(), request.pan.size());
    OPENSSL_cleanse(request.expiry.data(), request.expiry.size());
    request.pan.clear();
    request.expiry.clear();
    if (result == 0) request.key_set_id = id;
    if (result == 0 && role_id == kMerchant) {
        static const std::string kCommName = "acq";
        result = AddMerchantBrandForRole(kit, role_id, context, request.brand, request.merchant_id,
                                         request.merchant_acquirer_bin, &kCommName);
    }
    return result == 0;
}

namespace {

setkit::desk::DirectoryText Directory(const TypedText& text) {
    return {text.type, {text.text.begin(), text.text.end()}};
}

std::span<const std::uint8_t> Octets(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

int ToolkitRequests::AddKeySet(RoleContext& context, const CertificateRequest& request, long& id) {
    namespace desk = setkit::desk;
    const desk::DirectoryText brand = Directory(request.brand);
    switch (request.role) {
        case kCardholder:
            return desk::SC_AddKeySet(context.kit, brand, Octets(request.pan),
                                      Octets(request.expiry), 1, {}, id);
        case kMerchant:
            return desk::SM_AddKeySet(context.kit, brand, Octets(request.merchant_acquirer_bin),
                                      Directory(request.merchant_id), 1, id);
        case kAcquirer:
            return desk::SA_AddKeySet(context.kit, brand, Octets(request.acquirer_bin), 1, id);
        default:
            return 0;
    }
}

int ToolkitRequests::AddMerchantBrand(int role_id, RoleContext& context, const TypedText& brand,
                                      const TypedText& merchant_id,
                                      const std::string& acquirer_bin,
                                      const std::string* comm_name) {
    namespace desk = setkit::desk;
    if (role_id == kMerchant)
        return desk::SM_AddMerchantBrand(context.kit, Directory(brand), Directory(merchant_id),
                                         Octets(acquirer_bin), comm_name ? *comm_name : "");
    if (role_id == kAcquirer)
        return desk::SA_AddMerchantBrand(context.kit, Directory(brand), Directory(merchant_id),
                                         Octets(acquirer_bin));
    return 0;
}

CertificateExchange ToolkitExchange(const CertificateRequest& request) {
    namespace desk = setkit::desk;
    desk::CertificateParameters parameters;
    parameters.key_set_id = request.key_set_id;
    parameters.brand = Directory(request.brand);
    parameters.language = request.language;
    parameters.enveloping = request.enveloping;
    parameters.signing = request.signing;
    if (request.role == kMerchant) {
        parameters.bin = request.merchant_bin;
        parameters.merchant_id = Directory(request.merchant_id);
    } else if (request.role == kAcquirer) {
        parameters.bin = request.acquirer_bin;
        parameters.business_id = request.business_id;
    }
    const int role = request.role;
    CertificateExchange exchange;
    exchange.start = [role, parameters](RoleContext& context) {
        switch (role) {
            case kCardholder: return desk::SC_StartCertRequest(context.kit, parameters);
            case kMerchant: return desk::SM_StartCertRequest(context.kit, parameters);
            case kAcquirer: return desk::SA_StartCertRequest(context.kit, parameters);
            default: return desk::SE_InvalidArgument;
        }
    };
    exchange.process = [](RoleContext& context, std::span<const std::uint8_t> reply) {
        return desk::ProcessMessage(context.kit, reply, context.reply_target);
    };
    return exchange;
}

std::function<int(RoleContext&)> ToolkitGatewayRequest(const RequestDialog& dialog) {
    const TypedText merchant_id{19, dialog.Text(kBrandMerchantId)};
    const TypedText brand{19, dialog.Text(kBrandBox)};
    const std::string address = dialog.Text(kAcquirerAddress);
    return [merchant_id, brand, address](RoleContext& context) {
        return setkit::desk::SM_RequestGatewayCertificate(
            context.kit, Directory(merchant_id), 1, Directory(brand), address);
    };
}

int AddMerchantBrandFromForm(RequestKit& kit, RoleContext& context, const RequestDialog& dialog,
                             int role_id) {
    const TypedText brand{19, dialog.Text(kBrandBox)};
    const TypedText merchant_id{19, dialog.Text(kBrandMerchantId)};
    const std::string comm_name = dialog.Text(kCommName);
    return AddMerchantBrandForRole(kit, role_id, context, brand, merchant_id,
                                   dialog.Text(kAcquirerBin),
                                   dialog.Has(kCommName) ? &comm_name : nullptr);
}

}  // namespace certs
