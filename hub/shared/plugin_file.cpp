#include "shared/plugin_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "shared/program_strings.h"
#include "win32/file_names.h"
#include "win32/message_box.h"

namespace orlen {

namespace {

std::int16_t ReadI16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool SameType(const PluginResource& entry, std::string_view type) {
    return type.size() == 4 && std::memcmp(entry.type, type.data(), 4) == 0;
}

// Bytes from a file or from memory; a short read means the end.
class Source {
  public:
    virtual ~Source() = default;
    virtual std::size_t Read(unsigned char* out, std::size_t count) = 0;
};

class FileSource : public Source {
  public:
    explicit FileSource(std::FILE* file) : file_(file) {
        std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
    }
    ~FileSource() override { std::fclose(file_); }
    std::size_t Read(unsigned char* out, std::size_t count) override {
        return std::fread(out, 1, count, file_);
    }

  private:
    std::FILE* file_;
    char buffer_[4096];
};

class MemorySource : public Source {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(unsigned char* out, std::size_t count) override {
        const std::size_t n = std::min(count, bytes_.size());
        std::memcpy(out, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

  private:
    std::string_view bytes_;
};

// Reads resources until the source ends inside a header or at a negative size.
template <class Append>
void ReadResources(Source& source, Append&& append) {
    unsigned char header[kPluginHeaderSize];
    while (source.Read(header, sizeof header) == sizeof header) {
        auto entry = std::make_unique<PluginResource>();
        std::memcpy(entry->type, header, 4);
        entry->id = ReadI16(header + 4);
        entry->size = ReadI16(header + 6);
        if (entry->size < 0) return;
        entry->reserved = ReadU32(header + 8);
        const char* name = reinterpret_cast<const char*>(header + 12);
        entry->name.assign(name, strnlen(name, kPluginNameSize - 1));
        const auto size = static_cast<std::size_t>(entry->size);
        // Value-initialised: a block cut short keeps a zero tail.
        entry->data = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(size, 1));
        source.Read(entry->data.get(), size);
        append(std::move(entry));
    }
}

struct Program {
    PluginResourceTable table;
    std::function<void()> free_before;
    std::function<void()> free_after;
};

Program& TheProgram() {
    static Program program;
    return program;
}

}  // namespace

void PluginResourceTable::Append(std::unique_ptr<PluginResource> entry) {
    if (SameType(*entry, "AgcY")) agency_count_ = static_cast<std::int16_t>(agency_count_ + 1);
    entries_.push_back(std::move(entry));
    last_hit_.store(entries_.back().get(), std::memory_order_relaxed);
}

void PluginResourceTable::LoadFile(const std::string& path) {
    std::FILE* file = std::fopen(win32::map_file_name(path).c_str(), "rb");
    if (file == nullptr) return;
    FileSource source(file);
    ReadResources(source, [this](std::unique_ptr<PluginResource> e) { Append(std::move(e)); });
}

void PluginResourceTable::LoadBytes(std::string_view bytes) {
    MemorySource source(bytes);
    ReadResources(source, [this](std::unique_ptr<PluginResource> e) { Append(std::move(e)); });
}

void PluginResourceTable::Clear() {
    last_hit_.store(nullptr, std::memory_order_relaxed);
    entries_.clear();
    agency_count_ = 0;
}

const std::uint8_t* PluginResourceTable::Get(std::string_view type, int id, int* size) const {
    if (size != nullptr) *size = 0;
    const PluginResource* found = last_hit_.load(std::memory_order_relaxed);
    if (found == nullptr || found->id != id || !SameType(*found, type)) {
        found = nullptr;
        for (const auto& e : entries_) {
            if (e->id == id && SameType(*e, type)) {
                found = e.get();
                last_hit_.store(found, std::memory_order_relaxed);
                break;
            }
        }
    }
    if (found == nullptr) return nullptr;
    if (size != nullptr) *size = found->size;
    return found->data.get();
}

const std::uint8_t* PluginResourceTable::GetNth(std::string_view type, int n, int* size,
                                                int* id) const {
    if (size != nullptr) *size = 0;
    if (id != nullptr) *id = 0;
    if (n < 1) return nullptr;
    for (const auto& e : entries_) {
        if (!SameType(*e, type) || --n > 0) continue;
        if (size != nullptr) *size = e->size;
        if (id != nullptr) *id = e->id;
        return e->data.get();
    }
    return nullptr;
}

void PluginResourceTable::Info(std::string_view type, int id, int* size,
                               unsigned char* name) const {
    const PluginResource* found = nullptr;
    for (const auto& e : entries_)
        if (e->id == id && SameType(*e, type)) found = e.get();
    if (size != nullptr) *size = found != nullptr ? found->size : 0;
    if (name == nullptr) return;
    name[0] = 0;
    if (found == nullptr) return;
    name[0] = static_cast<unsigned char>(found->name.size());
    std::memcpy(name + 1, found->name.data(), found->name.size());
}

bool PluginResourceTable::IndexedString(unsigned char* out, int list, int index) const {
    out[0] = 0;
    int size = 0;
    const std::uint8_t* p = Get("STR#", list, &size);
    if (p == nullptr || size < 2 || index < 1 || ReadI16(p) < index) return false;
    // The count may promise more than the block holds: stop at its end.
    const std::uint8_t* end = p + size;
    p += 2;
    for (int i = 1; i < index; ++i) {
        if (p >= end) return false;
        p += 1 + *p;
    }
    if (p >= end || p + 1 + *p > end) return false;
    std::memcpy(out, p, 1 + *p);
    return true;
}

PluginResourceTable& PluginResources() { return TheProgram().table; }

bool LoadNetworkPlugins(const std::string& folder) {
    auto& table = PluginResources();
    const std::string extension = ProgramString(kStrPluginExtension);
    // An empty folder is the current one.
    const std::string dir = folder.empty() ? std::string(".") : win32::map_file_name(folder);
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = item.path().filename().string();
        if (name.size() <= extension.size()) continue;
        const std::string_view tail(name.data() + name.size() - extension.size(), extension.size());
        if (std::equal(tail.begin(), tail.end(), extension.begin(), extension.end(),
                       [](char a, char b) {
                           return std::toupper(static_cast<unsigned char>(a)) ==
                                  std::toupper(static_cast<unsigned char>(b));
                       }))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    table.ResetAgencyCount();
    for (const auto& name : names) table.LoadFile((std::filesystem::path(dir) / name).string());
    if (table.agency_count() > 0) return true;
    win32::message_box(0, ProgramString(kStrPluginMissing), "", win32::kMbOk | win32::kMbIconError);
    return false;
}

void LoadPluginFile(const std::string& path) { PluginResources().LoadFile(path); }

void SetPluginFreeHooks(std::function<void()> before, std::function<void()> after) {
    TheProgram().free_before = std::move(before);
    TheProgram().free_after = std::move(after);
}

void FreePluginResources() {
    auto& program = TheProgram();
    if (program.free_before) program.free_before();
    program.table.Clear();
    if (program.free_after) program.free_after();
}

const std::uint8_t* GetPluginResource(std::string_view type, int id, int* size) {
    return PluginResources().Get(type, id, size);
}

const std::uint8_t* GetNthPluginResource(std::string_view type, int n, int* size, int* id) {
    return PluginResources().GetNth(type, n, size, id);
}

void GetPluginResourceInfo(std::string_view type, int id, int* size, unsigned char* name) {
    PluginResources().Info(type, id, size, name);
}

bool GetIndexedPluginString(unsigned char* out, int list, int index) {
    return PluginResources().IndexedString(out, list, index);
}

}  // namespace orlen
