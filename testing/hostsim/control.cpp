#include "hostsim/control.h"

#include <cstdio>

namespace zov::hostsim {

std::string Describe(std::string_view bytes) {
    static constexpr const char* kNames[32] = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    std::string out;
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32) {
            out += '{';
            out += kNames[c];
            out += '}';
        } else if (c >= 128) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "{%02X}", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace zov::hostsim
