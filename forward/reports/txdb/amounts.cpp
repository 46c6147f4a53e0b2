#include "txdb/amounts.h"

namespace fwd {

std::string CentsToDecimal(std::string_view cents) {
    const std::string c(cents);
    switch (c.size()) {
        case 0:
            return c;
        case 1:
            return "0.0" + c;
        case 2:
            return "0." + c;
        default:
            return c.substr(0, c.size() - 2) + "." + c.substr(c.size() - 2);
    }
}

std::string DecimalToCents(std::string_view decimal) {
    std::string d(decimal);
    const std::size_t point = d.find('.');
    if (point == std::string::npos) return d + "00";
    const std::size_t after = d.size() - point - 1;
    if (after == 0) d += "00";
    if (after == 1) d += "0";
    return d.substr(0, point) + d.substr(point + 1, 2);
}

}  // namespace fwd
