// Sends request texts to the engine library and prints what comes back.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zovdll32.h"

namespace {

int32_t PrintStatus(const char* text) {
    std::printf("  status: %s\n", text);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Line by line, so that what the engine shows on standard error (its boxes) stays in order
    // with the requests and answers printed here.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> requests(argv + 1, argv + argc);
    if (requests.empty()) requests.push_back("W3");
    int failures = 0;
    for (const auto& text : requests) {
        if (text.rfind('!', 0) == 0) {
            // A shell command between two requests, for what happens to the installation meanwhile.
            std::printf("command: %s\n", text.c_str() + 1);
            failures += std::system(text.c_str() + 1) != 0;
            continue;
        }
        std::vector<char> answer(4097, '\0');
        ZQREQUEST r{};
        r.cbRequestStringSize = static_cast<int16_t>(text.size() > 32767 ? 32767 : text.size());
        r.lpszRequestString = text.c_str();
        r.cbAnswerStringSize = static_cast<uint32_t>(answer.size() - 1);
        r.lpszAnswerString = answer.data();
        r.nNotifyMode = 0;
        r.pNotifyTarget = reinterpret_cast<uintptr_t>(&PrintStatus);
        std::printf("request: %s\n", text.c_str());
        int result = D32ZQProcess(&r);
        std::printf("  answer: %s\n  result: %d\n", r.lpszAnswerString, result);
        failures += result != 0;
    }
    return failures ? 1 : 0;
}
