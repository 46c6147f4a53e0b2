// Writes the installer's sample package into a folder.
#include <cstdio>

#include "sample_package.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    if (!setup_archive::WriteSamplePackage(argv[1])) {
        std::fprintf(stderr, "cannot write the package in %s\n", argv[1]);
        return 1;
    }
    std::printf("%s/disk01\n", argv[1]);
    return 0;
}
