// The texts of the network error numbers, as the component appends them to a run's error text.
#include <cstdio>

#include "http/http.h"
#include "payment.h"

namespace sslpay {

std::string InternetErrorText(std::uint32_t error) {
    if (error == 0 || error == 12017 || error == 12030) return {};
    std::string text = http::ErrorText(error);
    if (text.empty()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "Error no. %lu occurred sending the request.",
                      static_cast<unsigned long>(error));
        text = buffer;
    }
    return " \n\nInternet Error:  " + text;
}

}  // namespace sslpay
