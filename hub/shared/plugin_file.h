#pragma once
// Network plug-in files and the program's table of their resources.
//
// A plug-in file is data only: resources back to back, each a 44-byte header (type, id, size,
// reserved word, name) followed by its data block. Nothing in it is run except by the engine's
// script interpreter. Every part of the program reads the table through the four look-ups by
// type and id below; the table is filled once at start-up and only read until
// FreePluginResources empties it at exit.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orlen {

inline constexpr std::size_t kPluginHeaderSize = 44;
inline constexpr std::size_t kPluginNameSize = 32;  // NUL included: at most 31 characters

// One loaded resource, owned by the table.
struct PluginResource {
    char type[4] = {};
    std::int16_t id = 0;
    std::int16_t size = 0;
    std::uint32_t reserved = 0;
    std::string name;                      // at most 31 characters
    std::unique_ptr<std::uint8_t[]> data;  // size bytes; never null, also for size 0
};

class PluginResourceTable {
  public:
    PluginResourceTable() = default;
    PluginResourceTable(const PluginResourceTable&) = delete;
    PluginResourceTable& operator=(const PluginResourceTable&) = delete;

    // Appends the resources of one file. A file that cannot be opened adds nothing; one that ends
    // inside a header, or at a header whose size is negative, keeps what came before; a data
    // block cut short by the end of the file is kept, its missing tail zero.
    void LoadFile(const std::string& path);
    // The same from bytes in memory.
    void LoadBytes(std::string_view bytes);
    // Frees every entry and forgets the last hit; the agency count starts again at 0.
    void Clear();

    // The data block of the entry with that type and id, or null; `size` (optional) is 0 unless
    // one is found. The entry found becomes the last hit, which is asked first next time.
    const std::uint8_t* Get(std::string_view type, int id, int* size = nullptr) const;
    // The n-th entry of that type in load order, from 1; null for fewer (or n below 1). The
    // out-parameters are optional and 0 unless one is found. The last hit stays as it was.
    const std::uint8_t* GetNth(std::string_view type, int n, int* size = nullptr,
                               int* id = nullptr) const;
    // Size and name (a length byte and at most 31 characters, so `name` holds 32 bytes) of the
    // last entry in load order with that type and id; 0 and an empty name when there is none.
    void Info(std::string_view type, int id, int* size, unsigned char* name) const;
    // String `index` (from 1) of the 'STR#' list with that id into `out` as a length byte and
    // the characters (`out` holds 256 bytes); false, and `out` empty, when the list is absent,
    // shorter or cut short.
    bool IndexedString(unsigned char* out, int list, int index) const;

    std::size_t size() const { return entries_.size(); }
    const PluginResource& entry(std::size_t i) const { return *entries_[i]; }
    // Entries of type "AgcY" over all loads (signed 16-bit).
    std::int16_t agency_count() const { return agency_count_; }
    void ResetAgencyCount() { agency_count_ = 0; }

  private:
    void Append(std::unique_ptr<PluginResource> entry);

    std::vector<std::unique_ptr<PluginResource>> entries_;
    // Look-ups from the hub's worker threads overwrite it without a lock.
    mutable std::atomic<const PluginResource*> last_hit_{nullptr};
    std::int16_t agency_count_ = 0;
};

// The running program's table.
PluginResourceTable& PluginResources();

// Loads every file of `folder` ("" the current folder) whose name ends in the plug-in extension
// (string 142, without regard to case), in name order. False when no "AgcY" resource was loaded,
// after the stop box of string 711 (no owner, empty caption, OK); the program then ends.
bool LoadNetworkPlugins(const std::string& folder);
// Loads the resources of one file into the program's table.
void LoadPluginFile(const std::string& path);

// What FreePluginResources runs besides emptying the table: `before` once the entries are still
// there (the PIN pad settings the engine built from them), `after` once they are gone (the
// engine's card-range table). Either may be empty.
void SetPluginFreeHooks(std::function<void()> before, std::function<void()> after);
// Empties the program's table, running the hooks; called once at the end of the run (and by
// tests between cases).
void FreePluginResources();

// The look-ups on the program's table (PluginResourceTable's Get, GetNth, Info, IndexedString).
const std::uint8_t* GetPluginResource(std::string_view type, int id, int* size = nullptr);
const std::uint8_t* GetNthPluginResource(std::string_view type, int n, int* size = nullptr,
                                         int* id = nullptr);
void GetPluginResourceInfo(std::string_view type, int id, int* size, unsigned char* name);
bool GetIndexedPluginString(unsigned char* out, int list, int index);

}  // namespace orlen
