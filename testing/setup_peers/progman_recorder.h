#pragma once
// A stand-in for Program Manager: serves "PROGMAN" on this thread's window loop, records every
// command executed and answers the item "Progman" with its groups, each followed by CR LF.
#include <cstdint>
#include <string>
#include <vector>

namespace setup_peers {

class ProgmanRecorder {
  public:
    explicit ProgmanRecorder(std::vector<std::string> groups);
    ~ProgmanRecorder();
    ProgmanRecorder(const ProgmanRecorder&) = delete;
    ProgmanRecorder& operator=(const ProgmanRecorder&) = delete;
    bool Serving() const { return instance_ != 0; }
    // The commands as sent, terminators removed.
    std::vector<std::string> commands;

  private:
    std::vector<std::string> groups_;
    std::uint32_t instance_ = 0;
};

}  // namespace setup_peers
