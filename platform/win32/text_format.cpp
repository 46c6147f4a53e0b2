#include "text_format.h"

#include <cctype>
#include <vector>

namespace win32 {

std::string format_text(std::string_view picture, std::initializer_list<FormatArg> args) {
    const std::vector<FormatArg> list(args);
    std::size_t next = 0;
    std::string out;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (picture[i] != '%') {
            out += picture[i];
            continue;
        }
        if (i + 1 < picture.size() && picture[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool left = false, zero = false;
        for (; j < picture.size() && (picture[j] == '-' || picture[j] == '0'); ++j)
            (picture[j] == '-' ? left : zero) = true;
        std::size_t width = 0, precision = std::string::npos;
        for (; j < picture.size() && std::isdigit(static_cast<unsigned char>(picture[j])); ++j)
            width = width * 10 + static_cast<std::size_t>(picture[j] - '0');
        if (j < picture.size() && picture[j] == '.') {
            precision = 0;
            for (++j; j < picture.size() && std::isdigit(static_cast<unsigned char>(picture[j]));
                 ++j)
                precision = precision * 10 + static_cast<std::size_t>(picture[j] - '0');
        }
        if (j >= picture.size() || width > 4096) {
            out += picture.substr(i);
            break;
        }
        const char conv = picture[j];
        const bool wants_number = conv == 'd' || conv == 'i' || conv == 'u';
        if ((conv != 's' && !wants_number) || next >= list.size() ||
            list[next].is_number != wants_number) {
            out += picture.substr(i, j - i + 1);
            i = j;
            continue;
        }
        const FormatArg& a = list[next++];
        std::string body;
        bool negative = false;
        if (wants_number) {
            negative = a.number < 0;
            unsigned long long magnitude = negative
                                               ? 0ULL - static_cast<unsigned long long>(a.number)
                                               : static_cast<unsigned long long>(a.number);
            body = std::to_string(magnitude);
        } else {
            body = a.text.substr(0, precision);
        }
        std::size_t length = body.size() + (negative ? 1 : 0);
        std::string pad = length < width ? std::string(width - length, ' ') : std::string();
        if (left) {
            out += (negative ? "-" : "") + body + pad;
        } else if (zero && wants_number) {
            out += (negative ? "-" : "") + std::string(pad.size(), '0') + body;
        } else {
            out += pad + (negative ? "-" : "") + body;
        }
        i = j;
    }
    return out;
}

}  // namespace win32
