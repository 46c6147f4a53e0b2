// runwait "command line": runs the command and waits for it to end. Exit code 1 once it has
// ended, 0 when there is no command or it cannot be started.
#include <string>
#include <string_view>
#include <vector>

#include "win32/process.h"

namespace {

// Splits a command line as Windows programs split theirs: blanks and tabs separate arguments;
// double quotes group; 2n backslashes before a quote give n and the quote groups, 2n+1 give n
// and a literal quote; a doubled quote inside quotes is a literal one. The program name takes
// no escapes: it runs to the next blank, or inside quotes to the next quote.
std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const auto blank = [&](std::size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    while (i < line.size() && blank(i)) ++i;
    if (i >= line.size()) return args;
    std::string program;
    bool quoted = false;
    for (; i < line.size() && (quoted || !blank(i)); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            program += line[i];
    }
    args.push_back(program);
    while (true) {
        while (i < line.size() && blank(i)) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || !blank(i))) {
            if (line[i] == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') ++n, ++i;
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (line[i] == '"') {
                if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 0;
    const std::vector<std::string> args = splitCommandLine(argv[1]);
    if (args.empty()) return 0;
    return win32::run_and_wait(args[0], args) < 0 ? 0 : 1;
}
