#pragma once
// The utility's settings sheet: the extract limits and the export directory, each page written
// back to the server's settings by its own OK.
#include <string>

#include "dbtool/server_settings.h"
#include "ui/field_exchange.h"
#include "ui/property_sheet.h"

namespace fwd {

class CAutoExtractSettingsPage : public ui::CPropertyPage {
  public:
    explicit CAutoExtractSettingsPage(CServerSettings& settings);
    void OnInitDialog() override;
    bool OnOK() override;
    // A check clicked: its two edits follow it.
    void OnUtilizeAge(bool checked);
    void OnUtilizeVolume(bool checked);
    void OnEditChange() { SetModified(); }

    bool utilizeAge = false, utilizeVolume = false;
    // Edits 1015 to 1018.
    ui::MemoryEdit ageWarn, agePurge, volumeWarn, volumePurge;
    bool ageEditsEnabled = false, volumeEditsEnabled = false;
    int focus = 0;

  private:
    CServerSettings& settings_;
};

class COptionsDefaultDirectoryPage : public ui::CPropertyPage {
  public:
    explicit COptionsDefaultDirectoryPage(CServerSettings& settings);
    bool OnOK() override;
    // The directory chosen through Browse.
    void OnDirectoryChosen(const std::string& directory);
    std::string directory;

  private:
    CServerSettings& settings_;
};

class COptionsPropertySheet : public ui::CPropertySheet {
  public:
    explicit COptionsPropertySheet(CServerSettings& settings);
    static constexpr const char* kCaption = "Tessaro Database Utility Setttings";
    CAutoExtractSettingsPage extract;
    COptionsDefaultDirectoryPage directory;
};

}  // namespace fwd
