// A 50 MB archive entry extracted by the installer's reader (4096-byte blocks with their ticks
// and the archives' checksum) beside its floor: zlib's inflate of the same stream, or a plain
// copy for a stored entry, to the same file with the same checksum loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "crc.h"
#include "floor.h"
#include "multi_file.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kSize = 50u * 1000 * 1000;

const fs::path& Folder() {
    static const fs::path folder = [] {
        auto f = fs::temp_directory_path() / ("setup-archive-bench-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// Text-like bytes that deflate about as program files do.
std::string Data() {
    std::string out(kSize, '\0');
    std::uint32_t x = 1;
    for (std::size_t i = 0; i < kSize; ++i) {
        x = x * 1103515245 + 12345;
        out[i] = "abcdefghij klmnop\nqrstuvwxyz0123"[(x >> 16) % 32];
    }
    return out;
}

// The archive of one entry, made once per method; its path and the entry's data offset.
const std::string& Archive(std::uint32_t method) {
    static std::string paths[5];
    std::string& path = paths[method];
    if (path.empty()) {
        setup_archive::Entry e;
        e.name = "big.bin";
        e.data = Data();
        e.method = method;
        path = (Folder() / ("big" + std::to_string(method) + ".mf1")).string();
        setup_archive::WriteArchive({path}, {e});
    }
    return path;
}

class TickingArchive : public setup::CMultiFileArchive {
  public:
    void BlockTick() override { ++ticks; }
    std::size_t ticks = 0;
};

void Extract(benchmark::State& state, std::uint32_t method) {
    const std::string& path = Archive(method);
    const std::string out = (Folder() / "out.bin").string();
    for (auto _ : state) {
        TickingArchive archive;
        archive.Open(path);
        auto entry = archive.CreateEntry();
        archive.NextEntry(*entry);
        entry->SetOutputPath(out);
        archive.Extract(*entry);
        benchmark::DoNotOptimize(archive.ticks);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

// The floor: the entry's stored bytes read in 4096-byte blocks, inflated (or not) and written
// with the checksum over what was written.
void Floor(benchmark::State& state, bool inflate) {
    const std::string& path = Archive(inflate ? 4 : 2);
    const std::string out = (Folder() / "floor.bin").string();
    for (auto _ : state) {
        const int in = ::open(path.c_str(), O_RDONLY);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::lseek(in, 8 + 346, SEEK_SET);
        setup::CXCrc32 crc;
        std::uint8_t input[4096], output[4096];
        z_stream z{};
        if (inflate) inflateInit(&z);
        for (;;) {
            const ssize_t got = ::read(in, input, sizeof input);
            if (got <= 0) break;
            if (!inflate) {
                crc.Update(input, std::size_t(got));
                if (::write(fd, input, std::size_t(got)) != got) break;
                continue;
            }
            z.next_in = input;
            z.avail_in = uInt(got);
            int result = Z_OK;
            while (z.avail_in && result == Z_OK) {
                z.next_out = output;
                z.avail_out = sizeof output;
                result = ::inflate(&z, Z_NO_FLUSH);
                const std::size_t made = sizeof output - z.avail_out;
                crc.Update(output, made);
                if (::write(fd, output, made) != ssize_t(made)) break;
            }
            if (result == Z_STREAM_END) break;
        }
        if (inflate) inflateEnd(&z);
        benchmark::DoNotOptimize(crc.Value());
        ::close(fd);
        ::close(in);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

void BM_SetupExtractDeflated(benchmark::State& state) {
    Extract(state, 4);
    zov::bench::AgainstFloor(state, "BM_SetupInflateFloor", "1.3x");
}
void BM_SetupInflateFloor(benchmark::State& state) { Floor(state, true); }
void BM_SetupExtractStored(benchmark::State& state) {
    Extract(state, 2);
    zov::bench::AgainstFloor(state, "BM_SetupCopyFloor", "1.2x");
}
void BM_SetupCopyFloor(benchmark::State& state) { Floor(state, false); }

}  // namespace

BENCHMARK(BM_SetupExtractDeflated)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SetupInflateFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SetupExtractStored)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SetupCopyFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
