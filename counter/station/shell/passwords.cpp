#include "shell/passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "registry/profile.h"
#include "registry/registry.h"
#include "shell/path_cleanup.h"
#include "shell/station_strings.h"

namespace station {
namespace {

constexpr unsigned kPasswords = 11620;
constexpr unsigned kEmptyPassword = 11591, kEmptyConfirmation = 11592, kConfirmationDiffers = 11593,
                   kOldPasswordWrong = 11594, kWrongPassword = 11595, kNotLettersDigits = 11597;
constexpr unsigned kMenuForm = 11730, kCommandLabel = 11737, kPageLabel = 11735,
                   kApplicationForm = 11738, kListForm = 11740, kFirstListKind = 13003;
const char* const kAppSection = "init";
const char* const kAppEntry = "data1";

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
const char* const kScheme = "pbkdf2-sha256";
constexpr int kIterations = 100000;
constexpr std::size_t kSaltBytes = 16, kHashBytes = 32;

std::string Hex(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool FromHex(const std::string& text, std::vector<unsigned char>& out) {
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = Nibble(text[i]), lo = Nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

bool Derive(const std::string& password, const unsigned char* salt, std::size_t saltSize,
            int iterations, unsigned char* hash, std::size_t hashSize) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(saltSize), iterations, EVP_sha256(),
                             static_cast<int>(hashSize), hash) == 1;
}

// The older form read back: each character raised by its distance from the end, then reversed.
std::string Unscramble(const std::string& stored) {
    std::string text = stored;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i)
        text[i] = static_cast<char>(text[i] + static_cast<int>(n - i));
    std::reverse(text.begin(), text.end());
    return text;
}

bool MatchesHashed(const std::string& stored, const std::string& entered) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = stored.find('$', start);
        parts.push_back(stored.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    int iterations = 0;
    try {
        iterations = std::stoi(parts[1]);
    } catch (...) {
        return false;
    }
    std::vector<unsigned char> salt, expected;
    if (iterations < 1 || !FromHex(parts[2], salt) || !FromHex(parts[3], expected) ||
        expected.empty())
        return false;
    std::vector<unsigned char> hash(expected.size());
    if (!Derive(entered, salt.data(), salt.size(), iterations, hash.data(), hash.size()))
        return false;
    return CRYPTO_memcmp(hash.data(), expected.data(), hash.size()) == 0;
}

}  // namespace

CFeaturePassword::CFeaturePassword(std::string stored) : stored_(Trimmed(stored)) {}

bool IsPasswordText(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::optional<std::string> CFeaturePassword::Encode(const std::string& password) {
    if (password.empty() || password.size() > kMaxPasswordLength || !IsPasswordText(password))
        return std::nullopt;
    std::array<unsigned char, kSaltBytes> salt{};
    std::array<unsigned char, kHashBytes> hash{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
    if (!Derive(password, salt.data(), salt.size(), kIterations, hash.data(), hash.size()))
        return std::nullopt;
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" +
           Hex(salt.data(), salt.size()) + "$" + Hex(hash.data(), hash.size());
}

bool CFeaturePassword::IsOlderForm() const {
    return !stored_.empty() && stored_.size() <= kMaxPasswordLength;
}

int CFeaturePassword::Check(const std::string& entered) const {
    if (stored_.empty()) return -1;
    if (entered.empty()) return 2;
    if (IsOlderForm()) return Unscramble(stored_) == entered ? 1 : 0;
    return MatchesHashed(stored_, entered) ? 1 : 0;
}

PasswordOutcome PasswordEntry::OnOk(const std::string& typed) {
    const std::string entered = Trimmed(typed);
    if (entered.empty()) return {kEmptyPassword, 0, false};
    const CFeaturePassword password(stored);
    if (password.Stored().empty()) return {};
    if (password.Check(entered) != 1) return {kWrongPassword, 0, true};
    if (password.IsOlderForm()) replacement = CFeaturePassword::Encode(entered).value_or("");
    return {};
}

PasswordOutcome CreatePassword::OnOk(const std::string& typed, const std::string& typedConfirm) {
    const std::string password = Trimmed(typed), confirmation = Trimmed(typedConfirm);
    if (password.empty()) return {kEmptyPassword, 0, false};
    if (!IsPasswordText(password)) return {kNotLettersDigits, 0, true};
    if (confirmation.empty()) return {kEmptyConfirmation, 1, false};
    if (password != confirmation) return {kConfirmationDiffers, 1, true};
    auto encoded = CFeaturePassword::Encode(password);
    if (!encoded) return {kNotLettersDigits, 0, true};
    stored = *encoded;
    return {};
}

PasswordOutcome ChangePassword::OnOk(const std::string& typedOld, const std::string& typedNew,
                                     const std::string& typedConfirm) {
    const std::string oldPassword = Trimmed(typedOld), newPassword = Trimmed(typedNew),
                      confirmation = Trimmed(typedConfirm);
    if (oldPassword.empty() || CFeaturePassword(stored).Check(oldPassword) != 1)
        return {kOldPasswordWrong, 0, true};
    if (newPassword.empty()) return {kEmptyPassword, 1, false};
    if (!IsPasswordText(newPassword)) return {kNotLettersDigits, 1, true};
    if (confirmation.empty()) return {kEmptyConfirmation, 2, false};
    if (newPassword != confirmation) return {kConfirmationDiffers, 2, true};
    auto encoded = CFeaturePassword::Encode(newPassword);
    if (!encoded) return {kNotLettersDigits, 1, true};
    stored = *encoded;
    return {};
}

PasswordOutcome ApplicationPasswordOk(registry::Profile& profile, const std::string& entered) {
    PasswordEntry entry{Trimmed(profile.get_string(kAppSection, kAppEntry)), {}};
    if (Trimmed(entered).empty()) return {kEmptyPassword, 0, false};
    const PasswordOutcome outcome = entry.OnOk(entered);
    if (outcome.Ok() && !entry.replacement.empty())
        profile.write_string(kAppSection, kAppEntry, entry.replacement);
    return outcome;
}

bool CheckApplicationPassword(registry::Profile& profile,
                              const std::function<bool(PasswordEntry&)>& prompt) {
    PasswordEntry entry{Trimmed(profile.get_string(kAppSection, kAppEntry)), {}};
    if (entry.stored.empty()) return true;
    return prompt(entry);
}

bool CheckStoredPassword(registry::Profile& profile, const std::string& section,
                         const std::string& entryName, const std::string& featureName,
                         const std::function<bool(PasswordEntry&, const std::string&)>& prompt) {
    PasswordEntry entry{Trimmed(profile.get_string(section, entryName)), {}};
    if (entry.stored.empty()) return true;
    if (!prompt(entry, featureName)) return false;
    if (!entry.replacement.empty()) profile.write_string(section, entryName, entry.replacement);
    return true;
}

namespace {

// A menu text as the setup lists it: cut at its first tab and "...", less its first '&'.
std::string ItemText(const std::string& text) {
    std::string t = text.substr(0, text.find('\t'));
    t = t.substr(0, t.find("..."));
    const auto amp = t.find('&');
    if (amp != std::string::npos) t.erase(amp, 1);
    return t;
}

bool Excluded(int commandId) {
    static const int excluded[] = {57665, 57643, 57635, 57634, 57637, 59392, 59393, 31832, 31803};
    return std::find(std::begin(excluded), std::end(excluded), commandId) != std::end(excluded);
}

}  // namespace

PasswordSetup::PasswordSetup(registry::Profile& profile, const std::vector<MenuList>& menus,
                             const std::vector<ProtectablePage> (&pages)[3])
    : profile_(profile) {
    for (std::size_t m = 0; m + 1 < menus.size(); ++m) {
        forms_.push_back(S(kMenuForm) + ItemText(menus[m].title));
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& item : menus[m].items) {
            if (!item.popup.empty()) {
                for (const auto& sub : item.popup)
                    if (sub.commandId != 0 && !Excluded(sub.commandId))
                        items.emplace_back(ItemText(item.text) + " :: " + ItemText(sub.text),
                                           std::to_string(sub.commandId));
            } else if (item.commandId != 0 && !Excluded(item.commandId)) {
                items.emplace_back(ItemText(item.text), std::to_string(item.commandId));
            }
        }
        formItems_.push_back(std::move(items));
    }
    menuForms_ = static_cast<int>(formItems_.size());
    for (int kind = 0; kind < 3; ++kind) {
        forms_.push_back(S(kListForm) + S(kFirstListKind + static_cast<unsigned>(kind)));
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& [name, key] : pages[kind]) items.emplace_back(name, key);
        formItems_.push_back(std::move(items));
    }
    forms_.push_back(S(kApplicationForm));
    ChooseForm(0);
}

void PasswordSetup::ChooseForm(int form) {
    form_ = form;
    itemTexts_.clear();
    const bool application = form == static_cast<int>(forms_.size()) - 1;
    itemsEnabled_ = !application;
    label_ = application ? "" : S(form < menuForms_ ? kCommandLabel : kPageLabel);
    if (!application)
        for (const auto& item : formItems_[static_cast<std::size_t>(form)])
            itemTexts_.push_back(item.first);
    item_ = itemTexts_.empty() ? -1 : 0;
}

void PasswordSetup::ChooseItem(int item) {
    if (item >= 0 && item < static_cast<int>(itemTexts_.size())) item_ = item;
}

bool PasswordSetup::HasChoice() const {
    return form_ == static_cast<int>(forms_.size()) - 1 || item_ >= 0;
}

std::pair<std::string, std::string> PasswordSetup::Location() const {
    if (form_ == static_cast<int>(forms_.size()) - 1) return {kAppSection, kAppEntry};
    return {S(kPasswords),
            formItems_[static_cast<std::size_t>(form_)][static_cast<std::size_t>(item_)].second};
}

std::string PasswordSetup::StoredValue() const {
    if (!HasChoice()) return {};
    const auto [section, entry] = Location();
    return Trimmed(profile_.get_string(section, entry));
}

bool PasswordSetup::CanCreate() const { return HasChoice() && StoredValue().empty(); }
bool PasswordSetup::CanChange() const { return HasChoice() && !StoredValue().empty(); }
bool PasswordSetup::CanRemove() const { return CanChange(); }

void PasswordSetup::Store(const std::string& stored) {
    if (!HasChoice()) return;
    const auto [section, entry] = Location();
    profile_.write_string(section, entry, stored);
}

void PasswordSetup::Remove() {
    if (!HasChoice()) return;
    const auto [section, entry] = Location();
    registry::delete_value(registry::Hive::CurrentUser, profile_.section_key(section), entry);
}

}  // namespace station
