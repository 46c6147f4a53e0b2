#include "com/com.h"

#include <cctype>
#include <cmath>
#include <cstdint>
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
    } else if (const auto* dt = std::get_if<Date>(&v.value)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", dt->days);
        out = text;
    } else if (const auto* c = std::get_if<Currency>(&v.value)) {
        const std::uint64_t magnitude = c->value < 0 ? 0 - static_cast<std::uint64_t>(c->value)
                                                     : static_cast<std::uint64_t>(c->value);
        out = (c->value < 0 ? "-" : "") + std::to_string(magnitude / 10000);
        if (std::uint64_t fraction = magnitude % 10000) {
            char digits[8];
            std::snprintf(digits, sizeof digits, ".%04u", static_cast<unsigned>(fraction));
            std::string f = digits;
            while (f.back() == '0') f.pop_back();
            out += f;
        }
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
    } else if (const auto* dt = std::get_if<Date>(&v.value)) {
        out = dt->days;
    } else if (const auto* c = std::get_if<Currency>(&v.value)) {
        out = static_cast<double>(c->value) / 10000.0;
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

HRESULT ToCurrency(const Variant& v, Currency& out) {
    if (const auto* c = std::get_if<Currency>(&v.value)) {
        out = *c;
        return S_OK;
    }
    if (const auto* t = std::get_if<std::string>(&v.value)) {
        // Exact: 12.345 must not become 12.3449999 on its way through a double.
        std::string_view s = *t;
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        bool negative = false;
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
            negative = s.front() == '-';
            s.remove_prefix(1);
        }
        std::int64_t units = 0;
        int places = -1, digits = 0;
        for (const char ch : s) {
            if (ch == '.' && places < 0) {
                places = 0;
                continue;
            }
            if (ch < '0' || ch > '9') return DISP_E_TYPEMISMATCH;
            ++digits;
            if (places >= 4) continue;
            if (units > (INT64_MAX - 9) / 10) return DISP_E_TYPEMISMATCH;
            units = units * 10 + (ch - '0');
            if (places >= 0) ++places;
        }
        if (digits == 0) return DISP_E_TYPEMISMATCH;
        for (int p = places < 0 ? 0 : places; p < 4; ++p) {
            if (units > INT64_MAX / 10) return DISP_E_TYPEMISMATCH;
            units *= 10;
        }
        out.value = negative ? -units : units;
        return S_OK;
    }
    double d = 0;
    if (const HRESULT hr = ToDouble(v, d); Failed(hr)) return hr;
    const double scaled = std::nearbyint(d * 10000.0);
    if (!(scaled > -9.2e18 && scaled < 9.2e18)) return DISP_E_TYPEMISMATCH;
    out.value = static_cast<std::int64_t>(scaled);
    return S_OK;
}

HRESULT ToDate(const Variant& v, Date& out) {
    if (const auto* d = std::get_if<Date>(&v.value)) {
        out = *d;
        return S_OK;
    }
    if (std::holds_alternative<std::string>(v.value)) return DISP_E_TYPEMISMATCH;
    double days = 0;
    if (const HRESULT hr = ToDouble(v, days); Failed(hr)) return hr;
    out.days = days;
    return S_OK;
}

namespace {

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}
const std::int64_t kDay1899 = DaysFromCivil(1899, 12, 30);

}  // namespace

bool DateToParts(Date date, DateParts& parts) {
    if (!(date.days > -657435.0 && date.days < 2958466.0)) return false;
    // Whole days toward zero; the fraction counts forward from that day's midnight either way.
    double whole = std::trunc(date.days);
    auto seconds = static_cast<std::int64_t>(std::nearbyint(std::fabs(date.days - whole) * 86400.0));
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += date.days < 0 ? -1 : 1;
    }
    CivilFromDays(kDay1899 + static_cast<std::int64_t>(whole), parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts.year >= 100 && parts.year <= 9999;
}

bool DateFromParts(const DateParts& p, Date& date) {
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > kMonthDays[p.month - 1] || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
        p.minute > 59 || p.second < 0 || p.second > 59)
        return false;
    const bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
    if (p.month == 2 && p.day == 29 && !leap) return false;
    const std::int64_t day =
        DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
        kDay1899;
    const double fraction = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    date.days = day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
    return true;
}

HRESULT TableDispatch::GetIdOfName(std::string_view name, std::int32_t& dispid) {
    for (const DispatchMember& m : Members()) {
        if (m.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < name.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(m.name[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) {
            dispid = m.id;
            return S_OK;
        }
    }
    dispid = -1;
    return DISP_E_UNKNOWNNAME;
}

HRESULT TableDispatch::Invoke(std::string_view name, DispatchKind kind, std::vector<Variant>& args,
                              Variant* result) {
    std::int32_t id = -1;
    if (Failed(GetIdOfName(name, id))) return DISP_E_MEMBERNOTFOUND;
    return InvokeById(id, kind, args, result);
}

PropertyBinding::PropertyBinding(std::vector<std::string> names) {
    for (std::string& n : names) values_.emplace_back(std::move(n), Variant());
}

Variant* PropertyBinding::Find(std::string_view name) {
    for (auto& [n, v] : values_)
        if (n == name) return &v;
    return nullptr;
}

HRESULT PropertyBinding::Read(const std::vector<Ptr<Object>>& objects) {
    for (const auto& o : objects) {
        auto* d = Query<IDispatch>(o);
        if (!d) continue;
        for (auto& [name, value] : values_) {
            std::vector<Variant> none;
            if (const HRESULT hr = d->Invoke(name, DispatchKind::kGet, none, &value); Failed(hr))
                return hr;
        }
        return S_OK;
    }
    return E_UNEXPECTED;
}

HRESULT PropertyBinding::Apply(const std::vector<Ptr<Object>>& objects) {
    for (const auto& o : objects) {
        auto* d = Query<IDispatch>(o);
        if (!d) continue;
        for (const auto& [name, value] : values_) {
            std::vector<Variant> args{value};
            if (const HRESULT hr = d->Invoke(name, DispatchKind::kPut, args, nullptr); Failed(hr))
                return hr;
        }
    }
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

namespace {

// The code points of bytes 0x80-0x9F; 0 where the code page has none.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const std::u16string units = ToUtf16(utf8);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 32; ++k)
            if (kWindows1252High[k] != 0 && kWindows1252High[k] == u)
                byte = static_cast<char>(0x80 + k);
        // A pair stands for one character, hence one "?".
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000)
            ++i;
        out += byte;
    }
    return out;
}

std::string FromWindows1252(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0)
            units += kWindows1252High[b - 0x80] ? kWindows1252High[b - 0x80] : u'?';
        else
            units += static_cast<char16_t>(b);
    }
    return FromUtf16(units);
}

}  // namespace com
