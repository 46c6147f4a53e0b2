#pragma once
// The machine's list of stores, shared by every client program of the line: under
// HKEY_LOCAL_MACHINE "SOFTWARE\Tessaro\Store Information\<store name>", the values "Merchant
// Number", "Store Number", "Server Address" (texts) and "Server Port" (a number). When the
// registry holds no store at all, the list is imported once from the profile file "ppaddr.ini".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/registry_access.h"

namespace fwd {

inline constexpr char kStoreInformationKey[] = "SOFTWARE\\Tessaro\\Store Information\\";
inline constexpr char kStoreProfileFile[] = "ppaddr.ini";
inline constexpr std::int32_t kDefaultServerPort = 1530;

// One entry of the list, which loads, saves and deletes itself.
class CStoreInformation {
  public:
    // The value size is that of the program's registry reads (the library's 100 bytes, the
    // teller's 1000).
    explicit CStoreInformation(std::uint32_t max_value_size = kLibraryValueSize);

    void SetStoreName(std::string_view v) { store_name_ = v; }
    void SetMerchantNumber(std::string_view v) { merchant_number_ = v; }
    void SetStoreNumber(std::string_view v) { store_number_ = v; }
    void SetServerAddress(std::string_view v) { server_address_ = v; }
    void SetServerPort(std::int32_t v) { server_port_ = v; }
    const std::string& GetStoreName() const { return store_name_; }
    const std::string& GetMerchantNumber() const { return merchant_number_; }
    const std::string& GetStoreNumber() const { return store_number_; }
    const std::string& GetServerAddress() const { return server_address_; }
    std::int32_t GetServerPort() const { return server_port_; }

    // Writes the four values under the store name's key; 0 at the first that cannot be written.
    int Save();
    // Becomes the store at that index of the registry; a missing value reads empty, a missing
    // port -1. True when any of the three texts is not empty.
    bool Load(std::uint32_t index);
    // Stores in the registry (0 when the list's key is missing).
    std::uint32_t GetStoreCount();
    int Delete(std::string_view store_name);

  private:
    std::string store_name_, merchant_number_, store_number_, server_address_;
    std::int32_t server_port_ = kDefaultServerPort;
    CRegistryAccess registry_;
};

// The entries by store name (exact, with regard to case, unlike the registry's keys: "Shop" and
// "shop" are two entries that save into one key). The map owns its entries.
class CStoreInformationMap {
    using Entries = std::unordered_map<std::string, std::unique_ptr<CStoreInformation>>;

  public:
    using Position = Entries::iterator;

    explicit CStoreInformationMap(std::uint32_t max_value_size = kLibraryValueSize)
        : max_value_size_(max_value_size) {}

    bool HasStore(std::string_view name) const;
    // Enters the entry under its store name, replacing one held under that name.
    void AddStore(std::unique_ptr<CStoreInformation> entry);
    // Hands the entry back to the caller; none when no entry has that name.
    std::unique_ptr<CStoreInformation> RemoveStore(std::string_view name);
    CStoreInformation* FindStore(std::string_view name) const;
    std::size_t GetCount() const { return entries_.size(); }

    // Walks the entries in the map's own order: none when empty; GetNextStore returns the entry
    // at the position and moves it on, to none after the last.
    std::optional<Position> GetFirstStorePosition();
    CStoreInformation* GetNextStore(std::optional<Position>& position);

    // Every store of the registry (a key without values too), or, when it holds none, the import
    // of the profile file. Into a fresh map: nothing held is removed first. Always 1.
    int LoadAll();
    // Saves every entry, going on past one that fails. Always 1.
    int SaveAll();
    void DeleteStoreKey(std::string_view name);
    // The stores of the profile file that name a merchant, a store number and a server, saved
    // with the map; nothing at all when the file lists no store.
    void ImportIniFile();
    // The import's reading alone: the file's stores entered, nothing saved. False when the file
    // lists no store (no file, or no section "MerchantNumber").
    bool ReadIniFile();

  private:
    std::uint32_t max_value_size_;
    Entries entries_;
};

}  // namespace fwd
