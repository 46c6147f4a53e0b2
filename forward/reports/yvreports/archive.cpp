#include "yvreports/archive.h"

#include <cstring>

namespace fwd {

namespace {

std::map<std::string, ClassInfo, std::less<>>& Classes() {
    static std::map<std::string, ClassInfo, std::less<>> classes;
    return classes;
}

constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;

}  // namespace

void RegisterClass(const ClassInfo& info) { Classes().insert_or_assign(info.name, info); }

const ClassInfo* FindClass(std::string_view name) {
    auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : &it->second;
}

CArchive::CArchive() : storing_(true) {}
CArchive::CArchive(std::string_view bytes) : storing_(false), in_(bytes) {}

void CArchive::WriteByte(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
void CArchive::WriteWord(std::uint16_t v) {
    WriteByte(static_cast<std::uint8_t>(v));
    WriteByte(static_cast<std::uint8_t>(v >> 8));
}
void CArchive::WriteDWord(std::uint32_t v) {
    WriteWord(static_cast<std::uint16_t>(v));
    WriteWord(static_cast<std::uint16_t>(v >> 16));
}

void CArchive::WriteString(std::string_view text) {
    const std::size_t n = text.size();
    if (n < 255) {
        WriteByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDWord(static_cast<std::uint32_t>(n));
    }
    out_.append(text);
}

void CArchive::WriteCount(std::uint32_t count) {
    if (count < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(count));
    } else {
        WriteWord(0xFFFF);
        WriteDWord(count);
    }
}

void CArchive::WriteClass(const char* name, std::uint16_t schema) {
    WriteWord(kNewClassTag);
    WriteWord(schema);
    const auto n = std::strlen(name);
    WriteWord(static_cast<std::uint16_t>(n));
    out_.append(name, n);
    stored_classes_[name] = next_index_++;
}

void CArchive::WriteObject(const CObject* object) {
    if (!object) {
        WriteWord(0);
        return;
    }
    const std::string name = object->ClassName();
    auto it = stored_classes_.find(name);
    if (it == stored_classes_.end()) {
        const ClassInfo* info = FindClass(name);
        if (!info) throw ArchiveError("class " + name + " is not known");
        WriteClass(info->name, info->schema);
    } else if (it->second < kBigTag) {
        WriteWord(static_cast<std::uint16_t>(kClassTag | it->second));
    } else {
        WriteWord(kBigTag);
        WriteDWord(kBigClassTag | it->second);
    }
    ++next_index_;
    // The stored form reads the schema of its class; a writer writes its own.
    const_cast<CObject*>(object)->Serialize(*this);
}

void CArchive::Need(std::size_t n) const {
    if (in_.size() - at_ < n) throw ArchiveError("the archive ends early");
}

std::uint8_t CArchive::ReadByte() {
    Need(1);
    return static_cast<std::uint8_t>(in_[at_++]);
}
std::uint16_t CArchive::ReadWord() {
    const std::uint16_t lo = ReadByte();
    return static_cast<std::uint16_t>(lo | (ReadByte() << 8));
}
std::uint32_t CArchive::ReadDWord() {
    const std::uint32_t lo = ReadWord();
    return lo | (static_cast<std::uint32_t>(ReadWord()) << 16);
}

std::string CArchive::ReadString() {
    bool wide = false;
    std::uint32_t n = ReadByte();
    if (n == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFE) {
            wide = true;
            n = ReadByte();
            if (n == 0xFF) {
                n = ReadWord();
                if (n == 0xFFFF) n = ReadDWord();
            }
        } else if (n == 0xFFFF) {
            n = ReadDWord();
        }
    }
    if (!wide) {
        Need(n);
        std::string text(in_.substr(at_, n));
        at_ += n;
        return text;
    }
    Need(static_cast<std::size_t>(n) * 2);
    std::string text;
    text.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint16_t c = ReadWord();
        text += c < 256 ? static_cast<char>(c) : '?';
    }
    return text;
}

std::uint32_t CArchive::ReadCount() {
    const std::uint16_t n = ReadWord();
    return n == 0xFFFF ? ReadDWord() : n;
}

const ClassInfo* CArchive::ReadClassRecord(std::uint16_t tag, std::uint16_t& schema) {
    if (tag == kNewClassTag) {
        schema = ReadWord();
        const std::uint16_t n = ReadWord();
        Need(n);
        const std::string name(in_.substr(at_, n));
        at_ += n;
        const ClassInfo* info = FindClass(name);
        if (!info) throw ArchiveError("the archive names the unknown class " + name);
        if (schema != info->schema && !info->versionable)
            throw ArchiveError("the archive gives schema " + std::to_string(schema) + " for " + name);
        loaded_classes_[next_index_++] = {info, schema};
        return info;
    }
    std::uint32_t index;
    if (tag == kBigTag) {
        const std::uint32_t v = ReadDWord();
        if (!(v & kBigClassTag)) throw ArchiveError("a reference to an object already read");
        index = v & ~kBigClassTag;
    } else if (tag & kClassTag) {
        index = tag & ~kClassTag;
    } else {
        throw ArchiveError("a reference to an object already read");
    }
    auto it = loaded_classes_.find(index);
    if (it == loaded_classes_.end()) throw ArchiveError("a reference to a class not read");
    schema = it->second.second;
    return it->second.first;
}

std::uint16_t CArchive::ReadClass(const char* name) {
    std::uint16_t schema = 0;
    const std::uint16_t tag = ReadWord();
    if (tag != kNewClassTag) throw ArchiveError("the archive does not begin with a class record");
    const ClassInfo* info = ReadClassRecord(tag, schema);
    if (std::strcmp(info->name, name) != 0)
        throw ArchiveError(std::string("the archive holds a ") + info->name);
    schema_ = schema;
    return schema;
}

std::unique_ptr<CObject> CArchive::ReadObject() {
    const std::uint16_t tag = ReadWord();
    if (tag == 0) return nullptr;
    std::uint16_t schema = 0;
    const ClassInfo* info = ReadClassRecord(tag, schema);
    ++next_index_;
    auto object = info->create();
    if (!object) throw ArchiveError(std::string("a ") + info->name + " is not read as a reference");
    const std::uint16_t outer = schema_;
    schema_ = schema;
    object->Serialize(*this);
    schema_ = outer;
    return object;
}

void WriteStringMap(CArchive& ar, const std::vector<std::pair<std::string, std::string>>& entries) {
    ar.WriteCount(static_cast<std::uint32_t>(entries.size()));
    for (const auto& [k, v] : entries) {
        ar.WriteString(k);
        ar.WriteString(v);
    }
}

std::map<std::string, std::string> ReadStringMap(CArchive& ar) {
    std::map<std::string, std::string> map;
    for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
        std::string key = ar.ReadString();
        map[std::move(key)] = ar.ReadString();
    }
    return map;
}

}  // namespace fwd
