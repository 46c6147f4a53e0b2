#include "program_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>

#include "win32/message_box.h"

namespace orlen {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::uint32_t kIterations = 100000;
// A value asking for more is not one this program wrote.
constexpr std::uint32_t kMostIterations = 10000000;
constexpr std::size_t kSaltSize = 16, kDigestSize = 32;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> FromHex(std::string_view text, std::size_t size) {
    if (text.size() != 2 * size) return std::nullopt;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (char c : text.substr(i, 2)) {
            int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        out.push_back(std::uint8_t(value));
    }
    return out;
}

std::string Normal(std::string_view text) {
    std::string out(text.substr(0, kProgramPasswordLength));
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::uint8_t> Digest(std::string_view text, const std::vector<std::uint8_t>& salt,
                                 std::uint32_t iterations) {
    const std::string normal = Normal(text);
    std::vector<std::uint8_t> digest(kDigestSize);
    if (PKCS5_PBKDF2_HMAC(normal.data(), int(normal.size()), salt.data(), int(salt.size()),
                          int(iterations), EVP_sha256(), int(digest.size()), digest.data()) != 1)
        return {};
    return digest;
}

}  // namespace

std::optional<StoredPassword> ParseProgramPassword(std::string_view value) {
    std::string_view parts[4];
    for (int n = 0; n < 4; ++n) {
        const std::size_t dollar = value.find('$');
        if ((dollar == std::string_view::npos) != (n == 3)) return std::nullopt;
        parts[n] = value.substr(0, dollar);
        if (dollar != std::string_view::npos) value.remove_prefix(dollar + 1);
    }
    if (parts[0] != kScheme || parts[1].empty() || parts[1].size() > 8) return std::nullopt;
    StoredPassword stored;
    for (char c : parts[1]) {
        if (c < '0' || c > '9') return std::nullopt;
        stored.iterations = stored.iterations * 10 + std::uint32_t(c - '0');
    }
    if (stored.iterations == 0 || stored.iterations > kMostIterations) return std::nullopt;
    auto salt = FromHex(parts[2], kSaltSize);
    auto digest = FromHex(parts[3], kDigestSize);
    if (!salt || !digest) return std::nullopt;
    stored.salt = std::move(*salt);
    stored.digest = std::move(*digest);
    return stored;
}

std::string MakeProgramPassword(std::string_view text) {
    std::vector<std::uint8_t> salt(kSaltSize);
    if (RAND_bytes(salt.data(), int(salt.size())) != 1) return {};
    const auto digest = Digest(text, salt, kIterations);
    if (digest.empty()) return {};
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + Hex(salt) + "$" +
           Hex(digest);
}

bool ProgramPasswordMatches(std::string_view value, std::string_view text) {
    const auto stored = ParseProgramPassword(value);
    if (!stored) return false;
    const auto digest = Digest(text, stored->salt, stored->iterations);
    return digest.size() == stored->digest.size() &&
           CRYPTO_memcmp(digest.data(), stored->digest.data(), digest.size()) == 0;
}

bool CheckProgramPassword(ProgramPasswordUi& ui, const std::string& entry) {
    if (ui.ProfileValue(entry) == kNoProgramPassword) return true;
    CProgramPasswordDlg dialog(ui, entry);
    return ui.RunPasswordDialog(dialog);
}

bool CProgramPasswordDlg::OnOK() {
    // Read again: another program may have changed it meanwhile.
    if (ProgramPasswordMatches(ui_.ProfileValue(entry_), text_)) return true;
    win32::message_box(0, "Invalid password.", ui_.AppName(), win32::kMbOk);
    return false;
}

}  // namespace orlen
