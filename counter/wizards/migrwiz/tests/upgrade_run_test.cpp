// The upgrade run: set-file checks, data directories, installment files, backups and the log.
#include "upgrade_run.h"

#include <algorithm>
#include <cctype>

#include "migr_fixture.h"
#include "record_file.h"

namespace migrwiz::testing {
namespace {

std::string Field(const fs::path& setFile, int record, int field) {
    CMigrationSetFile f;
    f.Load(setFile.string());
    return f.GetField(static_cast<std::size_t>(record), static_cast<std::size_t>(field))
        .value_or("<none>");
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string WindowsPath(const fs::path& p) {
    std::string s = p.string();
    for (auto& c : s)
        if (c == '/') c = '\\';
    return "C:" + s;
}

TEST_F(MigrTest, SetFilesAreCheckedAndTheLogTellsEachStep) {
    WriteFile(
        oldDir / "A.SET",
        SetFile({{10, 8, "2"}, {10, 16, "0 45"}, {10, 12, "Y"}, {2, 20, "N"}, {17, 14, "N"}}));
    WriteFile(oldDir / "B.SET", SetFile({{10, 8, "0"}, {10, 16, "5"}, {10, 12, "N"}}));
    WriteFile(
        oldDir / "C.SET",
        SetFile({{10, 8, "0"}, {10, 16, "5 20"}, {10, 12, "N"}, {2, 20, "Y"}, {17, 14, "Y"}}));
    UpgradeRun run(oldDir.string(), newDir.string(), 0x8000);
    ASSERT_TRUE(run.Run());

    EXPECT_EQ("3 45", Field(newDir / "A.SET", 10, 16));
    EXPECT_EQ("0", Field(newDir / "A.SET", 10, 8));
    EXPECT_EQ("N", Field(newDir / "A.SET", 10, 12));
    EXPECT_EQ("Y", Field(newDir / "A.SET", 2, 20));
    EXPECT_EQ("Y", Field(newDir / "A.SET", 17, 14));
    EXPECT_EQ("5 20", Field(newDir / "B.SET", 10, 16));
    EXPECT_EQ(ReadFile(oldDir / "C.SET"), ReadFile(newDir / "C.SET"));  // copied as it was
    EXPECT_EQ(0u, ReadFile(newDir / "A.SET").find("8c1b3d0f4e\r\n"));

    const std::string log = ReadFile(newDir / "upgrade.log");
    EXPECT_EQ(0u, log.find("Upgrade started on 03/15/27 at 09:05:00\r\n\r\n"));
    EXPECT_NE(std::string::npos,
              log.find("Checking Number of Receipts ...\r\n\tOld value: 2\t\tNew value: 0\r\n"));
    EXPECT_NE(std::string::npos, log.find("Checking Wait Hold Directory ... [Not Modified]\r\n"));
    EXPECT_NE(std::string::npos, log.find("Upgrading from Vandrell for Windows v2.0 to Vandrell "
                                          "for Windows v2.1.0 ...\r\n"));
    EXPECT_NE(std::string::npos, log.find("[Successful]\r\n"));
    for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
        EXPECT_EQ('\r', log[at - 1]);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(UpgradeString(106), boxes.back());
}

TEST_F(MigrTest, ASecondRunBacksUpIntoTheNextBackupFolder) {
    WriteFile(newDir / "A.SET", "in the new installation\r\n");
    WriteFile(oldDir / "A.SET", SetFile({{10, 16, "5 20"}, {10, 8, "0"}, {10, 12, "N"}}));
    ASSERT_TRUE(UpgradeRun(oldDir.string(), newDir.string(), 0x8000).Run());
    EXPECT_EQ("in the new installation\r\n", ReadFile(newDir / "BACKUP" / "A.SET"));
    EXPECT_EQ(ReadFile(oldDir / "A.SET"), ReadFile(newDir / "A.SET"));
    ASSERT_TRUE(UpgradeRun(oldDir.string(), newDir.string(), 0x8000).Run());
    EXPECT_TRUE(fs::exists(newDir / "BACKUP.001" / "A.SET"));
    EXPECT_NE(std::string::npos,
              ReadFile(newDir / "upgrade.log")
                  .find("Created backup directory: " + (newDir / "BACKUP.001").string()));
}

TEST_F(MigrTest, WithoutABackupFolderNothingExistingIsReplaced) {
    WriteFile(newDir / "BACKUP", "");
    for (int n = 1; n <= 100; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "BACKUP.%03d", n);
        WriteFile(newDir / name, "");
    }
    WriteFile(newDir / "A.SET", "kept\r\n");
    WriteFile(oldDir / "A.SET", SetFile({}));
    WriteFile(oldDir / "B.SET", SetFile({}));
    ASSERT_TRUE(UpgradeRun(oldDir.string(), newDir.string(), 0x8000).Run());
    EXPECT_EQ("kept\r\n", ReadFile(newDir / "A.SET"));
    EXPECT_TRUE(fs::exists(newDir / "B.SET"));  // a new file still comes over
    EXPECT_NE(std::string::npos,
              ReadFile(newDir / "upgrade.log").find("Error creating backup directory ...\r\n"));
}

TEST_F(MigrTest, DataDirectoriesAndTheirInstallmentFilesComeOver) {
    const std::string dos =
        "\"1\",\"AMT\",\"ACCT\",\"4\",\"9905\",\"6\",\"7\",\"8\",\"999\",\"10\","
        "\"11\",\"\",\"\",\"14\"\r\n";
    WriteFile(oldDir / "DATA" / "SHOP.IIN", dos);
    WriteFile(oldDir / "DATA" / "sub" / "batch.dat", "b\r\n");
    WriteFile(oldDir / "PLAIN" / "x.dat", "x\r\n");
    WriteFile(oldDir / "odd.ins", "\"only\",\"three\",\"fields\"\r\n");
    // The absolute path ends in a separator, written with a drive as on the old computer.
    WriteFile(oldDir / "SHOP.SET", SetFile({{2, 8, WindowsPath(oldDir / "DATA") + "\\"}}));
    WriteFile(oldDir / "PLAIN.SET", SetFile({{2, 8, "PLAIN"}}));
    WriteFile(oldDir / "ROOT.SET", SetFile({{2, 8, "C:\\"}}));
    ASSERT_TRUE(UpgradeRun(oldDir.string(), newDir.string(), 0x8000 | 2 | 8).Run());

    EXPECT_EQ("\\DATA", Field(newDir / "SHOP.SET", 2, 8));
    EXPECT_TRUE(fs::exists(newDir / "SHOP.INS")) << "named in the case of the file it came from";
    EXPECT_EQ("b\r\n", ReadFile(newDir / "DATA" / "sub" / "batch.dat"));
    EXPECT_EQ("PLAIN", Field(newDir / "PLAIN.SET", 2, 8));
    EXPECT_EQ("x\r\n", ReadFile(newDir / "PLAIN" / "x.dat"));
    CInstallmentFile converted;
    converted.Load((newDir / "SHOP.INS").string());
    ASSERT_EQ(1u, converted.Records().size());
    EXPECT_EQ("-1", converted.GetField(1, 8));
    EXPECT_EQ("0/0/0", converted.GetField(1, 12));
    EXPECT_EQ("05/99", converted.GetField(1, 4));
    EXPECT_EQ(ReadFile(oldDir / "odd.ins"), ReadFile(newDir / "odd.ins"));
    const std::string log = ReadFile(newDir / "upgrade.log");
    EXPECT_NE(std::string::npos, log.find("Unrecognised installment file"));
    EXPECT_NE(std::string::npos, log.find("Not copying datadir: C:\\ (no folder named)"));
}

TEST_F(MigrTest, ADataDirectoryThatWouldCopyAnInstallationIntoItselfIsRefused) {
    WriteFile(dir / "outside" / "x.dat", "x\r\n");
    WriteFile(newDir / "DATA" / "y.dat", "y\r\n");
    struct Case {
        std::string value, shown, why;
    } cases[] = {
        // A NUL ends the path at the installation folder.
        {std::string("\0", 1), "?", "not a folder name"},
        {"DA" + std::string("\0", 1) + "TA", "DA?TA", "not a folder name"},
        {WindowsPath(oldDir), WindowsPath(oldDir),
         "the old installation or a folder that holds it"},
        {WindowsPath(dir), WindowsPath(dir), "the old installation or a folder that holds it"},
        {WindowsPath(newDir), WindowsPath(newDir),
         "the new installation, a folder in it or a folder that holds it"},
        {WindowsPath(newDir / "DATA"), WindowsPath(newDir / "DATA"),
         "the new installation, a folder in it or a folder that holds it"},
        {"../outside", "../outside", "outside the old installation"},
    };
    int n = 0;
    for (const auto& c : cases)
        WriteFile(oldDir / ("S" + std::to_string(n++) + ".SET"), SetFile({{2, 8, c.value}}));
    ASSERT_TRUE(UpgradeRun(oldDir.string(), newDir.string(), 0x8000 | 2 | 8).Run());

    const std::string log = ReadFile(newDir / "upgrade.log");
    for (const auto& c : cases)
        EXPECT_NE(std::string::npos,
                  log.find("Not copying datadir: " + c.shown + " (" + c.why + ") ...\r\n"))
            << c.shown;
    EXPECT_EQ(std::string::npos, log.find("Copying datadir"));
    EXPECT_EQ(std::string::npos, log.find('\0'));
    // Only the set files, the log and the folder that was there before.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(newDir))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"DATA"}, names);
    EXPECT_EQ("y\r\n", ReadFile(newDir / "DATA" / "y.dat"));
}

TEST_F(MigrTest, TheOpenBatchBesideTheSetFileComesOverByteForByte) {
    // The old installation as the engine left it after three sales; the new one a fresh copy
    // of the same program with texts of its own and an empty batch.
    for (const char* name : {"VANDRELL.SET", "VANDRELL.MSG", "VANDRELL.FRM", "VANDRELL.MNU"})
        fs::copy_file(fs::path(MIGRWIZ_SAMPLE) / name, oldDir / name);
    std::vector<std::string> batch;
    for (const auto& e : fs::directory_iterator(MIGRWIZ_OPEN_BATCH)) {
        fs::copy_file(e.path(), oldDir / e.path().filename());
        batch.push_back(e.path().filename().string());
    }
    for (const char* name : {"VANDRELC.000", "VANDRELC.CNT", "VANDRELC.SEQ"})
        ASSERT_NE(batch.end(), std::find(batch.begin(), batch.end(), name)) << name;
    WriteFile(newDir / "VANDRELL.MSG", "the new version's texts\r\n");
    WriteFile(newDir / "VANDRELC.000", "\"01-01-2027\"\r\n");
    WriteFile(oldDir / "VANDRELL.INS", "\"a\",\"b\"\r\n");
    WriteFile(oldDir / "OTHER.DAT", "not the engine's\r\n");
    ASSERT_TRUE(UpgradeRun(oldDir.string(), newDir.string(), 0x8000).Run());

    const std::string log = ReadFile(newDir / "upgrade.log");
    for (const auto& name : batch) {
        EXPECT_EQ(ReadFile(oldDir / name), ReadFile(newDir / name)) << name;
        EXPECT_NE(std::string::npos, log.find("Copying data file: " + (oldDir / name).string() +
                                              " to " + (newDir / name).string() + " ...\r\n"))
            << name;
    }
    const std::string data = ReadFile(newDir / "VANDRELC.000");
    EXPECT_EQ(7, std::count(data.begin(), data.end(), '\n'))
        << "the day stamp and two lines for each sale";
    EXPECT_EQ("\"01-01-2027\"\r\n", ReadFile(newDir / "BACKUP" / "VANDRELC.000"));
    EXPECT_EQ("the new version's texts\r\n", ReadFile(newDir / "VANDRELL.MSG"));
    EXPECT_FALSE(fs::exists(newDir / "VANDRELL.FRM"));  // the program's own files stay its own
    EXPECT_FALSE(fs::exists(newDir / "VANDRELL.INS"));  // installment files only when asked
    EXPECT_FALSE(fs::exists(newDir / "OTHER.DAT"));
    EXPECT_EQ(fs::perms::none, fs::status(newDir / "VANDRELC.000").permissions() &
                                   (fs::perms::group_all | fs::perms::others_all));
    EXPECT_EQ(std::string::npos, log.find("4111111111111111"));
}

TEST_F(MigrTest, InstallmentFilesKeepTheCaseOfTheirNames) {
    WriteFile(oldDir / "VANDRELL.INS", "\"a\"\r\n");
    WriteFile(oldDir / "shop.ins", "\"b\"\r\n");
    ASSERT_TRUE(UpgradeRun(oldDir.string(), newDir.string(), 0x8000 | 8).Run());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(newDir))
        if (Lower(e.path().extension().string()) == ".ins")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"VANDRELL.INS", "shop.ins"}), names);
}

TEST_F(MigrTest, InstallmentFilesWaitForVersionTwoPointOne) {
    WriteFile(newDir / "vr.txm", "2.0\r\n");
    WriteFile(oldDir / "old.ins", "\"a\"\r\n");
    ASSERT_TRUE(UpgradeRun(oldDir.string(), newDir.string(), 0x8000 | 8).Run());
    EXPECT_FALSE(fs::exists(newDir / "old.ins"));
    EXPECT_NE(std::string::npos, ReadFile(newDir / "upgrade.log")
                                     .find("Current version is not 2.1x, installment files are "
                                           "not upgraded ...\r\n"));
}

}  // namespace
}  // namespace migrwiz::testing
