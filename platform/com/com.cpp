#include "com/com.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace com {
namespace {

std::atomic<long> g_alive{0};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class ErrorInfo : public Object, public IErrorInfo {
  public:
    ErrorInfo(std::string d, Guid g, std::string s, std::uint32_t h)
        : description_(std::move(d)), guid_(g), source_(std::move(s)), help_(h) {}
    void* QueryInterface(const Guid& iid) override {
        if (iid == IErrorInfo::kIid) return static_cast<IErrorInfo*>(this);
        return Object::QueryInterface(iid);
    }
    HRESULT GetDescription(std::string& out) override {
        out = description_;
        return S_OK;
    }
    HRESULT GetSource(std::string& out) override {
        out = source_;
        return S_OK;
    }
    HRESULT GetGUID(Guid& out) override {
        out = guid_;
        return S_OK;
    }
    HRESULT GetHelpContext(std::uint32_t& out) override {
        out = help_;
        return S_OK;
    }

  private:
    std::string description_;
    Guid guid_;
    std::string source_;
    std::uint32_t help_;
};

thread_local Ptr<Object> t_errorInfo;

}  // namespace

bool ParseGuid(std::string_view text, Guid& guid) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36) return false;
    std::uint8_t bytes[16];
    std::size_t b = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return false;
            ++i;
            continue;
        }
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[b++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    guid.data1 =
        static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid.data4, bytes + 8, 8);
    return true;
}

std::string ToString(const Guid& g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.data1), g.data2, g.data3, g.data4[0], g.data4[1],
                  g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

Guid MakeGuid(std::string_view text) {
    Guid g;
    if (!ParseGuid(text, g)) throw std::invalid_argument("bad identifier");
    return g;
}

Object::Object() { g_alive.fetch_add(1); }
Object::~Object() { g_alive.fetch_sub(1); }
long Object::Alive() { return g_alive.load(); }

void* Object::QueryInterface(const Guid& iid) { return iid == IID_IUnknown ? this : nullptr; }

Object* Variant::object() const {
    const auto* p = std::get_if<Ptr<Object>>(&value);
    return p ? p->get() : nullptr;
}

HRESULT ToText(const Variant& v, std::string& out) {
    if (std::holds_alternative<std::monostate>(v.value)) {
        out.clear();
    } else if (const auto* i = std::get_if<std::int32_t>(&v.value)) {
        out = std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&v.value)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", *d);
        out = text;
    } else if (const auto* b = std::get_if<bool>(&v.value)) {
        out = *b ? "True" : "False";
    } else if (const auto* t = std::get_if<std::string>(&v.value)) {
        out = *t;
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT ToDouble(const Variant& v, double& out) {
    if (const auto* i = std::get_if<std::int32_t>(&v.value)) {
        out = *i;
    } else if (const auto* d = std::get_if<double>(&v.value)) {
        out = *d;
    } else if (const auto* b = std::get_if<bool>(&v.value)) {
        out = *b ? -1 : 0;
    } else if (std::holds_alternative<std::monostate>(v.value)) {
        out = 0;
    } else if (const auto* t = std::get_if<std::string>(&v.value)) {
        const char* s = t->c_str();
        char* end = nullptr;
        out = std::strtod(s, &end);
        while (end && *end == ' ') ++end;
        if (end == s || *end != '\0') return DISP_E_TYPEMISMATCH;
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT ToInt32(const Variant& v, std::int32_t& out) {
    if (const auto* t = std::get_if<std::string>(&v.value)) {
        if (*t == "True" || *t == "False") {
            out = *t == "True" ? -1 : 0;
            return S_OK;
        }
    }
    double d = 0;
    if (const HRESULT hr = ToDouble(v, d); Failed(hr)) return hr;
    d = std::nearbyint(d);
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return DISP_E_TYPEMISMATCH;
    out = static_cast<std::int32_t>(d);
    return S_OK;
}

Ptr<Object> CreateErrorInfo(std::string description, const Guid& iid, std::string source,
                            std::uint32_t helpContext) {
    return MakeObject<ErrorInfo>(std::move(description), iid, std::move(source), helpContext);
}

void SetErrorInfo(Ptr<Object> info) { t_errorInfo = std::move(info); }

HRESULT GetErrorInfo(Ptr<Object>& info) {
    info = std::move(t_errorInfo);
    t_errorInfo.reset();
    return info ? S_OK : S_FALSE;
}

void* MemoryStream::QueryInterface(const Guid& iid) {
    if (iid == IStream::kIid) return static_cast<IStream*>(this);
    return Object::QueryInterface(iid);
}

HRESULT MemoryStream::Read(void* buffer, std::uint32_t count, std::uint32_t* got) {
    const std::size_t left = bytes_.size() - position_;
    const std::size_t n = count < left ? count : left;
    if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    if (got) *got = static_cast<std::uint32_t>(n);
    return n == count ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void* buffer, std::uint32_t count, std::uint32_t* written) {
    bytes_.replace(position_, std::min<std::size_t>(count, bytes_.size() - position_),
                   static_cast<const char*>(buffer), count);
    position_ += count;
    if (written) *written = count;
    return S_OK;
}

void* MemoryStorage::QueryInterface(const Guid& iid) {
    if (iid == IStorage::kIid) return static_cast<IStorage*>(this);
    return Object::QueryInterface(iid);
}

HRESULT MemoryStorage::CreateStream(const std::string& name, Ptr<Object>& stream) {
    auto s = MakeObject<MemoryStream>();
    streams_[name] = s;
    stream = s;
    return S_OK;
}

HRESULT MemoryStorage::OpenStream(const std::string& name, Ptr<Object>& stream) {
    const auto it = streams_.find(name);
    if (it == streams_.end()) return STG_E_FILENOTFOUND;
    it->second->Rewind();
    stream = it->second;
    return S_OK;
}

std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xC0 && c < 0xE0)
            cp = c & 0x1F, n = 2;
        else if (c >= 0xE0 && c < 0xF0)
            cp = c & 0x0F, n = 3;
        else if (c >= 0xF0 && c < 0xF8)
            cp = c & 0x07, n = 4;
        bool valid = n == 1 || i + n <= s.size();
        for (std::size_t k = 1; valid && k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) valid = false;
            cp = cp << 6 | (cc & 0x3F);
        }
        if (!valid) cp = c, n = 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

std::string FromUtf16(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace com
