// A command-line DDE client:
//   orlen-dde [--format N] SERVICE TOPIC ITEM [CODEPAGE [FLAGS [SECURITY]]]
// The item may hold \t, \r, \n, \\ and \xHH escapes. With a code page the connect carries a
// conversation context. Prints the answer's bytes before its terminating zero and a line end
// (exit 0), "no data" (exit 1), or "refused" when the connect was not taken (exit 2). Card numbers
// in the answer keep their first six and last four digits only.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dde/dde.h"
#include "masked_card.h"

namespace {

std::string Unescape(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '\\' || p[1] == '\0') {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 'x':
                if (std::isxdigit(static_cast<unsigned char>(p[1])) &&
                    std::isxdigit(static_cast<unsigned char>(p[2]))) {
                    out += char(std::strtol(std::string(p + 1, 2).c_str(), nullptr, 16));
                    p += 2;
                } else {
                    out += 'x';
                }
                break;
            default:
                out += *p;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned format = dde::kCfText;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--format") == 0) {
        format = unsigned(std::strtoul(argv[2], nullptr, 10));
        first = 3;
    }
    const int count = argc - first;
    if (count < 3 || count > 6) {
        std::fprintf(stderr,
                     "usage: orlen-dde [--format N] SERVICE TOPIC ITEM [CODEPAGE [FLAGS "
                     "[SECURITY]]]\n");
        return 64;
    }
    char** arg = argv + first;
    dde::ConvContext context;
    const dde::ConvContext* given = nullptr;
    if (count >= 4) {
        context.codePage = std::int32_t(std::strtol(arg[3], nullptr, 10));
        if (count >= 5) context.flags = std::uint32_t(std::strtoul(arg[4], nullptr, 10));
        if (count >= 6) context.security = std::uint32_t(std::strtoul(arg[5], nullptr, 10));
        given = &context;
    }
    auto conversation = dde::Conversation::Connect(arg[0], arg[1], given);
    if (conversation == nullptr) {
        std::puts("refused");
        return 2;
    }
    const auto answer = conversation->Request(Unescape(arg[2]), format);
    if (!answer) {
        std::puts("no data");
        return 1;
    }
    const std::string text =
        testing_tools::MaskedCardNumbers(answer->substr(0, answer->find('\0')));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
