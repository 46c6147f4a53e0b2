#include <sys/stat.h>

#include "pages.h"
#include "path.h"
#include "profile_values.h"
#include "registry_values.h"
#include "service/service_manager.h"
#include "setup_strings.h"
#include "win32/clock.h"
#include "win32/profile_file.h"
#include "win32/program_folder.h"
#include "win32/special_folders.h"

namespace setup {

// One file being installed: written to a temporary name beside its destination, then put in
// place or left for the restart.
class CInstalledFile : public CMultiFileEntry {
  public:
    std::string m_destinationPath, m_temporaryPath;
    bool m_putInPlace = false, m_existed = false;
};

namespace {

constexpr char kEnvironmentKey[] =
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment";

}  // namespace

std::unique_ptr<CWizardPage> CreateCopyPage(CSetupApp& app) {
    CInstallProfile& profile = app.m_profile;
    for (const char* id : {"MSCSmain", "MSCSeg", "PSmain", "PSeg"}) {
        if (!profile.FindGroup(id)) {
            app.Message(60001);
            return nullptr;
        }
    }
    const bool mscs = app.m_web.commerceServer;
    app.m_log.Write(LoadString(mscs ? 60002 : 60003));
    profile.FindGroup("MSCSmain")->selected = mscs;
    profile.FindGroup("MSCSeg")->selected = mscs;
    profile.FindGroup("PSmain")->selected = !mscs;
    profile.FindGroup("PSeg")->selected = !mscs;
    const WebServerSettings& web = app.m_web;
    const int next = web.webServerChanged    ? (web.otherWebServer ? 158 : 159)
                     : web.overwriteExisting ? 115
                                             : 149;
    return std::make_unique<CCopyPage>(app, next);
}

int CCopyPage::Execute() {
    CSetupApp& app = m_app;
    if (app.m_web.overwriteExisting) {
        app.Message(57423, "Warning");
        service::ServiceManager& services = service::CurrentServiceManager();
        if (services.Stop("mtilesvc")) {
            do {
                win32::clock::sleep_ms(1000);
            } while (services.Query("mtilesvc") == service::ServiceState::StopPending);
        }
    }
    CInstallProfile& profile = app.m_profile;
    m_gauge.SetRange(
        0, std::uint32_t(std::min<std::uint64_t>(profile.TotalItemSpace(0, false), 0xFFFFFFFFu)));
    m_doneBefore = 0;
    for (auto& item : profile.m_items) {
        const CInstallGroup* group = profile.FindGroup(item->m_group);
        if (!group || !group->selected) continue;
        m_sourceText = item->m_name;
        app.m_ui.UpdatePage(*this);
        InstallItem(*item);
        if (!app.m_bSuccess) return 116;
        if (app.m_bRebootNeeded && !app.m_web.overwriteExisting) {
            app.Message(57435);
            MarkFailed();
            return 116;
        }
    }
    const auto links = MakeProgramLinks();
    app.m_targets.CreateItems(*links, app.m_strProgramFolder, app.MainFolder());
    if (app.m_bWriteSetupLog) {
        profile.WriteDestinations(app.m_setupLogPath);
        profile.WriteGroups(app.m_setupLogPath);
        app.m_targets.Save(app.m_setupLogPath);
    }
    AddProgramFolderToPath();
    app.m_log.Write(LoadString(57402));
    return m_next;
}

void CCopyPage::InstallItem(CInstallItem& item) {
    CSetupApp& app = m_app;
    item.m_blockSize = 4096;
    item.m_host = this;
    m_item = &item;
    struct Done {
        CCopyPage& page;
        CInstallItem& item;
        ~Done() {
            item.Close();
            page.m_item = nullptr;
            page.m_file = nullptr;
        }
    } done{*this, item};
    if (!app.LocateSourceFile(item.m_name, item.m_diskette)) {
        MarkFailed();
        return;
    }
    const std::string source = app.m_sourceFolder + item.m_name;
    try {
        item.ResetTotals();
        if (item.m_kind == 0) {
            if (item.m_destination == -1) {
                m_doneBefore += item.m_size;
                m_gauge.SetPos(std::uint32_t(m_doneBefore));
                return;
            }
            item.OpenForRead(source);
            CInstalledFile file;
            file.m_header.file_name = item.m_name;
            file.m_header.method = 2;
            file.m_header.stored_size = file.m_header.original_size = item.m_size;
            file.m_header.destination = item.m_destination;
            struct stat st {};
            if (::stat(source.c_str(), &st) == 0) {
                file.m_header.time = std::uint32_t(st.st_mtime);
                if (!(st.st_mode & 0200)) file.m_header.attributes |= kAttributeReadOnly;
            }
            InstallFile(item, file);
            m_doneBefore += item.m_size;
        } else {
            item.Open(source);
            CInstalledFile file;
            std::int32_t files = 0;
            while (app.m_bSuccess && item.NextEntry(file)) {
                app.m_ui.PumpMessages();
                InstallFile(item, file);
                m_doneBefore += file.m_header.original_size;
                ++files;
            }
            // An archive cut short ends like a whole one: the packing list's count tells.
            if (app.m_bSuccess && files < item.m_files)
                throw CXFileException(CXFileException::endOfFile, -1, source);
        }
    } catch (const CXUserException&) {
        MarkFailed();
    } catch (...) {
        if (AskContinueAfterError(17, std::current_exception(), item.m_name.c_str()))
            app.m_skippedItems.push_back(item.m_name);
        else
            MarkFailed();
    }
}

void CCopyPage::InstallFile(CInstallItem& item, CInstalledFile& file) {
    const std::int16_t destination = file.m_header.destination;
    if (destination == -1) {
        // Nothing is written, but the archive's stream must still pass this member.
        std::vector<std::uint8_t> skip(16384);
        std::uint32_t left = file.m_header.stored_size;
        while (left) {
            const std::size_t got =
                item.Read(skip.data(), std::min<std::size_t>(skip.size(), left));
            if (!got) throw CXFileException(CXFileException::endOfFile);
            left -= std::uint32_t(got);
        }
        return;
    }
    CInstallProfile& profile = m_app.m_profile;
    const std::string folder = profile.m_destinations.ResolvedPath(destination);
    if (!IsSafeEntryName(file.m_header.file_name)) throw CMultiFileException(4);
    CXPath target(folder.empty() || folder.back() == '/' ? folder : folder + "/");
    target.SetFileNameAndExtension(file.m_header.file_name);
    target.CreateDirectoryTree(true);
    file.m_destinationPath = target.Text();
    CXPath temporary(target);
    if (!temporary.MakeUniqueName(true, 1000))
        throw CXFileException(CXFileException::accessDenied, -1, target.Text());
    file.m_temporaryPath = temporary.Text();
    file.SetOutputPath(file.m_temporaryPath);
    file.m_putInPlace = file.m_existed = false;
    m_file = &file;
    try {
        item.Extract(file);
    } catch (...) {
        m_file = nullptr;
        ::unlink(file.m_temporaryPath.c_str());
        throw;
    }
    m_file = nullptr;

    CXPath existing(file.m_destinationPath);
    if (destination == CDestinationTable::kWindows || destination == CDestinationTable::kSystem) {
        for (const std::string& dir : {win32::windows_directory(), win32::system_directory()}) {
            CXPath candidate(dir + "/" + file.m_header.file_name);
            if (candidate.Exists()) {
                existing = candidate;
                break;
            }
        }
    }
    bool blocked = false;
    if (existing.Exists()) {
        file.m_existed = true;
        if (!existing.Delete(true)) {
            ReplaceFileAtReboot(file.m_temporaryPath, existing.Text());
            m_app.m_bRebootNeeded = true;
            blocked = true;
        }
    }
    if (!blocked) file.m_putInPlace = CXPath(file.m_temporaryPath).MoveTo(file.m_destinationPath);
    if (file.m_putInPlace && !file.m_existed)
        m_app.m_createdFiles.push_back(
            {file.m_destinationPath, destination == CDestinationTable::kSystem});
    profile.LogInstalledFile(item, file.m_destinationPath, destination, file.m_putInPlace,
                             file.m_existed);
    if (destination == CDestinationTable::kSystem)
        CXSharedDllCount(file.m_destinationPath).Increment();
    if (CTarget* t = m_app.m_targets.Find(file.m_header.file_name))
        t->path = file.m_destinationPath;
}

void CCopyPage::ReportProgress() {
    if (!m_file || !m_item) return;
    m_app.m_ui.PumpMessages();
    if (m_cancelRequest) {
        m_cancelRequest = false;
        if (ConfirmCancel()) {
            m_item->Abort();
            MarkFailed();
            return;
        }
    }
    const std::uint64_t written = m_file->TotalWritten();
    m_gauge.SetPos(std::uint32_t(m_doneBefore + written));
    const std::uint32_t size = m_file->m_header.original_size;
    const int percent = size ? int(std::min<std::uint64_t>(written * 100 / size, 100)) : 100;
    m_destinationText = FormatText("%s (%d%%)", m_file->m_destinationPath.c_str(), percent);
    m_app.m_ui.UpdatePage(*this);
}

void CCopyPage::ReplaceFileAtReboot(const std::string& source, const std::string& target) {
    // There is no system service for it: the start-up unit carries out the [rename] list.
    CXProfileLineWriter writer;
    const std::string windows = win32::windows_directory();
    writer.Set(windows + "/wininit.ini", "rename", target, source);
    service::install_pending_rename_unit(win32::program_folder() + "/zov-pending-renames", windows);
}

void CCopyPage::AddProgramFolderToPath() {
    const auto value = registry::read_string(Hive::LocalMachine, kEnvironmentKey, "path");
    std::string path = value.value_or("").substr(0, 2047);
    const std::string add = m_app.MainFolder() + "cgi-bin;";
    if (path.find(";" + add) != std::string::npos) return;
    if (!path.empty() && path.back() != ';') path += ';';
    path += add;
    registry::create_key(Hive::LocalMachine, kEnvironmentKey, "");
    registry::write_string(Hive::LocalMachine, kEnvironmentKey, "path", path);
}

PageView CCopyPage::View() const {
    PageView view;
    view.title = "File Copy Progress";
    view.texts = {m_sourceText, m_destinationText};
    view.has_gauge = true;
    view.buttons = {{kIdCancel, "Cancel"}};
    return view;
}

}  // namespace setup
