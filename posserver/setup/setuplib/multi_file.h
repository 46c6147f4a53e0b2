#pragma once
// Multi-diskette archives: each volume is an 8-byte header ("mflh") followed by a part of one
// logical stream of entries, each a 346-byte header ("mfen") and its data, stored or deflated.
// The reader goes through the volumes in turn; subclasses prompt for the next diskette, place each
// file and tick the progress display through the virtual hooks.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "crc.h"
#include "exceptions.h"

namespace setup {

// A file with a write-retry hook. Failures throw CXFileException.
class CXFile {
  public:
    CXFile() = default;
    CXFile(const CXFile&) = delete;
    CXFile& operator=(const CXFile&) = delete;
    virtual ~CXFile();

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetPathName() const { return m_path; }
    void Close();

    virtual std::size_t Read(void* buffer, std::size_t count);
    virtual void Write(const void* buffer, std::size_t count);
    // Fewer bytes than asked throw the end-of-file exception.
    void ReadExact(void* buffer, std::size_t count);
    // Asked when a write found the disk full; true writes again.
    virtual bool OnDiskFull(const CXFileException&) { return false; }
    void SeekTo(off_t offset);

  protected:
    void OpenFile(const std::string& path, int flags, mode_t mode);
    std::size_t PlainRead(void* buffer, std::size_t count);

  private:
    int m_fd = -1;
    std::string m_path;
};

// A file read or written across volumes, with totals, a block tick and a running checksum.
class CMultiFile : public CXFile {
  public:
    void OpenForRead(const std::string& path);
    // Created or emptied; mode bits as given.
    void OpenForWrite(const std::string& path, mode_t mode = 0644);
    // The next volume: the totals so far become its bases.
    void ReopenForRead(const std::string& path);

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::size_t RawRead(void* buffer, std::size_t count) { return PlainRead(buffer, count); }
    void RawWrite(const void* buffer, std::size_t count) { CXFile::Write(buffer, count); }

    // A read ended exactly on a block boundary.
    virtual void BlockTick() {}
    // A read came short or the limit was reached: nonzero stops, 0 means the next volume is open.
    virtual int EndOfVolume() { return 1; }

    std::uint64_t TotalRead() const { return m_totalRead; }
    std::uint64_t TotalWritten() const { return m_totalWritten; }
    std::uint64_t ReadBase() const { return m_readBase; }
    CXCrc32& Checksum() { return m_crc; }
    void ResetTotals();

  protected:
    std::size_t m_blockSize = 0;
    std::uint64_t m_limit = 2147483647;
    // An archive's reads need no checksum of their own: each entry checks what it wrote.
    bool m_checksumReads = true;

  private:
    std::uint64_t Cut(std::uint64_t count, std::uint64_t total) const;

    std::uint64_t m_totalRead = 0;
    std::uint64_t m_totalWritten = 0;
    CXCrc32 m_crc;
    std::uint64_t m_readBase = 0;
    std::uint64_t m_writeBase = 0;
};

// The 346-byte entry header as it lies in the archive.
struct EntryHeader {
    static constexpr std::size_t kSize = 346;
    std::uint16_t version = 1;
    std::uint16_t header_size = kSize;
    std::uint32_t time = 0;
    std::string file_name;  // up to 259 bytes
    std::uint32_t original_size = 0;
    std::uint32_t stored_size = 0;
    std::uint32_t checksum = 0;
    std::uint32_t method = 2;
    std::uint32_t parameter = 0;
    std::int16_t destination = 0;
    std::uint16_t attributes = 0;
    std::uint16_t continues = 0;
    std::string second_name;  // up to 39 bytes

    // False when the magic is not "mfen".
    bool Parse(const std::uint8_t (&bytes)[kSize]);
    std::array<std::uint8_t, kSize> Bytes() const;
};

inline constexpr std::uint16_t kAttributeReadOnly = 0x01;

class CMultiFileEntry : public CMultiFile {
  public:
    std::uint64_t m_position = 0;
    std::string m_outputPath;
    EntryHeader m_header;

    void SetOutputPath(std::string path) { m_outputPath = std::move(path); }
    // The header's time, size and attributes from the file its name names (a plain file
    // installed without an archive).
    void ReadStatusFromFile();
};

class CMultiFileArchive;

// A decoder of one entry's data from the archive into the entry's file.
class CXCodec {
  public:
    virtual ~CXCodec() = default;
    void Abort() { m_abort = true; }
    bool Aborted() const { return m_abort; }
    void Decode(CMultiFile& source, CMultiFile& destination, std::uint32_t stored,
                std::uint32_t original);

  protected:
    virtual void DecodeStream(std::uint32_t stored, std::uint32_t original) = 0;
    CMultiFile* m_source = nullptr;
    CMultiFile* m_destination = nullptr;

  private:
    bool m_abort = false;
};

class CXStoreCodec : public CXCodec {
  protected:
    void DecodeStream(std::uint32_t stored, std::uint32_t original) override;
};

class CXZLibCodec : public CXCodec {
  protected:
    void DecodeStream(std::uint32_t stored, std::uint32_t original) override;
};

class CMultiFileArchive : public CMultiFile {
  public:
    static constexpr std::uint64_t kVolumeHeaderSize = 8;
    CMultiFileArchive() {
        m_blockSize = 4096;
        m_checksumReads = false;
    }

    // Opens the first volume and checks its header.
    void Open(const std::string& path);
    // Reads the next entry's header into entry; false at the end of the archive.
    bool NextEntry(CMultiFileEntry& entry, bool seek = false);
    // Writes the entry's file to its output path. A name that could leave its folder is refused
    // before anything is written.
    void Extract(CMultiFileEntry& entry);
    // Ends the extraction after the current entry with a cancel.
    void Abort();

    virtual std::unique_ptr<CMultiFileEntry> CreateEntry();
    virtual std::unique_ptr<CXCodec> CreateCodec(std::uint32_t method, std::uint32_t parameter);

    // Reads a volume header (8 bytes, "mflh") with RawRead.
    void CheckVolumeHeader();

  protected:
    CMultiFileEntry* m_entry = nullptr;  // while extracting
    bool m_extracting = false;

  private:
    std::uint64_t m_firstEntry = kVolumeHeaderSize;
    CXCodec* m_codec = nullptr;
};

// True when the entry's name is a plain file name: no folder separator, no "..", no drive.
bool IsSafeEntryName(const std::string& name);

}  // namespace setup
