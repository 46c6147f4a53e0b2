#include "asn1/der_engine.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vklasn {

void* Arena::Take(std::size_t n) {
    std::size_t start = (m_uUsed + 7) & ~static_cast<std::size_t>(7);
    if (start > m_uSize || n > m_uSize - start) return nullptr;
    m_uUsed = start + n;
    std::memset(m_pBase + start, 0, n);
    return m_pBase + start;
}

void Printer::Line(unsigned depth, const char* name, const char* text) const {
    if (print == nullptr) return;
    print(file, "%*s%s %s\n", static_cast<int>(depth * 2), "", name, text);
}

namespace {


struct Header {
    int tag = 0;
    int cls = 0;  // OpenSSL's class bits: V_ASN1_UNIVERSAL, V_ASN1_CONTEXT_SPECIFIC ...
    bool constructed = false;
    std::size_t headerLength = 0;
    std::size_t contentLength = 0;
};

// Reads one TLV header with OpenSSL and insists on DER: definite, minimal length, the whole
// content inside the bytes given.
bool ReadHeader(const unsigned char* p, std::size_t available, Header& h) {
    if (available == 0 || available > 0x7fffffff) return false;
    const unsigned char* q = p;
    long length = 0;
    int tag = 0;
    int cls = 0;
    int r = ASN1_get_object(&q, &length, &tag, &cls, static_cast<long>(available));
    if (r & 0x80) return false;
    if (r & 0x01) return false;  // indefinite length
    h.tag = tag;
    h.cls = cls;
    h.constructed = (r & V_ASN1_CONSTRUCTED) != 0;
    h.headerLength = static_cast<std::size_t>(q - p);
    h.contentLength = static_cast<std::size_t>(length);
    // Minimal length: the header we would write must be as long as the one read.
    int expected = ASN1_object_size(0, static_cast<int>(length), tag);
    if (expected < 0 ||
        static_cast<std::size_t>(expected) != h.headerLength + h.contentLength)
        return false;
    return h.contentLength <= available - h.headerLength;
}

bool IsConstructedKind(const Type* t) {
    return t->kind == Kind::Sequence || t->kind == Kind::List;
}

// The tag a value of the type carries when no field tag replaces it; Open and Choice have none.
bool NaturalTag(const Type* t, int& tag, int& cls, bool& constructed) {
    if (t->universalTag < 0) return false;
    tag = t->universalTag;
    cls = V_ASN1_UNIVERSAL;
    constructed = IsConstructedKind(t);
    return true;
}

template <typename T>
T& At(void* base, std::uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<unsigned char*>(base) + offset);
}
template <typename T>
const T& At(const void* base, std::uint32_t offset) {
    return *reinterpret_cast<const T*>(static_cast<const unsigned char*>(base) + offset);
}

std::string Hex(const unsigned char* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    std::size_t shown = std::min<std::size_t>(n, 32);
    for (std::size_t i = 0; i < shown; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    if (shown < n) s += "...";
    return s;
}

// ---------------------------------------------------------------- encoding

bool EncodeContent(const Type* t, const void* v, std::vector<unsigned char>& out,
                   const Printer* pr, unsigned depth);

// The header goes in front of the content already written from start: each value is written
// once into the one output, with no buffer of its own.
void InsertHeader(std::vector<unsigned char>& out, std::size_t start, bool constructed, int tag,
                  int cls) {
    unsigned char buf[16];
    unsigned char* p = buf;
    ASN1_put_object(&p, constructed ? 1 : 0, static_cast<int>(out.size() - start), tag, cls);
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), buf, p);
}

// A value with its own tag, or the tag the field gives it.
bool EncodeTagged(const Type* t, const void* v, const Tag& tag, std::vector<unsigned char>& out,
                  const Printer* pr, unsigned depth) {
    if (t->kind == Kind::Absent) return false;
    if (t->kind == Kind::Ref) {
        const void* target = *static_cast<const void* const*>(v);
        return target != nullptr && EncodeTagged(t->element, target, tag, out, pr, depth);
    }
    const std::size_t start = out.size();
    if (!EncodeContent(t, v, out, pr, depth)) return false;
    if (t->kind == Kind::Open || t->kind == Kind::Choice) {  // a whole TLV already
        if (tag.cls != 0) InsertHeader(out, start, true, tag.number, V_ASN1_CONTEXT_SPECIFIC);
        return true;
    }
    int ntag = 0, ncls = 0;
    bool cons = false;
    NaturalTag(t, ntag, ncls, cons);
    if (t->kind == Kind::Time) {  // its tag follows from its value and comes first
        ntag = out[start];
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(start));
    }
    if (tag.cls == 0) {
        InsertHeader(out, start, cons, ntag, ncls);
    } else if (tag.isExplicit) {
        InsertHeader(out, start, cons, ntag, ncls);
        InsertHeader(out, start, true, tag.number, V_ASN1_CONTEXT_SPECIFIC);
    } else {
        InsertHeader(out, start, cons, tag.number, V_ASN1_CONTEXT_SPECIFIC);
    }
    return true;
}

// A time type with the GeneralizedTime tag is always written so; the Time choice picks UTCTime
// for the years 1950 to 2049.
bool EncodeTime(const Type* t, const TVKLTime& tm, std::vector<unsigned char>& out,
                bool& utcTime) {
    int year = tm.year;
    if (year < 100) year += year < 50 ? 2000 : 1900;
    utcTime = t->universalTag == V_ASN1_UTCTIME && year >= 1950 && year < 2050;
    if (tm.month < 1 || tm.month > 12 || tm.day < 1 || tm.day > 31 || tm.hour < 0 ||
        tm.hour > 23 || tm.minute < 0 || tm.minute > 59 || tm.second < 0 || tm.second > 60 ||
        tm.millisec < 0 || tm.millisec > 999 || year < 0 || year > 9999)
        return false;
    char buf[40];
    if (utcTime) {
        std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d", year % 100, tm.month, tm.day,
                      tm.hour, tm.minute, tm.second);
    } else {
        std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", year, tm.month, tm.day,
                      tm.hour, tm.minute, tm.second);
        if (tm.millisec != 0) {
            char frac[8];
            std::snprintf(frac, sizeof frac, ".%03d", tm.millisec);
            std::size_t n = std::strlen(frac);
            while (n > 1 && frac[n - 1] == '0') frac[--n] = 0;  // DER: no trailing zeros
            std::strcat(buf, frac);
        }
    }
    if (tm.utc) {
        std::strcat(buf, "Z");
    } else {
        int off = tm.mindiff;
        char z[8];
        std::snprintf(z, sizeof z, "%c%02d%02d", off < 0 ? '-' : '+', std::abs(off) / 60,
                      std::abs(off) % 60);
        std::strcat(buf, z);
    }
    out.insert(out.end(), buf, buf + std::strlen(buf));
    return true;
}

bool EncodeContent(const Type* t, const void* v, std::vector<unsigned char>& out,
                   const Printer* pr, unsigned depth) {
    switch (t->kind) {
    case Kind::Absent:
    case Kind::Ref:
        return false;
    case Kind::Int: {
        std::int32_t n = *static_cast<const std::int32_t*>(v);
        unsigned char b[5];
        int len = 0;
        for (int i = 3; i >= 0; --i) b[len++] = static_cast<unsigned char>(n >> (8 * i));
        int skip = 0;
        while (skip < 3 && ((b[skip] == 0 && !(b[skip + 1] & 0x80)) ||
                            (b[skip] == 0xff && (b[skip + 1] & 0x80))))
            ++skip;
        out.insert(out.end(), b + skip, b + len);
        if (pr) pr->Line(depth, t->name, std::to_string(n).c_str());
        return true;
    }
    case Kind::BigInt:
    case Kind::Octets: {
        const auto& o = *static_cast<const TVKLOctets*>(v);
        if (o.length > 0 && o.value == nullptr) return false;
        if (t->kind == Kind::BigInt && o.length == 0) return false;
        if (t->maxLength != 0 && (o.length < t->minLength || o.length > t->maxLength))
            return false;
        out.insert(out.end(), o.value, o.value + o.length);
        if (pr) pr->Line(depth, t->name, Hex(o.value, o.length).c_str());
        return true;
    }
    case Kind::Bool:
        out.push_back(*static_cast<const unsigned char*>(v) ? 0xff : 0x00);
        if (pr) pr->Line(depth, t->name, *static_cast<const unsigned char*>(v) ? "TRUE" : "FALSE");
        return true;
    case Kind::Bits: {
        const auto& b = *static_cast<const TVKLBits*>(v);
        std::size_t bytes = (b.length + 7) / 8;
        if (bytes > 0 && b.value == nullptr) return false;
        out.push_back(static_cast<unsigned char>(bytes * 8 - b.length));
        std::size_t at = out.size();
        out.insert(out.end(), b.value, b.value + bytes);
        if (bytes > 0 && b.length % 8) out[at + bytes - 1] &= static_cast<unsigned char>(0xff << (8 - b.length % 8));
        if (pr) pr->Line(depth, t->name, Hex(b.value, bytes).c_str());
        return true;
    }
    case Kind::BitsAs16: {
        std::uint16_t n = *static_cast<const std::uint16_t*>(v);
        int bits = 16;
        while (bits > 0 && !(n & (1u << (16 - bits)))) --bits;
        std::size_t bytes = (static_cast<unsigned>(bits) + 7) / 8;
        out.push_back(static_cast<unsigned char>(bytes * 8 - static_cast<unsigned>(bits)));
        if (bytes >= 1) out.push_back(static_cast<unsigned char>(n >> 8));
        if (bytes >= 2) out.push_back(static_cast<unsigned char>(n));
        if (pr) pr->Line(depth, t->name, std::to_string(n).c_str());
        return true;
    }
    case Kind::Null:
        if (pr) pr->Line(depth, t->name, "NULL");
        return true;
    case Kind::Oid: {
        const auto* oid = static_cast<const TVKLOID*>(v);
        if (!OidToDer(oid, out)) return false;
        if (pr) {
            std::string s;
            for (unsigned i = 0; i < oid->count; ++i) s += (i ? "." : "") + std::to_string(oid->value[i]);
            pr->Line(depth, t->name, s.c_str());
        }
        return true;
    }
    case Kind::Time: {
        bool utcTime = false;
        std::vector<unsigned char> text;
        if (!EncodeTime(t, *static_cast<const TVKLTime*>(v), text, utcTime)) return false;
        // The tag depends on the value: the caller reads it back from the first byte.
        out.push_back(utcTime ? V_ASN1_UTCTIME : V_ASN1_GENERALIZEDTIME);
        out.insert(out.end(), text.begin(), text.end());
        if (pr) pr->Line(depth, t->name, std::string(text.begin(), text.end()).c_str());
        return true;
    }
    case Kind::Open: {
        const auto& o = *static_cast<const TVKLOpenType*>(v);
        Header h;
        if (o.encoded == nullptr || !ReadHeader(o.encoded, o.length, h) ||
            h.headerLength + h.contentLength != o.length)
            return false;
        out.insert(out.end(), o.encoded, o.encoded + o.length);
        if (pr) pr->Line(depth, t->name, Hex(o.encoded, o.length).c_str());
        return true;
    }
    case Kind::Sequence: {
        std::uint32_t mask = *static_cast<const std::uint32_t*>(v);
        if (pr) pr->Line(depth, t->name, "{");
        for (std::uint32_t i = 0; i < t->fieldCount; ++i) {
            const Field& f = t->fields[i];
            if (f.presentBit != 0 && !(mask & f.presentBit)) continue;
            if (!EncodeTagged(f.type, &At<unsigned char>(v, f.offset), f.tag, out, pr, depth + 1))
                return false;
        }
        if (pr) pr->Line(depth, t->name, "}");
        return true;
    }
    case Kind::List: {
        std::vector<std::vector<unsigned char>> parts;
        std::uint32_t count = 0;
        if (pr) pr->Line(depth, t->name, "{");
        for (auto* node = *static_cast<void* const*>(v); node != nullptr;
             node = *static_cast<void* const*>(node)) {
            // Only a SET OF needs its elements apart, to put them in order.
            if (t->setOf) parts.emplace_back();
            if (!EncodeTagged(t->element, static_cast<unsigned char*>(node) + t->valueOffset, Tag{},
                              t->setOf ? parts.back() : out, pr, depth + 1))
                return false;
            if (++count > 100000) return false;
        }
        if (pr) pr->Line(depth, t->name, "}");
        if (t->maxLength != 0 && (count < t->minLength || count > t->maxLength)) return false;
        if (t->setOf) {
            // DER order: the encodings compared as octet strings, the shorter first on a tie.
            std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
                std::size_t n = std::min(a.size(), b.size());
                int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
                return c < 0 || (c == 0 && a.size() < b.size());
            });
        }
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return true;
    }
    case Kind::Choice: {
        std::uint16_t choice = *static_cast<const std::uint16_t*>(v);
        if (choice < 1 || choice > t->fieldCount) return false;
        const Field& f = t->fields[choice - 1];
        return EncodeTagged(f.type, &At<unsigned char>(v, f.offset), f.tag, out, pr, depth);
    }
    }
    return false;
}

// ---------------------------------------------------------------- decoding

bool DecodeBody(const Type* t, const Header& h, const unsigned char* content, void* v,
                Arena& arena, const Printer* pr, unsigned depth);

// The value at p (one whole TLV, already checked to be inside the input) with the field's tag.
bool DecodeTagged(const Type* t, const Tag& tag, const unsigned char* p, std::size_t length,
                  void* v, Arena& arena, const Printer* pr, unsigned depth);

bool DecodeChoice(const Type* t, const unsigned char* p, std::size_t length, void* v,
                  Arena& arena, const Printer* pr, unsigned depth);

// Whether a TLV with this header can start a value of the type under the tag.
bool Matches(const Type* t, const Tag& tag, const Header& h) {
    if (t->kind == Kind::Ref) return Matches(t->element, tag, h);
    if (tag.cls != 0) return h.cls == V_ASN1_CONTEXT_SPECIFIC && h.tag == tag.number;
    if (t->kind == Kind::Open) return true;
    if (t->kind == Kind::Choice) {
        for (std::uint32_t i = 0; i < t->fieldCount; ++i)
            if (Matches(t->fields[i].type, t->fields[i].tag, h)) return true;
        return false;
    }
    if (h.cls != V_ASN1_UNIVERSAL) return false;
    if (t->kind == Kind::Time) return h.tag == V_ASN1_UTCTIME || h.tag == V_ASN1_GENERALIZEDTIME;
    return h.tag == t->universalTag;
}

bool DecodeTagged(const Type* t, const Tag& tag, const unsigned char* p, std::size_t length,
                  void* v, Arena& arena, const Printer* pr, unsigned depth) {
    if (t->kind == Kind::Absent) return false;
    if (t->kind == Kind::Ref) {
        void* target = arena.Take(t->element->size);
        if (target == nullptr ||
            !DecodeTagged(t->element, tag, p, length, target, arena, pr, depth))
            return false;
        *static_cast<void**>(v) = target;
        return true;
    }
    Header h;
    if (!ReadHeader(p, length, h) || h.headerLength + h.contentLength != length) return false;
    if (!Matches(t, tag, h)) return false;
    if (tag.cls != 0 && (tag.isExplicit || t->kind == Kind::Open || t->kind == Kind::Choice)) {
        if (!h.constructed) return false;
        const unsigned char* inner = p + h.headerLength;
        return DecodeTagged(t, Tag{}, inner, h.contentLength, v, arena, pr, depth);
    }
    if (t->kind == Kind::Choice) return DecodeChoice(t, p, length, v, arena, pr, depth);
    if (t->kind == Kind::Open) {
        auto& o = *static_cast<TVKLOpenType*>(v);
        auto* copy = static_cast<unsigned char*>(arena.Take(length));
        if (copy == nullptr) return false;
        std::memcpy(copy, p, length);
        o.pdu = 0;
        o.length = static_cast<std::uint32_t>(length);
        o.encoded = copy;
        if (pr) pr->Line(depth, t->name, Hex(p, length).c_str());
        return true;
    }
    if (h.constructed != IsConstructedKind(t)) return false;
    return DecodeBody(t, h, p + h.headerLength, v, arena, pr, depth);
}

bool DecodeChoice(const Type* t, const unsigned char* p, std::size_t length, void* v,
                  Arena& arena, const Printer* pr, unsigned depth) {
    Header h;
    if (!ReadHeader(p, length, h)) return false;
    for (std::uint32_t i = 0; i < t->fieldCount; ++i) {
        const Field& f = t->fields[i];
        if (!Matches(f.type, f.tag, h)) continue;
        *static_cast<std::uint16_t*>(v) = static_cast<std::uint16_t>(i + 1);
        return DecodeTagged(f.type, f.tag, p, length, &At<unsigned char>(v, f.offset), arena, pr,
                            depth);
    }
    return false;
}

int Digits(const unsigned char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

bool DecodeTime(bool utc, const unsigned char* s, std::size_t n, TVKLTime& tm) {
    // DER: UTC with "Z", seconds present, a fraction without trailing zeros.
    std::size_t yearDigits = utc ? 2 : 4;
    if (n < yearDigits + 11 || s[n - 1] != 'Z') return false;
    int year = Digits(s, static_cast<int>(yearDigits));
    const unsigned char* r = s + yearDigits;
    int month = Digits(r, 2), day = Digits(r + 2, 2), hour = Digits(r + 4, 2),
        minute = Digits(r + 6, 2), second = Digits(r + 8, 2);
    // A four-digit year below 100 has no place in the time structure, whose years below 100 are
    // two-digit ones: it would be written back as another year.
    if (year < 0 || (!utc && year < 100) || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    int millisec = 0;
    std::size_t rest = n - yearDigits - 10 - 1;
    if (rest != 0) {
        if (utc || rest < 2 || rest > 4 || r[10] != '.' || r[10 + rest - 1] == '0') return false;
        int frac = Digits(r + 11, static_cast<int>(rest - 1));
        if (frac < 0) return false;
        for (std::size_t i = rest - 1; i < 3; ++i) frac *= 10;
        millisec = frac;
    }
    if (utc) year += year < 50 ? 2000 : 1900;
    tm = TVKLTime{static_cast<std::int16_t>(year), static_cast<std::int16_t>(month),
                  static_cast<std::int16_t>(day), static_cast<std::int16_t>(hour),
                  static_cast<std::int16_t>(minute), static_cast<std::int16_t>(second),
                  static_cast<std::int16_t>(millisec), 0, 1};
    return true;
}

bool DecodeBody(const Type* t, const Header& h, const unsigned char* c, void* v, Arena& arena,
                const Printer* pr, unsigned depth) {
    std::size_t n = h.contentLength;
    switch (t->kind) {
    case Kind::Int: {
        if (n == 0 || n > 4) return false;
        if (n > 1 && ((c[0] == 0 && !(c[1] & 0x80)) || (c[0] == 0xff && (c[1] & 0x80))))
            return false;
        std::int32_t x = (c[0] & 0x80) ? -1 : 0;
        for (std::size_t i = 0; i < n; ++i)
            x = static_cast<std::int32_t>((static_cast<std::uint32_t>(x) << 8) | c[i]);
        *static_cast<std::int32_t*>(v) = x;
        if (pr) pr->Line(depth, t->name, std::to_string(x).c_str());
        return true;
    }
    case Kind::BigInt:
    case Kind::Octets: {
        if (t->kind == Kind::BigInt) {
            if (n == 0) return false;
            if (n > 1 && ((c[0] == 0 && !(c[1] & 0x80)) || (c[0] == 0xff && (c[1] & 0x80))))
                return false;
        }
        if (t->maxLength != 0 && (n < t->minLength || n > t->maxLength)) return false;
        auto& o = *static_cast<TVKLOctets*>(v);
        o.value = static_cast<unsigned char*>(arena.Take(n + 1));  // room for a NUL
        if (o.value == nullptr) return false;
        std::memcpy(o.value, c, n);
        o.length = static_cast<std::uint32_t>(n);
        if (pr) pr->Line(depth, t->name, Hex(c, n).c_str());
        return true;
    }
    case Kind::Bool:
        if (n != 1 || (c[0] != 0 && c[0] != 0xff)) return false;
        *static_cast<unsigned char*>(v) = c[0] ? 1 : 0;
        if (pr) pr->Line(depth, t->name, c[0] ? "TRUE" : "FALSE");
        return true;
    case Kind::Bits:
    case Kind::BitsAs16: {
        if (n == 0 || c[0] > 7 || (n == 1 && c[0] != 0)) return false;
        if (t->kind == Kind::BitsAs16 && n > 3) return false;  // more bits than the value holds
        if (n > 1 && (c[n - 1] & ((1u << c[0]) - 1)) != 0) return false;  // DER: unused bits 0
        std::uint32_t bits = static_cast<std::uint32_t>((n - 1) * 8 - c[0]);
        if (t->kind == Kind::BitsAs16) {
            if (n > 1 && !(c[n - 1] & (1u << c[0]))) return false;  // DER: no trailing zero bit
            std::uint16_t x = 0;
            for (std::size_t i = 1; i < n && i <= 2; ++i)
                x = static_cast<std::uint16_t>(x | (c[i] << (8 * (2 - i))));
            *static_cast<std::uint16_t*>(v) = x;
            if (pr) pr->Line(depth, t->name, std::to_string(x).c_str());
            return true;
        }
        auto& b = *static_cast<TVKLBits*>(v);
        b.value = static_cast<unsigned char*>(arena.Take(n));
        if (b.value == nullptr) return false;
        std::memcpy(b.value, c + 1, n - 1);
        b.length = bits;
        if (pr) pr->Line(depth, t->name, Hex(c + 1, n - 1).c_str());
        return true;
    }
    case Kind::Null:
        if (pr) pr->Line(depth, t->name, "NULL");
        return n == 0;
    case Kind::Oid:
        if (!OidFromDer(c, n, static_cast<TVKLOID*>(v))) return false;
        if (pr) pr->Line(depth, t->name, Hex(c, n).c_str());
        return true;
    case Kind::Time:
        if (!DecodeTime(h.cls == V_ASN1_UNIVERSAL ? h.tag == V_ASN1_UTCTIME
                                                  : t->universalTag == V_ASN1_UTCTIME,
                        c, n, *static_cast<TVKLTime*>(v)))
            return false;
        if (pr) pr->Line(depth, t->name, std::string(c, c + n).c_str());
        return true;
    case Kind::Sequence: {
        auto& mask = *static_cast<std::uint32_t*>(v);
        std::size_t at = 0;
        if (pr) pr->Line(depth, t->name, "{");
        for (std::uint32_t i = 0; i < t->fieldCount; ++i) {
            const Field& f = t->fields[i];
            Header fh;
            bool have = at < n && ReadHeader(c + at, n - at, fh);
            if (at < n && !have) return false;
            if (!have || !Matches(f.type, f.tag, fh)) {
                if (f.presentBit == 0) return false;
                continue;
            }
            std::size_t len = fh.headerLength + fh.contentLength;
            if (!DecodeTagged(f.type, f.tag, c + at, len, &At<unsigned char>(v, f.offset), arena,
                              pr, depth + 1))
                return false;
            mask |= f.presentBit;
            at += len;
        }
        if (pr) pr->Line(depth, t->name, "}");
        return at == n;
    }
    case Kind::List: {
        void** link = static_cast<void**>(v);
        std::size_t at = 0;
        std::uint32_t count = 0;
        const unsigned char* previous = nullptr;
        std::size_t previousLength = 0;
        if (pr) pr->Line(depth, t->name, "{");
        while (at < n) {
            Header eh;
            if (!ReadHeader(c + at, n - at, eh)) return false;
            std::size_t len = eh.headerLength + eh.contentLength;
            if (t->setOf && previous != nullptr) {
                // DER order: each element no smaller than the one before.
                std::size_t common = std::min(previousLength, len);
                int cmp = std::memcmp(previous, c + at, common);
                if (cmp > 0 || (cmp == 0 && previousLength > len)) return false;
            }
            void* node = arena.Take(t->valueOffset + t->element->size);
            if (node == nullptr) return false;
            if (!DecodeTagged(t->element, Tag{}, c + at, len,
                              static_cast<unsigned char*>(node) + t->valueOffset, arena, pr,
                              depth + 1))
                return false;
            *link = node;
            link = static_cast<void**>(node);
            previous = c + at;
            previousLength = len;
            at += len;
            ++count;
        }
        if (pr) pr->Line(depth, t->name, "}");
        return t->maxLength == 0 || (count >= t->minLength && count <= t->maxLength);
    }
    case Kind::Choice:
    case Kind::Open:
    case Kind::Absent:
    case Kind::Ref:
        return false;
    }
    return false;
}

}  // namespace

// Base-128 subidentifiers, each minimal (no leading 0x80) and complete; the first carries the
// first two arcs.
bool OidFromDer(const unsigned char* content, std::size_t length, TVKLOID* oid) {
    if (length == 0 || length > 200) return false;
    oid->count = 0;
    std::uint64_t sub = 0;
    bool first = true, fresh = true;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = content[i];
        if (fresh && b == 0x80) return false;
        fresh = false;
        sub = sub << 7 | (b & 0x7f);
        if (sub > 0xffffffffULL + 80) return false;
        if (b & 0x80) continue;
        if (first) {
            const std::uint64_t arc0 = sub < 40 ? 0 : sub < 80 ? 1 : 2;
            const std::uint64_t arc1 = sub - arc0 * 40;
            if (arc1 > 0xffffffffULL) return false;
            oid->value[0] = static_cast<std::uint32_t>(arc0);
            oid->value[1] = static_cast<std::uint32_t>(arc1);
            oid->count = 2;
            first = false;
        } else {
            if (sub > 0xffffffffULL || oid->count >= kVKLMaxArcs) return false;
            oid->value[oid->count++] = static_cast<std::uint32_t>(sub);
        }
        sub = 0;
        fresh = true;
    }
    return fresh && oid->count >= 2;
}

bool OidToDer(const TVKLOID* oid, std::vector<unsigned char>& content) {
    if (oid->count < 2 || oid->count > kVKLMaxArcs || oid->value[0] > 2 ||
        (oid->value[0] < 2 && oid->value[1] > 39))
        return false;
    auto put = [&](std::uint64_t sub) {
        unsigned char digits[10];
        int n = 0;
        do {
            digits[n++] = static_cast<unsigned char>(sub & 0x7f);
            sub >>= 7;
        } while (sub != 0);
        while (n > 1) content.push_back(static_cast<unsigned char>(digits[--n] | 0x80));
        content.push_back(digits[0]);
    };
    put(std::uint64_t{oid->value[0]} * 40 + oid->value[1]);
    for (unsigned i = 2; i < oid->count; ++i) put(oid->value[i]);
    return true;
}

bool Encode(const Type* type, const void* value, std::vector<unsigned char>& out,
            const Printer* printer) {
    return EncodeTagged(type, value, Tag{}, out, printer, 0);
}

bool Decode(const Type* type, const unsigned char* bytes, std::size_t length, void* value,
            Arena& arena, const Printer* printer) {
    if (bytes == nullptr) return false;
    return DecodeTagged(type, Tag{}, bytes, length, value, arena, printer, 0);
}

}  // namespace vklasn
