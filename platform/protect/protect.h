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

}  // namespace protect
