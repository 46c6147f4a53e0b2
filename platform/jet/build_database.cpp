// Builds a database file from SQL text: build_database <sql file> <database file>.
#include <fstream>
#include <iostream>
#include <iterator>

#include "jet/jet.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: jet-build-database <sql file> <database file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string sql{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    if (!jet::Database::Build(argv[2], sql, &error)) {
        std::cerr << argv[2] << ": " << error << "\n";
        return 1;
    }
    return 0;
}
