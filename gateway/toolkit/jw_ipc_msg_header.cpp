#include "jw_ipc_msg_header.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <vector>

namespace {

// Up to `most` characters, stopping before a line feed.
std::string Digits(std::istream& in, unsigned most) {
    std::string text;
    while (text.size() < most) {
        const int c = in.peek();
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        text += static_cast<char>(in.get());
    }
    return text;
}

}  // namespace

void JwIPCMsgHeader::vWrite(std::ostream& out) const {
    vPutIntInStream(out, protocol_, 4);
    vPutIntInStream(out, static_cast<int>(message_type_), 4);
    vPutIntInStream(out, static_cast<int>(user_data_len_), 4);
    vPutLongInStream(out, static_cast<long>(ulGetAppDataLen()), 6);
    if (user_data_len_ != 0) {
        const auto fill = out.fill(' ');
        out << std::setw(static_cast<int>(user_data_len_)) << user_data_;
        out.fill(fill);
    }
}

void JwIPCMsgHeader::vRead(std::istream& in) {
    protocol_ = static_cast<PROTOCOL_INDICATOR>(nGetIntFromStream(in, 4));
    message_type_ = static_cast<unsigned>(nGetIntFromStream(in, 4));
    user_data_len_ = static_cast<unsigned>(nGetIntFromStream(in, 4));
    app_message_len_ = static_cast<unsigned long>(lGetLongFromStream(in, 6));
    if (user_data_len_ != 0) {
        // The length is the peer's: never more than the stream can still give.
        std::vector<char> buffer(std::min<unsigned>(user_data_len_, 100000) + 1);
        GetAndStrip(in, buffer.data(), static_cast<unsigned>(buffer.size()));
        user_data_ = buffer.data();
    }
}

void JwIPCMsgHeader::vPutIntInStream(std::ostream& out, int value, unsigned width) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.*d", static_cast<int>(std::min(width, 40u)), value);
    out.write(text, static_cast<std::streamsize>(std::min<std::size_t>(width, std::strlen(text))));
}

int JwIPCMsgHeader::nGetIntFromStream(std::istream& in, unsigned width) const {
    return std::atoi(Digits(in, std::min(width, 4u)).c_str());
}

void JwIPCMsgHeader::vPutLongInStream(std::ostream& out, long value, unsigned width) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.*ld", static_cast<int>(std::min(width, 40u)), value);
    out.write(text, static_cast<std::streamsize>(std::min<std::size_t>(width, std::strlen(text))));
}

long JwIPCMsgHeader::lGetLongFromStream(std::istream& in, unsigned width) const {
    return std::atol(Digits(in, std::min(width, 8u)).c_str());
}

void JwIPCMsgHeader::vPutFixedRawDataInStream(std::ostream& out, const char* data,
                                              int length) const {
    if (length > 0) out.write(data, length);
}

void JwIPCMsgHeader::vGetFixedRawDataFromStream(std::istream& in, char* buffer, int length) const {
    if (length <= 0) return;
    in.read(buffer, length);
    buffer[in.gcount()] = '\0';
}

void JwIPCMsgHeader::vPutVarRawDataInStream(std::ostream& out, const char* data, int length) const {
    vPutIntInStream(out, length, 4);
    vPutFixedRawDataInStream(out, data, length);
}

int JwIPCMsgHeader::nGetVarRawDataFromStream(std::istream& in, char* buffer, int size) const {
    const int length = nGetIntFromStream(in, 4);
    if (length > size || length <= 0) return 0;
    in.read(buffer, length);
    return static_cast<int>(in.gcount());
}

void JwIPCMsgHeader::GetAndStrip(std::istream& in, char* buffer, unsigned size) const {
    if (size == 0) return;
    const std::string text = Digits(in, size - 1);
    // The text ends at a NUL as the buffer does, and the white space before it goes too: what is
    // kept is written back and read again unchanged.
    std::size_t end = std::min(text.find('\0'), text.size());
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::memcpy(buffer, text.data(), end);
    buffer[end] = '\0';
}
