#pragma once
// Writes multi-diskette archives for tests, fuzz seeds, benchmarks and the sample package: volume
// headers, entry headers, stored or deflated data and the archives' own checksum, written here
// apart from the reader so that each checks the other.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace setup_archive {

struct Entry {
    std::string name;
    std::string data;
    std::uint32_t method = 4;  // 2 stored, 4 deflated; others are written stored
    std::int16_t destination = 0;
    std::uint32_t time = 946684800;  // 2000-01-01
    std::uint16_t attributes = 0x20;
    std::optional<std::uint32_t> checksum;  // none: the data's own
    std::string second_name;
    // Where the entry's stored bytes go on into the next volume (a count of its stored bytes
    // that stay in the current one), none when the entry lies in one volume.
    std::optional<std::size_t> split_after;
};

// The archives' checksum of the bytes.
std::uint32_t Checksum(const std::string& bytes);

// The bytes of each volume, as many as the entries' splits ask for.
std::vector<std::string> ArchiveVolumes(const std::vector<Entry>& entries);

// Writes ArchiveVolumes into the files named (creating their folders); false when there are
// fewer names than volumes or a file cannot be written.
bool WriteArchive(const std::vector<std::string>& volume_paths, const std::vector<Entry>& entries);

}  // namespace setup_archive
