#include "archive_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace setup_archive {

namespace {

void Put(std::string& out, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out[at + std::size_t(i)] = char(value >> (8 * i));
}

void PutText(std::string& out, std::size_t at, std::size_t size, const std::string& text) {
    out.replace(at, std::min(text.size(), size - 1), text.substr(0, size - 1));
}

std::string Deflate(const std::string& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()),
              Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

}  // namespace

std::uint32_t Checksum(const std::string& bytes) {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0);
        table[n] = c;
    }
    std::uint32_t value = 0;
    for (unsigned char b : bytes) value = table[(b ^ value) & 0xFF] ^ ((value >> 6) & 0xFFFFFF);
    return value;
}

std::vector<std::string> ArchiveVolumes(const std::vector<Entry>& entries) {
    const std::string volume_header = std::string("mflh") + std::string(4, '\0');
    std::vector<std::string> volumes{volume_header};
    for (const Entry& e : entries) {
        const std::string stored = e.method == 4 ? Deflate(e.data) : e.data;
        std::string h(346, '\0');
        h.replace(0, 4, "mfen");
        Put(h, 4, 1, 2);
        Put(h, 6, 346, 2);
        Put(h, 8, e.time, 4);
        PutText(h, 16, 260, e.name);
        Put(h, 276, e.data.size(), 4);
        Put(h, 280, stored.size(), 4);
        Put(h, 284, e.checksum.value_or(Checksum(e.data)), 4);
        Put(h, 292, e.method, 4);
        Put(h, 300, std::uint16_t(e.destination), 2);
        Put(h, 302, e.attributes, 2);
        Put(h, 304, e.split_after ? 1 : 0, 2);
        PutText(h, 306, 40, e.second_name);
        volumes.back() += h;
        if (e.split_after) {
            // At least one byte goes on, or the reader would find the volume ended.
            const std::size_t cut =
                std::min(*e.split_after, stored.empty() ? 0 : stored.size() - 1);
            volumes.back() += stored.substr(0, cut);
            volumes.push_back(volume_header + stored.substr(cut));
        } else {
            volumes.back() += stored;
        }
    }
    return volumes;
}

bool WriteArchive(const std::vector<std::string>& volume_paths, const std::vector<Entry>& entries) {
    const auto volumes = ArchiveVolumes(entries);
    if (volume_paths.size() < volumes.size()) return false;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const std::filesystem::path path(volume_paths[i]);
        std::error_code ignored;
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path(), ignored);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(volumes[i].data(), std::streamsize(volumes[i].size()));
        if (!out) return false;
    }
    return true;
}

}  // namespace setup_archive
