// mkdsn database dsn server: adds the system data source through the ODBC installer. The exit
// code is the installer's result (1 success, 0 failure); 0 for any other argument count.
#include <odbcinst.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) return 0;
    // A line feed in an argument would add attributes of its own.
    for (int i = 1; i < 4; ++i)
        if (std::strchr(argv[i], '\n')) return 0;
    std::string attributes = std::string("Database=") + argv[1] + "\nDSN=" + argv[2] +
                             "\nServer=" + argv[3] + "\n";
    if (attributes.size() > 1024) attributes.resize(1024);
    for (char& c : attributes)
        if (c == '\n') c = '\0';
    attributes += '\0';
    return SQLConfigDataSource(nullptr, ODBC_ADD_SYS_DSN, "SQL Server", attributes.c_str()) ? 1
                                                                                            : 0;
}
