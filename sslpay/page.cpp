#include "page.h"

#include <strings.h>

#include <algorithm>

#include "com/registration.h"
#include "win32/message_box.h"
#include "win32/process.h"

namespace sslpay {

namespace {

com::IDispatch* PaymentOf(const com::Ptr<com::Object>& object) {
    return object ? static_cast<com::IDispatch*>(object->QueryInterface(ISSLCreditPayment::kIid))
                  : nullptr;
}

std::string GetText(com::IDispatch* d, const char* name) {
    std::vector<com::Variant> none;
    com::Variant v;
    std::string text;
    if (com::Succeeded(d->Invoke(name, com::DispatchKind::kGet, none, &v))) com::ToText(v, text);
    return text;
}

std::int32_t GetInt(com::IDispatch* d, const char* name) {
    std::vector<com::Variant> none;
    com::Variant v;
    std::int32_t n = 0;
    if (com::Succeeded(d->Invoke(name, com::DispatchKind::kGet, none, &v))) com::ToInt32(v, n);
    return n;
}

void Put(com::IDispatch* d, const char* name, com::Variant value) {
    std::vector<com::Variant> args{std::move(value)};
    d->Invoke(name, com::DispatchKind::kPut, args, nullptr);
}

}  // namespace

const std::vector<std::string>& SSLCreditPaymentPage::ApplyWhenTexts() {
    static const std::vector<std::string> texts = {"Equal to Method", "Has any value", "Always"};
    return texts;
}

com::HRESULT SSLCreditPaymentPage::Activate(const std::vector<com::Ptr<com::Object>>& objects) {
    if (loaded) return com::S_OK;
    for (const auto& o : objects) {
        com::IDispatch* d = PaymentOf(o);
        if (!d) return com::E_FAIL;
        zrid = GetText(d, "ZRID");
        secret = GetText(d, "Secret");
        hostLocation = GetText(d, "HostLocation");
        proxyPassword = GetText(d, "ProxyPassword");
        proxyUsername = GetText(d, "ProxyUsername");
        serverPassword = GetText(d, "ServerPassword");
        serverUsername = GetText(d, "ServerUsername");
        method = GetText(d, "Method");
        currencyCode = GetText(d, "CurrencyCode");
        currencyDigits = GetInt(d, "CurrencyDigits");
        verify = GetInt(d, "VerifyCoinwardCertificate");
        applyWhen = GetInt(d, "ApplyWhen");
        productName = GetText(d, "ProductName");
        productVersion = GetText(d, "ProductVersion");
        fileName = GetText(d, "FileName");
        componentName = GetText(d, "ComponentName");
        fileVersion = GetText(d, "FileVersion");
        legalCopyright = GetText(d, "LegalCopyright");
        loaded = true;
    }
    return com::S_OK;
}

com::HRESULT SSLCreditPaymentPage::Apply(const std::vector<com::Ptr<com::Object>>& objects) {
    for (const auto& o : objects) {
        com::IDispatch* d = PaymentOf(o);
        if (!d) return com::E_FAIL;
        Put(d, "ZRID", zrid);
        Put(d, "Secret", secret);
        Put(d, "Method", method);
        Put(d, "HostLocation", hostLocation);
        Put(d, "ProxyPassword", proxyPassword);
        Put(d, "ProxyUsername", proxyUsername);
        Put(d, "ServerPassword", serverPassword);
        Put(d, "ServerUsername", serverUsername);
        Put(d, "CurrencyCode", currencyCode);
        Put(d, "CurrencyDigits", static_cast<std::int32_t>(currencyDigits));
        Put(d, "VerifyCoinwardCertificate", verify);
        Put(d, "ApplyWhen", static_cast<std::int32_t>(applyWhen));
    }
    changed = false;
    return com::S_OK;
}

void SSLCreditPaymentPage::ControlChanged() {
    if (!loaded) return;
    const bool was = changed;
    changed = true;
    if (!was && onStatus) onStatus(3);
}

std::string SiteAddress(const Identity& identity) {
    std::string address;
    if (com::ReadClassValue(DefaultsKey(identity), "SiteAddress", address) && !address.empty())
        return address;
    return "https://skyvellum.example/";
}

com::HRESULT SSLCreditPaymentPage::Help(const Identity& identity) const {
    const std::string address = SiteAddress(identity);
    if (!win32::shell_open(address))
        win32::message_box(0, "Unable to open file \"" + address + "\".", "Error Opening File",
                           win32::kMbOk | win32::kMbIconError);
    return com::S_OK;
}

const std::vector<Currency>& CurrencyDialog::Table() {
    static const std::vector<Currency> table = {
        {"Canadian Dollar", "cad", 2}, {"French Franc", "frf", 2},
        {"German Mark", "dem", 2},     {"Italian Lira", "itl", 0},
        {"Japanese Yen", "jpy", 0},    {"United Kingdom Pound", "gbp", 2},
        {"US Dollar", "usd", 2},
    };
    return table;
}

CurrencyDialog::CurrencyDialog(SSLCreditPaymentPage& page) : page_(page) {
    int selection = 0;
    for (std::size_t i = 0; i < Table().size(); ++i)
        if (page.currencyCode == Table()[i].code && page.currencyDigits == Table()[i].digits)
            selection = static_cast<int>(i) + 1;
    Select(selection);
}

std::vector<std::string> CurrencyDialog::Names() const {
    std::vector<std::string> names{"Unlisted Currency"};
    for (const Currency& c : Table()) names.emplace_back(c.name);
    return names;
}

void CurrencyDialog::Select(int index) {
    if (index < 0 || index > static_cast<int>(Table().size())) index = 0;
    selection_ = index;
    if (index > 0) {
        code = Table()[static_cast<std::size_t>(index - 1)].code;
        digits = Table()[static_cast<std::size_t>(index - 1)].digits;
    } else {
        code = page_.currencyCode;
        digits = std::clamp(page_.currencyDigits, 0, 9);
    }
}

void CurrencyDialog::Ok() {
    const std::string taken = code.substr(0, 3);
    if (taken != page_.currencyCode) {
        page_.currencyCode = taken;
        page_.changed = true;
    }
    if (digits != page_.currencyDigits) {
        page_.currencyDigits = digits;
        page_.changed = true;
    }
}

SecurityDialog::SecurityDialog(SSLCreditPaymentPage& page)
    : serverUsername(page.serverUsername),
      serverPassword(page.serverPassword),
      proxyUsername(page.proxyUsername),
      proxyPassword(page.proxyPassword),
      verify(page.verify != 0),
      page_(page) {}

std::string SecurityDialog::Ok() {
    if (serverPassword != serverConfirm) {
        focusControl = 217;
        return "The server password and confirmation do not match.  Please try again.";
    }
    if (proxyPassword != proxyConfirm) {
        focusControl = 224;
        return "The proxy password and confirmation do not match.  Please try again.";
    }
    const auto store = [&](std::string& field, const std::string& value) {
        if (field == value) return;
        field = value;
        page_.changed = true;
    };
    store(page_.serverUsername, serverUsername);
    store(page_.serverPassword, serverPassword);
    store(page_.proxyUsername, proxyUsername);
    store(page_.proxyPassword, proxyPassword);
    if ((page_.verify != 0) != verify) {
        page_.verify = verify ? 1 : 0;
        page_.changed = true;
    }
    return {};
}

std::string AboutCaption(const std::string& pageTitle) { return "About " + pageTitle; }

std::vector<std::string> AboutTexts(const SSLCreditPaymentPage& page) {
    return {page.productName, page.productVersion, page.componentName,
            page.fileName,    page.fileVersion,    page.legalCopyright};
}

void* SSLCreditPaymentPPG::QueryInterface(const com::Guid& iid) {
    if (iid == com::IPropertyPage::kIid) return static_cast<com::IPropertyPage*>(this);
    if (iid == com::IDispatch::kIid) return static_cast<com::IDispatch*>(this);
    return Object::QueryInterface(iid);
}

com::HRESULT SSLCreditPaymentPPG::SetObjects(std::vector<com::Ptr<com::Object>> objects) {
    objects_ = std::move(objects);
    return com::S_OK;
}

com::HRESULT SSLCreditPaymentPPG::Activate() { return model_.Activate(objects_); }
com::HRESULT SSLCreditPaymentPPG::Apply() { return model_.Apply(objects_); }
com::HRESULT SSLCreditPaymentPPG::IsPageDirty() {
    return model_.changed ? com::S_OK : com::S_FALSE;
}

com::HRESULT SSLCreditPaymentPPG::Invoke(std::string_view name, com::DispatchKind kind,
                                         std::vector<com::Variant>& args, com::Variant* result) {
    std::string* edits[] = {&model_.zrid, &model_.secret, &model_.method, &model_.hostLocation};
    const char* names[] = {"ZRID", "Secret", "Method", "HostLocation"};
    const std::string n(name);
    for (int i = 0; i < 4; ++i) {
        if (::strcasecmp(n.c_str(), names[i]) != 0) continue;
        if (kind == com::DispatchKind::kGet) {
            if (result) *result = com::Variant(*edits[i]);
            return com::S_OK;
        }
        if (kind != com::DispatchKind::kPut || args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
        std::string text;
        if (!args[0].empty() && com::Failed(com::ToText(args[0], text)))
            return com::DISP_E_TYPEMISMATCH;
        *edits[i] = text;
        model_.ControlChanged();
        return com::S_OK;
    }
    if (::strcasecmp(n.c_str(), "ApplyWhen") == 0) {
        if (kind == com::DispatchKind::kGet) {
            if (result) *result = com::Variant(static_cast<std::int32_t>(model_.applyWhen));
            return com::S_OK;
        }
        std::int32_t index = 0;
        if (args.size() != 1 || com::Failed(com::ToInt32(args[0], index)) || index < 0 || index > 2)
            return com::DISP_E_TYPEMISMATCH;
        model_.applyWhen = index;
        model_.ControlChanged();
        return com::S_OK;
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

}  // namespace sslpay
