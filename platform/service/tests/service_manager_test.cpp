#include "service/service_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(PendingRenames, TheRenameListIsCarriedOutInOrderAndEmptied) {
    const fs::path dir = fs::temp_directory_path() / ("renames_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "new.so") << "new";
    std::ofstream(dir / "old.so") << "old";
    std::ofstream(dir / "gone") << "x";
    std::ofstream(dir / "wininit.ini")
        << "[other]\na=1\n[rename]\n"
        << (dir / "old.so").string() << "=" << (dir / "new.so").string()
        << "\nNUL=" << (dir / "gone").string() << "\n"
        << (dir / "x").string() << "=" << (dir / "missing").string() << "\n";
    const service::RenameResult result = service::ApplyPendingRenames(dir.string());
    EXPECT_EQ(result.done, 2);
    EXPECT_EQ(result.failed, 1);
    std::ifstream in(dir / "old.so");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    EXPECT_FALSE(fs::exists(dir / "new.so"));
    EXPECT_FALSE(fs::exists(dir / "gone"));
    std::ifstream ini(dir / "wininit.ini");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ini), {}), "[other]\na=1\n");
    fs::remove_all(dir);
}

TEST(PendingRenames, TheStartUpUnitRunsTheProgramOnTheFolder) {
    const fs::path dir = fs::temp_directory_path() / ("units_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("ZOV_SYSTEMD_UNIT_DIR", dir.c_str(), 1);
    ASSERT_TRUE(service::install_pending_rename_unit("/opt/bin/zov-pending-renames", "/etc/win"));
    std::ifstream in(dir / "zov-pending-renames.service");
    const std::string unit(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(unit.find("Type=oneshot\nExecStart=/opt/bin/zov-pending-renames /etc/win\n"),
              std::string::npos);
    ::unsetenv("ZOV_SYSTEMD_UNIT_DIR");
    fs::remove_all(dir);
}

TEST(ServiceManager, ACreatedServiceIsAUnitThatRunsOnlyWhenStarted) {
    const fs::path dir = fs::temp_directory_path() / ("svc_units_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("ZOV_SYSTEMD_UNIT_DIR", dir.c_str(), 1);
    service::ServiceManager manager;
    EXPECT_FALSE(manager.Exists("mtilesvc"));
    ASSERT_TRUE(manager.Create({"mtilesvc", "mTIL Engine Service", "/opt/mtil/cgi-bin/mtilesvc"}));
    EXPECT_TRUE(manager.Exists("mtilesvc"));
    std::ifstream in(dir / "mtilesvc.service");
    const std::string unit(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(unit, "[Unit]\nDescription=mTIL Engine Service\n\n[Service]\nType=simple\n"
                    "ExecStart=/opt/mtil/cgi-bin/mtilesvc\nUser=root\nKillSignal=SIGTERM\n");
    EXPECT_EQ(unit.find("[Install]"), std::string::npos);  // not enabled
    EXPECT_TRUE(manager.Delete("mtilesvc"));
    EXPECT_FALSE(fs::exists(dir / "mtilesvc.service"));
    ::unsetenv("ZOV_SYSTEMD_UNIT_DIR");
    fs::remove_all(dir);
}

}  // namespace
