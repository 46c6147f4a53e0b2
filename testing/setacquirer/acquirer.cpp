// The acquirer program's stand-in for the payment service's exchange: started with the PIN word
// (or "-" and the PIN on standard input), the data source, the message folder and the two
// communication names, it reads "<other>.<own>" in the folder and writes "<own>.<other>".
//
// Files in the folder steer it: "pin.expected" holds the PIN it insists on (a wrong one leaves
// no answer); "answer.fixed" holds the answer; without it the answer is the request.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "win32/file_names.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s PIN|- DSN FOLDER OWN OTHER\n", argv[0]);
        return 2;
    }
    std::string pin = argv[1];
    if (pin == "-" && !std::getline(std::cin, pin)) return 3;
    const std::string folder = argv[3];
    auto contents = [&](const std::string& name, std::string& text) {
        std::ifstream file(win32::map_file_name(folder + name), std::ios::binary);
        if (!file) return false;
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return true;
    };
    if (std::string wanted; contents("pin.expected", wanted) && pin != wanted) return 4;
    const std::string own = argv[4], other = argv[5];
    std::ifstream in(win32::map_file_name(folder + other + "." + own), std::ios::binary);
    if (!in) return 5;
    std::string request((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string answer = request;
    contents("answer.fixed", answer);
    std::ofstream out(win32::map_file_name(folder + own + "." + other),
                      std::ios::binary | std::ios::trunc);
    out.write(answer.data(), static_cast<std::streamsize>(answer.size()));
    return out ? 0 : 6;
}
