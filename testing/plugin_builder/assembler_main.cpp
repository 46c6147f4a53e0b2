// Assembles a network plug-in's text source: orlen-plugin-build SOURCE FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "plugin_builder/assembler.h"
#include "plugin_builder/plugin_builder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orlen-plugin-build SOURCE FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    const std::string source{std::istreambuf_iterator<char>(in), {}};
    const orlen::builder::AssembleResult result = orlen::builder::Assemble(source);
    if (!result.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], result.line, result.error.c_str());
        return 1;
    }
    orlen::builder::PluginFile file;
    file.AddBytes(result.bytes);
    if (!file.Write(argv[2])) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
