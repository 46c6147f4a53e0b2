#include "dbtool/settings_sheet.h"

namespace fwd {

CAutoExtractSettingsPage::CAutoExtractSettingsPage(CServerSettings& settings)
    : settings_(settings) {
    utilizeAge = settings_.GetUtilizeAge() != 0;
    utilizeVolume = settings_.GetUtilizeVolume() != 0;
    ageWarn.SetWindowText(std::to_string(settings_.GetAgeWarn()));
    agePurge.SetWindowText(std::to_string(settings_.GetAgePurge()));
    volumeWarn.SetWindowText(std::to_string(settings_.GetVolumeWarn()));
    volumePurge.SetWindowText(std::to_string(settings_.GetVolumePurge()));
}

void CAutoExtractSettingsPage::OnInitDialog() {
    ageEditsEnabled = utilizeAge;
    volumeEditsEnabled = utilizeVolume;
}

void CAutoExtractSettingsPage::OnUtilizeAge(bool checked) {
    utilizeAge = ageEditsEnabled = checked;
    if (checked) focus = 1015;
    SetModified();
}

void CAutoExtractSettingsPage::OnUtilizeVolume(bool checked) {
    utilizeVolume = volumeEditsEnabled = checked;
    if (checked) focus = 1017;
    SetModified();
}

bool CAutoExtractSettingsPage::OnOK() {
    ui::MemoryEdit* edits[] = {&ageWarn, &agePurge, &volumeWarn, &volumePurge};
    ui::CDataExchange dx(true, [&](int id) -> ui::CEditText* {
        return id >= 1015 && id <= 1018 ? edits[id - 1015] : nullptr;
    });
    int values[4] = {};
    for (int i = 0; i < 4 && !dx.Failed(); ++i) ui::DDX_Text(dx, 1015 + i, values[i]);
    if (dx.Failed()) {
        focus = dx.FailedControl();
        return false;
    }
    settings_.SetUtilizeAge(utilizeAge ? 1 : 0);
    settings_.SetUtilizeVolume(utilizeVolume ? 1 : 0);
    settings_.SetAgeWarn(values[0]);
    settings_.SetAgePurge(values[1]);
    settings_.SetVolumeWarn(values[2]);
    settings_.SetVolumePurge(values[3]);
    return true;
}

COptionsDefaultDirectoryPage::COptionsDefaultDirectoryPage(CServerSettings& settings)
    : directory(settings.GetExportDefaultDirectory()), settings_(settings) {}

void COptionsDefaultDirectoryPage::OnDirectoryChosen(const std::string& chosen) {
    directory = chosen;
    SetModified();
}

bool COptionsDefaultDirectoryPage::OnOK() {
    settings_.SetExportDefaultDirectory(directory);
    return true;
}

COptionsPropertySheet::COptionsPropertySheet(CServerSettings& settings)
    : extract(settings), directory(settings) {
    AddPage(&extract);
    AddPage(&this->directory);
}

}  // namespace fwd
