// Drives the store library as the installer and the administration programs do, without a
// display: the library is loaded by path and called through its exports; the acquirer dialogs
// take the --answer texts.
//
//   zov-storekeep-driver --library libstorekeep.so [--odbc FOLDER] [--answer A]... [--cancel T#N]...
//                        COMMAND
//     register MAINDIR MANAGER   both servers registered, MainDir and the store manager's ProgID
//     add STORE ADMIN TYPE FILE DSN UID PWD [CARD]...
//     prompt [STORE]             the Add Store dialog (answer 203) and the acquirer dialogs (205)
//     stage STORE FILE
//     remove STORE
//     show STORE                 the store's subtree (no password shown) and its tables
//     list
// The status is printed in hex; the exit code is 0 for 0x40200 (and 0x4281D), 1 otherwise.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "answerer/answerer.h"
#include "com/registration.h"
#include "forward_db/data_source.h"
#include "protect/protect.h"
#include "registry/registry.h"
#include "storekeep/setup_objects.h"
#include "storekeep/storekeep.h"

namespace {

using registry::Hive;

int Usage() {
    std::fprintf(stderr,
                 "usage: zov-storekeep-driver --library PATH [--odbc FOLDER] [--answer A]... [--cancel T#N]... "
                 "register MAINDIR MANAGER | add STORE ADMIN TYPE FILE DSN UID PWD [CARD]... | prompt [STORE] | "
                 "stage STORE FILE | remove STORE | show STORE | list\n");
    return 2;
}

template <typename F>
F* Export(void* library, const char* name) {
    auto* f = reinterpret_cast<F*>(::dlsym(library, name));
    if (!f) std::fprintf(stderr, "zov-storekeep-driver: no export %s\n", name);
    return f;
}

int Result(EStatus status) {
    std::printf("status 0x%X\n", static_cast<unsigned>(status));
    return status == kStatusSuccess || status == storekeep::kStatusCancelled ? 0 : 1;
}

void PrintKey(const std::string& key, int depth) {
    std::printf("%*s[%s]\n", depth * 2, "", key.substr(key.rfind('\\') + 1).c_str());
    for (const std::string& name : registry::value_names(Hive::LocalMachine, key)) {
        auto value = registry::read_value(Hive::LocalMachine, key, name);
        std::string shown;
        if (!value) {
            shown = "?";
        } else if (value->type == registry::Type::DWord) {
            shown = "dword:" + std::to_string(*registry::read_integer(Hive::LocalMachine, key, name));
        } else {
            shown = registry::read_string(Hive::LocalMachine, key, name).value_or("");
            // The password is never shown, only whether it is kept protected.
            if (name == "PWD") shown = protect::IsSealedText(shown) ? "(protected)" : "(clear text!)";
        }
        std::printf("%*s%s = %s\n", depth * 2 + 2, "", name.empty() ? "@" : name.c_str(), shown.c_str());
    }
    for (const std::string& sub : registry::subkeys(Hive::LocalMachine, key)) {
        PrintKey(key + "\\" + sub, depth + 1);
    }
}

void PrintTables(const std::string& store) {
    std::string dsn, uid, pwd;
    if (storekeep::Config().GetDSNInfo(store, dsn, uid, pwd) != kStatusSuccess) return;
    storekeep::CMyDB db;
    if (!db.Connect(dsn, uid, pwd)) return;
    for (const char* suffix : {"tid", "stan_num", "mtt", "topaque", "certs", "troots", "privkeys",
                               "batch", "cardtotal"}) {
        const std::string table = store + "_" + suffix;
        SQLHSTMT statement;
        SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &statement);
        const std::string sql = "select * from " + table;
        if (!SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
            std::printf("table %s: missing\n", table.c_str());
        } else {
            SQLSMALLINT columns = 0;
            SQLNumResultCols(statement, &columns);
            std::vector<std::string> rows;
            while (SQL_SUCCEEDED(SQLFetch(statement))) {
                std::string row;
                for (SQLSMALLINT c = 1; c <= columns; ++c) {
                    char text[256] = {};
                    SQLLEN length = 0;
                    SQLGetData(statement, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, text, sizeof text, &length);
                    row += (c > 1 ? ", " : "") + std::string(length == SQL_NULL_DATA ? "null" : text);
                }
                rows.push_back(row);
            }
            std::printf("table %s: %zu row(s)\n", table.c_str(), rows.size());
            // Only the tables of ids and numbers are listed row by row: others may hold cards.
            if (std::strcmp(suffix, "tid") == 0 || std::strcmp(suffix, "stan_num") == 0) {
                for (const std::string& row : rows) std::printf("  %s\n", row.c_str());
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string library_path, odbc;
    std::vector<answerer::Answer> answers;
    std::vector<answerer::Cancel> cancels;
    int at = 1;
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
        const std::string option = argv[at], value = argv[at + 1];
        if (option == "--library") {
            library_path = value;
        } else if (option == "--odbc") {
            odbc = value;
        } else if (option == "--cancel") {
            answerer::Cancel cancel;
            std::string error;
            if (!answerer::ParseCancel(value, cancel, error)) {
                std::fprintf(stderr, "zov-storekeep-driver: --cancel %s: %s\n", value.c_str(), error.c_str());
                return 2;
            }
            cancels.push_back(cancel);
        } else if (option == "--answer") {
            answerer::Answer answer;
            std::string error;
            if (!answerer::ParseAnswer(value, answer, error)) {
                std::fprintf(stderr, "zov-storekeep-driver: --answer %s: %s\n", value.c_str(), error.c_str());
                return 2;
            }
            answers.push_back(answer);
        } else {
            return Usage();
        }
    }
    if (library_path.empty() || at >= argc) return Usage();
    const std::string command = argv[at++];
    const std::vector<std::string> args(argv + at, argv + argc);
    if (!odbc.empty()) {
        forward_db::DataSourceOptions options;
        options.name = "mtil_demo";
        if (!forward_db::WriteDataSource(odbc, odbc + "/stores.db", options)) {
            std::fprintf(stderr, "zov-storekeep-driver: cannot write the data source in %s\n", odbc.c_str());
            return 1;
        }
    }
    void* library = ::dlopen(library_path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        std::fprintf(stderr, "zov-storekeep-driver: %s\n", ::dlerror());
        return 1;
    }
    answerer::InstallAnswers(answers, cancels);

    if (command == "register" && args.size() == 2) {
        auto* register_server = Export<com::HRESULT()>(library, "DllRegisterServer");
        void* manager = ::dlopen(args[1].c_str(), RTLD_NOW | RTLD_LOCAL);
        auto* register_manager = manager ? Export<com::HRESULT()>(manager, "DllRegisterServer") : nullptr;
        if (!register_server || !register_manager || com::Failed(register_server()) ||
            com::Failed(register_manager())) {
            std::fprintf(stderr, "zov-storekeep-driver: registration failed\n");
            return 1;
        }
        std::string main_dir = args[0];
        if (!main_dir.ends_with('\\') && !main_dir.ends_with('/')) main_dir += "\\";
        registry::write_string(Hive::LocalMachine, kProductKey, "MainDir", main_dir);
        registry::write_string(Hive::LocalMachine, std::string(kProductKey) + "\\ProductInfo",
                               "MerchantServerProgID", "StoreMgr.StoreManager.1");
        // What the installer writes for the web server.
        // The stand-in's web-user component; no commerce server components to choose from.
        registry::write_integer(Hive::LocalMachine, kProductKey, "MCSPresent", 1);
        for (auto [name, value] : {std::pair{"Realm", "mTIL"}, std::pair{"Listener", "default"},
                                   std::pair{"CLSID", "{7D2E4F10-5A3B-4C6D-8E9F-0B1C2D3E4F51}"}}) {
            registry::write_string(Hive::LocalMachine, std::string(kProductKey) + "\\WebServer", name, value);
        }
        std::printf("registered\n");
        return 0;
    }
    if (command == "add" && args.size() >= 7) {
        auto* add = Export<decltype(AddStore)>(library, "AddStore");
        if (!add) return 1;
        com::Ptr<com::Object> context, mtil;
        if (com::Failed(com::CreateInstance("Setupobj.StoreContext.1", context)) ||
            com::Failed(com::CreateInstance("Setupobj.mTILContext.1", mtil))) {
            std::fprintf(stderr, "zov-storekeep-driver: the setup objects are not registered\n");
            return 1;
        }
        com::Ptr<com::Object> manager = storekeep::CreateStoreManager();
        auto* c = com::Query<storekeep::IStoreContext>(context);
        auto w = [](const std::string& s) { return com::ToUtf16(s); };
        c->SetAdministrator(w(args[1]).c_str());
        c->SetStoreType(std::stoi(args[2]));
        c->SetAcquirerFile(w(args[3]).c_str());
        c->SetDSN(w(args[4]).c_str());
        c->SetUID(w(args[5]).c_str());
        c->SetPWD(w(args[6]).c_str());
        for (std::size_t i = 7; i < args.size(); ++i) c->AddCard(w(args[i]).c_str());
        storekeep::InitContextFromConfig(mtil.get());
        return Result(add(w(args[0]).c_str(), manager.get(), nullptr, mtil.get(), context.get(),
                          std::stoi(args[2]) == 2 ? 1 : 0, u""));
    }
    if (command == "prompt" && args.size() <= 1) {
        using Prompt = EStatus(const char16_t*, void*, com::Object*, const char16_t*, int);
        auto* prompt = Export<Prompt>(library, "PromptStore");
        const std::u16string store = com::ToUtf16(args.empty() ? "" : args[0]);
        return prompt ? Result(prompt(store.c_str(), nullptr, nullptr, u"", 0)) : 1;
    }
    if (command == "stage" && args.size() == 2) {
        auto* stage = Export<decltype(StageStore)>(library, "StageStore");
        return stage ? Result(stage(com::ToUtf16(args[0]).c_str(), com::ToUtf16(args[1]).c_str())) : 1;
    }
    if (command == "remove" && args.size() == 1) {
        auto* remove = Export<decltype(RemoveStore)>(library, "RemoveStore");
        return remove ? Result(remove(com::ToUtf16(args[0]).c_str())) : 1;
    }
    if (command == "show" && args.size() == 1) {
        const std::string key = std::string(storekeep::kStoresKey) + "\\" + args[0];
        if (!registry::key_exists(Hive::LocalMachine, key)) {
            std::printf("no store %s\n", args[0].c_str());
            return 1;
        }
        PrintKey(key, 0);
        PrintTables(args[0]);
        return 0;
    }
    if (command == "list" && args.empty()) {
        for (const std::string& store : storekeep::Config().GetStores()) std::printf("%s\n", store.c_str());
        return 0;
    }
    return Usage();
}
