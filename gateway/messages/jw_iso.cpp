#include "jw_iso.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "jw_log.h"

namespace {

std::string Decimal(long value) { return std::to_string(value); }

std::unique_ptr<unsigned char[]> Copy(const unsigned char* data, int length) {
    auto copy = std::make_unique<unsigned char[]>(static_cast<std::size_t>(length) + 1);
    if (length > 0) std::memcpy(copy.get(), data, static_cast<std::size_t>(length));
    copy[static_cast<std::size_t>(length)] = 0;
    return copy;
}

// A dump is a listing: runs of 13 or more digits (card numbers) keep their first six and last
// four only.
std::string Masked(std::string text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end - i >= 13)
            for (std::size_t k = i + 6; k < end - 4; ++k) text[k] = '*';
        i = end == i ? i + 1 : end;
    }
    return text;
}

bool IsDigits(const unsigned char* data, int length) {
    for (int i = 0; i < length; ++i)
        if (!std::isdigit(data[i])) return false;
    return true;
}

}  // namespace

// ---- character set and attributes

void JwIsoCharSet::vCsetInvert(const unsigned char* map, unsigned char* inverse) {
    std::memset(inverse, 0, 256);
    for (int i = 255; i >= 0; --i)
        if (map[i] || i == 0) inverse[map[i]] = static_cast<unsigned char>(i);
}

unsigned char JwIsoCharSet::byMapChar(unsigned char c, MapMode mode) const {
    if (!bIsMappingRequired()) return c;
    if (mode == kMapToExternal) return external_[c];
    if (mode == kMapToInternal) return internal_[c];
    return c;
}

void JwIsoCharSet::vMapBuf(unsigned char* data, int length, MapMode mode) const {
    if (mode == kMapNone || !bIsMappingRequired()) return;
    for (int i = 0; i < length; ++i) data[i] = byMapChar(data[i], mode);
}

bool JwIsoCharSet::bCheckChar(unsigned char c, const char* letters) const {
    const char cls = cGetAttr(c);
    return cls != 0 && std::strchr(letters, cls) != nullptr;
}

bool JwIsoCharSet::bCheckField(const unsigned char* data, int length, const char* letters) const {
    for (int i = 0; i < length; ++i)
        if (!bCheckChar(data[i], letters)) return false;
    return true;
}

bool JwIsoAttribute::bIsValid(const unsigned char*, int) const { return true; }

bool JwIsoAttribute_aon::bIsValid(const unsigned char* data, int length) const {
    return charset_->bCheckField(data, length, "a") || charset_->bCheckField(data, length, "n");
}

bool JwIsoAttribute_xn::bIsValid(const unsigned char* data, int length) const {
    return length >= 1 && (data[0] == 'C' || data[0] == 'D') &&
           charset_->bCheckField(data + 1, length - 1, "n");
}

bool JwIsoAttribute_ans::bIsValid(const unsigned char* data, int length) const {
    return charset_->bCheckField(data, length, letters_.c_str());
}

// ---- formats

void JwIsoFormat::vLog(int id, const std::string& a, const std::string& b) const {
    log_.eWrite(JwLog::kError, 2, id, a, b);
}

int JwIsoFormat::nMapPackedBuf(int length, unsigned char* buffer, int available,
                               MapMode mode) const {
    if (length < 0 || available < length) return -1;
    charset_->vMapBuf(buffer, length, mode);
    return length;
}

int JwIsoFormat::nGetPackedLen(unsigned char*, int value_length) const { return value_length; }

std::unique_ptr<unsigned char[]> JwIsoFormat::pvUnpack(int, const unsigned char* packed,
                                                       int packed_length,
                                                       int* value_length) const {
    *value_length = packed_length;
    return Copy(packed, packed_length);
}

int JwIsoFormat::nPack(unsigned char* value, int value_length, unsigned char* output,
                       int size) const {
    if (size < value_length) {
        vLog(532, Decimal(value_length), Decimal(size));
        return -1;
    }
    if (value_length > 0) std::memcpy(output, value, static_cast<std::size_t>(value_length));
    return value_length;
}

bool JwIsoFormat::bIsValid(int length, const unsigned char*, int value_length) const {
    return value_length == length;
}

bool JwIsoFormat_BitMap::bIsEmptyBitMap(const unsigned char* bitmap) const {
    for (int i = 1; i < bytes_; ++i)
        if (bitmap[i]) return false;
    return bitmap[0] == 0 || bitmap[0] == 0x80;
}

int JwIsoFormat_BitMap::nGetMinBitMaps(const unsigned char* value, int value_length) const {
    const int present = std::min(count_, value_length / bytes_);
    int last = 0;
    for (int i = 0; i < present; ++i)
        if (!bIsEmptyBitMap(value + i * bytes_)) last = i + 1;
    return last;
}

void JwIsoFormat_BitMap::vOptimizeBitMaps(unsigned char* value, int value_length) const {
    const int present = std::min(count_, value_length / bytes_);
    const int needed = nGetMinBitMaps(value, value_length);
    for (int i = 1; i <= present; ++i) {
        JwBitVector bits(value + (i - 1) * bytes_, bytes_ * 8, 1);
        bits.nSet(0, i < needed ? 1 : 0);
    }
}

int JwIsoFormat_BitMap::nMapPackedBuf(int, unsigned char* buffer, int available, MapMode) const {
    const int present = std::min(count_, available / bytes_);
    for (int i = 0; i < present; ++i)
        if (!(buffer[i * bytes_] & 0x80)) return (i + 1) * bytes_;
    return -1;
}

int JwIsoFormat_BitMap::nGetPackedLen(unsigned char* value, int value_length) const {
    vOptimizeBitMaps(value, value_length);
    // An empty bitmap still goes out as one, or the receiver could not find the data.
    return std::max(1, nGetMinBitMaps(value, value_length)) * bytes_;
}

int JwIsoFormat_BitMap::nPack(unsigned char* value, int value_length, unsigned char* output,
                              int size) const {
    const int packed = nGetPackedLen(value, value_length);
    if (packed > size || packed > value_length) return -1;
    std::memcpy(output, value, static_cast<std::size_t>(packed));
    return packed;
}

int JwIsoFormat_xVAR::nMapPackedPrefix(int, unsigned char* buffer, int available, MapMode mode,
                                       int* data_length) const {
    if (available < width_) {
        vLog(533);
        return -1;
    }
    if (mode == kMapToInternal) charset_->vMapBuf(buffer, width_, mode);
    if (!IsDigits(buffer, width_)) {
        vLog(541, std::string(reinterpret_cast<const char*>(buffer),
                              static_cast<std::size_t>(width_)));
        return -1;
    }
    int value = 0;
    for (int i = 0; i < width_; ++i) value = value * 10 + (buffer[i] - '0');
    *data_length = value;
    if (mode == kMapToExternal) charset_->vMapBuf(buffer, width_, mode);
    return width_;
}

int JwIsoFormat_xVAR::nMapPackedData(int length, unsigned char* buffer, int available,
                                     MapMode mode, int data_length) const {
    if (data_length > length || data_length > available) return -1;
    charset_->vMapBuf(buffer, data_length, mode);
    return data_length;
}

int JwIsoFormat_xVAR::nMapPackedBuf(int length, unsigned char* buffer, int available,
                                    MapMode mode) const {
    int data_length = 0;
    const int prefix = nMapPackedPrefix(length, buffer, available, mode, &data_length);
    if (prefix < 0) {
        vLog(533);
        return -1;
    }
    const int data =
        nMapPackedData(length, buffer + prefix, available - prefix, mode, data_length);
    return data < 0 ? -1 : prefix + data;
}

int JwIsoFormat_xVAR::nGetPackedLen(unsigned char*, int value_length) const {
    return value_length + width_;
}

std::unique_ptr<unsigned char[]> JwIsoFormat_xVAR::pvUnpack(int, const unsigned char* packed,
                                                            int packed_length,
                                                            int* value_length) const {
    if (packed_length < width_) return nullptr;
    *value_length = packed_length - width_;
    return Copy(packed + width_, packed_length - width_);
}

int JwIsoFormat_xVAR::nPack(unsigned char* value, int value_length, unsigned char* output,
                            int size) const {
    if (size < value_length + width_) return -1;
    int rest = value_length;
    for (int i = width_ - 1; i >= 0; --i, rest /= 10)
        output[i] = static_cast<unsigned char>('0' + rest % 10);
    if (rest) return -1;  // a length the prefix cannot hold
    if (value_length > 0)
        std::memcpy(output + width_, value, static_cast<std::size_t>(value_length));
    return value_length + width_;
}

bool JwIsoFormat_xVAR::bIsValid(int length, const unsigned char*, int value_length) const {
    return value_length <= length;
}

JwIsoFormat_DateTime::JwIsoFormat_DateTime(JwLog& log, const JwIsoCharSet* charset,
                                           const char* name,
                                           const JwIsoAttribute* fixed_attribute,
                                           const char* mask)
    : JwIsoFormat(log, charset, name, fixed_attribute,
                  static_cast<int>(std::strlen(mask ? mask : name))),
      mask_(mask ? mask : name) {}

bool JwIsoFormat_DateTime::bIsValidDate(const unsigned char* value, int value_length) const {
    struct Component {
        const char* name;
        int minimum, maximum;
    };
    static constexpr Component kComponents[] = {{"YY", 0, 99}, {"MM", 1, 12}, {"DD", 1, 31},
                                                {"hh", 0, 23}, {"mm", 0, 59}, {"ss", 0, 59}};
    if (value_length != static_cast<int>(mask_.size())) return false;
    for (std::size_t at = 0; at < mask_.size();) {
        const char* rest = mask_.c_str() + at;
        const Component* found = nullptr;
        for (const auto& component : kComponents)
            if (std::strncmp(rest, component.name, 2) == 0) found = &component;
        if (!found) {
            vLog(534, rest);
            return false;
        }
        if (!IsDigits(value + at, 2)) {
            vLog(535, std::string(reinterpret_cast<const char*>(value + at), 2), rest);
            return false;
        }
        const int number = (value[at] - '0') * 10 + (value[at + 1] - '0');
        if (number < found->minimum || number > found->maximum) {
            vLog(535, Decimal(number), rest);
            return false;
        }
        at += 2;
    }
    return true;
}

bool JwIsoFormat_DateTime::bIsValid(int length, const unsigned char* value,
                                    int value_length) const {
    return value_length == length && bIsValidDate(value, value_length);
}

// ---- field definitions

const JwIsoAttribute* JwIsoFmtField::pstGetAttribute() const {
    if (format_ && format_->pstGetFixedAttribute()) return format_->pstGetFixedAttribute();
    return attribute_;
}

int JwIsoFmtField::nGetLen() const {
    if (format_ && format_->nGetFixedLen() != -1) return format_->nGetFixedLen();
    return length_;
}

int JwIsoFmtField::nGetUnpackedLen() const {
    int length = nGetLen();
    if (const JwIsoAttribute* attribute = pstGetAttribute())
        length = attribute->nGetUnpackedLen(length);
    return format_ ? format_->nGetUnpackedLen(length) : length;
}

int JwIsoFmtField::nMapPackedBuf(unsigned char* buffer, int available, MapMode mode) const {
    return format_ ? format_->nMapPackedBuf(nGetUnpackedLen(), buffer, available, mode) : -1;
}

int JwIsoFmtField::nGetPackedLen(unsigned char* value, int value_length) const {
    return format_ ? format_->nGetPackedLen(value, value_length) : 0;
}

std::unique_ptr<unsigned char[]> JwIsoFmtField::pvUnpack(const unsigned char* packed,
                                                         int packed_length,
                                                         int* value_length) const {
    if (!format_) return nullptr;
    return format_->pvUnpack(nGetUnpackedLen(), packed, packed_length, value_length);
}

int JwIsoFmtField::nPack(unsigned char* value, int value_length, unsigned char* output,
                         int size) const {
    return format_ ? format_->nPack(value, value_length, output, size) : -1;
}

bool JwIsoFmtField::bIsValidAttribute(const unsigned char* value, int value_length) const {
    const JwIsoAttribute* attribute = pstGetAttribute();
    return !attribute || attribute->bIsValid(value, value_length);
}

bool JwIsoFmtField::bIsValidFormat(const unsigned char* value, int value_length) const {
    return format_ && format_->bIsValid(nGetUnpackedLen(), value, value_length);
}

void JwIsoFmtField::vDump(std::FILE* file) const {
    const JwIsoAttribute* attribute = pstGetAttribute();
    std::fprintf(file, "%s%d\t%s\n", attribute ? attribute->pszGetId() : "", nGetLen(),
                 format_ ? format_->pszGetId() : "");
}

void JwIsoFmtMsgPart::vMapFmtField(const JwIsoFmtField& source, const JwIsoFmtField& target) {
    for (int i = 0; i < capacity_; ++i) {
        JwIsoFmtField& field = (*this)[i];
        const bool attribute =
            !source.pstGetAttribute() || field.pstGetAttribute() == source.pstGetAttribute();
        const bool format = !source.pstGetFormat() || field.pstGetFormat() == source.pstGetFormat();
        if (!attribute || !format) continue;
        if (target.pstGetAttribute()) field.vSetAttribute(target.pstGetAttribute());
        if (target.pstGetFormat()) field.vSetFormat(target.pstGetFormat());
    }
}

void JwIsoFmtMsgPart::vDump(std::FILE* file) const {
    for (int i = 0; i < capacity_; ++i) {
        std::fprintf(file, "%-4d ", i + 1);
        (*this)[i].vDump(file);
    }
}

// ---- the format object

JwIsoFmtMsg::JwIsoFmtMsg(JwLog& log) : log_(log) {
    for (const char* id : {"b"}) eAddAttribute(new JwIsoAttribute(id, &charset_));
    eAddAttribute(new JwIsoAttribute_aon("a|n", &charset_));
    eAddAttribute(new JwIsoAttribute_xn("x+n", &charset_));
    for (const char* id : {"a", "n", "s", "an", "as", "ns", "ans"})
        eAddAttribute(new JwIsoAttribute_ans(id, &charset_));
    const JwIsoAttribute* b = pstGetAttribute("b");
    const JwIsoAttribute* n = pstGetAttribute("n");
    eAddFormat(new JwIsoFormat(log, &charset_, "FIXED", nullptr, -1));
    eAddFormat(new JwIsoFormat_BitMap(log, &charset_, "BITMAP*2", b, 2, 8));
    eAddFormat(new JwIsoFormat_BitMap(log, &charset_, "BITMAP*3", b, 3, 8));
    eAddFormat(new JwIsoFormat_xVAR(log, &charset_, "LLVAR", 2, nullptr));
    eAddFormat(new JwIsoFormat_xVAR(log, &charset_, "LLLVAR", 3, nullptr));
    for (const char* mask : {"MMDDhhmmss", "YYMMDD", "YYMM", "MMDD", "hhmmss"})
        eAddFormat(new JwIsoFormat_DateTime(log, &charset_, mask, n));
}

JwIsoFmtMsg::~JwIsoFmtMsg() = default;

void JwIsoFmtMsg::vLog(int id, const std::string& a, const std::string& b) const {
    log_.eWrite(JwLog::kError, 2, id, a, b);
}

GT_RETVAL JwIsoFmtMsg::eAddAttribute(JwIsoAttribute* attribute) {
    std::unique_ptr<JwIsoAttribute> owned(attribute);
    if (static_cast<int>(attributes_.size()) >= kMaxAttributes) return GT_NOTHING_DONE;
    attributes_.push_back(std::move(owned));
    return GT_SUCCESS;
}

GT_RETVAL JwIsoFmtMsg::eAddFormat(JwIsoFormat* format) {
    std::unique_ptr<JwIsoFormat> owned(format);
    if (static_cast<int>(formats_.size()) >= kMaxFormats) return GT_NOTHING_DONE;
    formats_.push_back(std::move(owned));
    return GT_SUCCESS;
}

const JwIsoAttribute* JwIsoFmtMsg::pstGetAttribute(const char* id) const {
    for (const auto& attribute : attributes_)
        if (std::strcmp(attribute->pszGetId(), id) == 0) return attribute.get();
    return nullptr;
}

const JwIsoFormat* JwIsoFmtMsg::pstGetFormat(const char* name) const {
    for (const auto& format : formats_)
        if (std::strcmp(format->pszGetId(), name) == 0) return format.get();
    return nullptr;
}

void JwIsoFmtMsg::vMapFmtField(const JwIsoFmtField& source, const JwIsoFmtField& target) {
    if (header_) header_->vMapFmtField(source, target);
    if (data_) data_->vMapFmtField(source, target);
}

void JwIsoFmtMsg::vDump(std::FILE* file) const {
    std::fputs("\nHeader:\n\n", file);
    if (header_) header_->vDump(file);
    std::fputs("\nData:\n\n", file);
    if (data_) data_->vDump(file);
}

namespace {

// "(41)(30-39)": codes in order; false on a syntax error, which is logged.
bool ParseCharList(const char* text, std::vector<unsigned char>& codes, JwLog& log) {
    codes.clear();
    bool open = false, range = false;
    int start = -1, current = -1;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isxdigit(c)) {
            if (!open) continue;
            const int digit = std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10;
            current = (current < 0 ? 0 : current) * 16 + digit;
            if (current > 255) {
                char shown[2] = {static_cast<char>(c), 0};
                log.eWrite(JwLog::kError, 1, 537, shown);
                return false;
            }
        } else if (c == '(' && !open) {
            open = true;
            range = false;
            start = current = -1;
        } else if (c == '-' && open && !range && current >= 0) {
            range = true;
            start = current;
            current = -1;
        } else if (c == ')' && open && current >= 0) {
            const int first = range ? start : current;
            if (current < first) {
                char end[16], begin[16];
                std::snprintf(end, sizeof end, "%02X", current);
                std::snprintf(begin, sizeof begin, "%02X", first);
                log.eWrite(JwLog::kError, 2, 536, end, begin);
                return false;
            }
            if (codes.size() + static_cast<std::size_t>(current - first + 1) > 256) {
                log.eWrite(JwLog::kError, 1, 537, ")");
                return false;
            }
            for (int code = first; code <= current; ++code)
                codes.push_back(static_cast<unsigned char>(code));
            open = false;
        } else {
            char shown[2] = {static_cast<char>(c), 0};
            log.eWrite(JwLog::kError, 1, 537, shown);
            return false;
        }
    }
    if (open) {
        log.eWrite(JwLog::kError, 1, 537, "(");
        return false;
    }
    return true;
}

// "an(a26)n": one letter per character; false on a syntax error, which is logged.
bool ParseClassList(const char* text, std::string& letters, JwLog& log) {
    letters.clear();
    for (const char* p = text; *p;) {
        if (*p != '(') {
            letters += *p++;
            continue;
        }
        const char* close = std::strchr(p, ')');
        if (!close) {
            log.eWrite(JwLog::kError, 1, 538, p);
            return false;
        }
        const std::string group(p + 1, close);
        if (group.size() < 2 || !std::isalpha(static_cast<unsigned char>(group[0])) ||
            !std::all_of(group.begin() + 1, group.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
            group.size() > 4) {
            log.eWrite(JwLog::kError, 1, 539, group);
            return false;
        }
        letters.append(static_cast<std::size_t>(std::stoi(group.substr(1))), group[0]);
        if (letters.size() > 256) {
            log.eWrite(JwLog::kError, 1, 539, group);
            return false;
        }
        p = close + 1;
    }
    return true;
}

}  // namespace

// "ans99,LLVAR": attribute id, length digits, a format name. With defaults an empty id or a
// missing format takes the profile's default; without (mapping entries) they name nothing.
bool JwIsoFmtMsg::bParseField(const char* spec, JwIsoFmtField& field, bool defaults) const {
    const std::string text(spec);
    if (std::count(text.begin(), text.end(), ',') > 1) {
        vLog(516, text);
        return false;
    }
    const std::size_t comma = text.find(',');
    const std::string head = text.substr(0, comma);
    std::size_t digits = head.find_first_of("0123456789");
    if (digits == std::string::npos) digits = head.size();
    const std::string id = head.substr(0, digits);
    const std::string length = head.substr(digits);
    if (length.size() > 9 ||
        !std::all_of(length.begin(), length.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        vLog(517, id + length);
        return false;
    }
    const JwIsoAttribute* attribute = defaults ? default_attribute_ : nullptr;
    if (!id.empty()) {
        attribute = pstGetAttribute(id.c_str());
        if (!attribute) {
            vLog(517, id);
            return false;
        }
    }
    const JwIsoFormat* format = defaults ? default_format_ : nullptr;
    if (comma != std::string::npos) {
        const std::string name = text.substr(comma + 1);
        format = pstGetFormat(name.c_str());
        if (!format) {
            vLog(518, name);
            return false;
        }
    }
    field.vSetAttribute(attribute);
    field.vSetFormat(format);
    field.vSetLen(length.empty() ? 0 : std::stoi(length));
    return true;
}

std::unique_ptr<JwIsoFmtMsgPart> JwIsoFmtMsg::BuildPart(const JwProfile& profile,
                                                        const char* section, const char* path) {
    const int count = profile.nGetInt(section, "Count", -1);
    if (count < 0 || count > 1024) {
        vLog(515, "Count", section);
        vLog(521, section, path);
        return nullptr;
    }
    auto part = std::make_unique<JwIsoFmtMsgPart>(count);
    for (int i = 0; i < count; ++i) {
        char spec[64];
        profile.nGetString(section, std::to_string(i + 1).c_str(), "", spec, sizeof spec);
        if (!bParseField(spec, (*part)[i], true)) {
            vLog(515, Decimal(i + 1), section);
            vLog(521, section, path);
            return nullptr;
        }
    }
    return part;
}

GT_RETVAL JwIsoFmtMsg::eGetFile(const char* path) {
    const JwProfile profile(path);
    char text[768];
    std::vector<unsigned char> internal, external;
    profile.nGetString("CharSet", "Internal", "", text, sizeof text);
    if (!ParseCharList(text, internal, log_)) {
        vLog(512, "Internal");
        vLog(519, "set from", path);
        return GT_FAILURE;
    }
    profile.nGetString("CharSet", "External", "", text, sizeof text);
    if (!ParseCharList(text, external, log_)) {
        vLog(512, "External");
        vLog(519, "set from", path);
        return GT_FAILURE;
    }
    charset_.vSetCsetBuf(nullptr);
    if (!external.empty()) {
        if (external.size() != internal.size()) {
            vLog(540, Decimal(static_cast<long>(external.size())),
                 Decimal(static_cast<long>(internal.size())));
            return GT_FAILURE;
        }
        std::memset(maps_, 0, sizeof maps_);
        for (std::size_t i = 0; i < internal.size(); ++i) maps_[internal[i]] = external[i];
        for (std::size_t i = 0; i < internal.size(); ++i) maps_[256 + external[i]] = internal[i];
        charset_.vSetCsetBuf(maps_);
    }
    char classes[256];
    profile.nGetString("CharSet", "Attr", "", classes, sizeof classes);
    std::string letters;
    if (!ParseClassList(classes, letters, log_)) {
        vLog(513, "Attr");
        vLog(519, "attribute list from", path);
        return GT_FAILURE;
    }
    std::memset(classes_, 0, sizeof classes_);
    if (!letters.empty() || !internal.empty()) {
        if (letters.size() != internal.size()) {
            vLog(520, Decimal(static_cast<long>(letters.size())),
                 Decimal(static_cast<long>(internal.size())));
            return GT_FAILURE;
        }
        for (std::size_t i = 0; i < internal.size(); ++i)
            classes_[internal[i]] = static_cast<unsigned char>(letters[i]);
    }
    charset_.vSetAttrBuf(classes_);

    char name[64];
    profile.nGetString("Default", "Attr", "", name, 32);
    default_attribute_ = pstGetAttribute(name);
    profile.nGetString("Default", "Format", "", name, sizeof name);
    default_format_ = pstGetFormat(name);

    bitmap_position_ = -1;
    bitmap_count_ = 0;
    profile.nGetString("Header", "BitMap", "", name, sizeof name);
    int position = 0, count = 0;
    if (*name && std::sscanf(name, "%d,%d", &position, &count) == 2) {
        bitmap_position_ = position - 1;
        bitmap_count_ = count;
    }

    header_ = BuildPart(profile, "Header", path);
    data_ = BuildPart(profile, "Data", path);
    if (!header_ || !data_) return GT_FAILURE;
    if (bitmap_position_ >= header_->nGetCount()) bitmap_position_ = -1;

    const int entries = profile.nGetInt("Mapping", "Count", 0);
    for (int i = 1; i <= entries; ++i) {
        char entry[128];
        profile.nGetString("Mapping", std::to_string(i).c_str(), "", entry, sizeof entry);
        const std::string text_entry(entry);
        if (text_entry.empty()) {
            vLog(522, Decimal(i));
            continue;
        }
        const std::size_t colon = text_entry.find(':');
        if (colon == std::string::npos ||
            text_entry.find(':', colon + 1) != std::string::npos) {
            vLog(523, Decimal(i));
            continue;
        }
        JwIsoFmtField source, target;
        if (!bParseField(text_entry.substr(0, colon).c_str(), source, false)) {
            vLog(524, "source", Decimal(i));
            continue;
        }
        if (!bParseField(text_entry.substr(colon + 1).c_str(), target, false)) {
            vLog(524, "target", Decimal(i));
            continue;
        }
        vMapFmtField(source, target);
    }
    return GT_SUCCESS;
}

// ---- field values

JwIsoField& JwIsoField::operator=(const JwIsoField& other) {
    if (this == &other) return *this;
    definition_ = other.definition_;
    length_ = other.length_;
    value_ = other.value_ ? Copy(other.value_.get(), other.length_) : nullptr;
    return *this;
}

GT_RETVAL JwIsoField::eSetBuf(const void* data, int length) {
    if (length < 0) return GT_FAILURE;
    value_ = Copy(static_cast<const unsigned char*>(data), length);
    length_ = length;
    return GT_SUCCESS;
}

GT_RETVAL JwIsoField::eSetString(const char* text) {
    return eSetBuf(text, static_cast<int>(std::strlen(text)));
}

const unsigned char* JwIsoField::pvGet(int* length) const {
    if (length) *length = value_ ? length_ : 0;
    return value_.get();
}

int JwIsoField::nGetBuf(void* output, int size) const {
    if (!value_ || size < length_) return -1;
    std::memcpy(output, value_.get(), static_cast<std::size_t>(length_));
    return length_;
}

char* JwIsoField::pszGetString(char* output, int size) const {
    if (!value_ || size < length_ + 1) return nullptr;
    std::memcpy(output, value_.get(), static_cast<std::size_t>(length_));
    output[length_] = '\0';
    return output;
}

std::string JwIsoField::pszGetString() const {
    return value_ ? std::string(reinterpret_cast<const char*>(value_.get()),
                                static_cast<std::size_t>(length_))
                  : std::string();
}

long JwIsoField::lGetLong() const {
    long number = 0;
    for (int i = 0; value_ && i < length_; ++i) number = number * 10 + (value_[i] - '0');
    return number;
}

void JwIsoField::vDelete() {
    value_.reset();
    length_ = 0;
}

int JwIsoField::nGetPackedLen() {
    return value_ && definition_ ? definition_->nGetPackedLen(value_.get(), length_) : 0;
}

int JwIsoField::nMapPackedBuf(unsigned char* buffer, int available, MapMode mode) const {
    if (!definition_) return -1;
    const JwIsoAttribute* attribute = definition_->pstGetAttribute();
    if (attribute && std::strcmp(attribute->pszGetId(), "b") == 0) mode = kMapNone;
    return definition_->nMapPackedBuf(buffer, available, mode);
}

GT_RETVAL JwIsoField::eUnpack(const unsigned char* packed, int packed_length) {
    int length = 0;
    auto value = definition_ ? definition_->pvUnpack(packed, packed_length, &length) : nullptr;
    if (!value) {
        JwLog::vJwBarf(__FILE__, __LINE__, "Cannot unpack field");
        return GT_FAILURE;
    }
    value_ = std::move(value);
    length_ = length;
    return GT_SUCCESS;
}

int JwIsoField::nPack(unsigned char* output, int size) {
    if (!value_ || !definition_) return -1;
    return definition_->nPack(value_.get(), length_, output, size);
}

bool JwIsoField::bIsValidAttribute() const {
    return value_ && definition_ && definition_->bIsValidAttribute(value_.get(), length_);
}

bool JwIsoField::bIsValidFormat() const {
    return value_ && definition_ && definition_->bIsValidFormat(value_.get(), length_);
}

void JwIsoField::vDump(std::FILE* file) const {
    if (value_) std::fprintf(file, "\"%s\"\n", Masked(pszGetString()).c_str());
}

// ---- message parts

JwIsoMsgPart::JwIsoMsgPart(JwLog& log, const JwIsoFmtMsgPart* definition, int count,
                           JwIsoField* bitmap)
    : JwVector<JwIsoField>(count), bitmap_(bitmap), log_(log) {
    for (int i = 0; i < count && definition; ++i) (*this)[i].vSetDef(&(*definition)[i]);
}

void JwIsoMsgPart::vUpdateBitMap() {
    if (!bitmap_ || bitmap_count_ <= 0) return;
    const int bytes = bitmap_count_ * 8;
    if (bitmap_->Length() != bytes) {
        const std::vector<unsigned char> zeros(static_cast<std::size_t>(bytes), 0);
        bitmap_->eSetBuf(zeros.data(), bytes);
    }
    JwBitVector bits(bitmap_->Value(), bytes * 8, 1);
    bits.vClear(0);
    for (int i = 0; i < capacity_ && i < bytes * 8; ++i)
        if ((*this)[i].bIsSet()) bits.nSet(i, 1);
    const int per_bitmap = bytes * 8 / bitmap_count_;
    for (int i = 0; i + 1 < bitmap_count_; ++i) bits.nSet(i * per_bitmap, 1);
}

int JwIsoMsgPart::nGetPackedLen() {
    int total = 0;
    for (int i = 0; i < capacity_; ++i) total += (*this)[i].nGetPackedLen();
    return total;
}

int JwIsoMsgPart::nPack(unsigned char* output, int size) {
    int done = 0;
    for (int i = 0; i < capacity_; ++i) {
        JwIsoField& field = (*this)[i];
        if (!field.bIsSet()) continue;
        const int packed = field.nPack(output + done, size - done);
        if (packed < 0) {
            log_.eWrite(JwLog::kError, 1, 529, std::to_string(i + 1));
            return -1;
        }
        if (field.nMapPackedBuf(output + done, packed, kMapToExternal) != packed) {
            log_.eWrite(JwLog::kError, 1, 529, std::to_string(i + 1));
            return -1;
        }
        done += packed;
    }
    return done;
}

int JwIsoMsgPart::nUnpack(unsigned char* input, int length, int* failing) {
    JwBitVector bits;
    if (bitmap_) {
        int bytes = 0;
        unsigned char* value = bitmap_->Value();
        bitmap_->pvGet(&bytes);
        bits.vSetBuf(value, value ? bytes * 8 : 0, 1);
    }
    int done = 0;
    for (int i = 0; i < capacity_; ++i) {
        JwIsoField& field = (*this)[i];
        if (bitmap_ && !bits.bIsSet(i)) continue;
        if (field.nGetMaxLen() == 0) continue;
        const int size = field.nMapPackedBuf(input + done, length - done, kMapToInternal);
        if (size < 0) {
            if (failing) *failing = i;
            return -1;
        }
        if (field.eUnpack(input + done, size) != GT_SUCCESS) {
            log_.eWrite(JwLog::kError, 1, 530, std::to_string(i + 1));
            if (failing) *failing = i;
            return -1;
        }
        done += size;
    }
    return done;
}

GT_RETVAL JwIsoMsgPart::eGetFile(const JwProfile& profile, const char* section) {
    for (int i = 0; i < capacity_; ++i) {
        char entry[256];
        if (profile.nGetString(section, std::to_string(i + 1).c_str(), "", entry, sizeof entry) ==
            0)
            continue;
        const char* start = entry;
        while (*start == '"') ++start;
        const char* end = std::strchr(start, '"');
        const std::string value(start, end ? end : start + std::strlen(start));
        if (value.empty()) {
            std::fprintf(stderr, "Bad field value [%s]\n", entry);
            continue;
        }
        if ((*this)[i].eSetString(value.c_str()) != GT_SUCCESS)
            std::fprintf(stderr, "Cannot set field [%d] of [%s] to [%s]\n", i + 1, section,
                         value.c_str());
    }
    return GT_SUCCESS;
}

void JwIsoMsgPart::vDump(std::FILE* file) const {
    for (int i = 0; i < capacity_; ++i) {
        if (!(*this)[i].bIsSet()) continue;
        std::fprintf(file, "%-4d", i + 1);
        (*this)[i].vDump(file);
    }
}

// ---- messages

JwIsoMsg::JwIsoMsg(JwLog& log, const JwIsoFmtMsg* format) : format_(format), log_(log) {
    header_ = std::make_unique<JwIsoMsgPart>(log, format->pstGetHeaderFormat(),
                                             format->nGetHeaderSize());
    data_ = std::make_unique<JwIsoMsgPart>(log, format->pstGetDataFormat(),
                                           format->nGetDataSize());
    vBind();
}

JwIsoMsg::JwIsoMsg(const JwIsoMsg& other) : JwIsoMsg(other.log_, other.format_) {
    for (int i = 0; i < header_->nGetCount(); ++i) (*header_)[i] = (*other.header_)[i];
    for (int i = 0; i < data_->nGetCount(); ++i) (*data_)[i] = (*other.data_)[i];
}

void JwIsoMsg::vBind() {
    const int position = format_->nGetBitMapPos();
    if (position >= 0 && position < header_->nGetCount())
        data_->vSetBitMap(&(*header_)[position], format_->nGetBitMapCount());
}

int JwIsoMsg::nGetPackedLen() {
    data_->vUpdateBitMap();
    return header_->nGetPackedLen() + data_->nGetPackedLen();
}

int JwIsoMsg::nPack(unsigned char* output, int size) {
    data_->vUpdateBitMap();
    const int header = header_->nPack(output, size);
    if (header < 0) {
        log_.eWrite(JwLog::kError, 0, 525);
        return -1;
    }
    const int data = data_->nPack(output + header, size - header);
    if (data < 0) {
        log_.eWrite(JwLog::kError, 0, 526);
        return -1;
    }
    return header + data;
}

int JwIsoMsg::nUnpack(const unsigned char* input, int length, int* failing) {
    if (failing) *failing = -1;
    if (!input || length < 0) return -1;
    // Translation happens in place: on a copy, so the caller's bytes stay as received.
    std::vector<unsigned char> bytes(input, input + length);
    int unused = -1;
    const int header = header_->nUnpack(bytes.data(), length, &unused);
    if (header < 0) {
        log_.eWrite(JwLog::kError, 0, 527);
        return -1;
    }
    const int data = data_->nUnpack(bytes.data() + header, length - header, failing);
    if (data < 0) {
        log_.eWrite(JwLog::kError, 0, 528);
        return -1;
    }
    return header + data;
}

GT_RETVAL JwIsoMsg::eGetFile(const char* path) {
    const JwProfile profile(path);
    header_->eGetFile(profile, "Header");
    data_->eGetFile(profile, "Data");
    return GT_SUCCESS;
}

void JwIsoMsg::vDump(std::FILE* file) const {
    std::fputs("\nHeader Elements:\n\n", file);
    header_->vDump(file);
    std::fputs("\nData Elements:\n\n", file);
    data_->vDump(file);
}
