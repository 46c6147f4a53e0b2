#pragma once
// What the trial tools print or write of the records they see: every run of 13 or more digits
// (a card number) keeps its first six and last four, the others becoming "*".
#include <string>

namespace testing_tools {

inline std::string MaskedCardNumbers(std::string text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end - i >= 13) {
            for (std::size_t k = i + 6; k < end - 4; ++k) text[k] = '*';
        }
        i = end == i ? i + 1 : end;
    }
    return text;
}

}  // namespace testing_tools
