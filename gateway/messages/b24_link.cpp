#include "b24_link.h"

#include <cstring>
#include <vector>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(unsigned char c) {
    const char* at = c ? std::strchr(kHex, c) : nullptr;
    return at ? static_cast<int>(at - kHex) : -1;
}

bool ToHex(const unsigned char* bytes, int count, unsigned char* output, int size) {
    if (size < count * 2) return false;
    for (int i = 0; i < count; ++i) {
        output[2 * i] = static_cast<unsigned char>(kHex[bytes[i] >> 4]);
        output[2 * i + 1] = static_cast<unsigned char>(kHex[bytes[i] & 0xF]);
    }
    return true;
}

// Upper-case pairs only; null on any other character.
std::unique_ptr<unsigned char[]> FromHex(const unsigned char* text, int length, int* count) {
    if (length % 2) return nullptr;
    auto bytes = std::make_unique<unsigned char[]>(static_cast<std::size_t>(length / 2) + 1);
    for (int i = 0; i < length / 2; ++i) {
        const int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return nullptr;
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(high << 4 | low);
    }
    bytes[static_cast<std::size_t>(length / 2)] = 0;
    *count = length / 2;
    return bytes;
}

}  // namespace

Base24FmtMsg::Base24FmtMsg(JwLog& log) : JwIsoFmtMsg(log) {
    const JwIsoAttribute* b = pstGetAttribute("b");
    eAddFormat(new Base24Format_HexBin(log, pstGetCharSet(), "HEXBIN", b));
    eAddFormat(new Base24Format_HexBitMap(log, pstGetCharSet(), "HEXBITMAP*2", b));
}

int Base24Format_HexBin::nMapPackedBuf(int length, unsigned char*, int available, MapMode) const {
    if (length < 0 || available < 2 * length) return -1;
    return 2 * length;
}

int Base24Format_HexBin::nGetPackedLen(unsigned char*, int value_length) const {
    return 2 * value_length;
}

std::unique_ptr<unsigned char[]> Base24Format_HexBin::pvUnpack(int, const unsigned char* packed,
                                                               int packed_length,
                                                               int* value_length) const {
    return FromHex(packed, packed_length, value_length);
}

int Base24Format_HexBin::nPack(unsigned char* value, int value_length, unsigned char* output,
                               int size) const {
    return ToHex(value, value_length, output, size) ? 2 * value_length : -1;
}

int Base24Format_HexBitMap::nMapPackedBuf(int, unsigned char* buffer, int available,
                                          MapMode) const {
    const int present = std::min(count_, available / 16);
    for (int i = 0; i < present; ++i) {
        const unsigned char* bitmap = buffer + 16 * i;
        for (int k = 0; k < 16; ++k)
            if (HexValue(bitmap[k]) < 0) return -1;
        if (HexValue(bitmap[0]) < 8) return (i + 1) * 16;
    }
    return -1;
}

int Base24Format_HexBitMap::nGetPackedLen(unsigned char* value, int value_length) const {
    return JwIsoFormat_BitMap::nGetPackedLen(value, value_length) * 2;
}

std::unique_ptr<unsigned char[]> Base24Format_HexBitMap::pvUnpack(int,
                                                                  const unsigned char* packed,
                                                                  int packed_length,
                                                                  int* value_length) const {
    return FromHex(packed, packed_length, value_length);
}

int Base24Format_HexBitMap::nPack(unsigned char* value, int value_length, unsigned char* output,
                                  int size) const {
    const int bytes = JwIsoFormat_BitMap::nGetPackedLen(value, value_length);
    if (bytes > value_length) return -1;
    return ToHex(value, bytes, output, size) ? 2 * bytes : -1;
}

B24IPCMsg::B24IPCMsg(JwLog& log, const JwIsoFmtMsg* format)
    : JwIPCMsgHeader(kBase24, 0), iso_(std::make_unique<JwIsoMsg>(log, format)) {}

B24IPCMsg::B24IPCMsg(const JwIPCMsgHeader& header, JwLog& log, const JwIsoFmtMsg* format)
    : JwIPCMsgHeader(header), iso_(std::make_unique<JwIsoMsg>(log, format)) {}

void B24IPCMsg::vSetISOMsg(const unsigned char* packed, int length) {
    iso_->nUnpack(packed, length);
}

void B24IPCMsg::vWrite(std::ostream& out) const {
    JwIPCMsgHeader::vWrite(out);
    unsigned char packed[kMaxPacked];
    const int length = iso_->nPack(packed, sizeof packed);
    if (length >= 0)
        vPutVarRawDataInStream(out, reinterpret_cast<const char*>(packed), length);
}

void B24IPCMsg::vRead(std::istream& in) {
    std::vector<char> body(kMaxPacked + 1);
    const int length = nGetVarRawDataFromStream(in, body.data(), kMaxPacked + 1);
    vSetISOMsg(reinterpret_cast<const unsigned char*>(body.data()), length);
}
