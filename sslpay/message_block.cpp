#include "message_block.h"

#include <openssl/evp.h>

#include <algorithm>

namespace sslpay {

int PairListAdd(PairList& list, std::string_view name, std::string_view value) {
    list.push_back({std::string(name), std::string(value)});
    return kPairOk;
}

std::optional<std::string> PairListValue(const PairList& list, std::string_view name) {
    for (const Pair& p : list)
        if (p.name == name) return p.value;
    return std::nullopt;
}

int PairListRemove(PairList& list, std::string_view name) {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const Pair& p) { return p.name == name; });
    if (it == list.end()) return kPairNotFound;
    list.erase(it);
    return kPairOk;
}

void PairListSort(PairList& list) {
    std::sort(list.begin(), list.end(), [](const Pair& a, const Pair& b) {
        if (const int c = a.name.compare(b.name); c != 0) return c < 0;
        return a.value.compare(b.value) < 0;
    });
}

PairList PairListSelect(std::string_view prefix, const PairList& list) {
    PairList selected;
    for (const Pair& p : list) {
        bool take;
        if (prefix == "*")
            take = true;
        else if (prefix.empty())
            take = p.name.find('.') == std::string::npos || p.name[0] == '.';
        else
            take = p.name.size() > prefix.size() && p.name.starts_with(prefix) &&
                   p.name[prefix.size()] == '.';
        if (take) selected.push_back(p);
    }
    return selected;
}

std::string SignPairs(std::string_view prefix, std::string_view secret, const PairList& list) {
    PairList selected = PairListSelect(prefix, list);
    PairListSort(selected);
    std::string text(secret);
    for (const Pair& p : selected) text += p.value;
    text += secret;
    std::erase_if(text, [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    unsigned char base64[32];
    const int n = EVP_EncodeBlock(base64, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(base64), static_cast<std::size_t>(n));
}

std::string FormEncode(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            const unsigned char b = c == 0x08 ? 0 : c;
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string FormDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            // A zero byte of the text itself is taken as "%00" is, so that no name or value
            // of a pair ends early where it becomes an order-form key or text.
            out += c == '\0' ? '\x08' : c;
        } else if (i + 1 == text.size()) {
            out += '%';
        } else if (text[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            const int b = HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]);
            out += static_cast<char>(b == 0 ? 0x08 : b);
            i += 2;
        } else {
            out += '%';
        }
    }
    return out;
}

std::string FormEncodeList(const PairList& list) {
    std::string out;
    out.reserve(2560);
    for (const Pair& p : list) {
        if (p.name.empty() || p.value.empty()) continue;
        if (!out.empty()) out += '&';
        out += FormEncode(p.name);
        out += '=';
        out += FormEncode(p.value);
    }
    return out;
}

PairList FormDecodeList(std::string_view text) {
    PairList list;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view segment = text.substr(start, end - start);
        start = end + 1;
        if (std::all_of(segment.begin(), segment.end(), Blank)) continue;
        const std::string decoded = FormDecode(segment);
        const std::size_t eq = decoded.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == decoded.size()) continue;
        list.push_back({decoded.substr(0, eq), decoded.substr(eq + 1)});
    }
    return list;
}

com::HRESULT CMessageBlock::AddPair(std::string_view name, std::string_view value) {
    return PairListAdd(list_, name, value) == kPairOk ? com::S_OK : com::E_FAIL;
}

com::HRESULT CMessageBlock::PairAt(std::size_t index, std::string& name, std::string& value) const {
    if (index >= list_.size()) return com::E_FAIL;
    name = list_[index].name;
    value = list_[index].value;
    return com::S_OK;
}

com::HRESULT CMessageBlock::ValueOf(std::string_view name, std::string& value) const {
    const auto v = PairListValue(list_, name);
    if (!v) return com::E_FAIL;
    value = *v;
    return com::S_OK;
}

com::HRESULT CMessageBlock::Parse(std::string_view text) {
    list_ = FormDecodeList(text);
    return com::S_OK;
}

com::HRESULT CMessageBlock::Remove(std::string_view name) {
    bool removed = false;
    while (PairListRemove(list_, name) == kPairOk) removed = true;
    return removed ? com::S_OK : com::E_INVALIDARG;
}

com::HRESULT CMessageBlock::Sign(std::string_view prefix, std::string_view secret,
                                 std::string_view signatureName) {
    const std::string signature = SignPairs(prefix, secret, list_);
    if (signature.empty()) return com::E_FAIL;
    Remove(signatureName);
    return AddPair(signatureName, signature);
}

com::HRESULT CMessageBlock::Encode(std::string& text) const {
    text = FormEncodeList(list_);
    return com::S_OK;
}

}  // namespace sslpay
