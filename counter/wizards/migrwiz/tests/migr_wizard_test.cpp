// The upgrade wizard's pages and the search for installations.
#include "migr_wizard.h"

#include "installation.h"
#include "migr_fixture.h"
#include "upgrade_run.h"

namespace migrwiz::testing {
namespace {

TEST_F(MigrTest, AProgramFolderThatIsNoInstallationEndsTheProgram) {
    const fs::path lone = dir / "lone";
    WriteFile(lone / "vandrell.dll", "");
    CMigrWizSheet sheet(lone.string(), nullptr);
    EXPECT_FALSE(sheet.Create());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(UpgradeString(114), boxes[0]);
    EXPECT_NE(std::string::npos, boxes[0].find("\"MIGRWIZ\""));
}

TEST_F(MigrTest, InstallationsAreFoundWithTheirKinds) {
    WriteFile(oldDir / "A.set", "");
    WriteFile(dir / "dos" / "ZQREMOVE.COM", "");
    WriteFile(dir / "dos" / "VANDRELL.VER", "1.5\r\n");
    WriteFile(dir / "dos" / "X.SET", "");
    WriteFile(dir / "sets-only" / "Y.SET", "");
    fs::create_directory_symlink(oldDir, dir / "link");  // not followed
    std::vector<FoundInstallation> found;
    ScanDirectory(dir.string(), found);
    ASSERT_EQ(2u, found.size());
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.folder < b.folder; });
    EXPECT_EQ((dir / "dos").string(), found[0].folder);
    EXPECT_EQ(kHasSetFiles | kDosOnly, found[0].kind);
    EXPECT_EQ(oldDir.string(), found[1].folder);
    EXPECT_EQ(kHasSetFiles | kEngineLibrary, found[1].kind);
    const auto info = GetInstallationInfo((dir / "dos").string());
    ASSERT_TRUE(info);
    EXPECT_EQ("DOS", info->platform);
    EXPECT_EQ("1.5", info->version);

    // Depth: an installation 33 levels down is beyond the walk.
    fs::path deep = dir / "deep";
    for (int i = 0; i < 33; ++i) deep /= "d";
    MakeInstallation(deep, "2.0");
    WriteFile(deep / "Z.SET", "");
    found.clear();
    ScanDirectory((dir / "deep").string(), found);
    EXPECT_TRUE(found.empty());
    found.clear();
    ScanDirectory((dir / "deep" / "d").string(), found);
    EXPECT_EQ(1u, found.size());
}

TEST(SearchRoots, OnlyTheMountPointsOfFilesOnDisksAndOnANetworkWhenAsked) {
    const std::string mounts =
        "overlay / overlay rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "tmpfs /dev tmpfs rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sda2 /run/media/stick vfat rw 0 0\n"
        "/dev/sdb1 /sys/fs/odd ext4 rw 0 0\n"
        "/dev/sda1 /home ext4 rw 0 0\n"
        "/dev/sda3 /mnt/old\\040shop ext4 rw 0 0\n"
        "server:/x /mnt/share nfs4 rw 0 0\n"
        "//server/y /mnt/smb cifs rw 0 0\n"
        "none /mnt/vfs strangefs rw 0 0\n"
        "/dev/sda1 /home ext4 rw 0 0\n";
    const std::string filesystems =
        "nodev\tsysfs\nnodev\tproc\nnodev\tstrangefs\n"
        "nodev\toverlay\n\text4\n\tvfat\nnodev\tnfs4\n";
    EXPECT_EQ((std::vector<std::string>{"/", "/home", "/mnt/old shop"}),
              MountRoots(mounts, filesystems, false));
    EXPECT_EQ((std::vector<std::string>{"/", "/home", "/mnt/old shop", "/mnt/share", "/mnt/smb"}),
              MountRoots(mounts, filesystems, true));
}

struct SheetTest : MigrTest {
    std::vector<FoundInstallation> searchResult;
    CMigrWizSheet Make() {
        return CMigrWizSheet(newDir.string(), [this](std::vector<FoundInstallation>& found, bool) {
            found = searchResult;
        });
    }
    static void ToSearch(CMigrWizSheet& s) {
        ASSERT_TRUE(s.Create());
        ASSERT_TRUE(s.Next());
        ASSERT_TRUE(s.Next());
        ASSERT_EQ(UpgradePage::kSearch, s.Page());
    }
};

TEST_F(SheetTest, OneInstallationFoundGoesToTheSummaryAndBackToTheSearch) {
    WriteFile(oldDir / "A.SET", "");
    searchResult = {{oldDir.string(), kHasSetFiles | kEngineLibrary}};
    CMigrWizSheet s = Make();
    ToSearch(s);
    ASSERT_TRUE(s.Next());
    EXPECT_EQ(UpgradePage::kSummary, s.Page());
    EXPECT_EQ(oldDir.string(), s.OldFolder());
    EXPECT_EQ(9, s.Flags());
    ASSERT_TRUE(s.Back());
    EXPECT_EQ(UpgradePage::kSearch, s.Page());
}

TEST_F(SheetTest, TwoInstallationsAreListedAndOneMustBeChosen) {
    const fs::path other = dir / "other";
    MakeInstallation(other, "2.0");
    WriteFile(oldDir / "A.SET", "");
    WriteFile(other / "B.SET", "");
    searchResult = {{oldDir.string(), 9}, {other.string(), 9}};
    CMigrWizSheet s = Make();
    ToSearch(s);
    ASSERT_TRUE(s.Next());
    ASSERT_EQ(UpgradePage::kChoice, s.Page());
    EXPECT_EQ((std::vector<std::string>{oldDir.string(), other.string()}), s.ChoiceList());
    EXPECT_FALSE(s.Next());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Please make a selection from the list box.", boxes[0]);
    s.Select(1);
    ASSERT_TRUE(s.Next());
    EXPECT_EQ(other.string(), s.OldFolder());
    ASSERT_TRUE(s.Back());
    EXPECT_EQ(UpgradePage::kChoice, s.Page());
}

TEST_F(SheetTest, ANamedFolderIsCheckedAndSetFilesAloneAskForBothConversions) {
    CMigrWizSheet s = Make();
    ToSearch(s);
    s.Choose(SearchChoice::kNone);
    ASSERT_TRUE(s.Next());
    ASSERT_EQ(UpgradePage::kFolder, s.Page());
    struct Case {
        std::string text;
        const char* message;
    } refused[] = {{"", "Please specify a valid directory."},
                   {(dir / "nowhere").string(),
                    "Directory does not exist. Please specify a valid "
                    "directory."}};
    for (const auto& c : refused) {
        boxes.clear();
        s.SetFolderText(c.text);
        EXPECT_FALSE(s.Next());
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(c.message, boxes[0]);
    }
    boxes.clear();
    const fs::path sets = dir / "sets";
    fs::create_directories(sets);
    s.SetFolderText(sets.string());
    EXPECT_FALSE(s.Next());  // no set file and no installation
    EXPECT_EQ(UpgradeString(117), boxes.at(0));
    WriteFile(sets / "VANDRELL.SET", "");
    ASSERT_TRUE(s.Next());
    EXPECT_EQ(UpgradePage::kSummary, s.Page());
    EXPECT_EQ(0x8000 | 2 | 8, s.Flags());
}

TEST_F(MigrTest, TheNewInstallationIsNeverOfferedAsTheOldOne) {
    WriteFile(oldDir / "VANDRELL.SET", "");
    WriteFile(newDir / "VANDRELL.SET", "");
    ::setenv("ZOV_UPGRADE_DRIVES", dir.string().c_str(), 1);
    CMigrWizSheet s(newDir.string() + "/");  // the drive search itself
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Next());
    ASSERT_TRUE(s.Next());
    ASSERT_TRUE(s.Next());
    ::unsetenv("ZOV_UPGRADE_DRIVES");
    ASSERT_EQ(UpgradePage::kSummary, s.Page()) << "one installation besides the new one";
    EXPECT_EQ(oldDir.string(), s.OldFolder());

    ASSERT_TRUE(s.Back());
    s.Choose(SearchChoice::kNone);
    ASSERT_TRUE(s.Next());
    ASSERT_EQ(UpgradePage::kFolder, s.Page());
    s.SetFolderText(newDir.string());
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(UpgradeString(117), boxes.at(0));
    s.SetFolderText(dir.string());  // holds both: the old one is taken, the folder named kept
    ASSERT_TRUE(s.Next());
    EXPECT_EQ(dir.string(), s.OldFolder());
    EXPECT_EQ(kHasSetFiles | kEngineLibrary, s.Flags());
}

TEST_F(SheetTest, CancelAsksFirst) {
    CMigrWizSheet s = Make();
    ASSERT_TRUE(s.Create());
    answer = win32::kIdNo;
    EXPECT_FALSE(s.Cancel());
    EXPECT_EQ(UpgradePage::kWelcome, s.Page());
    answer = win32::kIdYes;
    EXPECT_TRUE(s.Cancel());
    EXPECT_EQ(UpgradePage::kClosed, s.Page());
}

}  // namespace
}  // namespace migrwiz::testing
