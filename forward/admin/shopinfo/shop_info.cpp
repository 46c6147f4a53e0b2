#include "shop_info.h"

#include "common/store_logon_settings.h"

namespace shopinfo {
namespace {

com::HRESULT Text(const std::vector<com::Variant>& args, std::size_t i, std::string& out) {
    if (args.size() <= i) return com::DISP_E_BADPARAMCOUNT;
    return com::ToText(args[i], out);
}

com::HRESULT Number(const std::vector<com::Variant>& args, std::size_t i, std::int32_t& out) {
    if (args.size() <= i) return com::DISP_E_BADPARAMCOUNT;
    if (const bool* b = std::get_if<bool>(&args[i].value)) {
        out = *b ? 1 : 0;
        return com::S_OK;
    }
    return com::ToInt32(args[i], out);
}

// A plain stored text or number property.
template <typename T>
com::HRESULT Property(T& value, com::DispatchKind kind, std::vector<com::Variant>& args,
                      com::Variant* result) {
    if (kind == com::DispatchKind::kGet) {
        if (!result) return com::E_POINTER;
        *result = com::Variant(value);
        return com::S_OK;
    }
    if (kind != com::DispatchKind::kPut) return com::DISP_E_MEMBERNOTFOUND;
    if constexpr (std::is_same_v<T, std::string>) {
        return Text(args, 0, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        std::int32_t n = 0;
        const com::HRESULT hr = Number(args, 0, n);
        if (com::Succeeded(hr)) value = n != 0;
        return hr;
    } else {
        return Number(args, 0, value);
    }
}

CStoreInfo* StoreInfoOf(com::Object* object) { return com::Query<CStoreInfo>(object); }

}  // namespace

void* CStoreInfo::QueryInterface(const com::Guid& iid) {
    if (iid == com::IDispatch::kIid) return static_cast<com::IDispatch*>(this);
    if (iid == kIid) return this;
    return Object::QueryInterface(iid);
}

std::span<const com::DispatchMember> CStoreInfo::Members() const {
    static constexpr com::DispatchMember kMembers[] = {{1, "StoreName"},
                                                       {2, "MerchantNumber"},
                                                       {3, "StoreNumber"},
                                                       {4, "ServerAddress"},
                                                       {5, "ServerPort"}};
    return kMembers;
}

com::HRESULT CStoreInfo::InvokeById(std::int32_t dispid, com::DispatchKind kind,
                                    std::vector<com::Variant>& args, com::Variant* result) {
    switch (dispid) {
        case 1: return Property(store_name, kind, args, result);
        case 2: return Property(merchant_number, kind, args, result);
        case 3: return Property(store_number, kind, args, result);
        case 4: return Property(server_address, kind, args, result);
        case 5: return Property(server_port, kind, args, result);
        default: return com::DISP_E_MEMBERNOTFOUND;
    }
}

void* CStoreInfoList::QueryInterface(const com::Guid& iid) {
    if (iid == com::IDispatch::kIid) return static_cast<com::IDispatch*>(this);
    return Object::QueryInterface(iid);
}

std::span<const com::DispatchMember> CStoreInfoList::Members() const {
    static constexpr com::DispatchMember kMembers[] = {
        {1, "GetNumberOfStores"}, {2, "Load"},        {3, "Save"},    {4, "GetNextStoreName"},
        {5, "GetStoreInfo"},      {6, "DeleteStore"}, {7, "AddStore"}};
    return kMembers;
}

bool CStoreInfoList::Load() {
    map_.LoadAll();
    return true;
}

bool CStoreInfoList::Save() {
    map_.SaveAll();
    return true;
}

std::string CStoreInfoList::GetNextStoreName(std::int32_t index) {
    if (index == 0) {
        walking_ = true;
        next_ = 0;
    }
    if (!walking_) return {};
    auto position = map_.GetFirstStorePosition();
    for (std::size_t i = 0; position && i < next_; ++i) map_.GetNextStore(position);
    if (!position) return {};
    ++next_;
    return map_.GetNextStore(position)->GetStoreName();
}

bool CStoreInfoList::GetStoreInfo(const std::string& name, com::Object* object) {
    const fwd::CStoreInformation* entry = map_.FindStore(name);
    CStoreInfo* info = StoreInfoOf(object);
    if (!entry || !info) return false;
    info->store_name = name;
    info->merchant_number = entry->GetMerchantNumber();
    info->store_number = entry->GetStoreNumber();
    info->server_address = entry->GetServerAddress();
    info->server_port = entry->GetServerPort();
    return true;
}

bool CStoreInfoList::DeleteStore(const std::string& name) {
    map_.DeleteStoreKey(name);
    return true;
}

bool CStoreInfoList::AddStore(com::Object* object) {
    const CStoreInfo* info = StoreInfoOf(object);
    if (!info || info->store_name.empty()) return false;
    fwd::CStoreInformation* entry = map_.FindStore(info->store_name);
    std::unique_ptr<fwd::CStoreInformation> added;
    if (!entry) {
        added = std::make_unique<fwd::CStoreInformation>();
        entry = added.get();
    }
    entry->SetStoreName(info->store_name);
    entry->SetMerchantNumber(info->merchant_number);
    entry->SetStoreNumber(info->store_number);
    entry->SetServerAddress(info->server_address);
    entry->SetServerPort(info->server_port);
    if (added) map_.AddStore(std::move(added));
    return true;
}

com::HRESULT CStoreInfoList::InvokeById(std::int32_t dispid, com::DispatchKind kind,
                                        std::vector<com::Variant>& args, com::Variant* result) {
    if (dispid < 1 || dispid > 7) return com::DISP_E_MEMBERNOTFOUND;
    if (kind == com::DispatchKind::kPut) return com::DISP_E_MEMBERNOTFOUND;
    if (!result) return com::E_POINTER;
    std::string name;
    std::int32_t n = 0;
    switch (dispid) {
        case 1:
            *result = GetNumberOfStores();
            return com::S_OK;
        case 2:
            *result = Load();
            return com::S_OK;
        case 3:
            *result = Save();
            return com::S_OK;
        case 4:
            if (const com::HRESULT hr = Number(args, 0, n); com::Failed(hr)) return hr;
            *result = GetNextStoreName(n);
            return com::S_OK;
        case 5:
            if (const com::HRESULT hr = Text(args, 0, name); com::Failed(hr)) return hr;
            if (args.size() < 2) return com::DISP_E_BADPARAMCOUNT;
            *result = GetStoreInfo(name, args[1].object());
            return com::S_OK;
        case 6:
            if (const com::HRESULT hr = Text(args, 0, name); com::Failed(hr)) return hr;
            *result = DeleteStore(name);
            return com::S_OK;
        default:
            if (args.empty()) return com::DISP_E_BADPARAMCOUNT;
            *result = AddStore(args[0].object());
            return com::S_OK;
    }
}

void* CStoreLogonInfo::QueryInterface(const com::Guid& iid) {
    if (iid == com::IDispatch::kIid) return static_cast<com::IDispatch*>(this);
    return Object::QueryInterface(iid);
}

std::span<const com::DispatchMember> CStoreLogonInfo::Members() const {
    static constexpr com::DispatchMember kMembers[] = {{1, "Username"},  {2, "Password"},
                                                       {3, "SessionId"}, {4, "AutomaticLogon"},
                                                       {5, "StoreName"}, {6, "Load"},
                                                       {7, "Save"}};
    return kMembers;
}

bool CStoreLogonInfo::Load(const std::string& name) {
    fwd::CStoreLogonSettings settings;
    if (!settings.Load(name)) return false;
    store_name = name;
    username = settings.GetUsername();
    password = settings.GetPassword();
    session_id = settings.GetSessionId();
    automatic_logon = settings.GetAutomaticLogon();
    return true;
}

bool CStoreLogonInfo::Save() {
    fwd::CStoreLogonSettings settings;
    settings.SetStoreName(store_name);
    settings.SetUsername(username);
    settings.SetPassword(password);
    settings.SetSessionId(session_id);
    settings.SetAutomaticLogon(automatic_logon);
    return settings.Save() == 1;
}

com::HRESULT CStoreLogonInfo::InvokeById(std::int32_t dispid, com::DispatchKind kind,
                                         std::vector<com::Variant>& args, com::Variant* result) {
    switch (dispid) {
        case 1: return Property(username, kind, args, result);
        case 2: return Property(password, kind, args, result);
        case 3: return Property(session_id, kind, args, result);
        case 4: return Property(automatic_logon, kind, args, result);
        case 5: return Property(store_name, kind, args, result);
        case 6:
        case 7: {
            if (kind == com::DispatchKind::kPut) return com::DISP_E_MEMBERNOTFOUND;
            if (!result) return com::E_POINTER;
            std::string name;
            if (dispid == 6)
                if (const com::HRESULT hr = Text(args, 0, name); com::Failed(hr)) return hr;
            *result = dispid == 6 ? Load(name) : Save();
            return com::S_OK;
        }
        default: return com::DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace shopinfo
