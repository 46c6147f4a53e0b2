#pragma once
// The upgrade's own view of the station's record files: set files and installment files, one
// record of double-quoted fields per line, records and fields numbered from 1.
#include <optional>
#include <string>
#include <vector>

namespace migrwiz {

class CRecordFile {
  public:
    using Record = std::vector<std::string>;

    // Reads every record; a file that cannot be opened gives no records. False then.
    bool Load(const std::string& path);
    // The field's text; nullopt when the record or the field does not exist.
    std::optional<std::string> GetField(std::size_t record, std::size_t field) const;
    // False when the record or field does not exist; the changed flag is set only when the
    // text differs.
    bool SetField(std::size_t record, std::size_t field, const std::string& text);

    const std::vector<Record>& Records() const { return records_; }
    std::vector<Record>& Records() { return records_; }
    bool Changed() const { return changed_; }
    const std::string& Path() const { return path_; }

    // The fields of one line: the texts between pairs of double quotes; a line without any is
    // one field holding the whole line.
    static Record ParseLine(const std::string& line);
    // A record as a line of quoted fields joined by commas (no line end).
    static std::string QuotedLine(const Record& record);

  protected:
    std::vector<Record> records_;
    bool changed_ = false;
    std::string path_;
};

// A set file: its first line (the scrambled first record) is carried through as it stands.
class CMigrationSetFile : public CRecordFile {
  public:
    // The file's bytes: the first record's field as a plain line, the others quoted, CR LF.
    std::string Bytes() const;
    // 0, or -1 when the file could not be written (the old one then stays whole).
    int Write(const std::string& path) const;
};

class CInstallmentFile : public CRecordFile {
  public:
    enum class Kind { kDos, kOldWindows, kCurrent, kUnrecognised };
    Kind GetKind() const;
    // The records in the current layout; the unrecognised kind is returned as it stands.
    std::vector<Record> Convert() const;
    static Record ConvertDos(const Record& old);
    static Record ConvertOldWindows(const Record& old);
    // Every record quoted, CR LF.
    static std::string Bytes(const std::vector<Record>& records);
};

}  // namespace migrwiz
