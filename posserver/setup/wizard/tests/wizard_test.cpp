#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "auth/groups.h"
#include "pages.h"
#include "path.h"
#include "registry/registry.h"
#include "sample_package.h"
#include "service/service_manager.h"
#include "setup_app.h"
#include "win32/clock.h"
#include "wizard_fixture.h"

namespace setup {
namespace {

using namespace testing_support;

TEST(SetupCommandLine, OptionsTakeTheirValuesAndKeysCountCase) {
    const CCommandLine line({"-D:/pkg", "-DE:/x", "-u", "-Q..\\pkg", "plain", "-", "two"});
    EXPECT_EQ(line.Lookup("D", ""), "/pkg");
    EXPECT_EQ(line.Lookup("DE", ""), "/x");
    EXPECT_TRUE(line.Lookup("u"));
    EXPECT_FALSE(line.Lookup("U"));
    EXPECT_EQ(line.Lookup("Q", ""), "..\\pkg");
    EXPECT_EQ(line.Lookup("#0", ""), "plain");
    EXPECT_EQ(line.Lookup("#1", ""), "two");
}

TEST_F(WizardTest, TheFolderOptionMovesSourceAndProfileAndOthersChangeNothing) {
    auto app = App();
    ASSERT_TRUE(app->InitInstance({"-D:/pkg", "-u"}));
    EXPECT_EQ(app->m_sourceFolder, "/pkg/");
    EXPECT_EQ(app->m_profilePath, "/pkg/setup.ini");
    EXPECT_FALSE(app->m_bRemove);
    EXPECT_EQ(app->ShownPages(), std::vector<int>{102});
    app->ExitInstance();
    auto other = App();
    ASSERT_TRUE(other->InitInstance({"-DE:/pkg"}));
    EXPECT_EQ(other->m_profilePath, (root_ / "bin/setup.ini").string());
    other->ExitInstance();
    auto relative = App();
    ASSERT_TRUE(relative->InitInstance({"-D..\\pkg"}));
    EXPECT_EQ(relative->m_sourceFolder, (fs::current_path().parent_path() / "pkg").string() + "/");
}

TEST_F(WizardTest, ASecondInstanceAndANonAdministratorEndAtOnce) {
    auto first = App();
    ASSERT_TRUE(first->InitInstance({}));
    auto second = App();
    EXPECT_FALSE(second->InitInstance({}));
    EXPECT_EQ(ui_.messages.back().substr(0, 36), "An instance of this program is alrea");
    EXPECT_EQ(first->CurrentPage()->m_id, 102);
    first->ExitInstance();

    auth::SetProcessAdministratorCheck([] { return false; });
    auto user = App();
    EXPECT_FALSE(user->InitInstance({}));
    EXPECT_EQ(ui_.messages.back().substr(0, 40), "You do not have sufficient privileges to");
    EXPECT_EQ(user->ShownPages(), std::vector<int>{116});
}

TEST_F(WizardTest, AnUnattendedRunInstallsThePackage) {
    auto app = RunTo({});
    EXPECT_TRUE(app->Ended());
    EXPECT_EQ(app->ShownPages(),
              (std::vector<int>{102, 114, 104, 126, 1549, 108, 149, 158, 150, 151, 115}));
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_TRUE(ui_.errors.empty());
    for (const auto& f : setup_archive::SampleInstalledFiles()) {
        const fs::path path = Main() / f.folder / f.name;
        EXPECT_EQ(ReadAll(path), f.data) << path;
        if (f.time) {
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mtime, time_t(f.time)) << path;
        }
    }
    EXPECT_FALSE(fs::exists(Main() / "mscs.txt"));
    EXPECT_FALSE(fs::exists(Main() / "license.txt"));
    const std::string log = ReadAll(root_ / "windows/mtilsetup.log");
    for (const std::string& part :
         {"[destinations]\n0=mtil|-1|" + Main().string() + "/\n", std::string("[groups]\n"),
          std::string("[targets]\n"),
          "[PSmain]\n" + (Main() / "cgi-bin/mtilcgi").string() + "=1|1|0\n"})
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
    const std::string dashes(80, '-');
    EXPECT_NE(ReadAll(root_ / "system/mtilinstall.log").find(dashes + "\n[Install]\n" + dashes),
              std::string::npos);
    const fs::path entry =
        root_ / "programs/Kestrane mTIL Merchant Software/mTIL CGI Gateway.desktop";
    EXPECT_NE(ReadAll(entry).find("Exec=\"" + (Main() / "cgi-bin/mtilcgi").string()),
              std::string::npos);
    EXPECT_EQ(ReadAll(root_ / "opened"), (Main() / "readme.htm").string() + "\n");
}

TEST_F(WizardTest, BackAfterASkippedPageAndCancelOnTheLastPage) {
    auto app = RunTo({}, false);
    ASSERT_EQ(app->CurrentPage()->m_id, 102);
    app->CurrentPage()->OnOK();
    Pump(*app);
    ASSERT_EQ(app->CurrentPage()->m_id, 104);
    EXPECT_EQ(app->CurrentPage()->m_previous, 114);  // 1537 was skipped
    app->CurrentPage()->OnBack();
    EXPECT_EQ(app->CurrentPage()->m_id, 114);
    Pump(*app);
    EXPECT_EQ(app->CurrentPage()->m_id, 104);
    const std::size_t items = app->m_profile.m_items.size();
    EXPECT_EQ(items, 6u);  // read once more, not twice over

    app->GoToPage(116, false);
    const std::size_t asked = ui_.messages.size();
    app->CurrentPage()->OnCancel();
    EXPECT_TRUE(app->Ended());
    EXPECT_EQ(ui_.messages.size(), asked);
}

TEST_F(WizardTest, AStepsExceptionIsReportedAndEndsAtTheFailurePage) {
    std::ofstream(root_ / "pkg/disk01/setup.ini") << "[groups]\nMain=x|y|1|1|1\n";
    auto app = RunTo({});
    ASSERT_EQ(ui_.errors.size(), 1u);
    EXPECT_EQ(ui_.errors[0].message, "Setup cannot continue");
    EXPECT_EQ(ui_.errors[0].title, "Incomplete or missing profile.");
    EXPECT_EQ(app->ShownPages(), (std::vector<int>{102, 114, 116}));
    EXPECT_EQ(app->ExitInstance(), 1);
}

TEST_F(WizardTest, APackingListWithoutAProductGroupMakesNoCopyPage) {
    std::string profile = ReadAll(root_ / "pkg/disk01/setup.ini");
    profile.replace(profile.find("PSeg=POS"), 8, "PSEG=POS");
    std::ofstream(root_ / "pkg/disk01/setup.ini") << profile;
    auto app = RunTo({});
    // The cause, then the failure page's notice of an unattended run.
    ASSERT_GE(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[ui_.messages.size() - 2],
              "Error ! malformed packing list check for MSCS & PS groups existence & case "
              "sensitive group IDs");
    EXPECT_EQ(ui_.messages.back().substr(0, 30), "mTIL Merchant Software has NOT");
    EXPECT_EQ(app->ExitInstance(), 1);
    EXPECT_EQ(app->ShownPages().back(), 116);
    EXPECT_EQ(app->FindPage(108), nullptr);
}

TEST_F(WizardTest, AFileThatCannotBeReplacedFailsAFreshInstallButWaitsForTheRestartOverAnOldOne) {
    fs::create_directories(Main() / "cgi-bin/errmesg.txt/in-use");
    auto fresh = RunTo({});
    EXPECT_EQ(fresh->ShownPages().back(), 116);
    ASSERT_GE(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[ui_.messages.size() - 2].substr(0, 40),
              "Please delete all files pertaining to ol");
    // What the failed run had copied is gone again.
    EXPECT_FALSE(fs::exists(Main() / "readme.htm"));
    EXPECT_EQ(fresh->ExitInstance(), 1);

    services_.states["mtilesvc"] = service::ServiceState::Running;
    int waited = 0;
    win32::clock::set_manual_wait_hook([&] { ++waited; });
    auto app = App();
    app->m_web.overwriteExisting = true;
    registry::write_string(registry::Hive::LocalMachine, kProductKey, "MainDir",
                           Main().string() + "/");
    ASSERT_TRUE(app->InitInstance({"-D:" + Package(), "-B"}));
    Pump(*app);
    const auto& shown = app->ShownPages();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], 115);
    EXPECT_EQ(shown.back(), 1558);
    EXPECT_EQ(services_.stopped, std::vector<std::string>{"mtilesvc"});
    const std::string wininit = ReadAll(root_ / "windows/wininit.ini");
    EXPECT_EQ(wininit.rfind("[rename]\n" + (Main() / "cgi-bin/errmesg.txt").string() + "=", 0), 0u)
        << wininit;
    EXPECT_TRUE(fs::exists(root_ / "locks/zov-pending-renames.service"));
    EXPECT_NE(ReadAll(root_ / "windows/mtilsetup.log")
                  .find((Main() / "cgi-bin/errmesg.txt").string() + "=1|0|1"),
              std::string::npos);
}

TEST_F(WizardTest, TheProgramFolderJoinsThePathOnce) {
    const std::string key = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    const std::string cgi = Main().string() + "/cgi-bin;";
    struct Case {
        std::string before, after;
    } cases[] = {{"/usr/bin", "/usr/bin;" + cgi},
                 {"/bin;", "/bin;" + cgi},
                 {"/bin;" + cgi, "/bin;" + cgi},
                 {"", cgi}};
    for (const Case& c : cases) {
        registry::write_string(registry::Hive::LocalMachine, key, "path", c.before);
        auto app = App();
        app->m_profile.m_destinations.SetResolvedPath(0, Main().string() + "/");
        CCopyPage page(*app, 149);
        page.AddProgramFolderToPath();
        EXPECT_EQ(registry::read_string(registry::Hive::LocalMachine, key, "path"), c.after);
    }
}

TEST_F(WizardTest, TheLocationPageRefusesAndAsksAsItMust) {
    auto app = RunTo({}, false);
    app->CurrentPage()->OnOK();
    Pump(*app);
    auto* page = dynamic_cast<CLocationPage*>(app->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_edit, Main().string() + "/");
    EXPECT_FALSE(page->View().edit_enabled);  // a re-installation keeps its folder

    page->m_edit = "x";
    page->OnOK();
    EXPECT_EQ(ui_.messages.back().substr(0, 40), "There is not enough space left on the di");
    EXPECT_EQ(app->CurrentPage(), page);

    SetDiskSpace(std::make_shared<TightSpace>());
    page->m_edit = (root_ / "elsewhere").string();
    ui_.answers = {false};
    const std::size_t before = ui_.messages.size();
    page->OnOK();
    ASSERT_EQ(ui_.space_asked.size(), 1u);
    EXPECT_GT(ui_.space_asked[0], 100u);
    EXPECT_EQ(ui_.messages.size(), before + 1);
    EXPECT_EQ(app->CurrentPage(), page);
    page->OnOK();  // OK on the space dialog goes on
    EXPECT_EQ(app->CurrentPage()->m_id, 126);

    CProgramFolderPage groups(*app);
    groups.m_edit = "";
    groups.OnOK();
    EXPECT_EQ(ui_.messages.back(),
              "You have entered an empty group name. Please enter a valid group name");
}

TEST_F(WizardTest, TheDisketteFollowsNumberedFoldersAndAsksOtherwise) {
    auto app = App();
    ASSERT_TRUE(app->InitInstance({"-D:" + Package()}));
    EXPECT_TRUE(app->LocateSourceFile("ps.mf2", 2));
    EXPECT_EQ(app->m_sourceFolder, (root_ / "pkg/disk02/").string());
    EXPECT_TRUE(ui_.diskettes.empty());
    app->m_sourceFolder = (root_ / "pkg/").string();
    app->m_profile.m_diskettes = {{}, {"Disk One", ""}, {"", ""}};
    EXPECT_FALSE(app->LocateSourceFile("ps.mf2", 2));
    EXPECT_FALSE(app->LocateSourceFile("ps.mf2", 1));
    ASSERT_EQ(ui_.diskettes.size(), 2u);
    EXPECT_EQ(ui_.diskettes[0].substr(0, 24), "Please insert diskette 2");
    EXPECT_EQ(ui_.diskettes[1].substr(0, 43), "Please insert the diskette labelled 'Disk O");
}

}  // namespace
}  // namespace setup
