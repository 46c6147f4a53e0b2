#include "install_profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "win32/profile_file.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

class InstallProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("setup_profile_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        profile_ = (dir_ / "setup.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const std::string& text) { std::ofstream(profile_) << text; }

    fs::path dir_;
    std::string profile_;
};

TEST_F(InstallProfileTest, DestinationsResolveFromTheirParentsInAsManyPassesAsNeeded) {
    Write("[destinations]\n5=bin|3|\n3=mtil|0|\n0=|-1|\n7=keep|3|/fixed\n");
    CInstallProfile profile;
    profile.ReadDestinations(profile_);
    profile.m_destinations.SetResolvedPath(0, "/opt");
    profile.m_destinations.ResolveDestinations();
    EXPECT_EQ(profile.m_destinations.ResolvedPath(3), "/opt/mtil/");
    EXPECT_EQ(profile.m_destinations.ResolvedPath(5), "/opt/mtil/bin/");
    EXPECT_EQ(profile.m_destinations.ResolvedPath(7), "/fixed");
}

TEST_F(InstallProfileTest, MissingOrCircularDestinationsAreAProfileFailure) {
    struct Case {
        const char* text;
        int cause;
    } cases[] = {{"[other]\na=1\n", 0},
                 {"[destinations]\n1=a|2|\n2=b|1|\n", 1},
                 {"[destinations]\n1=a|9|\n", 1}};
    for (const Case& c : cases) {
        Write(c.text);
        CInstallProfile profile;
        try {
            profile.ReadDestinations(profile_);
            profile.m_destinations.ResolveDestinations();
            ADD_FAILURE() << c.text;
        } catch (const CInstallProfileException& e) {
            EXPECT_EQ(e.Cause(), c.cause) << c.text;
            const ErrorTexts texts = e.LoadErrorTexts();
            EXPECT_EQ(texts.title, "Incomplete or missing profile.");
            EXPECT_EQ(texts.details.substr(0, 23), "The profile that holds ");
        }
    }
}

TEST_F(InstallProfileTest, ItemsAreOrderedByDisketteAndTheirSpaceCounted) {
    Write(
        "[destinations]\n0=|-1|\n"
        "[diskettes]\n1=Disk One|x\n2=|\n"
        "[groups]\nMain=Main files|The main files|1|1|1\nExtra=Other|more|0|1|0\n"
        "[Main]\nlate.z=100000|1|10|-2|0|\nb.txt=10|0|1|2|0|\na.txt=10|0|1|1|-1|\n"
        "[Extra]\nc.z=5|1|1|3|0|\nd.txt=7|0|1|2|0|\n");
    CInstallProfile profile;
    profile.Read(profile_);
    std::vector<std::string> order;
    for (const auto& item : profile.m_items) order.push_back(item->m_name);
    EXPECT_EQ(order, (std::vector<std::string>{"a.txt", "b.txt", "d.txt", "late.z", "c.z"}));
    ASSERT_EQ(profile.m_groups.size(), 2u);
    EXPECT_EQ(profile.FindGroup("Extra")->name, "Other");
    EXPECT_EQ(profile.FindGroup("main"), nullptr);  // ids keep their case
    EXPECT_EQ(profile.m_diskettes.at(1).label, "Disk One");

    const auto& first = *profile.m_items.front();
    EXPECT_EQ(first.Space(4096), 4096u);
    EXPECT_EQ(profile.m_items.back()->Space(0), 5u);
    const auto late = std::next(profile.m_items.begin(), 3);
    EXPECT_EQ((*late)->Space(4096), 120480u);

    profile.SelectGroups(SetupKind::Minimum);
    EXPECT_EQ(profile.TotalItemSpace(0, false), 100000u + 10 + 10);
    EXPECT_EQ(profile.TotalItemSpace(0, true), 100000u + 10 + 10 + 5 + 7);
}

TEST_F(InstallProfileTest, TheSetupLogHoldsTheTablesAndOneRecordPerFile) {
    Write(
        "[destinations]\n0=|-1|\n1=cgi-bin|0|\n[groups]\nPSmain=PS|Main files|1|1|0\n"
        "[PSmain]\nf.txt=1|0|1|1|1|\n");
    CInstallProfile profile;
    profile.Read(profile_);
    profile.m_destinations.SetResolvedPath(0, "/opt/mtil/");
    profile.m_destinations.ResolveDestinations();
    profile.m_setupLogPath = (dir_ / "mtilsetup.log").string();
    ASSERT_TRUE(profile.WriteDestinations(profile.m_setupLogPath));
    ASSERT_TRUE(profile.WriteGroups(profile.m_setupLogPath));
    ASSERT_TRUE(profile.LogInstalledFile(*profile.m_items.front(), "/opt/mtil/cgi-bin/f.txt", 1,
                                         true, false));
    std::ifstream in(profile.m_setupLogPath);
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(log,
              "[destinations]\n0=|-1|/opt/mtil/\n1=cgi-bin|0|/opt/mtil/cgi-bin/\n"
              "[groups]\nPSmain=PS|Main files|1|1|0\n"
              "[PSmain]\n/opt/mtil/cgi-bin/f.txt=1|1|0\n");
}

}  // namespace
}  // namespace setup
