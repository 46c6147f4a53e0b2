#pragma once
// Name-value pairs as the payment service exchanges them: lists written as HTML form text, the
// prefix selection and sorting that signing needs, the keyed digest of a block, and the block
// that carries one list. Texts are bytes; every comparison is an unsigned byte comparison.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/com.h"

namespace sslpay {

struct Pair {
    std::string name, value;
};
using PairList = std::vector<Pair>;

// Status codes of the list functions.
inline constexpr int kPairOk = 0, kPairNotFound = 1;

int PairListAdd(PairList& list, std::string_view name, std::string_view value);
// The value of the first pair of that name.
std::optional<std::string> PairListValue(const PairList& list, std::string_view name);
// Removes the first pair of that name: kPairOk, or kPairNotFound.
int PairListRemove(PairList& list, std::string_view name);
// By name, then by value.
void PairListSort(PairList& list);
// "*" every pair; "" the pairs whose name has no "." or starts with one; any other prefix the
// pairs named prefix + "." + something, in their order.
PairList PairListSelect(std::string_view prefix, const PairList& list);
// Base64 of the MD5 of secret + the selected values (sorted, joined with nothing) + secret, with
// every white-space character taken out first.
std::string SignPairs(std::string_view prefix, std::string_view secret, const PairList& list);

// One text in form encoding and back. Byte 0x08 is written as "%00", and "%00" and a zero byte
// are read as 0x08, so a decoded text never holds a zero byte.
std::string FormEncode(std::string_view text);
std::string FormDecode(std::string_view text);
// "name=value" pairs joined by "&", each encoded; pairs with an empty name or value are left out.
std::string FormEncodeList(const PairList& list);
// The pairs of form text; segments without "=", an empty name or an empty value are dropped.
// Never fails: text that is not form text gives what pairs it holds, often none.
PairList FormDecodeList(std::string_view text);

// One block of pairs, with COM results.
class CMessageBlock {
  public:
    com::HRESULT AddPair(std::string_view name, std::string_view value);
    com::HRESULT PairAt(std::size_t index, std::string& name, std::string& value) const;
    std::size_t Count() const { return list_.size(); }
    // E_FAIL when absent.
    com::HRESULT ValueOf(std::string_view name, std::string& value) const;
    // Replaces the pairs with those of the form text.
    com::HRESULT Parse(std::string_view text);
    // Every pair of that name; E_INVALIDARG when there was none.
    com::HRESULT Remove(std::string_view name);
    // The signature of the prefix's pairs, put under signatureName in place of any pairs of
    // that name.
    com::HRESULT Sign(std::string_view prefix, std::string_view secret,
                      std::string_view signatureName);
    com::HRESULT Encode(std::string& text) const;
    const PairList& pairs() const { return list_; }

  private:
    PairList list_;
};

}  // namespace sslpay
