#pragma once
// Values kept at rest in protected form (passwords and keys in the registry or in files):
// AES-256-GCM under the machine key, a random 32-byte file readable by its owner only, made on
// first use. Each sealed value carries its own random nonce and its tag, so a changed byte is
// refused rather than turned into a wrong clear text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace protect {

// The machine key file: the one set_key_file gave, else $ZOV_PROTECT_KEY_FILE, else
// $XDG_CONFIG_HOME/zov-protect/machine.key (~/.config/...).
std::string key_file();
// Tests point the key at their own file; an empty path goes back to the default.
void set_key_file(std::string path);

// nonce (12 bytes) | cipher text | tag (16 bytes). None when the key cannot be read or made.
std::optional<std::vector<std::uint8_t>> Seal(std::span<const std::uint8_t> plain);
// None when the key is missing or the value was not sealed under it, or was changed.
std::optional<std::vector<std::uint8_t>> Open(std::span<const std::uint8_t> sealed);

// The text form, for values held as strings: a marker and the sealed bytes in base64.
std::optional<std::string> SealText(std::string_view plain);
bool IsSealedText(std::string_view text);
// A sealed text opened; none when it is not a sealed text or does not open.
std::optional<std::string> OpenText(std::string_view text);

// The machine key's folder, where the machine's protected files lie beside it.
std::string machine_folder();
// A protected file: the sealed value written to an owner-only work file that is renamed over
// the old one, so a crash leaves one or the other. False when it could not be sealed or written.
bool WriteSealedFile(const std::string& path, std::span<const std::uint8_t> plain);
// None when the file is missing or unreadable, or does not open under the machine key.
std::optional<std::vector<std::uint8_t>> ReadSealedFile(const std::string& path);

}  // namespace protect
