#pragma once
// The machine's transaction encryption key: kept sealed in a protected file of the machine
// folder, cached for the run after the first read. A legacy clear key file ("dontdel.tpf" in the
// Windows folder) is read once, moved into the protected store and deleted.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/types.h"

namespace orlen {

class CTransPasswordFile {
  public:
    // The store and legacy file where the settings put them; tests give their own.
    CTransPasswordFile();
    CTransPasswordFile(std::string storePath, std::string legacyPath);

    // The key as a length-prefixed text into out (8 bytes); its length, 0 when there is none.
    // Callers on other threads during the first read wait for it. A read that found nothing is
    // not repeated in this run.
    int GetPassword(Byte* out);
    // Makes key (length-prefixed, 1 to 7 characters) the key and writes it to the store; false
    // for a longer or empty key, or when the store refused it (the key stays cached then).
    bool SetPassword(const Byte* key);
    // The full path of the legacy key file.
    void GetFilePath(std::string& out) const { out = legacyPath_; }

  private:
    enum class State { kUnread, kReading, kNoKey, kKnown };
    bool ReadStore(Byte* key);
    bool ReadLegacy(Byte* key);
    bool WriteStore(const Byte* key);

    std::string storePath_, legacyPath_;
    std::mutex lock_;
    std::condition_variable read_;
    State state_ = State::kUnread;
    Byte cached_[8] = {};
};

// The engine's one instance, made on first use.
CTransPasswordFile& TransPasswordFile();

}  // namespace orlen
