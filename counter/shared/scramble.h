#pragma once
// The stored-number scrambler: each character becomes two upper-case hexadecimal digits under a
// rolling key. Its three constants are part of the format of every stored data file and set file;
// a reader must use the same values as the writer. This module uses no engine state, so that the
// programs that write such files can link it alone.
#include <cstdint>
#include <string>

namespace zov {

// The first rolling key is ((key + kScrambleOffset) mod kScrambleModulus) + kScrambleModulus, the
// remainder taking the sign of the dividend; each next one is the previous clear character XOR
// kScrambleChain. With these values every rolling key and every scrambled byte stays below 256.
inline constexpr std::int32_t kScrambleOffset = 29;
inline constexpr std::int32_t kScrambleModulus = 113;
inline constexpr std::int32_t kScrambleChain = 0x6B;

// The first rolling key for a starting key (1 to 2 * kScrambleModulus - 1).
std::int32_t ScrambleStartKey(std::int32_t key);

// The case of the digits a scrambled text is written in; readers take either.
enum class ScrambleDigits { kUpper, kLower };

// result = the scrambled text, twice as long as text. The key variable is stepped even for an
// empty text and is left holding the last rolling key, so a second call with the same variable
// scrambles differently. result may be the same variable as text.
void StrScrambleHex(std::string& result, std::int32_t& key, const std::string& text,
                    ScrambleDigits digits = ScrambleDigits::kUpper);

// result = the clear text of a scrambled text (half its length, rounded down), unscrambled from
// the same starting key; the key is not changed. An empty text, a text holding a comma or one
// that begins with a double quote is plain already and comes back unchanged. Digits a-f count as
// A-F. result may be the same variable as text.
void StrUnscrambleHex(std::string& result, const std::int32_t& key, const std::string& text);

}  // namespace zov
