#pragma once
// The upgrade run: the old installation's set files, adjusted, their data directories and the
// installment files, brought into the new installation, with a backup of every file replaced
// and each step written to "upgrade.log" in the new installation.
#include <optional>
#include <set>
#include <string>

#include "record_file.h"

namespace migrwiz {

inline constexpr int kConvertDosInstallments = 2, kConvertWindowsInstallments = 8,
                     kNoInstallments = 0x8000;
inline constexpr const char* kLogName = "upgrade.log";

class UpgradeRun {
  public:
    UpgradeRun(std::string oldFolder, std::string newFolder, int flags);

    // The whole run; false when the new folder is not an installation (nothing was done).
    bool Run();

    // The checks on one set file, each logging its result.
    void CheckNumberOfReceipts(CMigrationSetFile& f);
    void CheckEvaluatedResponse(CMigrationSetFile& f);
    void CheckSpecialOption1(CMigrationSetFile& f);
    void CheckWaitHoldDirectory(CMigrationSetFile& f);
    void CheckPinPadInput(CMigrationSetFile& f);

    // The backup folder of this run, created on first use; empty when none could be made.
    const std::string& BackupFolder();

  private:
    void Log(const std::string& text);
    void ProcessSetFile(const std::string& path);
    // Copies the folder the value names; that folder, or empty when there is none or the
    // upgrade may not copy it (the refusal is logged).
    std::string MigrateDataDirectory(const std::string& value);
    // The files the engine keeps beside the set file in the old folder (the open batch).
    void MigrateEngineFiles(const std::string& setFile);
    void MigrateInstallmentFiles(const std::string& folder, const std::string& extension,
                                 const std::string& setFileName);
    // Backs up an existing target; false when it must not be replaced (no backup folder).
    bool BackUp(const std::string& target);
    void CopyDirectoryTree(const std::string& source, const std::string& target, int depth);
    std::string FromWindowsPath(const std::string& value) const;

    std::string old_, new_;
    int flags_;
    std::optional<std::string> backup_;
    std::set<std::string> dataDirectories_, engineFiles_;
};

// Texts of the upgrade wizard by number.
std::string UpgradeString(unsigned id);

}  // namespace migrwiz
