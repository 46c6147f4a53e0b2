#pragma once
// The database utility's view of the server's registry key: the transaction database's data
// source and login, the export folder and the age and volume limits. A missing number reads -1,
// a missing text empty.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/registry_access.h"

namespace fwd {

inline constexpr const char* kServerSettingsKey = "SOFTWARE\\Tessaro\\Server\\2.5\\";

class CServerSettings {
  public:
    CServerSettings();

    std::string GetDatasourceName() { return root_.GetString("", "DatasourceName"); }
    std::string GetDatabaseUsername() { return root_.GetString("", "DatabaseUsername"); }
    // The unscrambled password; never shown or logged.
    std::string GetDatabasePassword();
    std::string GetExportDefaultDirectory() { return root_.GetString("", "ExportDefaultDirectory"); }
    std::int32_t GetUtilizeAge() { return root_.GetDWord("", "UtilizeAge"); }
    std::int32_t GetUtilizeVolume() { return root_.GetDWord("", "UtilizeVolume"); }
    std::int32_t GetAgeWarn() { return root_.GetDWord("", "AgeWarn"); }
    std::int32_t GetAgePurge() { return root_.GetDWord("", "AgePurge"); }
    std::int32_t GetVolumeWarn() { return root_.GetDWord("", "VolumeWarn"); }
    std::int32_t GetVolumePurge() { return root_.GetDWord("", "VolumePurge"); }

    void SetDatasourceName(std::string_view v) { root_.SetString("", "DatasourceName", v); }
    void SetDatabaseUsername(std::string_view v) { root_.SetString("", "DatabaseUsername", v); }
    // Stores the scrambled form as the text the server reads, byte for byte. False, with nothing
    // written, when that form would hold a zero byte (a text value ends there).
    bool SetDatabasePassword(std::string_view password);
    void SetExportDefaultDirectory(std::string_view v) {
        root_.SetString("", "ExportDefaultDirectory", v);
    }
    void SetUtilizeAge(std::int32_t v) { root_.SetDWord("", "UtilizeAge", v); }
    void SetUtilizeVolume(std::int32_t v) { root_.SetDWord("", "UtilizeVolume", v); }
    void SetAgeWarn(std::int32_t v) { root_.SetDWord("", "AgeWarn", v); }
    void SetAgePurge(std::int32_t v) { root_.SetDWord("", "AgePurge", v); }
    void SetVolumeWarn(std::int32_t v) { root_.SetDWord("", "VolumeWarn", v); }
    void SetVolumePurge(std::int32_t v) { root_.SetDWord("", "VolumePurge", v); }

  private:
    CRegistryAccess root_;
};

}  // namespace fwd
