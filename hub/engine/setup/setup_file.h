#pragma once
// The setup record file ("Setup.orl"): typed records, each a 52-byte header (type, id, size,
// offset, name, two reserved words) followed by its data, read whole into memory when the file
// is opened. Same-size writes go in place, others append a new entry and mark the old header
// deleted; Close compacts the file when something was deleted.
#include <cstdint>
#include <memory>
#include <string>

#include "base/queue.h"
#include "base/types.h"

namespace orlen {

inline constexpr std::uint32_t kDeletedType = 0xFFFFFFFF;
inline constexpr std::size_t kSetupHeaderSize = 52;

struct SetupFileEntry {
    std::uint32_t type = 0;
    std::int16_t id = -1;
    std::uint16_t size = 0;
    std::int32_t offset = -1;
    char name[33] = {};
    SetupFileEntry* next = nullptr;
    std::unique_ptr<Byte[]> data;
};

class CSetupFile {
  public:
    CSetupFile() = default;
    ~CSetupFile();
    CSetupFile(const CSetupFile&) = delete;
    CSetupFile& operator=(const CSetupFile&) = delete;

    // 0, an error number, or 1 for a file cut short inside an entry's data (the entries read so
    // far stay). Creates a missing file (owner-only).
    int Open(const std::string& path);
    int Close();
    bool IsOpen() const { return fd_ >= 0; }

    SetupFileEntry* FindEntry(std::uint32_t type, std::int16_t id) const;
    // The live in-memory copy (shared with every caller), or null; size 0 unless found.
    Byte* LookupResource(std::uint32_t type, std::int16_t id, std::int32_t* size) const;
    // The kept copy of the record, or null when it could not be written.
    Byte* WriteResource(const void* data, std::uint32_t type, std::int16_t id, std::uint16_t size,
                        const char* name);
    // true on failure.
    bool WriteEntry(SetupFileEntry* entry);
    void DeleteEntry(SetupFileEntry* entry);
    void LinkEntry(SetupFileEntry* entry);
    SetupFileEntry* UnlinkEntry(int n);

    Byte* GetResource(const char* type, std::int16_t id, std::int32_t* size) const;
    Byte* PutResource(const void* data, const char* type, std::int16_t id, std::uint16_t size,
                      const char* name);

    // Walks the entries in file order.
    template <class F>
    void ForEach(F f) const {
        if (head_ == nullptr) return;
        const SetupFileEntry* at = head_->next;
        for (;;) {
            f(*at);
            if (at == head_) break;
            at = at->next;
        }
    }
    const std::string& Path() const { return path_; }

  private:
    void Header(const SetupFileEntry& entry, Byte* out) const;
    void FreeAll();

    int fd_ = -1;
    std::string path_;
    SetupFileEntry* head_ = nullptr;
    bool dirty_ = false;
    CThreadLock lock_;
};

// The process's "Setup.orl" in the program folder (opened by LoadSetup).
CSetupFile& SetupFile();
std::string SetupFilePath();

// Opens the setup file at path; a damaged one (a record cut short) is renamed beside it, the user
// is told so, and a new file with the default settings is opened in its place. 0 or an error.
int OpenSetupFileKeepingDamaged(CSetupFile& file, const std::string& path);

// The name is length-prefixed.
Byte* PutSetupResource(const void* data, std::uint32_t type, std::int16_t id, const Byte* name,
                       std::uint16_t size);

}  // namespace orlen
