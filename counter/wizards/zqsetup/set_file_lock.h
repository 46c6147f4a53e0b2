#pragma once
// The set file held open, and locked against other writers, while the setup program runs. The
// lock is a write lock of the open file description, so a second opener (another process, or
// another SetFileLock in this one) fails. Saving replaces the file through a work file renamed
// over it, and the lock goes over to the new file before it carries the name.
#include <string>
#include <string_view>

namespace zqsetup {

class SetFileLock {
  public:
    SetFileLock() = default;
    SetFileLock(const SetFileLock&) = delete;
    SetFileLock& operator=(const SetFileLock&) = delete;
    ~SetFileLock();  // closes, keeping the file

    // Opens and locks the file, creating it (owner-only) when it does not exist; a file created
    // now or found empty is new. False when it cannot be opened or another holds the lock.
    bool Open(const std::string& path);
    // Releases the lock; a new file is deleted unless keep is set (a set file created by this
    // run and never saved does not survive).
    void Close(bool keep);

    bool IsOpen() const { return fd_ >= 0; }
    bool IsNew() const { return new_; }
    const std::string& Path() const { return path_; }

    // The file's bytes; false when it cannot be read.
    bool Read(std::string& bytes) const;
    // Replaces the file's bytes (the file is then no longer new). False when nothing was
    // written; the old file is then whole.
    bool Write(std::string_view bytes);

  private:
    int fd_ = -1;
    bool new_ = false;
    std::string path_;
};

}  // namespace zqsetup
