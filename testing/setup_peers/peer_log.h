#pragma once
// The installer's stand-in peers append each call, one line, to $ZOV_SETUP_PEER_LOG.
#include <cstdlib>
#include <fstream>
#include <string>

namespace setup_peers {

inline void Record(const std::string& line) {
    if (const char* file = std::getenv("ZOV_SETUP_PEER_LOG"); file && *file)
        std::ofstream(file, std::ios::app) << line << "\n";
}

}  // namespace setup_peers
