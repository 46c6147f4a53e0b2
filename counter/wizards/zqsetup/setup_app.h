#pragma once
// The setup program's start: the command line, the set file held for the whole run, one instance
// per set file, the wizard course or the editor course, and the exit status.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "set_file_lock.h"
#include "setup_data.h"
#include "shared/exit_codes.h"

namespace zqsetup {

// Exit statuses: another instance was brought forward, the definition files are missing,
// anything else.
inline constexpr int kExitAlreadyRunning = counter::kSetupAlreadyRunningExit;
inline constexpr int kExitDefinitionsMissing = counter::kNotStartable;
inline constexpr int kExitDone = counter::kSetupDone;

struct SetupCommandLine {
    std::string setFile;  // empty: the default set file of the working directory
    bool wizard = false;  // "-W"
    bool reportGiven = false;
    std::string reportPrinter;  // any leading part of "-REPORT", then the value
};

// The words after the program's name. Switches begin with "-" and compare without case; other
// switches are ignored; the first other word is the set file.
SetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& words);

class CSetupApp;

// What the start needs of the windows; tests put their own in.
class SetupWindows {
  public:
    virtual ~SetupWindows() = default;
    // Shows the wizard modally on the data; true when the user asked for the editor instead.
    virtual bool RunWizard(CSetupApp& app, std::unique_ptr<SetupData>& data) = 0;
    // Runs the editor until its main window closes.
    virtual void RunEditor(CSetupApp& app) = 0;
};

class CSetupApp {
  public:
    // dataDirectory: where the definition files are (the working directory at start).
    // bringForward: asks another instance working on the set file (keyed by its name) to come
    // forward; false when there is none.
    CSetupApp(std::string dataDirectory, SetupWindows& windows,
              std::function<bool(const std::string& setFile)> bringForward);

    // The whole run; returns the exit status.
    int Run(const std::vector<std::string>& words);

    // A fresh SetupData with its definitions; null (and string 4022 shown) when they are missing.
    std::unique_ptr<SetupData> NewData();
    // Writes the data into the held set file with the report-printer override; false when the
    // file could not be written.
    bool Save(SetupData& data);

    SetFileLock& Lock() { return lock_; }
    // The data the wizard course filled, which the editor adopts at start (may be null).
    std::unique_ptr<SetupData>& StartData() { return startData_; }
    const std::string& DataDirectory() const { return dataDirectory_; }
    const SetupCommandLine& CommandLine() const { return line_; }
    void SetExitCode(int code) { exitCode_ = code; }

  private:
    std::string dataDirectory_;
    SetupWindows& windows_;
    std::function<bool(const std::string&)> bringForward_;
    SetupCommandLine line_;
    SetFileLock lock_;
    std::unique_ptr<SetupData> startData_;
    bool definitionsMissing_ = false;
    int exitCode_ = kExitDone;
};

// Opens SETUP.HLP of the data directory with the desktop's handler; string 4027 when it cannot.
bool OpenSetupHelp(const std::string& dataDirectory);

// The name another instance is known by for a set file: its name after the last separator,
// without regard to case.
std::string InstanceKey(const std::string& setFile);

}  // namespace zqsetup
