#pragma once
// One running instance of a program per user: a lock file held while the program runs. A second
// start finds the lock taken and asks the first to come forward (SIGUSR1 to the pid in the file).
#include <sys/types.h>

#include <string>

namespace ui {

class SingleInstance {
  public:
    // name: the program's name; the lock lives in $XDG_RUNTIME_DIR (else the temporary folder)
    // unless lockDir is given.
    explicit SingleInstance(const std::string& name, const std::string& lockDir = {});
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // True when this process holds the lock (the first instance).
    bool first() const { return fd_ >= 0; }
    // The pid that holds the lock, when another process does (0 when unknown).
    pid_t holder() const { return holder_; }
    // Asks the holder to raise its window; false when there is none to ask.
    bool raise_first() const;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
    pid_t holder_ = 0;
};

// SIGUSR1 ("come forward") and SIGTERM ("close as the close box does") only set flags, which
// the program's timer takes and acts on outside the signal handler.
void install_signal_flags();
bool take_raise_request();
bool take_stop_request();

}  // namespace ui
