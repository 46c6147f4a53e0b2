// Assembles a network plug-in's text source: orlen-plugin-build SOURCE FILE
//
// A line `.include "NAME"` stands for the whole text of NAME, found beside the file that names it,
// so that two plug-ins can share their item names and layouts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "plugin_builder/assembler.h"
#include "plugin_builder/plugin_builder.h"

namespace {

constexpr int kMaxIncludeDepth = 8;

// The source with its includes in place; false, with `error` set, when a file cannot be read.
bool ReadSource(const std::filesystem::path& path, int depth, std::string& out,
                std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 9, ".include ") != 0) {
            out += line + "\n";
            continue;
        }
        const std::size_t open = line.find('"', first);
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos || depth >= kMaxIncludeDepth) {
            error = path.string() + ":" + std::to_string(number) +
                    ": .include takes a quoted file name (and nests at most " +
                    std::to_string(kMaxIncludeDepth) + " deep)";
            return false;
        }
        const std::filesystem::path named = path.parent_path() / line.substr(open + 1, close - open - 1);
        if (!ReadSource(named, depth + 1, out, error)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orlen-plugin-build SOURCE FILE\n");
        return 2;
    }
    std::string source, error;
    if (!ReadSource(argv[1], 0, source, error)) {
        std::fprintf(stderr, "orlen-plugin-build: %s\n", error.c_str());
        return 1;
    }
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
