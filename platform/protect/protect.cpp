#include "protect/protect.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace protect {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::string_view kTextMarker = "zp1:";

std::mutex g_mutex;
std::string g_key_file;

using Key = std::array<std::uint8_t, kKeySize>;

bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadKey(const std::string& path, Key& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ReadAll(fd, key.data(), key.size());
    ::close(fd);
    return ok;
}

void MakeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

// Made under a temporary name and linked into place, so that two processes making the key at
// once both end up with the one that won.
bool MakeKey(const std::string& path, Key& key) {
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return false;
    MakeParents(path);
    std::string work = path + ".new." + std::to_string(::getpid());
    int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
              ::fsync(fd) == 0;
    ::close(fd);
    if (ok) ok = ::link(work.c_str(), path.c_str()) == 0 || errno == EEXIST;
    ::unlink(work.c_str());
    return ok && ReadKey(path, key);
}

bool MachineKey(Key& key, bool create) {
    std::string path = key_file();
    if (ReadKey(path, key)) return true;
    return create && MakeKey(path, key);
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

std::string key_file() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_key_file.empty()) return g_key_file;
    }
    if (const char* env = std::getenv("ZOV_PROTECT_KEY_FILE"); env && *env) return env;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/zov-protect/machine.key";
}

void set_key_file(std::string path) {
    std::lock_guard lock(g_mutex);
    g_key_file = std::move(path);
}

std::optional<std::vector<std::uint8_t>> Seal(std::span<const std::uint8_t> plain) {
    Key key;
    if (!MachineKey(key, true)) return std::nullopt;
    std::vector<std::uint8_t> out(kNonceSize + plain.size() + kTagSize);
    if (RAND_bytes(out.data(), kNonceSize) != 1) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), out.data() + kNonceSize, &length, plain.data(),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out.data() + kNonceSize + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                            out.data() + kNonceSize + plain.size()) != 1) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Open(std::span<const std::uint8_t> sealed) {
    if (sealed.size() < kNonceSize + kTagSize) return std::nullopt;
    Key key;
    if (!MachineKey(key, false)) return std::nullopt;
    std::size_t size = sealed.size() - kNonceSize - kTagSize;
    std::vector<std::uint8_t> plain(size);
    std::array<std::uint8_t, kTagSize> tag;
    std::copy(sealed.end() - kTagSize, sealed.end(), tag.begin());
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) !=
            1 ||
        EVP_DecryptUpdate(context.get(), plain.data(), &length, sealed.data() + kNonceSize,
                          static_cast<int>(size)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), plain.data() + length, &length) != 1) {
        return std::nullopt;
    }
    return plain;
}

std::optional<std::string> SealText(std::string_view plain) {
    auto sealed = Seal({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    if (!sealed) return std::nullopt;
    std::string text(4 * ((sealed->size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), sealed->data(),
                            static_cast<int>(sealed->size()));
    text.resize(static_cast<std::size_t>(n));
    return std::string(kTextMarker) + text;
}

bool IsSealedText(std::string_view text) { return text.starts_with(kTextMarker); }

std::optional<std::string> OpenText(std::string_view text) {
    if (!IsSealedText(text)) return std::nullopt;
    text.remove_prefix(kTextMarker.size());
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> sealed(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(sealed.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // The decoder counts the padding as bytes.
    std::size_t size = static_cast<std::size_t>(n);
    if (text.ends_with("==")) size -= 2;
    else if (text.ends_with("=")) size -= 1;
    sealed.resize(size);
    auto plain = Open(sealed);
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

std::string machine_folder() {
    const std::string path = key_file();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool WriteSealedFile(const std::string& path, std::span<const std::uint8_t> plain) {
    auto sealed = Seal(plain);
    if (!sealed) return false;
    MakeParents(path);
    const std::string work = path + ".new." + std::to_string(::getpid());
    int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, sealed->data(), sealed->size()) == static_cast<ssize_t>(sealed->size()) &&
              ::fsync(fd) == 0;
    ::close(fd);
    if (ok) ok = ::rename(work.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(work.c_str());
    return ok;
}

std::optional<std::vector<std::uint8_t>> ReadSealedFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<std::uint8_t> sealed;
    std::uint8_t buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            if (n < 0) return std::nullopt;
            break;
        }
        // A protected value is small; anything larger is not one.
        if (sealed.size() + std::size_t(n) > (1u << 20)) {
            ::close(fd);
            return std::nullopt;
        }
        sealed.insert(sealed.end(), buffer, buffer + n);
    }
    return Open(sealed);
}

}  // namespace protect
