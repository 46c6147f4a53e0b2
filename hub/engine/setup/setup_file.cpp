#include "setup/setup_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/engine_state.h"
#include "base/platform.h"
#include "shared/program_strings.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"

namespace orlen {

namespace {
void Put16(Byte* p, std::uint16_t v) {
    p[0] = Byte(v);
    p[1] = Byte(v >> 8);
}
void Put32(Byte* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = Byte(v >> (8 * i));
}
std::uint16_t Get16(const Byte* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

bool WriteAt(int fd, off_t at, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t done = ::pwrite(fd, p, n, at);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += done;
        at += done;
        n -= std::size_t(done);
    }
    return true;
}

std::uint32_t TypeOf(const char* type) {
    return std::uint32_t(Byte(type[0])) << 24 | std::uint32_t(Byte(type[1])) << 16 |
           std::uint32_t(Byte(type[2])) << 8 | std::uint32_t(Byte(type[3]));
}

struct SetupModule {
    SetupModule() {
        E().closeAtEnd.push_back([this] { file.Close(); });
    }
    CSetupFile file;
};
}  // namespace

CSetupFile::~CSetupFile() { Close(); }

void CSetupFile::Header(const SetupFileEntry& entry, Byte* out) const {
    std::memset(out, 0, kSetupHeaderSize);
    // The type in reading order: 'MerC' starts with the byte M.
    for (int i = 0; i < 4; ++i) out[i] = Byte(entry.type >> (24 - 8 * i));
    Put16(out + 4, std::uint16_t(entry.id));
    Put16(out + 6, entry.size);
    Put32(out + 8, std::uint32_t(entry.offset));
    std::memcpy(out + 12, entry.name, strnlen(entry.name, 32));
}

int CSetupFile::Open(const std::string& path) {
    if (fd_ >= 0) return 0;
    const std::string mapped = win32::map_file_name(path);
    int fd = ::open(mapped.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        fd = ::open(mapped.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return errno;
    }
    // One program at a time works on the setup: a second copy is refused as access denied.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno == EACCES || errno == EAGAIN ? EACCES : errno;
        ::close(fd);
        return error;
    }
    fd_ = fd;
    path_ = mapped;
    std::string bytes;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        bytes.append(chunk, std::size_t(n));
    }
    std::size_t at = 0;
    while (bytes.size() - at >= kSetupHeaderSize) {
        const auto* h = reinterpret_cast<const Byte*>(bytes.data() + at);
        auto* entry = new SetupFileEntry;
        entry->type = std::uint32_t(h[0]) << 24 | std::uint32_t(h[1]) << 16 |
                      std::uint32_t(h[2]) << 8 | std::uint32_t(h[3]);
        entry->id = std::int16_t(Get16(h + 4));
        entry->size = Get16(h + 6);
        entry->offset = std::int32_t(at);
        std::memcpy(entry->name, h + 12, 32);
        entry->data.reset(new Byte[entry->size == 0 ? 1 : entry->size]());
        at += kSetupHeaderSize;
        if (bytes.size() - at < entry->size) {
            delete entry;
            return 1;
        }
        std::memcpy(entry->data.get(), bytes.data() + at, entry->size);
        at += entry->size;
        LinkEntry(entry);
    }
    return 0;
}

int CSetupFile::Close() {
    int result = 0;
    if (fd_ >= 0) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            result = errno;
            FreeAll();
            return result;
        }
        if (dirty_) {
            std::string bytes;
            ForEach([&](const SetupFileEntry& entry) {
                if (entry.type == kDeletedType) return;
                SetupFileEntry copy;
                copy.type = entry.type;
                copy.id = entry.id;
                copy.size = entry.size;
                copy.offset = std::int32_t(bytes.size());
                std::memcpy(copy.name, entry.name, sizeof copy.name);
                Byte header[kSetupHeaderSize];
                Header(copy, header);
                bytes.append(reinterpret_cast<char*>(header), sizeof header);
                bytes.append(reinterpret_cast<const char*>(entry.data.get()), entry.size);
            });
            if (!win32::replace_file_durably(path_, bytes, 0600)) result = EIO;
        }
    }
    FreeAll();
    return result;
}

void CSetupFile::FreeAll() {
    while (head_ != nullptr) delete UnlinkEntry(1);
    dirty_ = false;
}

SetupFileEntry* CSetupFile::FindEntry(std::uint32_t type, std::int16_t id) const {
    SetupFileEntry* found = nullptr;
    ForEach([&](const SetupFileEntry& entry) {
        if (found == nullptr && entry.type == type && entry.id == id && type != kDeletedType) {
            found = const_cast<SetupFileEntry*>(&entry);
        }
    });
    return found;
}

Byte* CSetupFile::LookupResource(std::uint32_t type, std::int16_t id, std::int32_t* size) const {
    if (size != nullptr) *size = 0;
    if (fd_ < 0) return nullptr;
    SetupFileEntry* entry = FindEntry(type, id);
    if (entry == nullptr) return nullptr;
    if (size != nullptr) *size = entry->size;
    return entry->data.get();
}

Byte* CSetupFile::WriteResource(const void* data, std::uint32_t type, std::int16_t id,
                                std::uint16_t size, const char* name) {
    LockHold hold(lock_);
    if (fd_ < 0) return nullptr;
    SetupFileEntry* entry = FindEntry(type, id);
    SetupFileEntry* old = nullptr;
    off_t at;
    if (entry != nullptr && entry->size == size) {
        at = off_t(entry->offset) + off_t(kSetupHeaderSize);
    } else {
        old = entry;
        auto fresh = std::make_unique<SetupFileEntry>();
        fresh->type = type;
        fresh->id = id;
        fresh->size = size;
        if (name != nullptr) std::strncpy(fresh->name, name, 32);
        fresh->data.reset(new Byte[size == 0 ? 1 : size]());
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0 || end > 0x7FFFFFFF) return nullptr;
        fresh->offset = std::int32_t(end);
        Byte header[kSetupHeaderSize];
        Header(*fresh, header);
        if (!WriteAt(fd_, end, header, sizeof header)) return nullptr;
        entry = fresh.release();
        LinkEntry(entry);
        at = end + off_t(kSetupHeaderSize);
    }
    if (entry->data.get() != data) std::memmove(entry->data.get(), data, size);
    const bool written = WriteAt(fd_, at, entry->data.get(), size);
    if (old != nullptr) DeleteEntry(old);
    return written ? entry->data.get() : nullptr;
}

bool CSetupFile::WriteEntry(SetupFileEntry* entry) {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return true;
    entry->offset = std::int32_t(at);
    Byte header[kSetupHeaderSize];
    Header(*entry, header);
    if (!WriteAt(fd_, at, header, sizeof header) ||
        !WriteAt(fd_, at + off_t(kSetupHeaderSize), entry->data.get(), entry->size)) {
        return true;
    }
    return ::lseek(fd_, at + off_t(kSetupHeaderSize) + entry->size, SEEK_SET) < 0;
}

void CSetupFile::DeleteEntry(SetupFileEntry* entry) {
    dirty_ = true;
    entry->type = kDeletedType;
    if (fd_ >= 0 && entry->offset >= 0) {
        Byte header[kSetupHeaderSize];
        Header(*entry, header);
        WriteAt(fd_, entry->offset, header, sizeof header);
    }
    entry->data.reset(new Byte[1]());
    entry->size = 0;
}

void CSetupFile::LinkEntry(SetupFileEntry* entry) {
    if (head_ == nullptr) {
        entry->next = entry;
    } else {
        entry->next = head_->next;
        head_->next = entry;
    }
    head_ = entry;
}

SetupFileEntry* CSetupFile::UnlinkEntry(int n) {
    if (head_ == nullptr || n < 1) return nullptr;
    SetupFileEntry* before = head_;
    for (int i = 1; i < n; ++i) before = before->next;
    SetupFileEntry* entry = before->next;
    if (entry == before) {
        head_ = nullptr;
    } else {
        before->next = entry->next;
        if (entry == head_) head_ = before;
    }
    entry->next = nullptr;
    return entry;
}

Byte* CSetupFile::GetResource(const char* type, std::int16_t id, std::int32_t* size) const {
    return LookupResource(TypeOf(type), id, size);
}

Byte* CSetupFile::PutResource(const void* data, const char* type, std::int16_t id,
                              std::uint16_t size, const char* name) {
    return WriteResource(data, TypeOf(type), id, size, name);
}

CSetupFile& SetupFile() { return E().Module<SetupModule>().file; }

int OpenSetupFileKeepingDamaged(CSetupFile& file, const std::string& path) {
    const int opened = file.Open(path);
    if (opened != 1) return opened;
    file.Close();
    // An earlier damaged copy is kept too.
    std::string kept = path + ".damaged";
    for (int n = 2; ::access(kept.c_str(), F_OK) == 0; ++n)
        kept = path + ".damaged." + std::to_string(n);
    Byte parts[4][256];
    const auto put = [](Byte* out, const std::string& text) {
        out[0] = Byte(std::min<std::size_t>(text.size(), 255));
        std::memcpy(out + 1, text.data(), out[0]);
    };
    const bool renamed = ::rename(path.c_str(), kept.c_str()) == 0;
    put(parts[0], path);
    put(parts[1], ProgramString(kStrSetupDamaged));
    put(parts[2], renamed ? ProgramString(kStrSetupDamagedKept) + kept : std::string());
    put(parts[3], renamed ? "." : "");
    if (!renamed && ::unlink(path.c_str()) != 0) return errno;
    SetParamText(parts[0], parts[1], parts[2], parts[3]);
    ShowAcknowledgeAlert(0);
    return file.Open(path);
}

std::string SetupFilePath() {
    const std::string& folder = E().programFolder;
    if (folder.empty()) return "Setup.orl";
    return folder.back() == '/' ? folder + "Setup.orl" : folder + "/Setup.orl";
}

Byte* PutSetupResource(const void* data, std::uint32_t type, std::int16_t id, const Byte* name,
                       std::uint16_t size) {
    char text[256];
    std::memcpy(text, name + 1, name[0]);
    text[name[0]] = 0;
    return SetupFile().WriteResource(data, type, id, size, text);
}

}  // namespace orlen
