#include "plugin_builder/sample.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "plugin_builder/assembler.h"

namespace orlen::builder {

namespace {

std::string AssembledFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), {}};
    AssembleResult result = Assemble(source);
    if (!in || !result.ok)
        throw std::runtime_error(std::string(path) + ":" + std::to_string(result.line) + ": " +
                                 result.error);
    return result.bytes;
}

}  // namespace

std::string SamplePlugin() { return AssembledFile(ORLEN_SAMPLE_SOURCE); }

std::string SouthPlugin() { return AssembledFile(ORLEN_SOUTH_SOURCE); }

}  // namespace orlen::builder
