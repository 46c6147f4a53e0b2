// zov-forward-db FOLDER: lays out the data source "TessaroDB" in FOLDER (odbc.ini, odbcinst.ini)
// on FOLDER/tessaro.db and, when that file is new, makes the transaction database's tables. The
// caller points ODBCSYSINI at FOLDER and ODBCINI at FOLDER/odbc.ini.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "forward_db/data_source.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zov-forward-db FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1], file = folder + "/tessaro.db";
    struct stat st {};
    const bool fresh = ::stat(file.c_str(), &st) != 0 || st.st_size == 0;
    if (!forward_db::WriteDataSource(folder, file)) {
        std::fprintf(stderr, "zov-forward-db: cannot write the data source in %s\n",
                     folder.c_str());
        return 1;
    }
    std::string error;
    if (fresh && !forward_db::CreateTables(file, &error)) {
        std::fprintf(stderr, "zov-forward-db: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
