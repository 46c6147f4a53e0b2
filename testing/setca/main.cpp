// zov-setca [port=N] [pki=DIR]
// The certificate authority stand-in as a program, with the CA keys of the test certificate set
// in DIR (by default the checked-in one): it prints "wakeup at ADDRESS" and serves until its
// standard input closes.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "setca.h"

int main(int argc, char** argv) {
    unsigned port = 0;
    std::string pki = SETPKI_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("port=", 0) == 0) {
            port = static_cast<unsigned>(std::strtoul(a.c_str() + 5, nullptr, 10));
        } else if (a.rfind("pki=", 0) == 0) {
            pki = a.substr(4);
        } else {
            std::fprintf(stderr, "zov-setca: not understood: %s\n", a.c_str());
            return 2;
        }
    }
    setca::SetCa ca;
    if (!ca.LoadAuthority(pki)) {
        std::fprintf(stderr, "zov-setca: cannot read the CA keys in %s\n", pki.c_str());
        return 1;
    }
    if (!ca.Start(static_cast<std::uint16_t>(port))) {
        std::fprintf(stderr, "zov-setca: cannot listen\n");
        return 1;
    }
    std::printf("wakeup at %s\n", ca.wakeup_address().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
