#include "multi_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace setup {

namespace {

std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
std::string GetText(const std::uint8_t* p, std::size_t size) {
    const auto* end = std::find(p, p + size, std::uint8_t(0));
    return std::string(reinterpret_cast<const char*>(p), std::size_t(end - p));
}
void PutText(std::uint8_t* p, std::size_t size, const std::string& text) {
    std::memcpy(p, text.data(), std::min(text.size(), size - 1));
}

void CheckZLib(int result) {
    switch (result) {
        case Z_OK:
        case Z_STREAM_END:
            return;
        case Z_BUF_ERROR:
            throw CZLibException(4);
        case Z_MEM_ERROR:
            throw CXMemoryException();
        case Z_DATA_ERROR:
            throw CZLibException(3);
        case Z_STREAM_ERROR:
            throw CZLibException(2);
        case Z_ERRNO:
            throw CXFileException::FromErrno(errno);
        default:
            throw CZLibException(1);
    }
}

}  // namespace

CXFile::~CXFile() { Close(); }

void CXFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CXFile::OpenFile(const std::string& path, int flags, mode_t mode) {
    Close();
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) throw CXFileException::FromErrno(errno, path);
    m_fd = fd;
    m_path = path;
}

std::size_t CXFile::PlainRead(void* buffer, std::size_t count) {
    // A volume closed at its end has nothing more to give.
    if (m_fd < 0) return 0;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw CXFileException::FromErrno(errno, m_path);
        if (got == 0) break;
        done += std::size_t(got);
    }
    return done;
}

std::size_t CXFile::Read(void* buffer, std::size_t count) { return PlainRead(buffer, count); }

void CXFile::ReadExact(void* buffer, std::size_t count) {
    if (Read(buffer, count) < count) throw CXFileException(CXFileException::endOfFile, -1, m_path);
}

void CXFile::Write(const void* buffer, std::size_t count) {
    if (m_fd < 0) throw CXFileException(CXFileException::invalidFile, -1, m_path);
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(m_fd, bytes + done, count - done);
        if (put >= 0) {
            done += std::size_t(put);
            continue;
        }
        if (errno == EINTR) continue;
        const CXFileException failure = CXFileException::FromErrno(errno, m_path);
        if (failure.Cause() != CXFileException::diskFull) throw failure;
        if (!OnDiskFull(failure)) throw CXFileException(CXFileException::diskFull, -1, m_path);
    }
}

void CXFile::SeekTo(off_t offset) {
    if (::lseek(m_fd, offset, SEEK_SET) < 0) throw CXFileException::FromErrno(errno, m_path);
}

void CMultiFile::OpenForRead(const std::string& path) {
    m_readBase = m_writeBase = 0;
    OpenFile(path, O_RDONLY, 0);
}

void CMultiFile::OpenForWrite(const std::string& path, mode_t mode) {
    m_readBase = m_writeBase = 0;
    OpenFile(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, mode);
}

void CMultiFile::ReopenForRead(const std::string& path) {
    OpenFile(path, O_RDONLY, 0);
    m_readBase = m_totalRead;
    m_writeBase = m_totalWritten;
}

void CMultiFile::ResetTotals() {
    m_totalRead = m_totalWritten = m_readBase = m_writeBase = 0;
    m_crc.Reset();
}

std::uint64_t CMultiFile::Cut(std::uint64_t count, std::uint64_t total) const {
    const std::uint64_t left = m_limit > total ? m_limit - total : 0;
    count = std::min(count, left);
    if (m_blockSize) count = std::min<std::uint64_t>(count, m_blockSize - total % m_blockSize);
    return count;
}

std::size_t CMultiFile::Read(void* buffer, std::size_t count) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t chunk = std::size_t(Cut(count - done, m_totalRead));
        const std::size_t got = chunk ? PlainRead(bytes + done, chunk) : 0;
        done += got;
        m_totalRead += got;
        if (m_totalRead >= m_limit && EndOfVolume()) break;
        if (m_blockSize && got && m_totalRead % m_blockSize == 0) BlockTick();
        if (got < chunk && EndOfVolume()) break;
    }
    if (m_checksumReads) m_crc.Update(bytes, done);
    return done;
}

void CMultiFile::Write(const void* buffer, std::size_t count) {
    m_crc.Update(buffer, count);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        std::size_t chunk = std::size_t(Cut(count - done, m_totalWritten));
        if (chunk == 0) {
            EndOfVolume();
            chunk = count - done;  // past the limit there is no further volume to go to
        }
        CXFile::Write(bytes + done, chunk);
        done += chunk;
        m_totalWritten += chunk;
        if (m_totalWritten == m_limit) EndOfVolume();
    }
}

bool EntryHeader::Parse(const std::uint8_t (&b)[kSize]) {
    if (std::memcmp(b, "mfen", 4) != 0) return false;
    version = Get16(b + 4);
    header_size = Get16(b + 6);
    time = Get32(b + 8);
    file_name = GetText(b + 16, 260);
    original_size = Get32(b + 276);
    stored_size = Get32(b + 280);
    checksum = Get32(b + 284);
    method = Get32(b + 292);
    parameter = Get32(b + 296);
    destination = std::int16_t(Get16(b + 300));
    attributes = Get16(b + 302);
    continues = Get16(b + 304);
    second_name = GetText(b + 306, 40);
    return true;
}

std::array<std::uint8_t, EntryHeader::kSize> EntryHeader::Bytes() const {
    std::array<std::uint8_t, kSize> b{};
    std::memcpy(b.data(), "mfen", 4);
    Put16(b.data() + 4, version);
    Put16(b.data() + 6, header_size);
    Put32(b.data() + 8, time);
    PutText(b.data() + 16, 260, file_name);
    Put32(b.data() + 276, original_size);
    Put32(b.data() + 280, stored_size);
    Put32(b.data() + 284, checksum);
    Put32(b.data() + 292, method);
    Put32(b.data() + 296, parameter);
    Put16(b.data() + 300, std::uint16_t(destination));
    Put16(b.data() + 302, attributes);
    Put16(b.data() + 304, continues);
    PutText(b.data() + 306, 40, second_name);
    return b;
}

void CMultiFileEntry::ReadStatusFromFile() {
    struct stat st {};
    if (::stat(m_header.file_name.c_str(), &st) != 0)
        throw CXFileException::FromErrno(errno, m_header.file_name);
    m_header.time = std::uint32_t(st.st_mtime);
    m_header.original_size = std::uint32_t(st.st_size);
    m_header.attributes = (st.st_mode & 0222) ? 0x20 : (0x20 | kAttributeReadOnly);
}

void CXCodec::Decode(CMultiFile& source, CMultiFile& destination, std::uint32_t stored,
                     std::uint32_t original) {
    m_abort = false;
    m_source = &source;
    m_destination = &destination;
    try {
        DecodeStream(stored, original);
    } catch (...) {
        m_source = m_destination = nullptr;
        throw;
    }
    m_source = m_destination = nullptr;
}

void CXStoreCodec::DecodeStream(std::uint32_t stored, std::uint32_t) {
    std::vector<std::uint8_t> buffer(16384);
    std::uint32_t remaining = stored;
    while (remaining) {
        const std::size_t got =
            m_source->Read(buffer.data(), std::min<std::size_t>(buffer.size(), remaining));
        if (got == 0)
            throw CXFileException(CXFileException::endOfFile, -1, m_source->GetPathName());
        m_destination->Write(buffer.data(), got);
        remaining -= std::uint32_t(got);
    }
}

void CXZLibCodec::DecodeStream(std::uint32_t stored, std::uint32_t original) {
    constexpr std::size_t kBuffer = 4096;
    std::uint8_t in[kBuffer];
    std::uint8_t out[kBuffer];
    z_stream z{};
    CheckZLib(inflateInit(&z));
    struct End {
        z_stream& z;
        bool ended = false;
        ~End() {
            if (!ended) inflateEnd(&z);
        }
    } end{z};
    z.next_out = out;
    z.avail_out = kBuffer;
    while (z.total_out != original) {
        if (z.avail_in == 0) {
            const std::size_t want =
                std::min<std::size_t>(kBuffer, stored - std::min<uLong>(stored, z.total_in));
            z.next_in = in;
            z.avail_in = uInt(m_source->Read(in, want));
        }
        if (z.avail_out == 0) {
            m_destination->Write(out, kBuffer);
            z.next_out = out;
            z.avail_out = kBuffer;
        }
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) break;
        CheckZLib(result);
    }
    m_destination->Write(out, kBuffer - z.avail_out);
    end.ended = true;
    CheckZLib(inflateEnd(&z));
}

void CMultiFileArchive::CheckVolumeHeader() {
    char header[kVolumeHeaderSize];
    if (RawRead(header, sizeof header) < sizeof header)
        throw CXFileException(CXFileException::endOfFile, -1, GetPathName());
    if (std::memcmp(header, "mflh", 4) != 0) throw CMultiFileException(2);
}

void CMultiFileArchive::Open(const std::string& path) {
    ResetTotals();
    OpenForRead(path);
    CheckVolumeHeader();
    m_firstEntry = kVolumeHeaderSize;
}

bool CMultiFileArchive::NextEntry(CMultiFileEntry& entry, bool seek) {
    if (entry.m_position == 0) entry.m_position = m_firstEntry;
    if (seek) SeekTo(off_t(entry.m_position - ReadBase()));
    std::uint8_t header[EntryHeader::kSize];
    if (RawRead(header, sizeof header) < sizeof header) return false;
    if (!entry.m_header.Parse(header)) throw CMultiFileException(3);
    entry.m_position += EntryHeader::kSize + entry.m_header.stored_size;
    return true;
}

std::unique_ptr<CMultiFileEntry> CMultiFileArchive::CreateEntry() {
    auto entry = std::make_unique<CMultiFileEntry>();
    entry->m_position = m_firstEntry;
    return entry;
}

std::unique_ptr<CXCodec> CMultiFileArchive::CreateCodec(std::uint32_t method, std::uint32_t) {
    if (method == 2) return std::make_unique<CXStoreCodec>();
    if (method == 4) return std::make_unique<CXZLibCodec>();
    return nullptr;
}

void CMultiFileArchive::Abort() {
    if (m_codec) m_codec->Abort();
}

bool IsSafeEntryName(const std::string& name) {
    if (name.find_first_of("/\\") != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    return true;
}

void CMultiFileArchive::Extract(CMultiFileEntry& entry) {
    const EntryHeader& h = entry.m_header;
    if (!IsSafeEntryName(h.file_name)) throw CMultiFileException(4);
    auto codec = CreateCodec(h.method, h.parameter);
    if (!codec) throw CMultiFileException(1);
    entry.OpenForWrite(entry.m_outputPath);
    entry.ResetTotals();
    m_codec = codec.get();
    m_entry = &entry;
    m_extracting = true;
    struct Clear {
        CMultiFileArchive& a;
        ~Clear() {
            a.m_codec = nullptr;
            a.m_entry = nullptr;
            a.m_extracting = false;
        }
    };
    bool aborted = false;
    {
        Clear clear{*this};
        codec->Decode(*this, entry, h.stored_size, h.original_size);
        aborted = codec->Aborted();
    }
    entry.Close();
    struct timespec times[2] = {{time_t(h.time), 0}, {time_t(h.time), 0}};
    ::utimensat(AT_FDCWD, entry.m_outputPath.c_str(), times, AT_SYMLINK_NOFOLLOW);
    ::chmod(entry.m_outputPath.c_str(), h.attributes & kAttributeReadOnly ? 0444 : 0644);
    if (aborted) throw CXUserException();
    if (h.checksum && h.checksum != entry.Checksum().Value()) throw CMultiFileException(5);
}

}  // namespace setup
