#include <cstring>
#include <string>

#include "jw_iso.h"
#include "jw_log.h"

namespace {

// Digits two to a byte, the first in the high half; an odd count starts with a 0 half.
int PackDigits(const unsigned char* digits, int count, unsigned char* output, int size) {
    const int bytes = (count + 1) / 2;
    if (size < bytes) return -1;
    std::memset(output, 0, static_cast<std::size_t>(bytes));
    JwBitVector halves(output, bytes * 2, 4);
    const int skip = count % 2;
    for (int i = 0; i < count; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return -1;
        halves.nSet(i + skip, digits[i] - '0');
    }
    return bytes;
}

std::unique_ptr<unsigned char[]> UnpackDigits(const unsigned char* packed, int packed_length,
                                              int count) {
    if (count < 0 || packed_length < (count + 1) / 2) return nullptr;
    JwBitVector halves(const_cast<unsigned char*>(packed), (count + 1) / 2 * 2, 4);
    auto value = std::make_unique<unsigned char[]>(static_cast<std::size_t>(count) + 1);
    const int skip = count % 2;
    for (int i = 0; i < count; ++i) {
        const int digit = halves.nGet(i + skip);
        if (digit > 9) return nullptr;
        value[static_cast<std::size_t>(i)] = static_cast<unsigned char>('0' + digit);
    }
    value[static_cast<std::size_t>(count)] = 0;
    return value;
}

}  // namespace

JwVipFmtMsg::JwVipFmtMsg(JwLog& log) : JwIsoFmtMsg(log) {
    const JwIsoCharSet* charset = pstGetCharSet();
    const JwIsoAttribute* n = pstGetAttribute("n");
    eAddFormat(new JwVipFormat_BCD(log, charset, "BCD", n));
    eAddFormat(new JwVipFormat_V1_BCD(log, charset, "V1_BCD", n));
    eAddFormat(new JwVipFormat_V2(log, charset, "V2", nullptr));
    for (int bytes = 1; bytes <= 4; ++bytes)
        eAddFormat(new JwVipFormat_UINT(log, charset, ("UINT*" + std::to_string(bytes)).c_str(),
                                        n, bytes));
    for (const char* name :
         {"MMDDhhmmss_BCD", "YYMMDD_BCD", "YYMM_BCD", "MMDD_BCD", "hhmmss_BCD"})
        eAddFormat(new JwVipFormat_BCDDate(log, charset, name, n));
}

int JwVipFormat_BCD::nMapPackedBuf(int length, unsigned char*, int available, MapMode) const {
    if (length < 0) return -1;
    const int bytes = (length + 1) / 2;
    return available < bytes ? -1 : bytes;
}

int JwVipFormat_BCD::nGetPackedLen(unsigned char*, int value_length) const {
    return (value_length + 1) / 2;
}

std::unique_ptr<unsigned char[]> JwVipFormat_BCD::pvUnpack(int length, const unsigned char* packed,
                                                           int packed_length,
                                                           int* value_length) const {
    auto value = UnpackDigits(packed, packed_length, length);
    if (value) *value_length = length;
    return value;
}

int JwVipFormat_BCD::nPack(unsigned char* value, int value_length, unsigned char* output,
                           int size) const {
    return PackDigits(value, value_length, output, size);
}

int JwVipFormat_V2::nMapPackedPrefix(int, unsigned char* buffer, int available, MapMode,
                                     int* data_length) const {
    if (available < 1) {
        vLog(533);
        return -1;
    }
    *data_length = buffer[0];
    return 1;
}

int JwVipFormat_V2::nPack(unsigned char* value, int value_length, unsigned char* output,
                          int size) const {
    if (value_length > 255 || size < value_length + 1) return -1;
    output[0] = static_cast<unsigned char>(value_length);
    if (value_length > 0) std::memcpy(output + 1, value, static_cast<std::size_t>(value_length));
    return value_length + 1;
}

int JwVipFormat_V1_BCD::nGetPackedLen(unsigned char*, int value_length) const {
    return 1 + (value_length + 1) / 2;
}

std::unique_ptr<unsigned char[]> JwVipFormat_V1_BCD::pvUnpack(int, const unsigned char* packed,
                                                              int packed_length,
                                                              int* value_length) const {
    if (packed_length < 1) return nullptr;
    auto value = UnpackDigits(packed + 1, packed_length - 1, packed[0]);
    if (value) *value_length = packed[0];
    return value;
}

int JwVipFormat_V1_BCD::nPack(unsigned char* value, int value_length, unsigned char* output,
                              int size) const {
    if (value_length > 255 || size < 1) return -1;
    const int digits = PackDigits(value, value_length, output + 1, size - 1);
    if (digits < 0) return -1;
    output[0] = static_cast<unsigned char>(value_length);
    return digits + 1;
}

int JwVipFormat_V1_BCD::nMapPackedData(int length, unsigned char*, int available, MapMode,
                                       int data_length) const {
    const int bytes = (data_length + 1) / 2;
    return data_length > length || bytes > available ? -1 : bytes;
}

int JwVipFormat_UINT::nMapPackedBuf(int, unsigned char*, int available, MapMode) const {
    return available < bytes_ ? -1 : bytes_;
}

unsigned long JwVipFormat_UINT::ulUnpackUlong(const unsigned char* bytes, int count) const {
    unsigned long number = 0;
    for (int i = 0; i < count; ++i) number = number << 8 | bytes[i];
    return number;
}

void JwVipFormat_UINT::vPackUlong(unsigned long number, unsigned char* output, int count) const {
    for (int i = count - 1; i >= 0; --i, number >>= 8)
        output[i] = static_cast<unsigned char>(number & 0xFF);
}

std::unique_ptr<unsigned char[]> JwVipFormat_UINT::pvUnpack(int, const unsigned char* packed,
                                                            int packed_length,
                                                            int* value_length) const {
    if (packed_length < bytes_) return nullptr;
    const std::string text = std::to_string(ulUnpackUlong(packed, bytes_));
    auto value = std::make_unique<unsigned char[]>(text.size() + 1);
    std::memcpy(value.get(), text.c_str(), text.size() + 1);
    *value_length = static_cast<int>(text.size());
    return value;
}

int JwVipFormat_UINT::nPack(unsigned char* value, int value_length, unsigned char* output,
                            int size) const {
    if (size < bytes_ || value_length > 15) return -1;
    unsigned long number = 0;
    for (int i = 0; i < value_length; ++i) {
        if (value[i] < '0' || value[i] > '9') return -1;
        number = number * 10 + (value[i] - '0');
    }
    vPackUlong(number, output, bytes_);
    return bytes_;
}

bool JwVipFormat_UINT::bIsValid(int length, const unsigned char*, int value_length) const {
    return value_length == length;
}

JwVipFormat_BCDDate::JwVipFormat_BCDDate(JwLog& log, const JwIsoCharSet* charset,
                                         const char* name, const JwIsoAttribute* fixed_attribute)
    : JwIsoFormat(log, charset, name, fixed_attribute,
                  static_cast<int>(std::strlen(name)) - 4),
      date_(log, charset, name, fixed_attribute,
            std::string(name, std::strlen(name) - 4).c_str()),
      bcd_(log, charset, name, fixed_attribute) {}

int JwVipFormat_BCDDate::nMapPackedBuf(int, unsigned char* buffer, int available,
                                       MapMode mode) const {
    return bcd_.nMapPackedBuf(fixed_length_, buffer, available, mode);
}

int JwVipFormat_BCDDate::nGetPackedLen(unsigned char* value, int value_length) const {
    return bcd_.nGetPackedLen(value, value_length);
}

std::unique_ptr<unsigned char[]> JwVipFormat_BCDDate::pvUnpack(int, const unsigned char* packed,
                                                               int packed_length,
                                                               int* value_length) const {
    return bcd_.pvUnpack(fixed_length_, packed, packed_length, value_length);
}

int JwVipFormat_BCDDate::nPack(unsigned char* value, int value_length, unsigned char* output,
                               int size) const {
    return bcd_.nPack(value, value_length, output, size);
}

bool JwVipFormat_BCDDate::bIsValid(int length, const unsigned char* value,
                                   int value_length) const {
    return date_.bIsValid(length, value, value_length);
}
