#pragma once
// The sheet's pages of server-wide settings: Database, Storage, Server and Payment Pipe.
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/admin_page.h"

namespace fwd {

// The pieces of a data-source list in front of each ";" (a piece after the last is dropped).
std::vector<std::string> SplitDataSources(const std::string& list);

inline constexpr char kNoDataSources[] = "No Datasources found.";

class CDatabasePage : public CAdminPage {
  public:
    static constexpr int kTemplate = 107;
    static constexpr int kSourceId = 1004, kUserId = 1001, kPasswordId = 1002, kConfirmId = 1003;
    using CAdminPage::CAdminPage;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnKillActive() override;
    bool OnEvent(int id, ui::PageEvent event) override;

    std::string source, user, password, confirm;
    // The list's entries (sorted) and whether the server had none.
    std::vector<std::string> sources;
    bool noSources = false;
    // The data source as the server gave it.
    std::string serverSource;
    // What OK writes as the data source.
    std::string written;
    bool changed = false, passwordEdited = false;

  protected:
    void Fill() override;
    void Write() override;
};

class CDatabaseStoragePage : public CAdminPage {
  public:
    static constexpr int kTemplate = 131;
    static constexpr int kAgingId = 1013, kAgeWarnId = 1024, kAgePurgeId = 1009, kVolumeId = 1014,
                         kVolumeWarnId = 1011, kVolumePurgeId = 1012;
    using CAdminPage::CAdminPage;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnEvent(int id, ui::PageEvent event) override;

    std::int32_t aging = 0, ageWarn = 0, agePurge = 0, volume = 0, volumeWarn = 0, volumePurge = 0;

  protected:
    void Fill() override;
    void Write() override;

  private:
    void EnableBoxes();
};

class CServerPage : public CAdminPage {
  public:
    static constexpr int kTemplate = 132;
    static constexpr int kServerIdId = 1030, kPortId = 1031, kCleanId = 1032, kVerboseId = 1033,
                         kCommentsId = 1034;
    using CAdminPage::CAdminPage;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnKillActive() override;
    bool OnEvent(int id, ui::PageEvent event) override;

    std::string serverId, comments;
    std::int32_t port = 0, clean = 0, verbose = 0;
    bool portChanged = false;

  protected:
    void Fill() override;
    void Write() override;
};

class CPaymentPipePage : public CAdminPage {
  public:
    static constexpr int kTemplate = 152;
    static constexpr int kProductionId = 1040, kTestId = 1041, kPipeId = 1042;
    using CAdminPage::CAdminPage;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnEvent(int id, ui::PageEvent event) override;

    std::int32_t mask = 0, pipe = 0, mode = 0;
    // The list's entries, sorted by name, and their pipe kinds.
    std::vector<std::string> names;
    std::vector<std::int32_t> kinds;
    int selected = -1;
    bool changed = false;

  protected:
    void Fill() override;
    void Write() override;
};

}  // namespace fwd
