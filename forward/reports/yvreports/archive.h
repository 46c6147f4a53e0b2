#pragma once
// The class library's archive form: little-endian integers, length-prefixed texts, counts, and
// object references with class records on one index sequence from 1. Reading a malformed
// archive throws ArchiveError; nothing read is trusted further than its bytes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fwd {

class ArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CArchive;

class CObject {
  public:
    virtual ~CObject() = default;
    virtual const char* ClassName() const = 0;
    virtual void Serialize(CArchive& ar) = 0;
};

struct ClassInfo {
    const char* name;
    std::uint16_t schema;
    bool versionable;  // a stored schema other than its own is handed to the reader
    std::function<std::unique_ptr<CObject>()> create;
};

// Classes known to ReadObject; each registers itself once.
void RegisterClass(const ClassInfo& info);
const ClassInfo* FindClass(std::string_view name);

class CArchive {
  public:
    // For storing.
    CArchive();
    // For loading the bytes, which must outlive the archive.
    explicit CArchive(std::string_view bytes);

    bool IsStoring() const { return storing_; }
    const std::string& Bytes() const { return out_; }
    bool AtEnd() const { return at_ == in_.size(); }
    // The schema of the class record of the object being read.
    std::uint16_t GetObjectSchema() const { return schema_; }

    void WriteByte(std::uint8_t v);
    void WriteWord(std::uint16_t v);
    void WriteDWord(std::uint32_t v);
    void WriteInt(std::int32_t v) { WriteDWord(static_cast<std::uint32_t>(v)); }
    void WriteString(std::string_view text);
    void WriteCount(std::uint32_t count);
    // A class record alone, taking the next index.
    void WriteClass(const char* name, std::uint16_t schema);
    void WriteObject(const CObject* object);

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDWord();
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadDWord()); }
    std::string ReadString();
    std::uint32_t ReadCount();
    // Reads a class record and returns its stored schema, which becomes the object schema; an
    // error unless it names the class.
    std::uint16_t ReadClass(const char* name);
    // A new object of a registered class; null for a null reference. A reference back to an
    // object already read is refused: nothing stored by this program shares objects.
    std::unique_ptr<CObject> ReadObject();

  private:
    void Need(std::size_t n) const;
    const ClassInfo* ReadClassRecord(std::uint16_t tag, std::uint16_t& schema);

    bool storing_;
    std::string out_;
    std::string_view in_;
    std::size_t at_ = 0;
    std::uint32_t next_index_ = 1;
    std::map<std::string, std::uint32_t> stored_classes_;
    std::map<std::uint32_t, std::pair<const ClassInfo*, std::uint16_t>> loaded_classes_;
    std::uint16_t schema_ = 0;
};

// Text-to-text map as the class library stores it; a later equal key replaces the earlier one.
void WriteStringMap(CArchive& ar, const std::vector<std::pair<std::string, std::string>>& entries);
std::map<std::string, std::string> ReadStringMap(CArchive& ar);

}  // namespace fwd
