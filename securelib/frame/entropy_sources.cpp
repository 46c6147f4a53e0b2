#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "frame/entropy.h"
#include "frame/openssl_context.h"

CVKLMachineEntropy& CVKLMachineEntropy::Instance() {
    static CVKLMachineEntropy sources;
    return sources;
}

namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// A machine without a sound card is the usual case here: the sound library's own messages are
// silenced while the source runs, and its default handler is back afterwards.
struct Capture {
    snd_pcm_t* pcm = nullptr;
    Capture() { snd_lib_error_set_handler(QuietAlsa); }
    ~Capture() {
        if (pcm != nullptr) {
            snd_pcm_drop(pcm);
            snd_pcm_close(pcm);
        }
        snd_lib_error_set_handler(nullptr);
    }
};

}  // namespace

int CVKLMachineEntropy::EntropyFromSoundCard(unsigned char* buffer, int n) {
    if (buffer == nullptr || n <= 0) return 0;
    Capture capture;
    if (snd_pcm_open(&capture.pcm, "default", SND_PCM_STREAM_CAPTURE, 0) != 0) {
        capture.pcm = nullptr;
        return 0;
    }
    // 22.05 kHz mono 16-bit, else 11.025 kHz mono 8-bit; four 1,024-byte buffers of latency.
    constexpr int kBlock = 1024;
    int frameBytes = 2;
    if (snd_pcm_set_params(capture.pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           22050, 1, 4 * 1000000 / 43) != 0) {
        frameBytes = 1;
        if (snd_pcm_set_params(capture.pcm, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               11025, 1, 4 * 1000000 / 11) != 0) {
            return 0;
        }
    }
    if (snd_pcm_start(capture.pcm) != 0 && snd_pcm_prepare(capture.pcm) != 0) return 0;
    unsigned char block[kBlock];
    for (int done = 0; done < n; done += 20) {
        int got = 0;
        while (got < kBlock) {
            if (snd_pcm_wait(capture.pcm, 5000) <= 0) return 0;
            const snd_pcm_sframes_t frames =
                snd_pcm_readi(capture.pcm, block + got, (kBlock - got) / frameBytes);
            if (frames < 0) return 0;
            got += static_cast<int>(frames) * frameBytes;
        }
        unsigned char digest[20];
        if (!VKLSHA1(block, kBlock, digest)) return 0;
        for (int i = 0; i < std::min(20, n - done); ++i) buffer[done + i] ^= digest[i];
    }
    return n;
}

int CVKLMachineEntropy::EntropyFromTimerSkew(unsigned char* buffer, int n) {
    if (buffer == nullptr || n <= 0) return 0;
    std::atomic<bool> active{true};
    std::atomic<unsigned long> counter{0};
    // The timer thread samples the counter's lowest bit once a millisecond while this thread
    // spins; the gap between the two clocks is the noise.
    std::thread timer([&] {
        unsigned long last = 0;
        unsigned char* cursor = buffer;
        unsigned char* const end = buffer + n;
        int bit = 0;
        auto next = std::chrono::steady_clock::now();
        while (active.load(std::memory_order_relaxed)) {
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
            const unsigned long now = counter.load(std::memory_order_relaxed);
            if (now == last) continue;
            last = now;
            *cursor ^= static_cast<unsigned char>((now & 1) << bit);
            if (++bit == 8) {
                bit = 0;
                if (cursor + 1 == end) {
                    active.store(false, std::memory_order_relaxed);
                } else {
                    ++cursor;
                }
            }
        }
    });
    while (active.load(std::memory_order_relaxed)) counter.fetch_add(1, std::memory_order_relaxed);
    timer.join();
    return n;
}

namespace {

constexpr std::size_t kSector = 4096;

struct DiskFile {
    int fd = -1;
    void* block = nullptr;
    ~DiskFile() {
        if (fd >= 0) close(fd);
        std::free(block);
    }
};

}  // namespace

int CVKLMachineEntropy::EntropyFromPhysicalDiskIOTiming(unsigned char* buffer, int n) {
    if (buffer == nullptr || n <= 0) return 0;
    timespec resolution{};
    if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0 || resolution.tv_sec != 0 ||
        resolution.tv_nsec > 1000) {
        return 0;
    }
    DiskFile file;
    for (int attempt = 0; attempt < 16 && file.fd < 0; ++attempt) {
        unsigned char suffix[4];
        if (getrandom(suffix, sizeof suffix, 0) != sizeof suffix) return 0;
        char name[32];
        std::snprintf(name, sizeof name, "RND%02x%02x%02x%02x.TMP", suffix[0], suffix[1],
                      suffix[2], suffix[3]);
        file.fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_DIRECT | O_CLOEXEC, 0600);
        if (file.fd >= 0) {
            unlink(name);
        } else if (errno != EEXIST) {
            // A folder whose file system has no unbuffered writes (tmpfs) leaves no file behind.
            unlink(name);
            return 0;
        }
    }
    if (file.fd < 0) return 0;
    file.block = std::aligned_alloc(kSector, kSector);
    if (file.block == nullptr) return 0;
    std::memset(file.block, 0, kSector);
    for (int i = 0; i < 16; ++i) {
        if (write(file.fd, file.block, kSector) != static_cast<ssize_t>(kSector)) return 0;
    }
    for (int i = 0; i < 2 * n; ++i) {
        unsigned char& out = buffer[i / 2];
        const off_t sector = (i & 15) ^ (out & 15);
        if (lseek(file.fd, sector * static_cast<off_t>(kSector), SEEK_SET) < 0) return 0;
        if (write(file.fd, file.block, kSector) != static_cast<ssize_t>(kSector)) return 0;
        if (fdatasync(file.fd) != 0) return 0;
        timespec now{};
        if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
        out ^= static_cast<unsigned char>((now.tv_nsec & 15) << ((i & 1) ? 4 : 0));
    }
    return n;
}

int CVKLMachineEntropy::EntropyFromRandFunction(unsigned char* buffer, int n) {
    if (buffer == nullptr || n <= 0) return 0;
    unsigned char random[256];
    for (int done = 0; done < n;) {
        const int want = std::min<int>(n - done, sizeof random);
        const ssize_t got = getrandom(random, static_cast<std::size_t>(want), 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            return 0;
        }
        for (ssize_t i = 0; i < got; ++i) buffer[done + i] ^= random[i];
        done += static_cast<int>(got);
    }
    return n;
}
