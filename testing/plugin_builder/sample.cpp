#include "plugin_builder/sample.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "plugin_builder/assembler.h"

namespace orlen::builder {

std::string SamplePlugin() {
    std::ifstream in(ORLEN_SAMPLE_SOURCE, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), {}};
    AssembleResult result = Assemble(source);
    if (!in || !result.ok)
        throw std::runtime_error(std::string(ORLEN_SAMPLE_SOURCE) + ":" +
                                 std::to_string(result.line) + ": " + result.error);
    return result.bytes;
}

}  // namespace orlen::builder
