#include "common/store_information.h"

#include "win32/profile_file.h"

namespace fwd {

namespace {

constexpr char kMissing[] = "~~~~";
// Buffers of the import's profile reads.
constexpr std::size_t kKeyListSize = 2048, kValueSize = 256;

}  // namespace

CStoreInformation::CStoreInformation(std::uint32_t max_value_size)
    : registry_(max_value_size) {
    registry_.SetRootKey(registry::Hive::LocalMachine);
    registry_.SetBaseKey(kStoreInformationKey);
    registry_.UseDefaultKeySecurity();
}

int CStoreInformation::Save() {
    if (!registry_.SetString(store_name_, "Merchant Number", merchant_number_)) return 0;
    if (!registry_.SetString(store_name_, "Store Number", store_number_)) return 0;
    if (!registry_.SetString(store_name_, "Server Address", server_address_)) return 0;
    return registry_.SetDWord(store_name_, "Server Port", server_port_);
}

bool CStoreInformation::Load(std::uint32_t index) {
    store_name_ = registry_.EnumSubKey("", index);
    merchant_number_ = registry_.GetString(store_name_, "Merchant Number");
    store_number_ = registry_.GetString(store_name_, "Store Number");
    server_address_ = registry_.GetString(store_name_, "Server Address");
    server_port_ = registry_.GetDWord(store_name_, "Server Port");
    return !merchant_number_.empty() || !store_number_.empty() || !server_address_.empty();
}

std::uint32_t CStoreInformation::GetStoreCount() { return registry_.GetSubKeyCount(""); }

int CStoreInformation::Delete(std::string_view store_name) {
    return registry_.DeleteKey(store_name);
}

bool CStoreInformationMap::HasStore(std::string_view name) const {
    return entries_.contains(std::string(name));
}

void CStoreInformationMap::AddStore(std::unique_ptr<CStoreInformation> entry) {
    std::string name = entry->GetStoreName();
    entries_[std::move(name)] = std::move(entry);
}

std::unique_ptr<CStoreInformation> CStoreInformationMap::RemoveStore(std::string_view name) {
    const auto it = entries_.find(std::string(name));
    if (it == entries_.end()) return nullptr;
    auto entry = std::move(it->second);
    entries_.erase(it);
    return entry;
}

CStoreInformation* CStoreInformationMap::FindStore(std::string_view name) const {
    const auto it = entries_.find(std::string(name));
    return it == entries_.end() ? nullptr : it->second.get();
}

std::optional<CStoreInformationMap::Position> CStoreInformationMap::GetFirstStorePosition() {
    if (entries_.empty()) return std::nullopt;
    return entries_.begin();
}

CStoreInformation* CStoreInformationMap::GetNextStore(std::optional<Position>& position) {
    CStoreInformation* entry = (*position)->second.get();
    if (++*position == entries_.end()) position.reset();
    return entry;
}

int CStoreInformationMap::LoadAll() {
    const std::uint32_t count = CStoreInformation(max_value_size_).GetStoreCount();
    if (count == 0) {
        ImportIniFile();
        return 1;
    }
    for (std::uint32_t i = count; i-- > 0;) {
        auto entry = std::make_unique<CStoreInformation>(max_value_size_);
        entry->Load(i);
        AddStore(std::move(entry));
    }
    return 1;
}

int CStoreInformationMap::SaveAll() {
    // A program loading the list meanwhile (the library's other thread, another program) must
    // not find a store whose address is not written yet.
    registry::Batch batch(registry::Hive::LocalMachine);
    for (auto& [name, entry] : entries_) entry->Save();
    return 1;
}

void CStoreInformationMap::DeleteStoreKey(std::string_view name) {
    CStoreInformation(max_value_size_).Delete(name);
}

void CStoreInformationMap::ImportIniFile() {
    if (ReadIniFile()) SaveAll();
}

bool CStoreInformationMap::ReadIniFile() {
    const std::string names = win32::get_private_profile_keys("MerchantNumber", kMissing,
                                                              kKeyListSize, kStoreProfileFile);
    if (names == kMissing) return false;
    for (const auto& name : win32::split_zero_separated(names)) {
        auto entry = std::make_unique<CStoreInformation>(max_value_size_);
        entry->SetStoreName(name);
        entry->SetMerchantNumber(win32::get_private_profile_string("MerchantNumber", name, kMissing,
                                                                   kValueSize, kStoreProfileFile));
        entry->SetStoreNumber(win32::get_private_profile_string("StoreNumber", name, kMissing,
                                                                kValueSize, kStoreProfileFile));
        const std::string& merchant = entry->GetMerchantNumber();
        entry->SetServerAddress(win32::get_private_profile_string(merchant, "RemoteIP1", "NONE",
                                                                  kValueSize, kStoreProfileFile));
        entry->SetServerPort(win32::get_private_profile_int(merchant, "RemotePort1",
                                                            kDefaultServerPort, kStoreProfileFile));
        if (merchant == kMissing || entry->GetStoreNumber() == kMissing ||
            entry->GetServerAddress() == kMissing)
            continue;
        AddStore(std::move(entry));
    }
    return true;
}

}  // namespace fwd
