#include "setup/trans_password_file.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "base/engine_state.h"
#include "protect/protect.h"
#include "setup/setup_file.h"
#include "win32/profile_file.h"

namespace orlen {

namespace {

constexpr int kMostKey = 7;

std::string DefaultLegacyPath() {
    std::string folder = win32::windows_directory();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "dontdel.tpf";
}

}  // namespace

CTransPasswordFile::CTransPasswordFile()
    : CTransPasswordFile(protect::machine_folder() + "/transaction.key", DefaultLegacyPath()) {}

CTransPasswordFile::CTransPasswordFile(std::string storePath, std::string legacyPath)
    : storePath_(std::move(storePath)), legacyPath_(std::move(legacyPath)) {}

int CTransPasswordFile::GetPassword(Byte* out) {
    std::memset(out, 0, 8);
    std::unique_lock<std::mutex> hold(lock_);
    read_.wait(hold, [this] { return state_ != State::kReading; });
    if (state_ == State::kUnread) {
        state_ = State::kReading;
        hold.unlock();
        Byte key[8] = {};
        const bool found = ReadStore(key) || ReadLegacy(key);
        hold.lock();
        // A SetPassword meanwhile wins over what was read.
        if (state_ == State::kReading) {
            if (found) std::memcpy(cached_, key, sizeof cached_);
            state_ = found ? State::kKnown : State::kNoKey;
        }
        std::memset(key, 0, sizeof key);
        read_.notify_all();
    }
    if (state_ != State::kKnown) return 0;
    std::memcpy(out, cached_, std::size_t(cached_[0]) + 1);
    return cached_[0];
}

bool CTransPasswordFile::SetPassword(const Byte* key) {
    if (key == nullptr || key[0] == 0 || key[0] > kMostKey) return false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        std::memset(cached_, 0, sizeof cached_);
        std::memcpy(cached_, key, std::size_t(key[0]) + 1);
        state_ = State::kKnown;
        read_.notify_all();
    }
    return WriteStore(key);
}

bool CTransPasswordFile::ReadStore(Byte* key) {
    auto plain = protect::ReadSealedFile(storePath_);
    if (!plain || plain->empty() || plain->size() > std::size_t(kMostKey)) return false;
    key[0] = Byte(plain->size());
    std::memcpy(key + 1, plain->data(), plain->size());
    std::fill(plain->begin(), plain->end(), 0);
    return true;
}

bool CTransPasswordFile::ReadLegacy(Byte* key) {
    std::error_code error;
    // Opening would make a missing file.
    if (!std::filesystem::is_regular_file(legacyPath_, error)) return false;
    bool found = false;
    {
        CSetupFile legacy;
        if (legacy.Open(legacyPath_) != 0) return false;
        std::int32_t size = 0;
        const Byte* data = legacy.GetResource("TrPx", 1, &size);
        if (data != nullptr && size >= 2 && size <= 8 && data[0] >= 1 && data[0] < size) {
            std::memcpy(key, data, std::size_t(data[0]) + 1);
            found = true;
        }
        legacy.Close();
    }
    // Only once the store holds it does the clear file go.
    if (found && WriteStore(key)) ::unlink(legacyPath_.c_str());
    return found;
}

bool CTransPasswordFile::WriteStore(const Byte* key) {
    return protect::WriteSealedFile(storePath_, {key + 1, std::size_t(key[0])});
}

CTransPasswordFile& TransPasswordFile() { return E().Module<CTransPasswordFile>(); }

}  // namespace orlen
