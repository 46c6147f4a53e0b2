// A store's dbms.ini and its install script run on an in-memory SQLite database: the input is
// the dbms.ini text, a zero byte, and the script. Scripts are also cut into statements by the
// delimiters the product's dbms.ini names.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "registry/registry.h"
#include "storekeep/storekeep.h"
#include "win32/message_box.h"

namespace {

// Never destroyed, so that the clean-up at exit can still name it.
const std::string& Folder() {
    static const std::string* folder = [] {
        char pattern[] = "/tmp/posserver-script-fuzz-XXXXXX";
        auto* made = new std::string(::mkdtemp(pattern));
        registry::set_root(*made + "/registry");
        std::ofstream(*made + "/odbcinst.ini")
            << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\n"
               "Threading=0\nDontDLClose=1\n";
        std::ofstream(*made + "/odbc.ini") << "[mtil_memory]\nDriver=SQLite3\nDatabase=:memory:\n";
        ::setenv("ODBCSYSINI", made->c_str(), 1);
        ::setenv("ODBCINI", (*made + "/odbc.ini").c_str(), 1);
        ::setenv("ZOV_EVENTLOG_FILE", (*made + "/events.log").c_str(), 1);
        win32::set_message_box_handler(
            [](const win32::MessageBoxRequest& box) { return win32::default_button_answer(box.style); });
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return made;
    }();
    return *folder;
}

bool HoldsNoCase(std::string_view text, std::string_view word) {
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t j = 0;
        while (j < word.size() && (text[i + j] | 0x20) == word[j]) ++j;
        if (j == word.size()) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view ini = input.substr(0, zero),
                           script = zero == std::string_view::npos ? "" : input.substr(zero + 1);
    for (std::string_view delimiter : {"go", "/", ";", ""}) {
        std::size_t total = 0;
        for (const std::string& statement : storekeep::SplitStatements(script, delimiter)) {
            total += statement.size();
        }
        if (total > script.size()) __builtin_trap();
    }
    // Files stay in the installation, and statements in the database in memory.
    if (ini.find("..") != std::string_view::npos || HoldsNoCase(script, "attach") ||
        HoldsNoCase(script, "vacuum") || HoldsNoCase(script, "load_extension")) {
        return 0;
    }
    const std::string main = Folder() + "/main";
    const std::string folder = main + "/stores/f1/sqlscripts";
    std::filesystem::create_directories(folder + "/SQLSvr");
    std::ofstream(folder + "/dbms.ini", std::ios::binary | std::ios::trunc)
        .write(ini.data(), static_cast<std::streamsize>(ini.size()));
    std::ofstream(folder + "/SQLSvr/install.sql", std::ios::binary | std::ios::trunc)
        .write(script.data(), static_cast<std::streamsize>(script.size()));
    registry::write_string(registry::Hive::LocalMachine, kProductKey, "MainDir", main + "/");
    storekeep::CMyDB db;
    if (db.Connect("mtil_memory", "", "")) {
        storekeep::ExecuteScript(&db, "f1", storekeep::ScriptKind::kInstall, false);
        storekeep::ExecuteScript(&db, "f1", storekeep::ScriptKind::kUninstall, false);
    }
    db.Close();
    std::filesystem::remove_all(Folder() + "/registry");
    std::filesystem::remove_all(main);
    std::filesystem::remove(Folder() + "/events.log");
    return 0;
}
