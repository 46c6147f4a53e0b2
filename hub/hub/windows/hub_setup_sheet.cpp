#include "windows/hub_setup_sheet.h"

#include <cstring>
#include <filesystem>

#include "agency/agency.h"
#include "base/engine_state.h"
#include "base/pstring.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "hostlink/tcp_host_connection.h"
#include "plugins/plugin_tables.h"
#include "routines/hub_routines.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "startup/startup.h"
#include "win32/message_box.h"
#include "windows/station_lists.h"

namespace orlen {

namespace {

constexpr std::size_t kGlobalPort = 16, kGlobalPrimary = 14, kDataDirectory = 125;

Byte* FirstCommRecord() {
    CAgency* first = FirstAgency();
    if (first != nullptr && first->commSettings != nullptr) return first->commSettings;
    return GetCommSettings(E().primaryAgencyNumber);
}

std::string DataDirectoryText() {
    const char* text = reinterpret_cast<const char*>(ServerSettings() + kDataDirectory);
    return std::string(text, strnlen(text, kServerSettingsSize - kDataDirectory));
}

void SaveAgencyCommRecords() {
    for (CListItem* at = AgencyList().First(); at != nullptr; at = at->next) {
        auto* agency = static_cast<CAgency*>(at);
        if (agency->commSettings == nullptr) continue;
        const bool own =
            SeveralAgenciesConfigured() && agency->number != E().primaryAgencyNumber;
        const std::vector<Byte> copy(agency->commSettings, agency->commSettings + kCommSettingsSize);
        if (Byte* kept = SetupFile().PutResource(copy.data(), "ComM",
                                                 std::int16_t(own ? agency->number : kSharedCommId),
                                                 kCommSettingsSize, "Comm"))
            agency->commSettings = kept;
    }
}

}  // namespace

bool ChangeHubTransactionFolder(const std::string& dataDirectory) {
    Byte text[256];
    CStrToPStr(dataDirectory.substr(0, 255).c_str(), text);
    const std::string path = TransactionsFolderPath(text);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        win32::message_box(0, "Cannot open transaction directory", "Orlenta*Hub",
                           win32::kMbOk | win32::kMbIconError);
        return false;
    }
    // The batch index follows the default station's folder text.
    if (CWorkStation* local = LocalWorkStation(); local != nullptr && local->ServicesRecord())
        PStrCopyMax(local->ServicesRecord() + 161, text, 31);
    if (CBatchList* list = BatchList(); list != nullptr && list->IsOpen()) list->Close();
    BatchState().folder = path;
    OpenBatchIndex();
    return true;
}

HubSetupSheet::HubSetupSheet(std::uint16_t port, StationUi& stations, bool wizard)
    : communications(FirstCommRecord()),
      admin(ServerSettings()),
      commRecord_(FirstCommRecord()),
      port_(port),
      dataDirectory_(DataDirectoryText()),
      primary_(E().primaryAgencyNumber),
      sheet_("Setup") {
    workstations.port = port;
    SetupAgencyNumber() = primary_;
    merchants.addMerchant = [&stations] {
        CStationListPanel windowless(CStationListPanel::Kind::kMerchants, stations);
        windowless.CreateMerchantAccount(true);
    };
    // The workstation window's New, setup password included.
    workstations.addWorkStation = [&stations] {
        CStationListPanel windowless(CStationListPanel::Kind::kWorkStations, stations);
        windowless.OnNew();
    };
    sheet_.AddPage(&communications);
    sheet_.AddPage(&merchants);
    sheet_.AddPage(&workstations);
    sheet_.AddPage(&passwords);
    sheet_.AddPage(&admin);
    if (wizard) sheet_.SetWizardMode();
}

std::vector<std::string> HubSetupSheet::Captions() const {
    return {CCommunicationsPage::Caption(), CHubMerchantPage::Caption(),
            CHubWorkstationPage::Caption(), CAdministrativePage::Caption(),
            CHubAdminPage::Caption()};
}

std::string HubSetupSheet::EndButtonText() const {
    if (!sheet_.IsWizardMode()) return "OK";
    return sheet_.GetActiveIndex() + 1 == sheet_.GetPageCount() || !sheet_.FinishText().empty()
               ? "Finish"
               : "Next >";
}

HubSetupSheet::Result HubSetupSheet::Apply(registry::Profile& profile, net::UiLoop* hostLinks) {
    Result result;
    const std::uint16_t port = std::uint16_t(workstations.port);
    SetLong(GlobalOptions(), kGlobalPort, port);
    communications.Store(commRecord_);
    if (passwords.WasOpened()) passwords.Store(profile);
    if (admin.WasOpened()) admin.Store(ServerSettings());
    const int primary = Word(commRecord_, 8);
    E().primaryAgencyNumber = std::int16_t(primary);
    SetWord(GlobalOptions(), kGlobalPrimary, primary);
    if (primary != primary_) {
        StopAllTcpAgencies();
        ReloadAgencies();
        AssignCardTypeAgencies();
        BuildCardRangeTable();
        if (hostLinks != nullptr) StartAllTcpAgencies(*hostLinks);
    }
    if (DataDirectoryText() != dataDirectory_) {
        // The window's rows are the old folder's batches.
        if (closeBatchList) closeBatchList();
        if (!ChangeHubTransactionFolder(DataDirectoryText())) {
            result.failed = true;
            return result;
        }
    }
    SaveSetupRecords();
    SaveHubStatistics();
    SaveAgencyCommRecords();
    ScheduleAutomaticBatchClose(ServerSettings());
    if (port != port_) {
        profile.write_int("Sockets", "WellKnowPort", port);
        result.newPort = port;
    }
    return result;
}

}  // namespace orlen
