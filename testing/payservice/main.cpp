// zov-payservice [certificate=valid|wrongname|expired] [port=N] [refuse]
// The payment service stand-in as a program: the merchant's secret comes from the environment
// ($ZOV_PAYSERVICE_SECRET). It prints "listening on PORT", serves until its standard input
// closes, then prints what it received (card numbers masked) and its counts.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "payservice.h"

int main(int argc, char** argv) {
    payservice::Certificate certificate = payservice::Certificate::kValid;
    unsigned port = 0;
    payservice::Answer answer;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "certificate=wrongname")
            certificate = payservice::Certificate::kWrongName;
        else if (a == "certificate=expired")
            certificate = payservice::Certificate::kExpired;
        else if (a.rfind("port=", 0) == 0)
            port = static_cast<unsigned>(std::strtoul(a.c_str() + 5, nullptr, 10));
        else if (a == "refuse")
            answer.refuse = true;
        else if (a != "certificate=valid") {
            std::fprintf(stderr, "zov-payservice: not understood: %s\n", a.c_str());
            return 2;
        }
    }
    const char* secret = std::getenv("ZOV_PAYSERVICE_SECRET");
    if (!secret || !*secret) {
        std::fprintf(stderr, "zov-payservice: ZOV_PAYSERVICE_SECRET is not set\n");
        return 2;
    }
    payservice::PayService service(secret, certificate);
    service.SetAnswer(answer);
    if (!service.Start(static_cast<std::uint16_t>(port))) {
        std::fprintf(stderr, "zov-payservice: cannot listen\n");
        return 1;
    }
    std::printf("listening on %u\n", service.port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    for (const payservice::Received& r : service.received()) {
        std::printf("request %s mo.sign %s cpi.sign %s\n", r.path.c_str(),
                    r.moSigned ? "good" : "bad", r.cpiSigned ? "good" : "bad");
        for (const std::string& h : r.headers) std::printf("  %s\n", h.c_str());
        std::printf("  body %s\n", r.body.c_str());
    }
    std::printf("handshakes %ld requests %ld\n", service.handshakes(), service.requests());
    return 0;
}
