#pragma once
// A pseudo-terminal pair: the simulator keeps the master side, the program under test opens the
// slave device by its path as if it were a serial port.
#include <string>

namespace zov::hostsim {

class PtyPair {
  public:
    // Opens a pair whose slave side is raw (no echo, no line editing, 8 bits); the slave is closed
    // again at once, so that the master sees when the program under test opens and closes it.
    // ok() tells whether it worked; error() says why not.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& error() const { return error_; }
    // Non-blocking master descriptor, owned by the pair.
    int master_fd() const { return master_; }
    // The device path to hand to the serial layer ("/dev/pts/N").
    const std::string& slave_path() const { return slave_path_; }

  private:
    int master_ = -1;
    std::string slave_path_;
    std::string error_;
};

}  // namespace zov::hostsim
