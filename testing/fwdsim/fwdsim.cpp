// A store-and-forward server stand-in for trying the web-store components by hand or from a
// script: answers on loopback from a script by transaction code and logs each request.
//
//   zov-fwdsim [--port N] [--port-file FILE] SCRIPT
//
// Prints "listening on PORT", then one line per request; ends when its input closes.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "scripted_peer.h"

int main(int argc, char** argv) {
    int port = 0;
    std::string port_file, script_file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (a == "--port-file" && i + 1 < argc)
            port_file = argv[++i];
        else
            script_file = a;
    }
    if (script_file.empty()) {
        std::fprintf(stderr, "usage: zov-fwdsim [--port N] [--port-file FILE] SCRIPT\n");
        return 2;
    }
    std::ifstream in(script_file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", script_file.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    fwdsim::Script script;
    int bad = 0;
    if (!script.Parse(text.str(), &bad)) {
        std::fprintf(stderr, "%s:%d: not understood\n", script_file.c_str(), bad);
        return 2;
    }
    fwdsim::ScriptedPeer peer(std::move(script), port);
    std::mutex out;
    peer.OnRequest([&](const fwd::CTransactionMessage& m) {
        std::lock_guard lock(out);
        std::printf("%s\n", fwdsim::LogLine(m).c_str());
        std::fflush(stdout);
    });
    if (!port_file.empty()) {
        std::ofstream(port_file + ".part") << peer.port() << "\n";
        std::rename((port_file + ".part").c_str(), port_file.c_str());
    }
    std::printf("listening on %d\n", peer.port());
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
