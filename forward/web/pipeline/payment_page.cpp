#include "payment_page.h"

#include <algorithm>
#include <strings.h>

#include "common/store_information.h"
#include "common/store_logon_settings.h"

namespace yvauth {
namespace {

constexpr com::DispatchMember kControls[] = {{1, "StoreName"}, {2, "AuthorizeOnly"}};

}  // namespace

CPaymentCCAuthPpg::CPaymentCCAuthPpg() = default;

void* CPaymentCCAuthPpg::QueryInterface(const com::Guid& iid) {
    if (iid == com::IPropertyPage::kIid) return static_cast<com::IPropertyPage*>(this);
    if (iid == com::IDispatch::kIid) return static_cast<com::IDispatch*>(this);
    return Object::QueryInterface(iid);
}

std::span<const com::DispatchMember> CPaymentCCAuthPpg::Members() const { return kControls; }

com::HRESULT CPaymentCCAuthPpg::SetObjects(std::vector<com::Ptr<com::Object>> objects) {
    objects_ = std::move(objects);
    return com::S_OK;
}

void CPaymentCCAuthPpg::FillStores() {
    fwd::CStoreInformationMap map;
    map.LoadAll();
    names_.clear();
    auto position = map.GetFirstStorePosition();
    while (position) names_.push_back(map.GetNextStore(position)->GetStoreName());
    // The combo box sorts its entries.
    std::sort(names_.begin(), names_.end());
    selected_ = -1;
}

std::string CPaymentCCAuthPpg::SelectedText() const {
    return selected_ >= 0 ? names_[static_cast<std::size_t>(selected_)] : std::string();
}

void CPaymentCCAuthPpg::Select(int index) {
    selected_ = index >= 0 && static_cast<std::size_t>(index) < names_.size() ? index : -1;
    security_enabled_ = selected_ >= 0;
    dirty_ = true;
}

void CPaymentCCAuthPpg::SetAuthorizeOnly(bool on) {
    authorize_only_ = on;
    dirty_ = true;
}

com::HRESULT CPaymentCCAuthPpg::Activate() {
    FillStores();
    std::string store;
    if (const com::HRESULT hr = binding_.Read(objects_); com::Succeeded(hr)) {
        com::ToText(*binding_.Find("StoreName"), store);
        std::int32_t on = 1;
        if (const bool* b = std::get_if<bool>(&binding_.Find("AuthorizeOnly")->value))
            on = *b;
        else
            com::ToInt32(*binding_.Find("AuthorizeOnly"), on);
        authorize_only_ = on != 0;
    }
    const auto it = std::find(names_.begin(), names_.end(), store);
    selected_ = it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
    security_enabled_ = !store.empty();
    dirty_ = false;
    return com::S_OK;
}

com::HRESULT CPaymentCCAuthPpg::Apply() {
    *binding_.Find("StoreName") = com::Variant(SelectedText());
    *binding_.Find("AuthorizeOnly") = com::Variant(authorize_only_);
    const com::HRESULT hr = binding_.Apply(objects_);
    if (com::Succeeded(hr)) dirty_ = false;
    return hr;
}

void CPaymentCCAuthPpg::OnConfigure() {
    const std::string remembered = SelectedText();
    if (runStoreEditor) runStoreEditor();
    FillStores();
    if (remembered.empty()) {
        Select(names_.empty() ? -1 : 0);
        return;
    }
    // The combo box's own search: the first entry beginning with the text, in any case.
    int found = -1;
    for (std::size_t i = 0; i < names_.size() && found < 0; ++i)
        if (names_[i].size() >= remembered.size() &&
            ::strncasecmp(names_[i].c_str(), remembered.c_str(), remembered.size()) == 0)
            found = static_cast<int>(i);
    Select(found);
}

void CPaymentCCAuthPpg::OnSecurity() {
    fwd::CStoreLogonSettings settings;
    settings.Load(SelectedText());
    CStoreSecurityDlg dlg{SelectedText(), settings.GetUsername(), settings.GetPassword(),
                          settings.GetAutomaticLogon()};
    if (!runSecurity || !runSecurity(dlg)) return;
    settings.SetUsername(dlg.login_name);
    settings.SetPassword(dlg.password);
    settings.SetAutomaticLogon(dlg.automatic_logon);
    settings.Save();
}

com::HRESULT CPaymentCCAuthPpg::InvokeById(std::int32_t dispid, com::DispatchKind kind,
                                           std::vector<com::Variant>& args, com::Variant* result) {
    if (dispid != 1 && dispid != 2) return com::DISP_E_MEMBERNOTFOUND;
    if (kind == com::DispatchKind::kGet) {
        if (!result) return com::E_POINTER;
        *result = dispid == 1 ? com::Variant(SelectedText()) : com::Variant(authorize_only_);
        return com::S_OK;
    }
    if (kind != com::DispatchKind::kPut) return com::DISP_E_MEMBERNOTFOUND;
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    if (dispid == 1) {
        std::string text;
        if (const com::HRESULT hr = com::ToText(args[0], text); com::Failed(hr)) return hr;
        const auto it = std::find(names_.begin(), names_.end(), text);
        if (it == names_.end() && !text.empty()) return com::E_INVALIDARG;
        Select(it == names_.end() ? -1 : static_cast<int>(it - names_.begin()));
        return com::S_OK;
    }
    std::int32_t on = 0;
    if (const bool* b = std::get_if<bool>(&args[0].value))
        on = *b;
    else if (const com::HRESULT hr = com::ToInt32(args[0], on); com::Failed(hr))
        return hr;
    SetAuthorizeOnly(on != 0);
    return com::S_OK;
}

}  // namespace yvauth
